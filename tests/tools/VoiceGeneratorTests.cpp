// The stand-in voices: what each voice says for the printed words, the recordings and their
// word onsets as the build made them, the face curves measured from the sound, and a passage
// made again to the same bytes and checked by the game's readers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "content/VoicePack.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Wav.h"
#include "platform/io/Resources.h"
#include "tools/voicegen/Curves.h"
#include "tools/voicegen/Recording.h"
#include "tools/voicegen/SpokenForms.h"
#include "tools/voicegen/Voices.h"

using namespace voicegen;
using devezer::StudyLocale;

namespace {

// The prayer tables of the game, read as the generator reads them.
struct GameTables {
    std::vector<std::filesystem::path> old = platform::Resources::Roots();
    GameTables() { platform::Resources::SetRoots({DEVEZER_ASSETS_DIR}); }
    ~GameTables() { platform::Resources::SetRoots(old); }
};

std::shared_ptr<platform::AudioClip> Generated(const std::string& path) {
    const auto bytes = platform::Resources::ReadFile(std::filesystem::path(DEVEZER_GENERATED_DIR) / path);
    if (!bytes) return nullptr;
    return platform::ReadWav(*bytes, path);
}

// Whether a stretch of a recording holds any sound.
bool Sounds(std::span<const float> samples, double from, double to, int rate) {
    const auto a = static_cast<std::size_t>(std::max(0.0, from * rate));
    const auto b = std::min(samples.size(), static_cast<std::size_t>(std::max(0.0, to * rate)));
    for (std::size_t i = a; i < b; ++i)
        if (std::abs(samples[i]) > SilenceLevel) return true;
    return false;
}

}  // namespace

TEST(SpokenForms, TeachingFormsAndTheChabadReading) {
    const std::pair<std::string, std::string> cases[] = {
        {SpokenEnglish("L-rd,"), "Lord,"},
        {SpokenEnglish("G-d"), "God"},
        {SpokenEnglish("King"), "King"},
        {SpokenRussian("Г-сподь,"), "Господь,"},
        {SpokenRussian("Б-г"), "Бог"},
        {SpokenHebrew("יְיָ,"), SpokenHebrew("אֲדוֹשֵׁם") + ","},
        // Qamats as "o" (qamats qatan); a tav without dagesh as samekh, with dagesh as tav.
        {SpokenHebrew("אַתָּה"), "\u05D0\u05B7\u05EA\u05C7\u05D4"},
        {SpokenHebrew("נִשְׁמָתִי"), "\u05E0\u05B4\u05E9\u05C1\u05B0\u05DE\u05C7\u05E1\u05B4\u05D9"},
        // Holam as "o": on a vav kept, on another letter a qamats qatan; hataf segol as segol.
        {SpokenHebrew("מוֹדֶה"), "\u05DE\u05D5\u05B9\u05D3\u05B6\u05D4"},
        {SpokenHebrew("אֱלֹקֵינוּ"), "\u05D0\u05B6\u05DC\u05C7\u05E7\u05B5\u05D9\u05E0\u05D5\u05BC"},
    };
    for (const auto& [said, expected] : cases) EXPECT_EQ(said, expected);
    EXPECT_EQ(Punctuation("רַבָּה."), '.');
    EXPECT_EQ(Punctuation("you"), '\0');
}

TEST(SpokenForms, EveryHebrewWordIsReadNotSpelled) {
    GameTables tables;
    for (const Speaker& s : Speakers()) {
        if (s.script != devezer::Script::Hebrew) continue;
        std::string all;
        for (const Prayer& p : ReadPrayers())
            for (const std::string& w : SpokenWords(s, p)) all += w + "\n";
        // espeak-ng names a letter or a mark it cannot read ("alef", "hebrew dagesh").
        const std::string phonemes = Phonemes(s.voice, all);
        for (const char* spelled : {"h'i:bru", "'alef"}) {
            const std::size_t at = phonemes.find(spelled);
            EXPECT_EQ(at, std::string::npos)
                << s.voice.espeak << ": "
                << phonemes.substr(at == std::string::npos ? 0 : std::max<std::size_t>(at, 60) - 60, 120);
        }
    }
}

