// The readers of the recorded voices (voice packs, mouth and breathing curves) and the curve
// sampler the face follows.
#include <gtest/gtest.h>

#include <functional>

#include "content/ContentErrors.h"
#include "content/Recitation.h"
#include "content/VoicePack.h"
#include "platform/core/Errors.h"
#include "tools/bake/Writers.h"

using namespace devezer;
using platform::BinaryReader;
using platform::BinaryWriter;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Book clocks for "a" (Hebrew ends 2, 3; English ends 1, 4; Russian counts 2, 1) and "b".
BookClocks Books() {
    const std::vector<bake::WordCue> cues = {{"a", {0, 100, 200, 300}, {{{2, 1}}, {{3, 4}}}},
                                             {"b", {0, 100}, {{{1, 1}}}}};
    return ReadWordCues(bake::WriteWordCues(cues), {{"a", {2, 1}}, {"b", {1}}});
}

// An English pack that reads: "a" speaks 4 English words, "b" one.
bake::VoicePackFile EnglishPack() {
    bake::VoicePackFile pack;
    pack.locale = 0;
    pack.poseRate = 30;
    pack.count = 2;
    pack.takes = {{"a", {0, 200, 400, 600, 800}, 2, Bytes(12, 7), Bytes(6, 9)},
                  {"b", {0, 300}, 3, Bytes(18, 1), Bytes(9, 2)}};
    return pack;
}

std::string Failure(const std::function<void()>& read) {
    try {
        read();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no failure";
}

}  // namespace

TEST(VoicePack, ReadsEveryTakeAgainstItsBookClock) {
    const BookClocks books = Books();
    const VoicePack pack =
        ReadVoicePack(bake::WriteVoicePack(EnglishPack()), StudyLocale::English, 30, books);
    ASSERT_EQ(pack.size(), 2u);
    const VoiceTake& a = pack.at("a");
    EXPECT_EQ(a.clock.spoken, a.clock.english);
    EXPECT_EQ(a.clock.hebrew, books.at("a").hebrew) << "the groups are the book clock's";
    EXPECT_EQ(a.clock.Count(), 5);
    EXPECT_EQ(a.mouth, Bytes(12, 7));
    EXPECT_EQ(a.breathing, Bytes(6, 9));
    EXPECT_EQ(VoiceFolder(StudyLocale::Russian), "Siddur/Voices/ru/");
}

TEST(VoicePack, FaultsAndTheirMessages) {
    const BookClocks books = Books();
    struct Fault {
        const char* what;
        std::function<void(bake::VoicePackFile&)> change;
        std::function<void(Bytes&)> cut;  // applied to the written bytes
        std::string message;
    };
    const auto none = [](bake::VoicePackFile&) {};
    const Fault faults[] = {
        {"count one short", [](auto& p) { p.count = 1; }, {}, "Mismatched voice pack for English"},
        {"a trailing byte", none, [](Bytes& b) { b.push_back(0); },
         "Unexpected extra voice data for English"},
        {"a Russian pack in the English folder",
         [](auto& p) { p.locale = 2; },
         {},
         "Mismatched voice pack for English"},
        {"another magic", [](auto& p) { p.magic = "ORV2"; }, {}, "Mismatched voice pack for English"},
        {"another pose rate", [](auto& p) { p.poseRate = 25; }, {}, "Mismatched voice pack for English"},
        {"times not increasing",
         [](auto& p) {
             p.takes[0].times = {0, 200, 200, 600, 800};
         },
         {},
         "Voice word order"},
        {"a time missing", [](auto& p) { p.takes[0].times.pop_back(); }, {}, "Voice word count"},
        {"F below 2",
         [](auto& p) {
             p.takes[1].frameCount = 1;
             p.takes[1].mouth.resize(6);
             p.takes[1].breathing.resize(3);
         },
         {},
         "Incomplete voice animation"},
        {"curves cut short",
         [](auto& p) { p.takes[1].breathing.resize(8); },
         {},
         "Incomplete voice animation"},
        {"cut inside a take", none, [](Bytes& b) { b.resize(14); }, "Unexpected end of data"},
    };
    for (const Fault& f : faults) {
        bake::VoicePackFile pack = EnglishPack();
        f.change(pack);
        Bytes bytes = bake::WriteVoicePack(pack);
        if (f.cut) f.cut(bytes);
        EXPECT_EQ(Failure([&] { ReadVoicePack(bytes, StudyLocale::English, 30, books); }), f.message)
            << f.what;
    }
    // Keys: one without word cues, one given twice.
    bake::VoicePackFile stranger = EnglishPack();
    stranger.takes[1].key = "c";
    EXPECT_THROW(ReadVoicePack(bake::WriteVoicePack(stranger), StudyLocale::English, 30, books),
                 MissingKeyError);
    bake::VoicePackFile twice = EnglishPack();
    twice.takes[1] = twice.takes[0];
    EXPECT_THROW(ReadVoicePack(bake::WriteVoicePack(twice), StudyLocale::English, 30, books),
                 platform::InvalidDataError);
}

