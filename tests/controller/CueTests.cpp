// The timed cues of the actions and the scripted passage through the bathroom doors.
#include <algorithm>
#include <cmath>
#include <string>

#include "clothing/Dressing.h"
#include "content/OpenSiddur.h"
#include "platform/math/MathUtil.h"
#include "tests/controller/ControllerHarness.h"
#include "washing/WashingPose.h"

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
    p.sections.clear();  // the actions' own timelines: a recitation plays no cues
    p.stage = c.stage;
    p.count = c.count;
    if (!p.InBed()) {
        m.walk->SetEnabled(true);
        const Station& at = p.Target();
        m.Place(at.stand);
        m.Turn(at.focus - at.stand);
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

// --- Every stage's timeline, cue by cue -------------------------------------------------------

// A cue as the timeline places it: at seconds on its action's clock (untimed: a cue of the
// posing that closes the step, checked for its kind and gain only).
struct Beat {
    Cue cue;
    float gain;
    float at;
    bool timed = true;
};
// A running-water window: [start, end) on the action's clock.
struct Stream {
    float start, end;
    Flow flow;
    float gain;
};
struct Timeline {
    const char* what;
    Stage stage;
    int count;
    Command command;
    std::vector<Beat> beats;  // in the order they sound
    std::vector<Stream> water;
    bool shelf = false, wardrobe = false, onSide = false;
};

// Where a rising motion curve first reaches mark, in seconds of a clock of the given length.
float Reaching(const std::function<float(float)>& curve, float mark, float length) {
    for (float t = 0; t <= length; t += 1e-4f)
        if (curve(t) >= mark) return t;
    return -1;
}

std::vector<Timeline> Timelines() {
    using C = Command;
    auto take = [](float x) { return WashingPose::ChairTake(platform::Clamp01(x / 5.27f)); };
    auto pourOf = [](int n) {
        return [n](float x) { return WashingPose::PourPhase(n, platform::Clamp01(x / 1.47f)); };
    };
    auto counter = [](float x) { return WashingPose::CounterMove(platform::Clamp01(x / 2.52f), false); };
    auto pour = [&](Stage stage, int n, Command c) {
        return Timeline{
            "a pour",
            stage,
            n,
            c,
            {{Cue::Cloth, 0.34f, 0.019f}, {Cue::Brass, 0.308f, Reaching(pourOf(n), 0.966f, 1.47f)}},
            {{0.5417f, 1.2228f, Flow::Cup, 1}}};
    };
    // The sixth pour at the washstand sets the cup down on the counter after 1.47 s.
    const float sixth = 3.72f;
    auto landed = [&](float x) {
        return WashingPose::OnCounter(platform::Clamp01((x - 1.47f) / (sixth - 1.47f))) ? 1.0f : 0.0f;
    };
    const float lean = 1.55f * 1.18f, garment = Dressing::Duration(0);
    const float D0 = 5.56f, D1 = 3.96f;
    auto rinse = [](Stage stage) {
        return Timeline{"a rinse after dressing or the shoes",
                        stage,
                        0,
                        C::Use,
                        {{Cue::Rub, 1, 2.398f}, {Cue::Rub, 1, 2.904f}, {Cue::Rub, 1, 3.41f}},
                        {{0.355f, 2.031f, Flow::Tap, 0.91f}}};
    };
    auto tapOnly = [](Stage stage) {
        return Timeline{"a tap at the start", stage, 0, C::Use, {{Cue::Tap, 0.63f, 0}}};
    };
    std::vector<Timeline> lines = {
        {"waking", Stage::Wake, 0, C::Use, {{Cue::Cloth, 0.44f, 0.74f * 0.14f}}},
        {"sitting up",
         Stage::Reflect,
         0,
         C::Use,
         {{Cue::Cloth, 1, 1.825f * 0.017f}, {Cue::Cloth, 0.82f, 1.825f * 0.446f}}},
        {"the thanks", Stage::Thanks, 0, C::Use, {{Cue::Tap, 0.63f, 0}}},
        {"the thanks, then leaning back after rising on the side",
         Stage::Thanks,
         0,
         C::Use,
         {{Cue::Tap, 0.63f, 0}, {Cue::Cloth, 1, lean * 0.017f}, {Cue::Cloth, 0.82f, lean * 0.446f}},
         {},
         false,
         false,
         true},
        {"taking the cup",
         Stage::BedCup,
         0,
         C::Use,
         {{Cue::Cloth, 0.67f, Reaching(take, 0.018f, 5.27f)},
          {Cue::Cloth, 0.82f, Reaching(take, 0.123f, 5.27f)},
          {Cue::Cloth, 0.68f, Reaching(take, 0.342f, 5.27f)},
          {Cue::Brass, 0.61f, Reaching(take, 0.596f, 5.27f)},
          {Cue::Cloth, 0.42f, Reaching(take, 0.903f, 5.27f)}}},
        pour(Stage::BedWash, 0, C::Right),
        pour(Stage::BedWash, 3, C::Left),
        pour(Stage::Wash, 2, C::Right),
        {"the sixth pour at the washstand",
         Stage::Wash,
         5,
         C::Left,
         {{Cue::Cloth, 0.34f, 0.019f},
          {Cue::Brass, 0.308f, Reaching(pourOf(5), 0.966f, 1.47f)},
          {Cue::Wood, 0.86f, Reaching(landed, 1, sixth)}},
         {{0.5417f, 1.2228f, Flow::Cup, 1}}},
        {"rising",
         Stage::Rise,
         0,
         C::Use,
         {{Cue::Cloth, 0.48f, 0.22f},
          {Cue::Wood, 0.42f, 1.91079f},
          {Cue::Brass, 0.58f, 3.14118f},
          {Cue::Cloth, 0.74f, 4.33755f},
          {Cue::Cloth, 0.67f, 5.07465f},
          {Cue::Cloth, 0.87f, 7.08148f},
          {Cue::Step, 0.34f, 8.11909f},
          {Cue::Step, 0.45f, 8.62603f},
          {Cue::Cloth, 0.74f, 9.24343f}}},
        {"emptying the basin",
         Stage::Drain,
         0,
         C::Use,
         {{Cue::Wood, 0.85f, 3.89f * 0.842f}, {Cue::Brass, 0.44f, 3.89f * 0.848f}},
         {{3.89f * 0.284f + 0.144f, 3.89f * 0.56f + 0.15f, Flow::Basin, 1.13f},
          {3.89f * 0.604f, 3.89f * 0.914f + 0.145f, Flow::Tap, 0.98f}}},
        {"rinsing the mouth",
         Stage::Freshen,
         0,
         C::Use,
         {{Cue::Rub, 0.35f, D0 * 0.419f}},
         {{D0 * 0.113f, D0 * 0.249f + 0.142f, Flow::Tap, 0.88f}}},
        {"washing the face",
         Stage::Freshen,
         1,
         C::Use,
         {{Cue::Rub, 0.82f, D1 * 0.549f},
          {Cue::Cloth, 1, 4.01f},
          {Cue::Cloth, 0.82f, 6.9552f},
          {Cue::Cloth, 0.81f, 8.8272f}},
         {{D1 * 0.126f, D1 * 0.352f + 0.142f, Flow::Tap, 0.88f}}},
        {"the passage through the bathroom",
         Stage::Bathroom,
         0,
         C::Use,
         {{Cue::Brass, 0.27f, 0.838f},
          {Cue::Slide, 0.73f, 0.91f},
          {Cue::Brass, 0.25f, 3.046f},
          {Cue::Slide, 0.67f, 3.127f},
          {Cue::Door, 0.58f, 3.752f},
          {Cue::Door, 0.47f, 4.88f},
          {Cue::Slide, 0.26f, 7.61f},
          {Cue::Door, 0.27f, 9.458f},
          {Cue::Brass, 0.22f, 10.968f},
          {Cue::Slide, 0.71f, 11.04f},
          {Cue::Door, 0.62f, 12.89f}},
         {{9.716f, 10.559f, Flow::Tap, 0.24f}}},
        {"filling the cup",
         Stage::Refill,
         0,
         C::Use,
         {{Cue::Brass, 0.77f, Reaching(counter, 0.301f, 2.52f)}, {Cue::Cloth, 0.56f, 9.012f}},
         {{2.52f, 8.878f, Flow::Fill, 0.953f}}},
        {"rubbing the hands",
         Stage::Dry,
         0,
         C::Use,
         {{Cue::Rub, 1, 1.95f * 0.177f}, {Cue::Rub, 1, 1.95f * 0.387f}, {Cue::Rub, 1, 1.95f * 0.597f}}},
        {"drying the hands",
         Stage::Dry,
         1,
         C::Use,
         {{Cue::Cloth, 0.67f, 0.1f}, {Cue::Cloth, 1, 2.6208f}, {Cue::Cloth, 0.82f, 4.26816f}}},
        tapOnly(Stage::Netilah),
        tapOnly(Stage::Asher),
        tapOnly(Stage::Soul),
        {"checking the clothes",
         Stage::CheckClothes,
         0,
         C::Use,
         {{Cue::Cloth, 0.47f, 7.62f * 0.071f},
          {Cue::Brass, 0.37f, 7.62f * 0.134f},
          {Cue::Slide, 0.48f, 7.62f * 0.173f},
          {Cue::Wood, 0.4f, 7.62f * 0.298f},
          {Cue::Slide, 0.36f, 7.62f * 0.334f},
          {Cue::Cloth, 0.47f, 7.62f * 0.488f},
          {Cue::Cloth, 0.59f, 7.62f * 0.68f},
          {Cue::Cloth, 0.77f, 7.62f * 0.802f},
          {Cue::Slide, 0.3f, 7.62f * 0.883f}}},
        {"laying out the clothes beside the bed",
         Stage::Dress,
         0,
         C::Use,
         {{Cue::Cloth, 0.68f, 2.81f * 0.194f},
          {Cue::Cloth, 0.85f, 2.81f * 0.619f},
          {Cue::Wood, 0.17f, 2.81f * 0.661f},
          {Cue::Cloth, 1, 0, false}},  // getting under the cover
         {},
         true},
        {"a garment",
         Stage::Dress,
         0,
         Dressing::IsRight(0) ? C::Right : C::Left,
         {{Cue::Cloth, 0.906f, garment * 0.117f}, {Cue::Cloth, 0.653f, garment * 0.519f}},
         {},
         false,
         true},
        rinse(Stage::AfterDress),
        {"a fringe corner",
         Stage::Fringes,
         2,
         C::Use,
         {{Cue::Cloth, 0.62f, 4.46f * 0.116f},
          {Cue::Lace, 0.496f, 4.46f * 0.391f},
          {Cue::Cloth, 0.48f, 4.46f * 0.748f}}},
        {"putting on a shoe",
         Stage::Footwear,
         1,
         C::Left,
         {{Cue::Cloth, 0.75f, 2.52f * 0.129f},
          {Cue::Slide, 0.45f, 2.52f * 0.397f},
          {Cue::Heel, 0.78f, 2.52f * 0.756f}}},
        {"tying a shoe",
         Stage::Footwear,
         3,
         C::Right,
         {{Cue::Cloth, 0.75f, 6.32f * 0.129f},
          {Cue::Lace, 0.87f, 6.32f * 0.275f},
          {Cue::Lace, 0.87f, 6.32f * 0.394f},
          {Cue::Lace, 0.87f, 6.32f * 0.513f},
          {Cue::Lace, 0.87f, 6.32f * 0.632f}}},
        rinse(Stage::Clean),
        tapOnly(Stage::Devezer),
        {"turning the page", Stage::Torah, 0, C::Use, {{Cue::Page, 0.85f, 2.18f * 0.305f}, {Cue::Page, 0.47f, 2.18f * 0.622f}}},
        tapOnly(Stage::Learn),
        {"picking up the bag",
         Stage::Pack,
         0,
         C::Use,
         {{Cue::Cloth, 0.711f, 3.17f * 0.194f},
          {Cue::Slide, 0.51f, 3.17f * 0.535f},
          {Cue::Cloth, 0.828f, 3.17f * 0.718f}}},
        {"at the door",
         Stage::Door,
         0,
         C::Use,
         {{Cue::Cloth, 0.44f, 3.19f * 0.246f}, {Cue::Complete, 1, 0, false}}},
    };
    return lines;
}

// The Amount a window reports at t: faded in over 66 ms and out over its last 112 ms.
float Envelope(const Stream& w, float t) {
    auto e = [](float a, float b, float x) {
        const float u = platform::Clamp01((x - a) / (b - a));
        return u * u * (3 - 2 * u);
    };
    return e(w.start, w.start + 0.066f, t) * w.gain * (1 - e(w.end - 0.112f, w.end, t));
}

TEST(SoundCues, EveryStagePlaysItsTimelineAsWritten) {
    constexpr float dt = 1.0f / 240;
    for (const Timeline& line : Timelines()) {
        SCOPED_TRACE(std::string(line.what) + ", " + std::string(StageName(line.stage)) + " step " +
                     std::to_string(line.count));
        Morning<> m(line.shelf);
        RuzuvodPlayer& p = *m.player;
        p.sections.clear();  // the actions' own timelines: a recitation plays no cues
        p.stage = line.stage;
        p.count = line.count;
        p.onSide = line.onSide;
        p.sitSeconds = 1.55f;
        if (line.wardrobe) p.SetWardrobeOpen(true);
        if (!p.InBed()) {
            m.walk->SetEnabled(true);
            const Station& at = p.Target();
            m.Place(at.stand);
            m.Turn(at.focus - at.stand);
        }
        // Learning reads on the spread the Torah passage turned to.
        if (p.printed && line.stage == Stage::Learn) p.printed->SetSpread(2);
        m.audio->clock = &p.elapsed;
        m.Send(line.command, dt);
        ASSERT_GT(p.duration, 0);
        ASSERT_FALSE(p.approach);
        for (int guard = 0; guard < 20000 && p.duration > 0 && p.stage == line.stage && p.count == line.count;
             ++guard)
            m.Frame(dt);

        const auto& played = m.audio->played;
        ASSERT_EQ(played.size(), line.beats.size());
        for (std::size_t i = 0; i < played.size(); ++i) {
            const Beat& b = line.beats[i];
            SCOPED_TRACE("cue " + std::to_string(i) + " (" + RuzuvodAudio::CueName(b.cue) + ")");
            EXPECT_EQ(played[i].first, b.cue);
            EXPECT_FLOAT_EQ(played[i].second, b.gain);
            if (!b.timed) continue;
            ASSERT_GE(b.at, 0) << "the motion never reaches its mark";
            // Played in the frame whose clock moved from at most dt before the time past it.
            const float now = m.audio->playedAt[i];
            EXPECT_LT(b.at, now + 1e-5f);
            EXPECT_GE(b.at, now - dt - 1e-4f);
        }
        // The water of every frame: the open window's flow, loudness and progress, else quiet.
        int open = 0;
        for (const RecordingAudio::WaterCall& w : m.audio->waters) {
            const Stream* in = nullptr;
            bool edge = false;
            for (const Stream& s : line.water) {
                if (s.start <= w.at && w.at < s.end) in = &s;
                edge = edge || std::fabs(w.at - s.start) < 1e-4f || std::fabs(w.at - s.end) < 1e-4f;
            }
            if (edge) continue;
            Flow flow = Flow::Quiet;
            float amount = 0, fullness = 0;
            if (in) {
                ++open;
                flow = in->flow;
                amount = Envelope(*in, w.at);
                fullness = (w.at - in->start) / (in->end - in->start);
            }
            if (w.flow != flow || std::fabs(w.amount - amount) > 1e-4f ||
                std::fabs(w.fullness - fullness) > 1e-4f) {
                ADD_FAILURE() << "at " << w.at << " s the water is flow " << static_cast<int>(w.flow)
                              << ", amount " << w.amount << ", fullness " << w.fullness
                              << "; the timeline has flow " << static_cast<int>(flow) << ", amount " << amount
                              << ", fullness " << fullness;
                break;
            }
        }
        float windows = 0;
        for (const Stream& s : line.water) windows += s.end - s.start;
        EXPECT_NEAR(open * dt, windows, 2.5f * dt * static_cast<float>(line.water.size()))
            << "every window heard";
    }
}

// The prayers are recited from their action's start, on the passages' clock: the tap (gain 0.63
// at 0) of their timelines sounds once as the recitation begins, and nothing else of the
// timeline while it runs.
TEST(SoundCues, ARecitedPrayerTapsOnceAsItBegins) {
    for (Stage stage : {Stage::Thanks, Stage::Netilah, Stage::Asher, Stage::Soul, Stage::Devezer}) {
        SCOPED_TRACE(StageName(stage));
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        p.stage = stage;
        p.count = 0;
        ASSERT_TRUE(p.sections.count({stage, 0})) << "the prayer is recited";
        if (!p.InBed()) {
            m.walk->SetEnabled(true);
            const Station& at = p.Target();
            m.Place(at.stand);
            m.Turn(at.focus - at.stand);
        }
        m.Send(Command::Use);
        ASSERT_TRUE(p.Reciting());
        for (int i = 0; i < 120 && p.Reciting(); ++i) m.Frame();
        ASSERT_EQ(m.audio->played.size(), 1u);
        EXPECT_EQ(m.audio->played[0].first, Cue::Tap);
        EXPECT_FLOAT_EQ(m.audio->played[0].second, 0.63f);
    }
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