TEST(GeneratedVoices, WordOnsetsMatchTheSilencesOfTheRecordings) {
    // Within a frame of the pose rate: silence just before every onset and sound right after
    // it, and silence after the end of the last word.
    const double frame = 1.0 / PoseRate;
    const auto check = [&](const std::string& recording, const devezer::WordClock& clock) {
        const auto clip = Generated(recording + ".wav");
        ASSERT_TRUE(clip) << recording;
        const std::span<const float> s = clip->Data();
        const int rate = clip->Frequency();
        for (int i = 0; i + 1 < clock.Count(); ++i) {
            const double onset = clock.time[static_cast<std::size_t>(i)] / 1000.0;
            EXPECT_FALSE(Sounds(s, onset - frame, onset - 0.001, rate)) << recording << " word " << i;
            EXPECT_TRUE(Sounds(s, onset, onset + frame, rate)) << recording << " word " << i;
        }
        const double end = clock.time.back() / 1000.0;
        EXPECT_TRUE(Sounds(s, end - frame, end, rate)) << recording;
        EXPECT_FALSE(Sounds(s, end + 0.001, end + frame, rate)) << recording;
    };
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    const auto cues = platform::Resources::LoadBytes("Study/WordCues");
    ASSERT_TRUE(cues);
    const devezer::BookClocks books = devezer::ReadWordCues(*cues, devezer::ReadPhraseCounts());
    EXPECT_EQ(books.size(), 48u);
    for (const auto& [key, clock] : books) check("Siddur/" + key, clock);
    for (StudyLocale locale : {StudyLocale::English, StudyLocale::Hebrew, StudyLocale::Russian}) {
        const std::string folder(devezer::VoiceFolder(locale));
        const auto bytes = platform::Resources::LoadBytes(folder + "Performance");
        ASSERT_TRUE(bytes) << folder;
        for (const auto& [key, take] : devezer::ReadVoicePack(*bytes, locale, PoseRate, books))
            check(folder + key, take.clock);
    }
}

TEST(GeneratedVoices, APassageMadeAgainGivesTheSameCheckedBytes) {
    GameTables tables;
    std::vector<Prayer> prayers = ReadPrayers();
    prayers.resize(1);  // "modeh_ani": every voice, the tables and the packs for one passage
    const auto once = MakeVoices(prayers, 1);
    const auto again = MakeVoices(prayers, 4);
    EXPECT_TRUE(once == again) << "the same bytes on any number of threads";
    EXPECT_EQ(once.size(), 4u + 3 + 3);
    EXPECT_TRUE(CheckVoices(once, prayers).empty());

    // The checks read back as the game does: a recording cut before its last word is caught.
    auto broken = once;
    Bytes& wav = broken.at("Siddur/Voices/ru/modeh_ani.wav");
    wav.resize(wav.size() / 2);
    const auto problems = CheckVoices(broken, prayers);
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find("Siddur/Voices/ru/modeh_ani"), std::string::npos) << problems.front();
}

TEST(FaceCurves, LipsOpenWithVowelsAndTheTeethWithHiss) {
    constexpr int rate = 22050;
    // Half a second of silence, of a vowel (a voiced tone with its formants low), of hiss.
    std::vector<float> s(static_cast<std::size_t>(rate) * 3 / 2, 0.0f);
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> hiss(-1, 1);
    float last = 0;
    for (std::size_t i = rate / 2; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        if (i < static_cast<std::size_t>(rate)) {
            s[i] = 0.3f * std::sin(2 * std::numbers::pi_v<float> * 120 * t) +
                   0.2f * std::sin(2 * std::numbers::pi_v<float> * 600 * t);
        } else {
            const float white = hiss(noise);
            s[i] = 0.4f * (white - last);  // differenced: its energy lies high
            last = white;
        }
    }
    const FaceCurves c = MeasureCurves(s, rate, PoseRate);
    EXPECT_EQ(c.frames, 46);
    ASSERT_EQ(c.mouth.size(), 46u * 6);
    ASSERT_EQ(c.breathing.size(), 46u * 3);
    const auto at = [&](float seconds, int channel) {
        return c.mouth[static_cast<std::size_t>(std::lround(seconds * PoseRate)) * 6 + channel] / 255.0f;
    };
    EXPECT_EQ(at(0.2f, 0), 0) << "closed in silence";
    EXPECT_GT(at(0.75f, 0), 0.5f) << "open on the vowel";
    EXPECT_GT(at(0.75f, 1), 0.5f) << "rounded: its energy is low";
    EXPECT_LT(at(0.75f, 5), 0.1f);
    EXPECT_GT(at(1.25f, 5), 0.5f) << "hiss above 5 kHz";
    EXPECT_LT(at(1.25f, 0), at(0.75f, 0));
    // Air is spent while speaking: the chest is lower at the end than before the voice began.
    const auto breath = [&](int frame, int channel) {
        return c.breathing[static_cast<std::size_t>(frame * 3 + channel)];
    };
    EXPECT_LT(breath(45, 0), breath(14, 0));
    EXPECT_GT(breath(17, 1), 0) << "the brows lift as the voice begins";
}
