// Watch closely: where the sample opens, its clock and commands, and the lesson cameras at
// their keys against values worked by hand from the camera paths.
#include <algorithm>
#include <cmath>

#include "clothing/DerbyPair.h"
#include "interface/LessonCameras.h"
#include "platform/io/Device.h"
#include "platform/render/Camera.h"
#include "tests/interface/GuiHarness.h"
#include "tests/interface/InterfaceHarness.h"

namespace devezer::testing {
namespace {

using platform::Vector3;
using lesson::View;

void ExpectNear(Vector3 got, Vector3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST(WatchClosely, OpensOnTheLiveInstantOrTheStagesMoment) {
    struct Case {
        Stage stage;
        int count;
        float duration, elapsed;
        float start;  // the sample's instant as the study opens
        int pour;
    } cases[] = {
        {Stage::BedCup, 0, 0, 0, 0.614f, 0},              // idle: the grip
        {Stage::BedCup, 0, 5.27f, 2.0f, 2.0f / 5.27f, 0},  // the live instant of the taking
        {Stage::BedWash, 3, 0, 0, 0.565f, 3},              // idle: turning the hand of pour 4
        {Stage::Wash, 1, 1.47f, 0.7f, 0.7f / 1.47f, 1},
        {Stage::Wash, 7, 1.9f, 1.8f, 1, 5},                // past the pour's length; the last pour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StageName(c.stage));
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        p.stage = c.stage;
        p.count = c.count;
        p.duration = c.duration;
        p.elapsed = c.elapsed;
        p.watchHigh = p.watchRun = p.watchSources = true;
        m.Send(Command::Examine);
        ASSERT_TRUE(p.watching);
        EXPECT_NEAR(p.samplePosition, c.start, 1e-6f);
        EXPECT_EQ(p.samplePour, c.pour);
        EXPECT_FALSE(p.watchHigh || p.watchRun || p.watchSources) << "opens in the first view, paused";
        EXPECT_EQ(p.elapsed, c.elapsed) << "the action stands still";
        m.Frame();
        EXPECT_EQ(p.elapsed, c.elapsed) << "the action stands still";
    }
    Morning<> m;
    m.player->stage = Stage::Wake;
    EXPECT_EQ(m.player->StartInstant(), 0) << "the bedside study has no sample";
}

TEST(WatchClosely, TheSampleClockPlaysStepsAndReplays) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.stage = Stage::BedWash;
    m.Send(Command::Examine);
    ASSERT_TRUE(p.watching);
    // Played, a pour runs at a quarter speed; a long frame counts as 0.089 s at most.
    p.samplePosition = 0.2f;
    m.Send(Command::Guide);
    EXPECT_TRUE(p.watchRun);
    EXPECT_NEAR(p.samplePosition, 0.2f + (1.0f / 60) * 0.25f / 1.47f, 1e-6f);
    m.Frame(0.5f);
    EXPECT_NEAR(p.samplePosition, 0.2f + (1.0f / 60 + 0.089f) * 0.25f / 1.47f, 1e-6f);
    m.Send(Command::Guide);
    EXPECT_FALSE(p.watchRun) << "paused";
    const float held = p.samplePosition;
    m.Frame();
    EXPECT_EQ(p.samplePosition, held);
    m.Send(Command::Advance);
    EXPECT_NEAR(p.samplePosition, held + 1 / (30 * 1.47f), 1e-6f) << "one step is a thirtieth of a second";
    m.Send(Command::Slower);
    EXPECT_EQ(p.WatchRate(), 1);

    // Near the end: "Replay" from 0.999 plays on to the end below 0.9998, and restarts from there.
    p.watchFullSpeed = false;
    p.samplePosition = 0.9995f;
    m.Send(Command::Guide);
    EXPECT_EQ(p.samplePosition, 1) << "played on to the end";
    EXPECT_FALSE(p.watchRun) << "stopped there";
    p.samplePosition = 0.9998f;
    m.Send(Command::Guide);
    EXPECT_TRUE(p.watchRun);
    EXPECT_NEAR(p.samplePosition, (1.0f / 60) * 0.25f / 1.47f, 1e-6f) << "played again from the start";

    // A pour keeps the instant; the moments jump and wrap.
    p.samplePosition = 0.5f;
    m.Send(Command::PourFour);
    EXPECT_EQ(p.samplePour, 3);
    EXPECT_EQ(p.samplePosition, 0.5f);
    m.Send(Command::FocusFour);
    EXPECT_FLOAT_EQ(p.samplePosition, 0.694f);
    m.Send(Command::Next);
    EXPECT_FLOAT_EQ(p.samplePosition, 0.12f);
    EXPECT_EQ(p.Detail(), 0);

    // Leaving: the action clock waits one more frame, then the morning runs on.
    p.duration = 1.47f;
    p.elapsed = 0.3f;
    m.Send(Command::Examine);
    EXPECT_FALSE(p.watching);
    EXPECT_EQ(p.elapsed, 0.3f);
    EXPECT_EQ(m.bedside->resumes, 1) << "the water goes on";
    m.Frame();
    EXPECT_GT(p.elapsed, 0.3f);
}

TEST(WatchClosely, TheMotionsWithoutTheirPropsAreNotOffered) {
    // Every motion is offered now that its props can be posed at a studied instant: the towel at
    // the face washing and the drying, the laced pair at the tying.
    struct Case {
        Stage stage;
        int count;
        bool offered;
    } cases[] = {{Stage::Freshen, 0, true}, {Stage::Freshen, 1, true}, {Stage::Dry, 0, true},
                 {Stage::Dry, 1, true},     {Stage::Footwear, 1, true}, {Stage::Footwear, 2, true},
                 {Stage::Footwear, 3, true}};
    for (const Case& c : cases) {
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        p.stage = c.stage;
        p.count = c.count;
        p.duration = 5;
        EXPECT_EQ(p.CanWatch(), c.offered) << StageName(c.stage) << " " << c.count;
        m.Send(Command::Examine);
        EXPECT_EQ(p.watching, c.offered) << StageName(c.stage) << " " << c.count;
    }
    // The keys of the tying steps choose them with the laced pair, and nothing with the plain shoes.
    for (bool laced : {true, false}) {
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        ASSERT_TRUE(p.LacedShoes());
        if (!laced) m.scene.DestroyImmediate(&p.lacedShoes.Get()->Owner());
        p.stage = Stage::Footwear;
        m.Send(Command::Examine);
        ASSERT_TRUE(p.watching);
        m.Send(Command::PourTwo);
        EXPECT_EQ(p.sampleShoe, 1);
        m.Send(Command::PourThree);
        EXPECT_EQ(p.sampleShoe, laced ? 2 : 1) << (laced ? "laced" : "plain");
        EXPECT_TRUE(p.watching);
    }
}

TEST(WatchClosely, MomentBandsOfTheWashing) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    struct Case {
        Stage stage;
        float at;
        int moment;
    } cases[] = {{Stage::BedCup, 0.504f, 0}, {Stage::BedCup, 0.505f, 1}, {Stage::BedCup, 0.891f, 3},
                 {Stage::Wash, 0.356f, 0},   {Stage::Wash, 0.501f, 2},   {Stage::Wash, 0.649f, 3}};
    for (const Case& c : cases) {
        p.stage = c.stage;
        p.samplePosition = c.at;
        EXPECT_EQ(p.Detail(), c.moment) << StageName(c.stage) << " " << c.at;
    }
    // The washstand: the face washing's moment 3 from 3.465 s of its 10.2 s, however far into the
    // drying; the drying's moment 3 from the end of the 6.24 s towel motion of its 7.188 s.
    struct Sink {
        Stage stage;
        int count;
        float at;
        int moment;
    } sinks[] = {{Stage::Freshen, 0, 0.243f, 0},          {Stage::Freshen, 0, 0.712f, 3},
                 {Stage::Freshen, 1, 3.464f / 10.2f, 2},   {Stage::Freshen, 1, 3.466f / 10.2f, 3},
                 {Stage::Freshen, 1, 0.99f, 3},            {Stage::Dry, 0, 0.605f, 2},
                 {Stage::Dry, 1, 6.239f / 7.188f, 2},      {Stage::Dry, 1, 6.2401f / 7.188f, 3}};
    for (const Sink& c : sinks) {
        p.stage = c.stage;
        p.count = c.count;
        p.samplePosition = c.at;
        EXPECT_EQ(p.Detail(), c.moment) << StageName(c.stage) << " " << c.count << " " << c.at;
    }
    p.count = 0;
    // Every moment lies inside its own band.
    for (Stage s : {Stage::BedCup, Stage::BedWash, Stage::Drain, Stage::Freshen, Stage::Dry, Stage::Door})
        for (int i = 0; i < 4; ++i) {
            p.stage = s;
            p.samplePosition = p.Moment(i);
            EXPECT_EQ(p.Detail(), i) << StageName(s);
        }
}

TEST(WatchClosely, TheFaceAndTheDryingTakeTheTowelAsideAndGiveItBack) {
    const struct {
        Stage stage;
        int count;
        bool towel;
    } cases[] = {{Stage::Freshen, 1, true}, {Stage::Dry, 1, true}, {Stage::Freshen, 0, false}, {Stage::Dry, 0, false}};
    for (const auto& c : cases) {
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        p.stage = c.stage;
        p.count = c.count;
        p.duration = 5;
        p.elapsed = 1;
        const int hangs = m.towel->hangs;
        m.Send(Command::Examine);
        ASSERT_TRUE(p.watching) << StageName(c.stage) << " " << c.count;
        // Opening keeps the towel's swing aside and hangs it on its rail until the sample takes it.
        EXPECT_EQ(m.towel->hangs, hangs + (c.towel ? 1 : 0)) << StageName(c.stage) << " " << c.count;
        m.Send(Command::Examine);
        EXPECT_FALSE(p.watching);
        // Closing gives the live towel back, moved: the morning's next hang puts it on the rail.
        if (c.towel) {
            EXPECT_TRUE(m.towel->Moved()) << StageName(c.stage);
        }
    }
}

TEST(LessonCameras, TakingTheCupAtItsEnds) {
    const Vector3 root{0, 0, 0};
    // At the start: the reach and the boom still long (e = f = 1, c = u = w = 0).
    lesson::Shot s = lesson::Taking(0, View::First, root);
    ExpectNear(s.aim, {0.562f, 0.214f, 0.178f}, "aim at the start");
    ExpectNear(s.eye, {0.562f + 0.340092f, 0.214f + 0.647948f, 0.178f - 1.073466f}, "eye at the start");
    EXPECT_FLOAT_EQ(s.least, 52);
    // At the end the boom has turned to its second direction.
    s = lesson::Taking(1, View::First, {1, 2, 3});
    ExpectNear(s.aim, {1.988f, 2.256f, 3.14f}, "aim at the end");
    ExpectNear(s.eye, {2.596f, 2.678f, 3.223f}, "eye at the end");
    EXPECT_FLOAT_EQ(s.least, 45.5f);
    s = lesson::Taking(1, View::Second, root);
    ExpectNear(s.aim, {0.993f, 0.263f, 0.153f}, "high aim at the end");
    ExpectNear(s.eye, {1.275f, 0.992f, 0.307f}, "high eye at the end");
}

TEST(LessonCameras, TheBasinTheDoorpostAndTheShoesAtTheirKeys) {
    lesson::Shot s = lesson::Basin(1, View::First, {0, 1, 0}, {0, 0, 0});
    ExpectNear(s.aim, {0.012f, 0.911f, 0.024f}, "the basin set down");
    ExpectNear(s.eye, {-0.54f, 1.281f, 0.591f}, "the basin set down");
    EXPECT_FLOAT_EQ(s.least, 48);
    s = lesson::Basin(0.79f, View::Third, {0, 1, 0}, {0, 0, 0});
    EXPECT_FLOAT_EQ(s.least, 41 - 3 + 13) << "the rinse under the tap, before its fixed framing";
    s = lesson::Basin(0.795f, View::Third, {0, 1, 0}, {0, 0, 0});
    EXPECT_FLOAT_EQ(s.least, 48) << "the third view's fixed framing from 0.795";

    s = lesson::Threshold(0, View::Second, {});
    ExpectNear(s.aim, {-8.703f, 1.317f, -0.332f}, "over the shoulder");
    ExpectNear(s.eye, {-8.187f, 1.77f, 0.59f}, "over the shoulder");
    EXPECT_FLOAT_EQ(s.least, 45.5f);
    s = lesson::Threshold(0, View::Third, {1, 1, 1});
    ExpectNear(s.aim, {1.005f, 0.992f, 1.001f}, "the case");
    ExpectNear(s.eye, {1.106f, 1.009f, 1.372f}, "the case");

    // The three rubs at their start, from the side (third view): B = 1 − S(−0.003 / 0.264) = 1,
    // v = 1.266, so the eye stands (0.371 v, 0.368 v, −0.337 v) from the point between the wrists,
    // but never behind z = −0.866.
    s = lesson::Washstand(lesson::ThreeRubs(0, {0, 1, 0}), View::Third, {});
    ExpectNear(s.aim, {0, 0.987f, 0}, "between the wrists");
    ExpectNear(s.eye, {0.371f * 1.266f, 0.987f + 0.368f * 1.266f, -0.337f * 1.266f}, "beside the rubbing hands");
    s = lesson::Washstand(lesson::ThreeRubs(0, {0, 1, -0.6f}), View::Third, {});
    EXPECT_FLOAT_EQ(s.eye.z, -0.866f) << "the eye stays in front of the wall";

    // Washing the face at its start, first view: nothing of the towel yet (F = 0), so the aim is
    // the point between the wrists drawn toward the neck by m = 0.292; w = 1 puts the eye
    // (0.806 - 0.078, 0.167 + 0.119) beside it and -0.348 + 0.205 before it.
    const Vector3 Hm{0, 1, 0}, N{0, 1.6f, 0}, rail{-4.666f, 0.7255f, -0.296f};
    s = lesson::Washstand(lesson::FaceWash(0, {0.1f, 1, 0}, Hm, rail), View::First, N);
    ExpectNear(s.aim, {0, 1 + 0.292f * 0.6f, 0}, "the hands coming up to the face");
    ExpectNear(s.eye, {0.728f, 1.1752f + 0.286f, -0.143f}, "the hands coming up to the face");
    EXPECT_FLOAT_EQ(s.least, 48);
    // Drying at its end, second view: the hands raised (the lift 1, the towel gone: A = 1), the
    // aim 0.34 of the way to the neck point, v = 1.55 and h = 1: the eye
    // (0.457 v, 0.408 v, -0.331 v) from it.
    s = lesson::Washstand(lesson::Drying(1, {0.1f, 1, 0}, Hm, N, rail), View::Second, N);
    ExpectNear(s.aim, {0, 1.204f, 0}, "the raised hands");
    ExpectNear(s.eye, {0.70835f, 1.204f + 0.6324f, -0.51305f}, "the raised hands");
    EXPECT_FLOAT_EQ(s.least, 46.1f);
    // In the middle of the drying the camera follows the towel between the hands (D = 0.5:
    // both towel weights 1), in the third view from the side (B = 0).
    s = lesson::Washstand(lesson::Drying(3.12f / 7.188f, {0.1f, 1, 0}, Hm, N, rail), View::Third, N);
    ExpectNear(s.aim, Hm, "the towel between the hands");

    s = lesson::Shoe(0, View::First, 1, true, 2);
    ExpectNear(s.aim, {0.029f, 0.076f, 0.156f}, "the feet from ahead");
    ExpectNear(s.eye, {0.03f, 0.631f, 0.648f}, "the feet from ahead");
    s = lesson::Shoe(0, View::First, -1, false, 0);
    ExpectNear(s.aim, {-0.029f, 0.076f, 0.312f}, "the left shoe lifted");
}

TEST(LessonCameras, TheFramingBesideTheSheet) {
    lesson::Shot shot{{0, 0, 0}, {0, 0, 1}, 52};
    struct Case {
        float wide, tall;
        float edge;   // the sheet's edge, units
        float field;  // vertical, degrees
    } cases[] = {
        // 0.273 × 1200 = 327.6 + 22; free aspect (1200 − 349.6 − 29) / 700; 2·atan(tan 31° / aspect).
        {1200, 700, 349.6f, 2 * std::atan(std::tan(31 * platform::Deg2Rad) / (821.4f / 700)) * platform::Rad2Deg},
        // A narrow screen: the fixed edge 311.
        {1000, 700, 311, 2 * std::atan(std::tan(31 * platform::Deg2Rad) / (660.0f / 700)) * platform::Rad2Deg},
        // A wide one: the lesson's own least field wins.
        {2400, 700, 399, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wide);
        const lesson::Framed f = lesson::Frame(shot, 62, c.wide, c.tall, lesson::motionFrame);
        EXPECT_NEAR(f.field, std::max(c.field, 52.0f), 1e-3f);
        // The aim sits 0.46 of the edge right of the centre and 63.5 units above it.
        const Vector3 local = platform::Quaternion::Inverse(f.rotation) * (shot.aim - shot.eye);
        const float k = std::tan(0.5f * f.field * platform::Deg2Rad);
        EXPECT_NEAR(local.x / local.z / k * c.tall / 2, 0.46f * c.edge, 1e-2f);
        EXPECT_NEAR(local.y / local.z / k * c.tall / 2, 63.5f, 1e-2f);
    }
}

}  // namespace
}  // namespace devezer::testing

