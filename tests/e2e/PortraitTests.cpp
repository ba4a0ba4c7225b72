// The man at his close shots, judged by regions of the stills: his mouth opening and closing with
// the voice across the frames of the thanks prayer, his eyes' iris and white as he sits up, one
// skin over his face and his hands at the third pour and at the blessing over the washing, and
// his face asleep, the eyes shut and the mouth closed. His face in the washstand's mirror is kept
// as a still to look at. The stills land in "portrait".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "character/HandFibre.h"
#include "character/Portrait.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Transform.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Renderer.h"
#include "platform/render/Camera.h"
#include "tests/e2e/PlayedMorning.h"
#include "washing/WashingPose.h"

namespace devezer::e2e {
namespace {

using platform::Vector2;
using platform::Vector3;

constexpr int width = 960, height = 540;

// The pixels of a box of a still: their mean luminance, and the green-to-red ratios of those that
// are skin (reddish, not dark; with `strict`, also clearly warmer than a cream wall behind).
struct Region {
    double luminance = 0;
    std::vector<float> skinHue;
    int pixels = 0;
};

Region Measure(const platform::Image& image, Vector2 centre, float halfWidth, float halfHeight, bool strict = false) {
    Region r;
    double sum = 0;
    for (int y = static_cast<int>(centre.y - halfHeight); y <= static_cast<int>(centre.y + halfHeight); ++y)
        for (int x = static_cast<int>(centre.x - halfWidth); x <= static_cast<int>(centre.x + halfWidth); ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            const float red = px[0] / 255.0f, green = px[1] / 255.0f, blue = px[2] / 255.0f;
            sum += 0.2126 * red + 0.7152 * green + 0.0722 * blue;
            ++r.pixels;
            if (red > 0.2f && red > blue + 0.08f && (!strict || red - blue > 0.3f * red)) r.skinHue.push_back(green / red);
        }
    if (r.pixels > 0) r.luminance = sum / r.pixels;
    std::sort(r.skinHue.begin(), r.skinHue.end());
    return r;
}

float Median(const std::vector<float>& sorted) { return sorted.empty() ? 0 : sorted[sorted.size() / 2]; }

// The neck of the body shown: the walking body's once he stands, else the lying rig's.
const platform::Transform* Neck(RuzuvodPlayer& p) {
    const platform::Transform* neck = p.standingSpine ? p.standingSpine->Find("Neck") : nullptr;
    if (!neck || (p.model && p.model->Owner().ActiveInHierarchy())) neck = p.head.Get();
    return neck;
}

// A close view of his face from in front of it through a narrow lens, from his neck's frame; the
// face's mouth opening at that moment is kept in `open` when given.
Shot Face(float distance, float* open = nullptr) {
    return [distance, open](RuzuvodPlayer& p, platform::Camera& camera) {
        const platform::Transform* neck = Neck(p);
        if (!neck) return;
        camera.GetTransform().SetPosition(neck->TransformPoint({0.02f, -0.1f - distance, 0.09f}));
        camera.GetTransform().LookAt(neck->TransformPoint({0, -0.1f, 0.075f}));
        camera.SetFieldOfView(30);
        if (open && p.portrait) *open = p.portrait->Value(Portrait::Open);
    };
}

const Still& Named(const PlayedMorning& m, const std::string& name) {
    for (const Still& s : m.Stills())
        if (s.name == name) return s;
    throw std::runtime_error("no still " + name);
}

// The lips, the cheek beside the nose and the eye, as points of his neck's frame.
constexpr Vector3 lips{0, -0.119f, 0.051f}, lowerLip{0, -0.1215f, 0.0465f}, cheek{0.03f, -0.108f, 0.088f};
constexpr Vector3 eyeRight{0.032f, -0.1f, 0.113f};

TEST(PlayedMorning, TheManAtHisCloseShots) {
    // At the pour: the light between the fingers read onto both hands, and the right hand's fine
    // hairs shown with it.
    bool fingerLight = false, fineHair = false;
    std::vector<Moment> moments = {
        {"portrait-asleep", Stage::Wake, 0, false, 0, Face(0.5f)},
        {"portrait-sitting-up", Stage::Reflect, 0, false, 0.7f, Face(0.42f)},
        // The rig's own close-up of the hands at the third pour.
        {"portrait-pour-3-hands", Stage::BedWash, 2, false, 0.55f,
         [&fingerLight, &fineHair](RuzuvodPlayer& p, platform::Camera& camera) {
             if (p.portrait) {
                 fingerLight = p.portrait->Fingers().Atlas() != nullptr;
                 const HandFibre* right = p.portrait->Fingers().Detail(1);
                 fineHair = right && right->Patch() && right->Patch()->Enabled();
             }
             Vector3 eye, aim;
             p.bedside->DetailView(p.Progress(), 1, true, eye, aim);
             camera.GetTransform().SetPositionAndRotation(eye, platform::Quaternion::LookRotation(aim - eye));
             camera.SetFieldOfView(52.3f);
         }},
        {"portrait-mirror", Stage::Freshen, 0, false, 0.5f,
         [](RuzuvodPlayer&, platform::Camera& camera) {
             camera.GetTransform().SetPosition({-4.85f, 1.78f, 0.55f});
             camera.GetTransform().LookAt({-5.1f, 1.45f, -0.85f});
             camera.SetFieldOfView(50);
         }},
        // The blessing over the washing, in the game's own shot.
        {"portrait-blessing", Stage::Netilah, 0, false, 0.4f},
    };
    PlayedMorning m(width, height, std::filesystem::path(DEVEZER_E2E_STILLS) / "portrait", moments);
    RuzuvodPlayer& p = m.Player();

    // The thanks prayer, a frame every tenth of a second while its first passage is said, with
    // the mouth's opening the face was given in each.
    while (p.stage != Stage::Thanks) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    m.Send(Command::Use);
    ASSERT_TRUE(m.RunWhile([&] { return !p.Reciting(); }, 600)) << "the thanks prayer was not recited";
    std::vector<float> opening;
    for (int k = 0; k < 24 && p.Reciting(); ++k) {
        for (int f = 0; f < 5; ++f) m.Frame();
        float open = -1;
        m.Snap("portrait-thanks-" + std::to_string(k), Face(0.42f, &open));
        opening.push_back(open);
    }
    while (p.stage <= Stage::Netilah) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    EXPECT_TRUE(fingerLight) << "no light between the fingers";
    EXPECT_TRUE(fineHair) << "no fine hair on the right hand";
    for (const platform::LogEntry& e : m.Logged(platform::LogLevel::Warning))
        EXPECT_EQ(e.message.find("does not compile"), std::string::npos) << e.message;

    // Across the passage the mouth opens and closes: the frames said with the mouth open show
    // the dark inside between the lips, darker by a tenth than the frames with it closed; closed,
    // the lower lip under the moustache is lit, at least two fifths of the cheek's luminance (a
    // dark slot reads under a fifth).
    double openDark = 0, closedDark = 0, closedLip = 0, closedCheek = 0;
    int opened = 0, closed = 0;
    for (std::size_t k = 0; k < opening.size(); ++k) {
        const Still& s = Named(m, "portrait-thanks-" + std::to_string(k));
        const Region mouth = Measure(s.image, s.toPixel(s.fromNeck(lips)), 9, 3);
        if (opening[k] > 0.3f) {
            openDark += mouth.luminance;
            ++opened;
        } else if (opening[k] < 0.08f) {
            closedDark += mouth.luminance;
            closedLip += Measure(s.image, s.toPixel(s.fromNeck(lowerLip)), 6, 2).luminance;
            closedCheek += Measure(s.image, s.toPixel(s.fromNeck(cheek)), 4, 4).luminance;
            ++closed;
        }
    }
    ASSERT_GT(opened, 0) << "the mouth never opened with the voice";
    ASSERT_GT(closed, 0) << "the mouth never closed between the words";
    openDark /= opened, closedDark /= closed, closedLip /= closed, closedCheek /= closed;
    EXPECT_LT(openDark, 0.9 * closedDark) << "the open mouth no darker than the closed one";
    EXPECT_GT(closedLip, closedCheek * 0.4) << "the closed mouth a dark slot";

    // One skin: the green-to-red of his face beside the nose and of his hand at the pour within
    // 0.08 of each other (a white sheen on the face read 0.92 against the hands' 0.70).
    {
        const Still& s = Named(m, "portrait-thanks-0");
        const Region face = Measure(s.image, s.toPixel(s.fromNeck(cheek)), 5, 5);
        ASSERT_GT(face.skinHue.size(), 20u) << "the cheek in the picture";
        const Still* pour = &Named(m, "portrait-pour-3-hands");
        const Region hands = Measure(pour->image, pour->toPixel(pour->index), 30, 30, true);
        ASSERT_GT(hands.skinHue.size(), 200u) << "the hand at the pour";
        EXPECT_NEAR(Median(face.skinHue), Median(hands.skinHue), 0.08f) << "the face another skin than the hands";
    }

    // At the blessing, his raised hands in the window's light and his face in the cap's shade in
    // one picture: one skin, the shade only warmer, within 0.2 (a brown back on a pale palm
    // spread 0.29).
    {
        const Still& s = Named(m, "portrait-blessing");
        const Region hands = Measure(s.image, s.toPixel(s.index), 40, 40, true);
        const Region face = Measure(s.image, s.toPixel(s.fromNeck(cheek)), 5, 5);
        ASSERT_GT(hands.skinHue.size(), 150u) << "the hands at the blessing";
        ASSERT_GT(face.skinHue.size(), 20u) << "the face at the blessing";
        EXPECT_NEAR(Median(face.skinHue), Median(hands.skinHue), 0.2f) << "the face another skin than the hands";
    }

    // Awake and sitting up: each eye shows its darker iris between the lighter white on either
    // side, darker by at least a fifth.
    {
        const Still& s = Named(m, "portrait-sitting-up");
        EXPECT_TRUE(s.eyesOpen);
        for (float side : {-1.0f, 1.0f}) {
            SCOPED_TRACE(side);
            const Vector3 centre{side * eyeRight.x, eyeRight.y, eyeRight.z};
            const Region iris = Measure(s.image, s.toPixel(s.fromNeck(centre)), 1, 1);
            const Region inner = Measure(s.image, s.toPixel(s.fromNeck(centre + Vector3{-side * 0.0085f, 0.0015f, 0})), 1, 0);
            const Region outer = Measure(s.image, s.toPixel(s.fromNeck(centre + Vector3{side * 0.0085f, 0.0015f, 0})), 1, 0);
            EXPECT_LT(iris.luminance, 0.8 * std::max(inner.luminance, outer.luminance)) << "no iris in the white of the eye";
        }
    }

    // Asleep: the eyes shut (no white of the eye lighter than the lid by a fifth) and the mouth
    // closed, its lower lip lit at least two fifths of the cheek's luminance.
    {
        const Still& s = Named(m, "portrait-asleep");
        EXPECT_FALSE(s.eyesOpen);
        const Region eye = Measure(s.image, s.toPixel(s.fromNeck(eyeRight)), 3, 1);
        const Region lid = Measure(s.image, s.toPixel(s.fromNeck(eyeRight + Vector3{0, -0.002f, 0.008f})), 3, 1);
        EXPECT_LT(eye.luminance, lid.luminance * 1.2) << "the white of the eye asleep";
        const Region mouth = Measure(s.image, s.toPixel(s.fromNeck(lowerLip)), 6, 2);
        const Region side = Measure(s.image, s.toPixel(s.fromNeck(cheek)), 4, 4);
        EXPECT_GT(mouth.luminance, side.luminance * 0.4) << "the mouth open asleep";
    }
}

}  // namespace
}  // namespace devezer::e2e
