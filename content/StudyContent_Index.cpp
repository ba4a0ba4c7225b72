// The contents index, the task cards, the English note of a step and the live lesson.
#include <algorithm>

#include "content/ContentErrors.h"
#include "content/StudyContent.h"

namespace devezer {

std::string_view StudyContent::Corner(int i) {
    switch (i) {
        case 0: return "front right";
        case 1: return "front left";
        case 2: return "back right";
        default: return "back left";
    }
}

Page StudyContent::TaskPage(Stage st, int i, bool bath) const {
    using S = Stage;
    switch (st) {
        case S::Wake: return {0, "Wake gently", "A weekday morning   /   Before the men's mikveh"};
        case S::Reflect: return {0, "Remember before Whom you lie", "How will you say Modeh Ani?"};
        case S::Thanks: return {0, "Say Modeh Ani", "Bring your palms together and bow your head in thanks."};
        case S::BedCup:
            return {1, "Take the washing cup",
                    "Keep your feet on the bed. Lift the natlah out of the basin with your right hand."};
        case S::BedWash: return {1, "Wash over the basin", "Choose the hand that receives the water."};
        case S::Rise: return {1, "Lift the basin and stand", "Carry the basin to the washstand. Keep your head covered."};
        case S::Drain: return {2, "Empty the basin", "Pour the used water down the drain without splashing."};
        case S::Freshen:
            return i == 0 ? Page{2, "Rinse your mouth", "Use fresh water and spit it out before saying blessings."}
                          : Page{2, "Wash your face", "Use both hands. Dry your face with the towel."};
        case S::Bathroom:
            return {2, "Use the separate WC", "Close both doors for privacy. Wash with soap before returning."};
        case S::Refill: return {3, "Fill a clean cup", "Use fresh water outside the bathroom."};
        case S::Wash: return {3, "Wash at the sink", "Pour on the whole hand, including the wrist."};
        case S::Dry:
            return i == 0 ? Page{3, "Some rub their hands three times (optional)",
                                 "Those who keep this custom rub with straight fingers while the hands are wet."}
                          : Page{3, "Dry your hands", "Use the towel. Then hold your hands apart at temple height."};
        case S::Netilah:
            return {4, "Al Netilat Yadayim", "Raise both hands apart to temple height and say the blessing."};
        case S::Asher: return {4, "Asher Yatzar", "Give thanks for the way the body works."};
        case S::Soul: return {4, "Elokai Neshamah", "Give thanks for the pure soul entrusted to you."};
        case S::ChoosePlace: return {5, "Where will you change?", "Take your day clothes from the wardrobe first."};
        case S::CheckClothes:
            return {5, "Check the seams", "Take one change of clothes. Make sure each piece is right side out."};
        case S::Dress: {
            if (i < 0)
                return bath ? Page{5, "Close the bathroom door", "Draw the screen by the shower. Keep your head covered."}
                            : Page{5, "Set the clothes beside the bed",
                                   "Leave them within reach. Get under the sheet before changing."};
            const int steps = garmentSteps.Count();
            if (i >= steps) return {5, "", ""};  // past the dressing table: no card of its own
            const auto at = static_cast<std::size_t>(i);
            return {5, garmentSteps.actions[at],
                    i + 1 == steps ? "Stay covered, then wash your hands." : garmentSteps.hints[at]};
        }
        case S::AfterDress:
            return {5, "Wash after dressing", "Rinse the fingers, take more water and rub the palms. No blessing."};
        case S::Fringes:
            return {5, "Check the " + std::string(Corner(i)) + " corner",
                    "Tzitzit   /   " + std::to_string(i + 1) + " of 4     Separate the ends and check up to the cloth."};
        case S::Footwear: return {5, "Put on your shoes", "Right shoe first, left lace first."};
        case S::Clean: return {5, "Wash after touching shoes", "Wash both hands with water. No new blessing."};
        case S::Devezer: {
            const auto& pages = BuiltInTables::RuzuvodPages();
            return pages[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(pages.size()) - 1))];
        }
        case S::Torah: return {6, "Birkot HaTorah", "Say the blessings for Torah study before learning."};
        case S::Learn: return {6, "Read the morning passages", "Read Birkat Kohanim and Eilu Devarim."};
        case S::Pack: return {7, "Pick up the towel bag", "Pack a towel for the walk to the men's mikveh."};
        case S::Door: return {7, "Pause by the mezuzah", "There's time for Shema and prayer. Get ready to leave."};
        default:
            return {7, "Ready for the men's mikveh",
                    "You're dressed, the blessings are complete and your towel is packed."};
    }
}