namespace devezer::testing {
namespace {

TEST(BedsideStudy, TheCommandsChooseTurnAndCentre) {
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    ASSERT_EQ(p.stage, Stage::Wake);
    m.Send(Command::Examine);
    ASSERT_TRUE(p.watching);
    EXPECT_EQ(p.bedsideItem, 0);
    EXPECT_FALSE(p.bedsideClose);
    m.Send(Command::Previous);
    EXPECT_EQ(p.bedsideItem, 3) << "from the chair back to the bed";
    m.Send(Command::Next);
    EXPECT_EQ(p.bedsideItem, 0) << "from the bed on to the chair";
    m.Send(Command::PourTwo);
    EXPECT_EQ(p.bedsideItem, 1);
    EXPECT_FALSE(p.bedsideClose) << "another object is only chosen";
    m.Send(Command::FocusTwo);
    EXPECT_TRUE(p.bedsideClose) << "the one explained opens close";
    p.bedTarget = p.bedAngle = {20, 10};
    m.Send(Command::Restart);
    EXPECT_EQ(p.bedTarget, (platform::Vector2{0, 0}));
    EXPECT_NE(p.bedAngle, (platform::Vector2{0, 0})) << "eases back";
    m.Send(Command::Sources);
    EXPECT_TRUE(p.watchSources);
    m.Send(Command::FocusTwo);
    EXPECT_TRUE(p.bedsideClose) << "with the sources shown the object is only chosen";
    EXPECT_FALSE(p.watchSources);
    m.Send(Command::CloseViews);
    EXPECT_FALSE(p.bedsideClose);
    m.Send(Command::Guide);
    EXPECT_TRUE(p.bedsideClose);
    EXPECT_EQ(p.samplePosition, 0) << "the bedside study has no sample clock";
    m.Send(Command::Journal);
    EXPECT_FALSE(p.watching);
}

TEST(BedsideStudy, TheCloseUpsLookWithinTheirLimits) {
    struct Case {
        int item;
        platform::Vector2 asked, got;
    } cases[] = {{0, {-90, 50}, {-53, 39}}, {1, {60, -20}, {43, -16}}, {2, {-120, 30}, {-99, 27}},
                 {3, {30, -30}, {21, -14}}, {7, {-40, 25}, {-31, 20}}, {2, {10, 5}, {10, 5}}};
    for (const Case& c : cases) EXPECT_EQ(RuzuvodPlayer::SightRange(c.item, c.asked), c.got) << c.item;
    // The eye turns about the aim: a yaw keeps its height and distance.
    const Vector3 eye = lesson::Orbit({1, 1, 0}, {0, 0, 0}, 90, 0);
    ExpectNear(eye, {0, 1, -1}, "a quarter turn about the aim");
}

}  // namespace
}  // namespace devezer::testing

