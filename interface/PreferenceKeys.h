#pragma once
// The player's stored choices: every key the game keeps in the preference store, with the
// value it reads when the key is absent and the range it clamps a stored value to. Booleans
// are stored as 1 and 0 and read as true for any value but 0. Every change is saved at once.
//
// Defaults that depend on the machine or on another choice are marked with a note and decided
// where the key is read: the study language follows the prayer script, the picture level the
// phone's memory, the voice language its packs.
#include <array>
#include <string_view>

namespace devezer::prefs {

// Study language: 0 English, 1 Hebrew, 2 Russian; any other value reads as English.
inline constexpr std::string_view StudyLanguage = "Devezer.Study.Hebrew";
inline constexpr std::string_view StudyPanel = "Devezer.Study.Panel";    // the side note shown
inline constexpr std::string_view StudyRecall = "Devezer.Study.Recall";  // recall practice of sides
inline constexpr std::string_view CloseViews = "Devezer.CloseViews";
inline constexpr std::string_view SlowActions = "Devezer.SlowActions";
inline constexpr std::string_view FollowWords = "Devezer.FollowWords";
inline constexpr std::string_view AudioMix = "Devezer.AudioMix";  // 0 all, 1 voice only, 2 room only
inline constexpr std::string_view Muted = "Devezer.Muted";        // every sound silenced (M)
inline constexpr std::string_view InteractionGlow = "Devezer.InteractionGlow";
inline constexpr std::string_view PrayerScript = "Devezer.PrayerScript";    // a Script value
inline constexpr std::string_view Vowels = "Devezer.Vowels";                // Hebrew with vowel points
inline constexpr std::string_view ImageDetail = "Devezer.ImageDetail";      // picture level 0..3
inline constexpr std::string_view VoiceLanguage = "Devezer.VoiceLanguage";  // a StudyLocale value
// Written as 1 whenever Russian is confirmed in the language dialog; only its presence counts.
inline constexpr std::string_view RussianReadings = "Devezer.RussianReadings";

// A key and what it reads when absent. Where the default depends on the machine or on another
// choice (the study language, the picture level, the voice language), the value here is the
// usual one and the reader decides.
struct PreferenceKey {
    std::string_view key;
    int fallback;
};

// The whole table, in the order the settings describe them.
inline constexpr std::array<PreferenceKey, 14> Table = {{
    {StudyLanguage, 0},
    {StudyPanel, 1},
    {StudyRecall, 0},
    {CloseViews, 1},
    {SlowActions, 0},
    {FollowWords, 1},
    {AudioMix, 0},
    {Muted, 0},
    {InteractionGlow, 1},
    {PrayerScript, 0},
    {Vowels, 0},
    {ImageDetail, 0},
    {VoiceLanguage, 1},
    {RussianReadings, 0},
}};

// The value a key reads when it is absent; 0 for a key not in the table.
constexpr int Fallback(std::string_view key) {
    for (const PreferenceKey& k : Table)
        if (k.key == key) return k.fallback;
    return 0;
}

}  // namespace devezer::prefs
