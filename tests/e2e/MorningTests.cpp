// The whole morning played in the real game, headless: the generated apartment, the controller,
// the walking capsule in the apartment's colliders, the synthesised sound and real frames on the
// OpenGL ES device. A player posts Use, Left, Right and Guide as the keys would, on both
// dressing routes, from waking to leaving.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <set>
#include <string>

#include "controller/RuzuvodPlayer.h"
#include "tests/e2e/PlayedMorning.h"

namespace devezer::e2e {
namespace {

using platform::Vector2;
using platform::Vector3;

constexpr int width = 640, height = 360;
// A morning played without dawdling lasts under four minutes of play; a stalled or looping step
// shows up long before five.
constexpr int frameBudget = 60 * 60 * 5;

struct Rgb {
    float r = 0, g = 0, b = 0;
    float Brightness() const { return (r + g + b) / 3; }
};

// The mean colour of the pixels within half pixels of centre.
Rgb Mean(const platform::Image& image, Vector2 centre, int half = 1) {
    Rgb sum;
    int n = 0;
    for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y)
        for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            sum.r += px[0] / 255.0f;
            sum.g += px[1] / 255.0f;
            sum.b += px[2] / 255.0f;
            ++n;
        }
    if (n > 0) sum = {sum.r / n, sum.g / n, sum.b / n};
    return sum;
}

// A point of the stand-in cards, given in their GUI units, in pixels of the still.
Vector2 CardPoint(float x, float y) {
    const float scale = std::max(0.5f, height / 720.0f);
    return {x * scale, y * scale};
}

// Where the world shows in the stills of the bedside, clear of the cards: the covers beside the
// sleeper's knees, the glaze inside the basin on the chair.
constexpr Vector3 covers{-0.3f, 0.72f, -0.6f};
constexpr Vector3 basinGlaze{0.828f, 0.58f, -0.475f};

std::filesystem::path StillsFolder(const char* route) {
    return std::filesystem::path(DEVEZER_E2E_STILLS) / route;
}

const Still* Find(const PlayedMorning& m, const std::string& name) {
    for (const Still& s : m.Stills())
        if (s.name == name) return &s;
    return nullptr;
}

// Plays the morning to its end and checks what a player would see go wrong.
void PlayWholeMorning(PlayedMorning& m, bool bathroomRoute) {
    RuzuvodPlayer& p = m.Player();
    const auto begin = std::chrono::steady_clock::now();
    while (p.stage != Stage::Ready) {
        ASSERT_TRUE(m.PlayStep(bathroomRoute)) << m.Failure();
        ASSERT_LE(m.Frames(), frameBudget) << "the morning is still at " << StageName(p.stage);
    }
    // A few more frames of the finished morning.
    for (int i = 0; i < 30; ++i) m.Frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::cout << "The morning took " << m.Frames() << " frames (" << m.Frames() / 60.0f << " s of play) in "
              << seconds << " s\n";

    std::vector<Stage> all;
    for (int i = 0; i < StageCount; ++i) all.push_back(static_cast<Stage>(i));
    EXPECT_EQ(m.Entered(), all) << "every stage from waking to leaving, in order, none skipped";

    for (const platform::LogEntry& e : m.Logged(platform::LogLevel::Error))
        ADD_FAILURE() << "logged: " << e.message;
    const std::vector<platform::LogEntry> warnings = m.Logged(platform::LogLevel::Warning);
    std::cout << warnings.size() << " warnings logged\n";
    for (const platform::LogEntry& e : warnings) std::cout << "warning: " << e.message << "\n";

    // The capsule went everywhere through open floor, stayed on it, and stood on every station.
    for (const Crossing& c : m.Crossings())
        ADD_FAILURE() << "in " << StageName(c.stage) << " step " << c.count << " the capsule went from ("
                      << c.from.x << ", " << c.from.z << ") to (" << c.to.x << ", " << c.to.z << ") through "
                      << c.collider;
    EXPECT_GT(m.LowestY(), -0.005f);
    EXPECT_LT(m.HighestY(), 0.1f);
    std::set<std::string> reached;
    for (const Arrival& a : m.Arrivals()) {
        EXPECT_LT(a.distance, 0.011f) << "the walk in " << StageName(a.stage) << " step " << a.count
                                      << " ended " << a.distance << " m from the " << a.station << " stand";
        reached.insert(a.station);
        std::cout << "walked to the " << a.station << " in " << StageName(a.stage) << " (" << a.frames
                  << " frames), " << a.distance << " m off\n";
    }
    std::set<std::string> stations = {"Washstand",     "WC entrance", "Wardrobe",
                                      "Reading table", "Entry bench", "Front door"};
    stations.insert(bathroomRoute ? "Shower room" : "Bedside");
    EXPECT_EQ(reached, stations);
}

TEST(PlayedMorning, ChangingBesideTheBed) {
    PlayedMorning m(width, height, StillsFolder("bedside"),
                    {{"01-waking", Stage::Wake},
                     {"02-bedside-pour", Stage::BedWash, 2, false, 0.5f},
                     {"03-changing-under-the-cover", Stage::Dress, 3, true, 0.5f},
                     {"04-ready", Stage::Ready}});
    PlayWholeMorning(m, false);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(m.Stills().size(), 4u);
    for (const Still& s : m.Stills()) {
        EXPECT_TRUE(std::filesystem::exists(s.file)) << s.file;
        EXPECT_EQ(s.image.width, width);
        EXPECT_EQ(s.image.height, height);
    }

    // Waking: the title card on parchment, the navy covers over the sleeper, the glazed basin
    // with the cup waiting on the chair, the task card with an empty progress bar.
    const Still& wake = *Find(m, "01-waking");
    const Rgb card = Mean(wake.image, CardPoint(32, 100), 3);
    EXPECT_GT(card.r, 0.9f);
    EXPECT_GT(card.r, card.b + 0.04f) << "parchment";
    const Rgb bed = Mean(wake.image, wake.toPixel(covers));
    EXPECT_GT(bed.b, bed.r + 0.05f) << "covers";
    EXPECT_LT(bed.Brightness(), 0.4f) << "covers";
    const Rgb basin = Mean(wake.image, wake.toPixel(basinGlaze));
    EXPECT_GT(basin.b, basin.r + 0.05f) << "basin";
    const Rgb emptyBar = Mean(wake.image, CardPoint(100, 649), 1);
    EXPECT_LT(emptyBar.r - emptyBar.b, 0.15f) << "nothing done yet";

    // Halfway through the third pour: the cup and the basin were taken up off the chair; the
    // bar is half full in brass.
    const Still& pour = *Find(m, "02-bedside-pour");
    const Rgb taken = Mean(pour.image, pour.toPixel(basinGlaze));
    EXPECT_LT(taken.b - taken.r, basin.b - basin.r - 0.05f) << "the basin left the chair";
    const Rgb bar = Mean(pour.image, CardPoint(100, 649), 1);
    EXPECT_GT(bar.r, bar.b + 0.25f) << "the pour is half done";
}

TEST(PlayedMorning, ChangingInTheShowerRoom) {
    PlayedMorning m(width, height, StillsFolder("shower-room"),
                    {{"01-checking-the-clothes", Stage::CheckClothes, 0, false, 0.5f},
                     {"02-changing-in-the-shower-room", Stage::Dress, 7, true, 0.5f},
                     {"03-ready", Stage::Ready}});
    PlayWholeMorning(m, true);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(m.Stills().size(), 3u);
    for (const Still& s : m.Stills()) EXPECT_TRUE(std::filesystem::exists(s.file)) << s.file;
}

}  // namespace
}  // namespace devezer::e2e