namespace devezer::testing {
namespace {

// The thirds of the doorway are drawn over it from the lesson's first view; seen from a camera
// turned away from the doorway, its points lie behind the camera and nothing is drawn.
TEST(WatchClosely, TheDoorwayThirdsOnlyOverTheDoorwayInSight) {
    platform::Device::SetScreen(1280, 720, 96);
    StudyMorning<> m;
    RuzuvodPlayer& p = *m.player;
    platform::Camera* lens = m.scene.CreateObject("Lens")->AddComponent<platform::Camera>();
    p.view = lens;
    p.stage = Stage::Door;
    p.watching = true;
    p.samplePosition = 0.05f;
    // The lesson's own first view, and the same camera turned about to face into the flat.
    const lesson::Shot shot = lesson::Threshold(0.05f, View::First, {});
    const float scale = StudyKit::LessonScale();
    const lesson::Framed framed = lesson::Frame(shot, 53, 1280 / scale, 720 / scale, lesson::motionFrame);
    struct Case {
        platform::Quaternion rotation;
        bool drawn;
    } cases[] = {{framed.rotation, true},
                 {platform::Quaternion::AngleAxis(180, Vector3::Up()) * framed.rotation, false}};
    GuiRun gui;
    for (const Case& c : cases) {
        lens->GetTransform().SetPositionAndRotation(shot.eye, c.rotation);
        lens->SetFieldOfView(framed.field);
        gui.Repaint([&] { p.PaintRuzuvod(); });
        const auto texts = gui.Texts();
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "1/3") != texts.end(), c.drawn);
    }
}

}  // namespace
}  // namespace devezer::testing
