// The timed cues of the actions and the scripted passage through the bathroom doors.
#include <algorithm>
#include <cmath>
#include <string>

#include "tests/controller/ControllerHarness.h"

namespace devezer::testing {
namespace {

using platform::Vector3;

Vector3 StandOf(Place place) { return RuzuvodPlayer::Stations[static_cast<int>(place)].stand; }

struct StageCase {
    Stage stage;
    int count;
    Command command;
    int cues;  // how many one-shot cues the whole action plays
};

// Plays one whole action with the given frame times (cycled) and returns its cues, sorted.
std::vector<std::pair<Cue, float>> PlayAction(const StageCase& c, const std::vector<float>& frames,
                                              bool* firstFrameTap = nullptr) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = c.stage;
    p.count = c.count;
    if (!p.InBed()) {
        m.walk->SetEnabled(true);
        const Station& at = p.Target();
        m.Place(at.stand);
        m.walk->Face(at.focus - at.stand, 1);
    }
    std::size_t i = 0;
    m.Send(c.command, frames[i++ % frames.size()]);
    if (firstFrameTap) *firstFrameTap = m.audio->Count(Cue::Tap) == 1;
    EXPECT_GT(p.duration, 0);
    for (int guard = 0; guard < 20000 && p.duration > 0 && p.stage == c.stage && p.count == c.count; ++guard)
        m.Frame(frames[i++ % frames.size()]);
    auto cues = m.audio->played;
    std::sort(cues.begin(), cues.end(), [](auto& a, auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    return cues;
}

TEST(SoundCues, EveryFrameRhythmPlaysTheSameCuesOnce) {
    const StageCase cases[] = {
        {Stage::Thanks, 0, Command::Use, 1},     {Stage::BedCup, 0, Command::Use, 5},
        {Stage::BedWash, 1, Command::Left, 2},   {Stage::Rise, 0, Command::Use, 9},
        {Stage::Drain, 0, Command::Use, 2},      {Stage::Freshen, 1, Command::Use, 4},
        {Stage::Bathroom, 0, Command::Use, 11},  {Stage::Refill, 0, Command::Use, 2},
        {Stage::Wash, 5, Command::Left, 3},      {Stage::Dry, 0, Command::Use, 3},
        {Stage::Footwear, 2, Command::Left, 5},  {Stage::Pack, 0, Command::Use, 3},
        {Stage::CheckClothes, 0, Command::Use, 9},
    };
    const std::vector<std::vector<float>> rhythms = {
        {1.0f / 60},
        {0.004f, 0.031f, 0.017f, 0.0009f, 0.045f},
        {1.0f / 60, 1.0f / 60, 1.0f / 60, 0.5f, 1.0f / 30},
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(std::string(StageName(c.stage)) + " step " + std::to_string(c.count));
        const auto steady = PlayAction(c, rhythms[0]);
        EXPECT_EQ(static_cast<int>(steady.size()), c.cues);
        for (std::size_t r = 1; r < rhythms.size(); ++r) EXPECT_EQ(PlayAction(c, rhythms[r]), steady) << "rhythm " << r;
    }
}

TEST(SoundCues, ACueAtTheStartPlaysInTheActionsFirstFrame) {
    bool tap = false;
    PlayAction({Stage::Asher, 0, Command::Use, 1}, {1.0f / 60}, &tap);
    EXPECT_TRUE(tap);
}

TEST(SoundCues, ACueOnAFramesEdgeBelongsToTheFrameThatStartsThere) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Rise;
    p.duration = 10.64f;
    p.elapsed = 0.22f;  // the first cloth cue's time
    p.SoundCues(0.1f);
    EXPECT_TRUE(m.audio->played.empty()) << "a time point equal to the clock's end waits";
    p.elapsed = 0.3f;
    p.SoundCues(0.22f);
    ASSERT_EQ(m.audio->played.size(), 1u);
    EXPECT_EQ(m.audio->played[0], std::make_pair(Cue::Cloth, 0.48f));
}

TEST(SoundCues, WaterFadesAtTheEdgesOfItsWindow) {
    struct Case {
        Stage stage;
        int count;
        float duration;
        float at;
        Flow flow;
        float amount, fullness;
    } cases[] = {
        {Stage::BedWash, 0, 1.47f, 0.5f, Flow::Quiet, 0, 0},
        {Stage::BedWash, 0, 1.47f, 0.5417f, Flow::Cup, 0, 0},
        {Stage::BedWash, 0, 1.47f, 0.5417f + 0.033f, Flow::Cup, 0.5f, 0.033f / 0.6811f},
        {Stage::BedWash, 0, 1.47f, 0.9f, Flow::Cup, 1, (0.9f - 0.5417f) / 0.6811f},
        {Stage::BedWash, 0, 1.47f, 1.2228f - 0.056f, Flow::Cup, 0.5f, (0.6811f - 0.056f) / 0.6811f},
        {Stage::BedWash, 0, 1.47f, 1.2228f, Flow::Quiet, 0, 0},
        {Stage::Drain, 0, 3.89f, 3.0f, Flow::Tap, 0.98f, (3.0f - 3.89f * 0.604f) / (3.89f * 0.31f + 0.145f)},
        {Stage::Drain, 0, 3.89f, 2.0f, Flow::Basin, 1.13f, (2.0f - 1.24876f) / 1.07964f},
        // The face wash lasts 10.2 s, but its water follows the 3.96 s of the washing itself.
        {Stage::Freshen, 1, 10.2f, 1.0f, Flow::Tap, 0.88f, (1.0f - 0.49896f) / (1.53592f - 0.49896f)},
        {Stage::Freshen, 1, 10.2f, 1.6f, Flow::Quiet, 0, 0},
        {Stage::Wash, 0, 0, 0.9f, Flow::Quiet, 0, 0},  // no action runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(StageName(c.stage)) + " at " + std::to_string(c.at));
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        p.stage = c.stage;
        p.count = c.count;
        p.duration = c.duration;
        p.elapsed = c.at;
        p.SoundCues(c.at);
        EXPECT_EQ(m.audio->flow, c.flow);
        EXPECT_NEAR(m.audio->amount, c.amount, 1e-4);
        EXPECT_NEAR(m.audio->fullness, c.fullness, 1e-4);
    }
}

TEST(SoundCues, NoWaterWhileWalkingToTheStationOrReciting) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Wash;
    p.duration = 1.47f;
    p.elapsed = 0.9f;
    p.approach = true;
    p.SoundCues(0);
    EXPECT_EQ(m.audio->flow, Flow::Quiet);
    EXPECT_TRUE(m.audio->played.empty());
}

// --- The passage --------------------------------------------------------------------------------

TEST(Passage, DoorsFollowTheirWindows) {
    struct Case {
        float s, outer, inner;
    } cases[] = {
        {0, 0, 0},   {0.91f, 0, 0}, {1.2f, 0.29f / 0.727f, 0}, {3.5f, 1, 0.373f / 0.727f},
        {4.2f, 1 - 0.448f / 0.727f, 1}, {6, 0, 0},           {8, 0, 0.39f / 0.727f},
        {12, 1, 0},  {13.742f, 0, 0},
    };
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Bathroom;
    p.duration = RuzuvodPlayer::PassageDuration;
    for (const Case& c : cases) {
        p.elapsed = c.s;
        p.PassDoors(0);
        ASSERT_FALSE(m.suite->samples.empty());
        EXPECT_NEAR(m.suite->samples.back().first, c.outer, 1e-4) << c.s;
        EXPECT_NEAR(m.suite->samples.back().second, c.inner, 1e-4) << c.s;
    }
    EXPECT_NEAR(m.suite->samples[3].second, 0.513f, 0.001f);
    EXPECT_NEAR(m.suite->samples[4].first, 0.384f, 0.001f);
}

TEST(Passage, WalksThroughTheDoorsAndEndsAtTheWcEntrance) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Bathroom;
    m.walk->SetEnabled(true);
    m.Place({-3.3f, 0, -0.2f});  // within reach of the station, off its line
    m.Send(Command::Use);
    ASSERT_TRUE(m.RunWhile([&] { return p.approach; }, 10));
    ASSERT_FLOAT_EQ(p.duration, 13.742f);
    EXPECT_EQ(m.suite->samples.front(), std::make_pair(0.0f, 0.0f)) << "the doors start shut";