void StudyContent::BuildIndex(bool bathroomRoute) {
    entries.clear();
    topicNumber.clear();
    for (int s = 0; s < StageCount; ++s) {
        const auto stage = static_cast<Stage>(s);
        if (sections.count({stage, 0})) {
            int index = 0;
            for (int page = 0;; ++page) {
                const auto it = sections.find({stage, page});
                if (it == sections.end()) break;
                for (const Passage& passage : it->second) entries.push_back({stage, index++, passage.title});
            }
            continue;
        }
        int first = 0, n = 1;
        switch (stage) {
            case Stage::BedWash:
            case Stage::Wash: n = 6; break;
            case Stage::Freshen:
            case Stage::Dry: n = 2; break;
            case Stage::Fringes:
            case Stage::Footwear: n = 4; break;
            case Stage::Dress:
                first = -1;
                n = std::max(0, garmentSteps.Count()) + 1;
                break;
            default: break;
        }
        for (int index = first; index < first + n; ++index) {
            std::string title;
            if (stage == Stage::BedWash || stage == Stage::Wash) {
                title = "Pour " + std::to_string(index + 1) + " of 6   /   " + (index % 2 == 0 ? "right" : "left") +
                        " hand";
            } else if (stage == Stage::Footwear) {
                title = std::string(index < 2 ? "Put on the " : "Tie the ") +
                        (index == 0 || index == 3 ? "right" : "left") + " shoe";
            } else {
                title = TaskPage(stage, index, bathroomRoute).action;
            }
            entries.push_back({stage, index, std::move(title)});
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        topicNumber[{entries[i].at, entries[i].index}] = static_cast<int>(i);
    BuildLessons(bathroomRoute);
}

void StudyContent::BuildLessons(bool bathroomRoute) {
    lessons.clear();
    firstInChapter.fill(-1);
    int previous = -1;
    for (const Entry& entry : entries) {
        const int chapter = TaskPage(entry.at, entry.at == Stage::Devezer ? 0 : entry.index, bathroomRoute).part;
        if (chapter != previous) firstInChapter[static_cast<std::size_t>(chapter)] = static_cast<int>(lessons.size());
        previous = chapter;
        const LessonKey key{entry.at, entry.index};
        const auto he = translations.find(key);
        const auto ru = russianLessons.find(key);
        const std::string name = std::string(StageName(entry.at)) + "." + std::to_string(entry.index);
        if (he == translations.end()) throw MissingKeyError("No Hebrew lesson for " + name);
        if (ru == russianLessons.end()) throw MissingKeyError("No Russian lesson for " + name);
        lessons.emplace_back(chapter, entry.title, Study(entry.at, entry.index, bathroomRoute), he->second, ru->second,
                             bathroomRoute);
    }
    // A chapter without lessons is an empty range where it would begin.
    int next = static_cast<int>(lessons.size());
    for (int ch = ChapterCount - 1; ch >= 0; --ch) {
        int& first = firstInChapter[static_cast<std::size_t>(ch)];
        if (first < 0) first = next;
        next = first;
    }
}

const StudyNote& StudyContent::Study(Stage at, int index, bool bathroom) const {
    if (index >= 0) {
        int rest = index;
        for (int page = 0;; ++page) {
            const auto it = sections.find({at, page});
            if (it == sections.end()) break;
            const int count = static_cast<int>(it->second.size());
            if (rest < count) return PrayerStudy(it->second[static_cast<std::size_t>(rest)].key);
            rest -= count;
        }
    }
    switch (at) {
        case Stage::BedWash: return BedsideStudy(index);
        case Stage::Wash: return SinkStudy(index);
        case Stage::Dress: return ClothingStudy(index, bathroom);
        case Stage::Fringes: return FringeStudy(index);
        case Stage::Footwear: return ShoeStudy(index);
        default: return StageStudy(at, index, bathroom);
    }
}

int StudyContent::LivePage(Stage stage, int count, int line, bool readingActive, bool wardrobeOpen) const {
    int step = count;
    if (stage == Stage::Dress && !wardrobeOpen) step = -1;
    if (sections.count({stage, 0})) {
        // Past the last page (the moment between finishing a reading and the next stage) the
        // live lesson stays on the stage's last passage.
        int pages = 0, passages = 0;
        for (auto it = sections.find({stage, 0}); it != sections.end() && it->first == std::pair{stage, pages};
             ++it, ++pages)
            passages += static_cast<int>(it->second.size());
        step = count >= pages ? passages - 1
                              : std::min(PrayerStart(stage, std::max(0, count)) + (readingActive ? line : 0),
                                         passages - 1);
    }
    const auto it = topicNumber.find({stage, step});
    return it != topicNumber.end() ? it->second : 0;
}

int StudyContent::AtEndOfChapter(int ch) const {
    if (ch < ChapterCount - 1) return firstInChapter[static_cast<std::size_t>(ch + 1)];
    return static_cast<int>(entries.size());
}

}  // namespace devezer
