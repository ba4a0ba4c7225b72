// The laced shoes: the laces posed from the lacing book, the shoe opening and the foot's path
// into it with the sock's fit, and the shoe steps' timing (which side acts, the crouch, the
// knees, the shoulders), with the values the shoe steps are specified by.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "clothing/DerbyPair.h"
#include "clothing/LaceBooks.h"
#include "clothing/Laces.h"
#include "clothing/Lasting.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/Resources.h"
#include "tests/TempFolder.h"

namespace devezer {
namespace {

using platform::Vector3;

// A book of F frames of N points a lace: every lace straight along +z at 1.75 mm a segment from
// the eyelet, frame k raised by k mm, the heel frames by 100 + h mm; the last heel frame equals
// lacing frame 0. Pinch points follow the frame.
LacingBook Straight(int frames, int n) {
    LacingBook b;
    b.pointsPerLace = n;
    auto lace = [n](float y) {
        std::vector<Vector3> p;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < n; ++j)
                p.push_back({i == 0 ? 0.02f : -0.02f, y, 0.00175f * static_cast<float>(j)});
        return p;
    };
    b.loose = lace(0.05f);
    for (int k = 0; k < frames; ++k) {
        LacingFrame f;
        f.points = lace(0.001f * static_cast<float>(k));
        f.pad = {Vector3{0.01f, 0.001f * static_cast<float>(k), 0},
                 Vector3{-0.01f, 0.001f * static_cast<float>(k), 0}};
        f.normal = {Vector3{0, 1, 0}, Vector3{0, 1, 0}};
        b.frames.push_back(f);
    }
    for (int h = 0; h < LacingHeelFrames; ++h)
        b.heel.push_back(lace(h == 48 ? 0 : 0.1f + 0.001f * static_cast<float>(h)));
    return b;
}

HandTrack Track(int first, int count) {
    HandTrack t{first, count, {}};
    for (int m = 0; m < count; ++m)
        for (int hand = 0; hand < 2; ++hand)
            t.entries.push_back(
                {{static_cast<float>(m), static_cast<float>(hand), 0}, {0, 0, 0, 1}, 0.5f + 0.1f * m});
    return t;
}

struct Laced : ::testing::Test {
    platform::Scene scene;
    platform::SceneObject* shoe = scene.CreateObject("Shoe");
    Braiding book{Straight(61, 20), HandTracks{Track(10, 21), Track(32, 29)}};
};

TEST_F(Laced, PoseTheBookFramesAndTracks) {
    Ties ties(shoe->GetTransform(), book, nullptr, nullptr);
    // At rest (t 0, back 0) the laces take heel frame 0; with the heel in (back 1) lacing frame 0.
    EXPECT_NEAR(ties.Line()[5].y, 0.1f, 1e-5f);
    ties.Pose(0, 0, 0, Ties::Lying, 1);
    EXPECT_NEAR(ties.Line()[5].y, 0, 1e-5f);
    // t = 1 is exactly the last lacing frame (frames 59 and 60 at fraction 1).
    ties.Pose(1, 0, 0, Ties::Lying, 1);
    EXPECT_NEAR(ties.Line()[5].y, 0.060f, 1e-5f);
    EXPECT_NEAR(ties.PadOf(1).y, 0.060f, 1e-5f);
    // The same pose again while standing does nothing.
    const int before = ties.Revisions();
    ties.Pose(1, 0, 0, Ties::Lying, 1);
    EXPECT_EQ(ties.Revisions(), before);
    // A lace whose segments are all 1.75 mm needs no tightening.
    EXPECT_FALSE(ties.Tighten(0));

    // Between the knot's track (frames 10..30) and the bow's (32..60): no hand contact, grip 1.
    HandContact contact;
    float grip = 0;
    ties.Pose(31.0f / 60, 0, 0, Ties::Lying, 1);
    EXPECT_FALSE(ties.Passing(1, contact, grip));
    EXPECT_EQ(grip, 1);
    ties.Pose(20.5f / 60, 0, 0, Ties::Lying, 1);
    ASSERT_TRUE(ties.Passing(-1, contact, grip));
    EXPECT_NEAR(contact.position.x, 10.5f, 1e-4f) << "half way from frame 20 to 21 of the knot";
    EXPECT_NEAR(contact.position.y, 1, 1e-6f) << "the left hand's entry";
    // At its last frame a track draws between its last two frames with fraction 1.
    const HandContact end = book.Bow.Draw(60, 1);
    EXPECT_NEAR(end.position.x, 28, 1e-5f);
    EXPECT_NEAR(end.squeeze, 0.5f + 2.8f, 1e-5f);
}

TEST_F(Laced, TightenKeepsEverySegmentAndTheEyelet) {
    Ties ties(shoe->GetTransform(), book, nullptr, nullptr);
    // Spread half way to the loose shape: a lace bent off its 1.75 mm.
    ties.Pose(0.5f, 0, 0, 0.631f, 1);
    auto line = ties.Line();
    EXPECT_NEAR(line[0].y, 0.5f * (0.030f + 0.05f), 1e-5f) << "the eyelet end is where the book puts it";
    for (int j = 1; j < 20; ++j) EXPECT_NEAR((line[j] - line[j - 1]).Magnitude(), Ties::Rest, 2e-6f);
    // A tied bow swings as he walks, only beyond 12 mm of the middle: the points at 20 mm do.
    ties.Pose(1, 1, 0.25f, Ties::Lying, 1);
    const float swung = ties.Line()[10].y;
    ties.Pose(1, 0, 0.25f, Ties::Lying, 1);
    EXPECT_GT(std::fabs(swung - ties.Line()[10].y), 1e-4f);
}

TEST(LacingBooks, RefuseWhatTheLacesCannotUse) {
    // One frame, nine points a lace, a track of one frame, and a book a byte too long.
    auto write = [](int frames, int n, int extra) {
        std::vector<std::uint8_t> b(
            LacingBookBytes(static_cast<std::size_t>(frames), static_cast<std::size_t>(n)) +
            static_cast<std::size_t>(extra));
        std::memcpy(b.data(), &frames, 4);
        std::memcpy(b.data() + 4, &n, 4);
        return b;
    };
    const std::vector<std::uint8_t> books[] = {write(1, 10, 0), write(61, 9, 0), write(61, 160, 1)};
    for (const auto& bytes : books) EXPECT_THROW(ReadLacingBook(bytes), platform::InvalidDataError);
    EXPECT_NO_THROW(ReadLacingBook(write(61, 160, 0)));
    std::vector<std::uint8_t> track(8 + 64, 0);
    const std::int32_t one = 1;
    std::memcpy(track.data() + 4, &one, 4);
    try {
        ReadHandTracks(track);
        ADD_FAILURE() << "a track of one frame read";
    } catch (const platform::InvalidDataError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Character/Exchange: ", 0), 0u) << e.what();
    }
}

TEST(ShoeOpening, FootPathAndFit) {
    // At t = 0 the foot is where it rests; at t = 1 it stands on the insole, 0.029 m higher.
    Vector3 target{0.1f, 0.2f, 0.3f};
    float pitch = 5;
    Lasting::Insert(1, 0, target, pitch);
    EXPECT_NEAR((target - Vector3{0.1f, 0.2f, 0.3f}).Magnitude(), 0, 1e-6f);
    EXPECT_NEAR(pitch, 0, 1e-6f);
    target = {};
    Lasting::Insert(-1, 1, target, pitch);
    EXPECT_NEAR((target - Vector3{0, 0.029f, 0}).Magnitude(), 0, 1e-6f);
    // The path passes its knots and holds the last one after 0.598.
    const platform::Vector4 k3 = Lasting::Interpolate(0.224f);
    EXPECT_NEAR(k3.y, 241, 1e-3f);
    EXPECT_NEAR(k3.z, -222, 1e-3f);
    EXPECT_NEAR(k3.w, 22, 1e-3f);
    const platform::Vector4 end = Lasting::Interpolate(0.8f);
    EXPECT_NEAR(end.y, 104, 1e-3f);
    EXPECT_NEAR(end.z, 0, 1e-3f);
    // Where a component turns the slope is 0: the height at knot 4, the pitch at knot 6.
    EXPECT_EQ(Lasting::Slope(4).y, 0);
    EXPECT_EQ(Lasting::Slope(6).w, 0);
    EXPECT_GT(Lasting::Slope(3).y, 0);
    // Above 170 mm nothing is fitted; a point behind the heel is brought to its wall.
    const Vector3 high{10, 180, -70};
    EXPECT_EQ(Lasting::Fit(high, 0.5f, 1).z, high.z);
    EXPECT_NEAR(Lasting::Fit({0, 50, -70}, 0, 1).z, -48, 1.5f);
    // The soft clamp is continuous at both ends of its range.
    EXPECT_NEAR(Lasting::Limit(12, 10, 2), 10, 1e-6f);
    EXPECT_NEAR(Lasting::Limit(8, 10, 2), 8, 1e-6f);
}

TEST(ShoeSteps, SidesCrouchKneesAndShoulders) {
    // Right shoe on, left on, left tied, right tied.
    const int sides[] = {1, -1, -1, 1};
    for (int step = 0; step < 4; ++step) EXPECT_EQ(DerbyPair::Side(step), sides[step]) << step;
    for (int step : {2, 3})
        for (float t : {0.0f, 0.3f, 0.7f}) EXPECT_EQ(DerbyPair::ShoulderBank(step, t), 0);
    for (int step : {0, 1}) {
        EXPECT_NEAR(DerbyPair::ShoulderBank(step, 0), 0, 1e-6f);
        EXPECT_NEAR(DerbyPair::ShoulderBank(step, 1), 0, 1e-6f);
    }
    EXPECT_NEAR(DerbyPair::ShoulderBank(0, 0.45f), 13.27f, 0.05f) << "toward the right shoe";
    // At the full crouch of a tying step the other leg's knee turns by 49.8 degrees.
    EXPECT_NEAR(DerbyPair::Crouch(3, 0.5f), 1, 1e-6f);
    EXPECT_NEAR(DerbyPair::KneeAngle(-1, 3, 0.5f, 0), 49.8f, 1e-4f);
    EXPECT_NEAR(DerbyPair::KneeAngle(1, 2, 0.5f, 0), -49.8f, 1e-4f);
    // Only the acting foot steps: forward and out while tying.
    Vector3 foot{};
    float pitch = 0;
    DerbyPair::Step(1, 2, 0.5f, foot, pitch);
    EXPECT_EQ(foot.SqrMagnitude(), 0);
    DerbyPair::Step(-1, 2, 0.5f, foot, pitch);
    EXPECT_NEAR(foot.z, 0.219f, 1e-4f);
    EXPECT_NEAR(foot.x, -0.018f, 1e-4f);
}

// The pair is made from the generated model and books; a lacing book the laces cannot use
// leaves the plain shoes standing, with one warning that names the file, and no half-made pair.
TEST(LacedPair, IsMadeOrLeavesThePlainShoes) {
    testing::TempFolder folder("lacing");
    std::filesystem::create_directories(folder / "Character");
    {
        std::vector<std::uint8_t> bytes(LacingBookBytes(1, 10));
        const std::int32_t sizes[2] = {1, 10};
        std::memcpy(bytes.data(), sizes, 8);
        std::ofstream(folder / "Character/Lacing", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    for (bool broken : {true, false}) {
        SCOPED_TRACE(broken ? "a book of one frame" : "the generated book");
        std::vector<std::filesystem::path> roots = {DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR};
        if (broken) roots.insert(roots.begin(), folder.Path());
        platform::Resources::SetRoots(roots);
        platform::Scene scene;
        platform::SceneObject* plain = scene.CreateObject("Shoes");
        platform::Log::Clear();
        DerbyPair* pair = DerbyPair::Make(plain, {-1.66f, 0, -0.336f});
        int naming = 0;
        for (const platform::LogEntry& e : platform::Log::Entries())
            naming += e.message.find("Character/Lacing") != std::string::npos ? 1 : 0;
        if (broken) {
            EXPECT_EQ(pair, nullptr);
            EXPECT_EQ(scene.Find("Laced shoes"), nullptr);
            EXPECT_TRUE(plain->ActiveSelf()) << "the plain shoes stay";
            EXPECT_EQ(naming, 1);
        } else {
            ASSERT_NE(pair, nullptr);
            EXPECT_FALSE(plain->ActiveSelf()) << "the plain shoes give way";
            EXPECT_EQ(naming, 0);
            // The right shoe stands 0.101 m to his right of the stand point, 0.295 m ahead of it
            // (he faces -z there), turned 4 degrees on the floor.
            const DerbyPair::Shoe& right = pair->Pair(0);
            EXPECT_NEAR(right.floorPosition.x, -1.66f - 0.101f, 1e-4f);
            EXPECT_NEAR(right.floorPosition.z, -0.336f - 0.295f, 1e-4f);
            EXPECT_NE(scene.Find("Laced shoes/DerbyRight/Waxed laces"), nullptr);
            EXPECT_EQ(pair->Book().N, 160);
            EXPECT_EQ(pair->Book().Frames, 61);
        }
    }
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
}

}  // namespace
}  // namespace devezer