TEST(VoiceCurves, ArticulationKeepsWholeFrames) {
    // A repeated key replaces the curve; a curve cut by the end of the file keeps its whole
    // frames, and one cut below a frame is not kept at all.
    Bytes bytes =
        bake::WriteArticulation(30, {{"a", 1, Bytes(6, 1)}, {"a", 1, Bytes(6, 9)}, {"b", 3, Bytes(18, 4)}});
    Bytes cut = bytes;
    cut.resize(cut.size() - 2);
    const Articulation read = ReadArticulation(cut);
    EXPECT_EQ(read.poseRate, 30);
    EXPECT_EQ(read.count, 3);
    EXPECT_EQ(read.curves.at("a"), Bytes(6, 9));
    EXPECT_EQ(read.curves.at("b"), Bytes(12, 4));
    bytes.resize(bytes.size() - 14);
    EXPECT_EQ(ReadArticulation(bytes).curves.count("b"), 0u);
    EXPECT_TRUE(ReadArticulation(bake::WriteArticulation(30, {})).curves.empty());
    EXPECT_THROW(ReadArticulation(Bytes{30, 0, 0, 0, 1, 0, 0, 0, 1}), platform::EndOfDataError);
}

TEST(VoiceCurves, PhrasingMustRepeatTheArticulation) {
    const Articulation mouths =
        ReadArticulation(bake::WriteArticulation(30, {{"a", 2, Bytes(12, 1)}, {"b", 1, Bytes(6, 1)}}));
    const std::vector<bake::MouthCurve> breaths = {{"a", 2, Bytes(6, 5)}, {"b", 1, Bytes(3, 6)}};
    const auto read = [&](int rate, std::vector<bake::MouthCurve> curves, std::size_t cut = 0) {
        Bytes bytes = bake::WritePhrasing(rate, curves);
        bytes.resize(bytes.size() - cut);
        return ReadPhrasing(bytes, mouths);
    };
    const auto all = read(30, breaths);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at("a"), Bytes(6, 5));
    EXPECT_TRUE(read(25, breaths).empty()) << "another pose rate";
    EXPECT_TRUE(read(30, {breaths[0]}).empty()) << "another count";
    EXPECT_TRUE(read(30, {breaths[0], {"b", 2, Bytes(6, 6)}}).empty())
        << "another frame count drops every curve";
    EXPECT_TRUE(read(30, {breaths[0], {"c", 1, Bytes(3, 6)}}).empty()) << "a key without a mouth curve";
    const auto cut = read(30, breaths, 1);
    EXPECT_EQ(cut.size(), 1u) << "a curve cut short is not kept";
    EXPECT_EQ(cut.count("a"), 1u);
}

TEST(OralSample, MonotoneBetweenFramesWithoutOvershoot) {
    const std::vector<Curve> curves = {
        {0, 100, 100, 30, 255, 255, 0, 40, 41, 200},
        {10, 10, 200, 0, 90, 91, 90, 250},
        {255, 0, 255, 0, 128},
    };
    for (const Curve& c : curves) {
        const int stop = static_cast<int>(c.size()) - 1;
        for (int f = 0; f < stop; ++f) {
            const float lo = std::min(c[f], c[f + 1]) / 255.0f, hi = std::max(c[f], c[f + 1]) / 255.0f;
            float last = Recitation::OralSample(c, f, stop, 0, 1);
            EXPECT_FLOAT_EQ(last, c[f] / 255.0f) << "passes through every frame";
            for (int i = 1; i <= 20; ++i) {
                const float v = Recitation::OralSample(c, f, stop, i / 20.0f, 1);
                EXPECT_GE(v, lo - 1e-6f);
                EXPECT_LE(v, hi + 1e-6f);
                EXPECT_GE((v - last) * (hi == lo ? 0 : (c[f + 1] > c[f] ? 1 : -1)), -1e-6f) << "monotone";
                last = v;
            }
            EXPECT_NEAR(last, c[f + 1] / 255.0f, 1e-5f);
        }
    }
    // 0, 100, 100: the rise meets the second frame flat (its neighbours' rises 100 and 0).
    const Curve flat = {0, 100, 100};
    const float nearEnd = Recitation::OralSample(flat, 0, 2, 0.99f, 1) * 255;
    EXPECT_NEAR(nearEnd, 100, 0.05f);
    EXPECT_FLOAT_EQ(Recitation::SpeechTangent(100, 0), 0);
    EXPECT_FLOAT_EQ(Recitation::SpeechTangent(-50, 100), 0);
    EXPECT_FLOAT_EQ(Recitation::SpeechTangent(100, 50), 2 * 100 * 50 / 150.0f);
    // The last frame holds.
    EXPECT_FLOAT_EQ(Recitation::OralSample(flat, 2, 2, 0.5f, 1), 100 / 255.0f);
}
