// Watching closely at the washstand where the towel is used: washing and drying the face, and
// drying and lifting the hands. Each opens on the live instant, steps its four moments beside
// the lesson sheet (one still a moment, one of them in Hebrew and one in Russian), plays, and
// leaves the morning where it stopped with the towel back in his hands or on its rail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "character/CameraRoom.h"
#include "clothing/Linen.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/StudyKit.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "tests/e2e/PlayedMorning.h"

namespace devezer::e2e {
namespace {

using platform::Vector2;
using platform::Vector3;

constexpr int width = 960, height = 540;

// The towel as a still was drawn: its cloth in the world, and whether it was off its rail.
struct TowelSeen {
    std::vector<Vector3> cloth;
    bool held = false;
    // The nearest of its cloth to a point, m.
    float Nearest(Vector3 at) const {
        float best = 1e9f;
        for (const Vector3& w : cloth) best = std::min(best, Vector3::Distance(w, at));
        return best;
    }
};

float Brightness(const Still& s, Vector2 at) {
    float sum = 0;
    int n = 0;
    for (int y = int(at.y) - 1; y <= int(at.y) + 1; ++y)
        for (int x = int(at.x) - 1; x <= int(at.x) + 1; ++x) {
            if (x < 0 || y < 0 || x >= s.image.width || y >= s.image.height) continue;
            const std::uint8_t* px = &s.image.rgba[(std::size_t(y) * s.image.width + x) * 4];
            sum += (px[0] + px[1] + px[2]) / (3 * 255.0f);
            ++n;
        }
    return n ? sum / n : 0;
}

class TowelWatch {
public:
    explicit TowelWatch(PlayedMorning& morning) : m(morning), p(morning.Player()) {}

    // Plays to the step, starts it and lets it run `into` seconds, opens watch closely there and
    // steps through its moments; `language` switches the study language for the moment `at`.
    void Study(Stage stage, int count, float into, const std::string& name, Command language, int at) {
        while (!(p.stage == stage && p.count == count)) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
        ASSERT_TRUE(m.RunWhile([&] { return !p.Nearby(); }, 600)) << name << ": never at the washstand";
        m.Send(Command::Use);
        ASSERT_TRUE(m.RunWhile([&] { return p.elapsed < into; }, 900)) << name << ": the action never ran";
        const float elapsed = p.elapsed;
        ASSERT_TRUE(p.CanWatch()) << name << ": watch closely not offered";
        m.Send(Command::Examine);
        ASSERT_TRUE(p.watching) << name;
        EXPECT_NEAR(p.samplePosition, elapsed / p.SampleDuration(), 1e-5f) << name << ": not on the live instant";
        const char* moments[4] = {"1", "2", "3", "4"};
        for (int i = 0; i < 4; ++i) {
            m.Send(i == 0 ? Command::FocusOne : Command::Next);
            EXPECT_EQ(p.Detail(), i) << name;
            if (i == at) m.Send(language);
            m.Snap(name + "-" + moments[i], Look());
            if (i == at) m.Send(Command::StudyEnglish);
        }
        m.Send(Command::Guide);
        for (int i = 0; i < 20; ++i) m.Frame();
        EXPECT_GT(p.samplePosition, p.Moment(3)) << name << ": the sample does not play";
        EXPECT_EQ(p.elapsed, elapsed) << name << ": the morning moved while watched";
        m.Send(Command::Examine);
        EXPECT_FALSE(p.watching) << name;
        m.Frame();
        m.Frame();
        EXPECT_GT(p.elapsed, elapsed) << name << ": the morning did not go on";
        EXPECT_TRUE(p.towel && p.towel->Moved()) << name << ": the towel left his hands";
    }

    std::vector<TowelSeen> seen;

private:
    Shot Look() {
        return [this](RuzuvodPlayer& player, platform::Camera&) {
            TowelSeen& t = seen.emplace_back();
            if (!player.towel || !player.towel->Drape()) return;
            const platform::Transform& drape = player.towel->Drape()->GetTransform();
            t.held = player.towel->Moved();
            for (const Vector3& v : player.towel->Vertices()) t.cloth.push_back(drape.TransformPoint(v));
        };
    }