    float deepest = 0, darkest = 0, fastest = 0;
    m.RunWhile([&] {
        deepest = std::min(deepest, p.GetTransform().Position().z);
        if (p.stage == Stage::Bathroom) darkest = std::max(darkest, p.fade);
        fastest = std::max(fastest, p.passageSpeed);
        return p.stage == Stage::Bathroom;
    });
    const Vector3 end = p.GetTransform().Position();
    EXPECT_NEAR(end.x, -3.58f, 1e-3);
    EXPECT_NEAR(end.z, StandOf(Place::Bathroom).z, 1e-3);
    EXPECT_EQ(end.y, 0) << "without a capsule the man stays on the floor";
    EXPECT_NEAR(deepest, -0.481f - 1.075f - 1.093f, 1e-3) << "through both doors";
    EXPECT_FLOAT_EQ(darkest, 1);
    EXPECT_LT(fastest, 1.5f);
    EXPECT_EQ(m.walk->orbits, 1);
    EXPECT_EQ(m.suite->doors.back(), std::make_pair(false, false)) << "both doors shut after";
    EXPECT_EQ(p.stage, Stage::Refill);
    EXPECT_LE(p.fade, 0.0f + 0.04f);
}

TEST(Passage, FacesInThenOutAndTurnsAtTheEnd) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::Bathroom;
    p.duration = RuzuvodPlayer::PassageDuration;
    struct Case {
        float s;
        float headingDeg;  // about the vertical, from +z toward +x
    } cases[] = {{2, 180}, {5.6f, 0}, {12.6f, 0}, {13.673f, -73}};
    for (const Case& c : cases) {
        p.elapsed = c.s;
        p.PassDoors(0.01f);
        const Vector3 f = m.walk->lastFace;
        EXPECT_NEAR(std::fabs(std::remainder(std::atan2(f.x, f.z) * 57.2957795f - c.headingDeg, 360.0f)), 0, 0.01f)
            << c.s;
    }
}

}  // namespace
}  // namespace devezer::testing
