#pragma once
// The English study notes of the morning, written into the game: law, custom and source line
// of every step. The Hebrew and Russian versions come from the lesson text tables.
//
// Source lines cite only the sources that the step's entry of the citation map lists, in the
// short forms: "Revised N:p" and "First N:p" (the revised and the early edition of the Shulchan Aruch HaRav's
// code, chapter N, paragraph p), "Seder HaNetilah" and "Siddur Torah Or" (the siddur),
// "R. Name, Topic" for articles, citations joined by " · " and ranges with an en dash.
//
// Passage notes are keyed by passage key. The passages of each prayer stage are recited in
// this order, which is also the order of their steps in the study book and the citation map:
//   Thanks:  modeh_ani
//   Netilah: netilas_yodayim
//   Asher:   asher_formed, asher_life, asher_healer
//   Soul:    soul_pure, soul_life, soul_thanks, soul_return
//   Devezer: page 1: discernment, sight, release, upright, clothes
//            page 2: strength, earth, steps, needs, might
//            page 3: glory, jewish, free, male, sleep, will_torah, will_trials, will_close,
//                    will_favor, will_good, guard_people, guard_speech, guard_harm, guard_justice
//   Torah:   torah_words, torah_sweet, torah_children, torah_teacher, torah_gift
//   Learn:   kohanim_varnak, kohanim_guard, kohanim_grace, kohanim_peace, kohanim_name,
//            eilu_measure, eilu_fruit, eilu_family, eilu_care, eilu_peace
#include <string>
#include <string_view>
#include <vector>

#include "controller/Enumerations.h"

namespace devezer {

// The texts of one lesson in one language.
struct StudyNote {
    std::string law;     // the law or instruction paragraph
    std::string custom;  // the custom, reason or reflection paragraph
    std::string source;  // the citation line

    StudyNote() = default;
    StudyNote(std::string law, std::string custom, std::string source)
        : law(std::move(law)), custom(std::move(custom)), source(std::move(source)) {}
    bool operator==(const StudyNote&) const = default;
};

// The general note: the fallback of every lookup.
const StudyNote& GeneralStudy();

// The note of a recited passage by its key; the general note for an unknown key.
const StudyNote& PrayerStudy(std::string_view key);
// The passage keys that have notes (48), in alphabetical order.
std::vector<std::string> PrayerStudyKeys();

// The pours at the bedside and at the sink (0..5: even the right hand, odd the left), the
// garment steps (−1 the set-up page, 0..14), the fringe corners (0..3) and the shoe steps
// (0..3). Any other index gives the general note.
const StudyNote& BedsideStudy(int index);
const StudyNote& SinkStudy(int index);
const StudyNote& ClothingStudy(int index, bool bathroom);
const StudyNote& FringeStudy(int index);
const StudyNote& ShoeStudy(int index);

// The note of a stage that is neither a reading stage nor one of the five stepped ones above:
// Wake, Reflect, BedCup, Rise, Drain, Freshen (0 / other), Bathroom, Refill, Dry (0 / other),
// ChoosePlace, CheckClothes, AfterDress, Clean, Pack, Door, Ready; the general note otherwise.
const StudyNote& StageStudy(Stage stage, int index, bool bathroom);

}  // namespace devezer