    PlayedMorning& m;
    RuzuvodPlayer& p;
};

TEST(PlayedMorning, WatchCloselyWithTheTowelAtTheWashstand) {
    PlayedMorning m(width, height, std::filesystem::path(DEVEZER_E2E_STILLS) / "watch-towel", {});
    TowelWatch watch(m);
    // Washing the face: 10.2 s, the towel from 3.96 s; opened with the towel at the face.
    watch.Study(Stage::Freshen, 1, 6.5f, "washstand-face", Command::StudyHebrew, 1);
    if (::testing::Test::HasFatalFailure()) return;
    // Drying and lifting the hands: 7.188 s, the towel until 6.24 s.
    watch.Study(Stage::Dry, 1, 3.0f, "washstand-drying", Command::StudyRussian, 2);
    if (::testing::Test::HasFatalFailure()) return;
    // Back on its rail after the drying, the towel keeps the damp marks of the hands about the
    // fold: on the half in sight, its mark is darker than the dry cloth across the same row. The
    // marks: grid row 78, column 17 (0.045 m to one side, 0.07 m down one half) and row 52,
    // column 40 (0.05 m to the other side, 0.06 m down the other); the dry cloth columns 50 and 5.
    RuzuvodPlayer& p = m.Player();
    ASSERT_TRUE(m.RunWhile([&] { return p.stage == Stage::Dry && p.elapsed < 6.9f; }, 600));
    Vector3 damp[2]{}, dry[2]{};
    m.Snap("washstand-towel-damp", [&](RuzuvodPlayer& player, platform::Camera& camera) {
        camera.GetTransform().SetPosition({-3.95f, 1.0f, 0.35f});
        camera.GetTransform().LookAt({-4.666f, 0.6f, -0.3f});
        camera.SetFieldOfView(40);
        if (!player.towel || !player.towel->Drape()) return;
        const platform::Transform& drape = player.towel->Drape()->GetTransform();
        const auto& v = player.towel->Vertices();
        damp[0] = drape.TransformPoint(v[78 * 57 + 17]);
        dry[0] = drape.TransformPoint(v[78 * 57 + 50]);
        damp[1] = drape.TransformPoint(v[52 * 57 + 40]);
        dry[1] = drape.TransformPoint(v[52 * 57 + 5]);
    });
    {
        const Still& s = m.Stills().back();
        bool marked = false;
        for (int i = 0; i < 2; ++i) marked |= Brightness(s, s.toPixel(damp[i])) < 0.92f * Brightness(s, s.toPixel(dry[i]));
        EXPECT_TRUE(marked) << "no damp mark on the towel";
    }
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());

    ASSERT_EQ(m.Stills().size(), 9u);
    const float scale = StudyKit::ScaleFor(width, height, false);
    const float sheet = StudyKit::LessonWidth(width / scale);
    ASSERT_EQ(watch.seen.size(), 8u);
    int held = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        const Still& s = m.Stills()[k];
        SCOPED_TRACE(s.name);
        // Off its rail the towel is in his hands, never beside them.
        const TowelSeen& towel = watch.seen[k];
        if (towel.held) {
            ++held;
            EXPECT_LT(std::min(towel.Nearest(s.index), towel.Nearest(s.pinch)), 0.05f) << "the towel away from his hands";
        }
        // The parchment sheet on the left and the dark strip along the bottom.
        EXPECT_GT(Brightness(s, {30 * scale, 150 * scale}), 0.75f) << "no sheet";
        EXPECT_LT(Brightness(s, {width / 2.0f, height - 34 * scale}), 0.3f) << "no strip";
        // His working hand in the free part of the picture (as he takes the towel low from its
        // rail the other may be above it), the camera in the room and clear of his head.
        int shown = 0;
        for (const Vector3 hand : {s.index, s.pinch}) {
            const Vector2 px = s.toPixel(hand);
            shown += px.x > (sheet + 24) * scale && px.x < float(width) && px.y > 0 && px.y < height - 145 * scale;
        }
        EXPECT_GE(shown, 1) << "no hand in the free part of the picture";
        const CameraRoom* field = CameraRoom::Current();
        ASSERT_NE(field, nullptr);
        EXPECT_GT(field->Distance(s.eye), 0.0f) << "the camera in a wall";
        EXPECT_GT(Vector3::Distance(s.eye, s.face), 0.14f) << "the camera in his head";
    }
    // The face's last moment and the drying's first three show the towel in use.
    EXPECT_GE(held, 4);
}

}  // namespace
}  // namespace devezer::e2e
