#pragma once
// The enumerations of the morning that every part of the game shares: the steps of the
// morning, the commands that input turns into, the places where steps happen, the scripts of
// the prayer texts, the study languages and the washing camera views. Header only, so content
// loaders and the interface can use them without linking the controller.
#include <array>
#include <optional>
#include <string_view>

namespace devezer {

// The step of the morning, in order from waking to leaving. Only the stage machine and the
// wash playback change it; it moves forward one value at a time.
enum class Stage : int {
    Wake = 0,
    Reflect = 1,
    Thanks = 2,
    BedCup = 3,
    BedWash = 4,
    Rise = 5,
    Drain = 6,
    Freshen = 7,
    Bathroom = 8,
    Refill = 9,
    Wash = 10,
    Dry = 11,
    Netilah = 12,
    Asher = 13,
    Soul = 14,
    ChoosePlace = 15,
    CheckClothes = 16,
    Dress = 17,
    AfterDress = 18,
    Fringes = 19,
    Footwear = 20,
    Clean = 21,
    Devezer = 22,
    Torah = 23,
    Learn = 24,
    Pack = 25,
    Door = 26,
    Ready = 27,
};

inline constexpr int StageCount = 28;

// The single currency of input: keys, buttons, touches and object clicks all produce one of
// these, and one is pending per frame.
enum class Command : int {
    None = 0,
    Use = 1,
    Left = 2,
    Right = 3,
    Guide = 4,
    Journal = 5,
    Restart = 6,
    Mute = 7,
    Language = 8,
    English = 9,
    Hebrew = 10,
    Transliteration = 11,
    Previous = 12,
    Next = 13,
    CurrentNote = 14,
    Photo = 15,
    Notes = 16,
    StudyLanguage = 17,
    StudyEnglish = 18,
    StudyHebrew = 19,
    StudyRussian = 20,
    Practice = 21,
    Reveal = 22,
    Chapter = 23,
    Settings = 24,
    CloseViews = 25,
    Slower = 26,
    Follow = 27,
    AllSound = 28,
    VoiceOnly = 29,
    RoomOnly = 30,
    Advance = 31,
    Contents = 32,
    Sources = 33,
    PageBack = 34,
    Pick = 35,
    Examine = 36,
    Eyelets = 37,
    Windings = 38,
    Ends = 39,
    FocusOne = 40,
    FocusTwo = 41,
    FocusThree = 42,
    FocusFour = 43,
    Seek = 44,
    PourOne = 45,
    PourTwo = 46,
    PourThree = 47,
    PourFour = 48,
    PourFive = 49,
    PourSix = 50,
    Review = 51,
    OptionOne = 52,
    OptionTwo = 53,
    OptionThree = 54,
    TryAgain = 55,
    NextSet = 56,
    ReviewList = 57,
    ReadCase = 58,
    Picture = 59,
    Cinema = 60,
    High = 61,
    Smooth = 62,
    Vowels = 63,
    PlayWord = 64,
    WordLeft = 65,
    WordRight = 66,
    Ultra = 67,
    Still = 68,
    ZoomIn = 69,
    ZoomOut = 70,
    Fit = 71,
    SaveStill = 72,
    PanLeft = 73,
    PanRight = 74,
    PanUp = 75,
    PanDown = 76,
    FocusLens = 77,
    CentreLens = 78,
    SelectLens = 79,
    AtBedside = 80,
    StepFoldBack = 81,
    ToggleGlow = 82,
    WatchWash = 83,
    WashFirst = 84,
    WashThird = 85,
    WashCinema = 86,
    WashContinue = 87,
    WashReplay = 88,
    WashTry = 89,
    Russian = 90,
    Cyrillic = 91,
    ConfirmLanguage = 92,
    VoiceEnglish = 93,
    VoiceHebrew = 94,
    VoiceRussian = 95,
    NextVoice = 96,
    OpenCommentary = 97,
    Pronounce = 98,
    ResumeReading = 99,
    DismissCommentary = 100,
};

inline constexpr int CommandCount = 101;

// Where a step happens; the value indexes the station table.
enum class Place : int {
    Bed = 0,
    Sink = 1,
    Bathroom = 2,
    Wardrobe = 3,
    Desk = 4,
    Bench = 5,
    Exit = 6,
    ShowerRoom = 7,
};

inline constexpr int PlaceCount = 8;

// The script of a prayer text.
enum class Script : int {
    English = 0,
    Hebrew = 1,
    Transliteration = 2,
    Russian = 3,
    Cyrillic = 4,
};

inline constexpr int ScriptCount = 5;

// The language of lessons and voice.
enum class StudyLocale : int {
    English = 0,
    Hebrew = 1,
    Russian = 2,
};

// The washing camera.
enum class WashView : int {
    FirstPerson = 0,
    ThirdPerson = 1,
    Cinematic = 2,
};

// The stage names as lesson keys and tables write them ("Wake", "BedWash", ...), by value.
inline constexpr std::array<std::string_view, StageCount> StageNames = {
    "Wake",     "Reflect",      "Thanks",  "BedCup",     "BedWash", "Rise",     "Drain",
    "Freshen",  "Bathroom",     "Refill",  "Wash",       "Dry",     "Netilah",  "Asher",
    "Soul",     "ChoosePlace",  "CheckClothes", "Dress", "AfterDress", "Fringes", "Footwear",
    "Clean",    "Devezer",      "Torah",   "Learn",      "Pack",    "Door",     "Ready",
};

constexpr std::string_view StageName(Stage stage) {
    const int i = static_cast<int>(stage);
    return i >= 0 && i < StageCount ? StageNames[static_cast<std::size_t>(i)] : std::string_view{};
}

// The stage with this exact (case-sensitive) name, or none.
constexpr std::optional<Stage> StageFromName(std::string_view name) {
    for (int i = 0; i < StageCount; ++i)
        if (StageNames[static_cast<std::size_t>(i)] == name) return static_cast<Stage>(i);
    return std::nullopt;
}

static_assert(static_cast<int>(Stage::Ready) == StageCount - 1);
static_assert(static_cast<int>(Command::DismissCommentary) == CommandCount - 1);
static_assert(StageName(Stage::ChoosePlace) == "ChoosePlace" && StageName(Stage::Ready) == "Ready");
static_assert(StageFromName("Footwear") == Stage::Footwear && !StageFromName("footwear"));

}  // namespace devezer
