// The whole morning played in the real game, headless: the generated apartment, the controller,
// the walking capsule in the apartment's colliders, the synthesised sound and real frames on the
// OpenGL ES device. A player posts Use, Left, Right and Guide as the keys would, on both
// dressing routes, from waking to leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <span>
#include <stdexcept>
#include <string>

#include "controller/Features.h"
#include "character/ApartmentFloor.h"
#include "character/BedroomWalk.h"
#include "character/CameraRoom.h"
#include "character/FollowBoom.h"
#include "character/Portrait.h"
#include "character/WalkingAvatar.h"
#include "content/OpenSiddur.h"
#include "clothing/SeatPadding.h"
#include "clothing/Bedclothes.h"
#include "clothing/BundleFlex.h"
#include "choreography/OutfitShelf.h"
#include "clothing/Linen.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/ActionBarText.h"
#include "interface/StudyKit.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "rendering/BathSuite.h"
#include "rendering/MirrorFinish.h"
#include "rendering/Timepieces.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "tests/e2e/PlayedMorning.h"
#include "tests/e2e/StillColour.h"
#include "washing/WashChair.h"
#include "washing/WashingPose.h"
#include "washing/WashingWater.h"
#include "washing/WaterSection.h"

namespace devezer::e2e {
namespace {

using platform::Vector2;
using platform::Vector3;

constexpr int width = 960, height = 540;
// A phone held sideways: 2.2 to 1.
constexpr int phoneWidth = 960, phoneHeight = 432;
const platform::Scene* scene = nullptr;  // the played morning's, for the checks of its stills
// A morning played without dawdling (the first prayer heard to its end, every other passage to
// its second word) lasts under four and a half minutes of play; a stalled or looping step
// shows up long before five.
constexpr int frameBudget = 60 * 60 * 5;

using e2e::Mean;
// The mean colour of the pixels within 1 of centre, unless told.
Rgb Mean(const platform::Image& image, Vector2 centre) { return Mean(image, centre, 1); }

// Where points of his head (in the neck's frame) fall in a still: the box round them.
platform::Rect NeckBox(const Still& s, std::initializer_list<Vector3> points) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vector3& q : points) {
        const Vector2 px = s.toPixel(s.fromNeck(q));
        x0 = std::min(x0, px.x), y0 = std::min(y0, px.y), x1 = std::max(x1, px.x), y1 = std::max(y1, px.y);
    }
    x0 = std::clamp(x0, 0.0f, width - 2.0f), x1 = std::clamp(x1, x0 + 1, width - 2.0f);
    y0 = std::clamp(y0, 0.0f, height - 2.0f), y1 = std::clamp(y1, y0 + 1, height - 2.0f);
    return {x0, y0, x1 - x0, y1 - y0};
}

// How much a region varies from each pixel to its neighbours, against its mean brightness: near
// 0 for a flat fill, high where strands lie apart and catch the light.
double LocalContrast(const platform::Image& image, platform::Rect r) {
    auto at = [&](int x, int y) {
        const std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
        return (px[0] + px[1] + px[2]) / 3.0;
    };
    double steps = 0, sum = 0;
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.YMax()); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.XMax()); ++x) {
            steps += std::abs(at(x, y) - at(x + 1, y)) + std::abs(at(x, y) - at(x, y + 1));
            sum += at(x, y);
            ++n;
        }
    return n > 0 && sum > 0 ? steps / 2 / sum : 0;
}

// The beard under the lips, a box across the chin in front of it.
double BeardContrast(const Still& s) {
    return LocalContrast(s.image, NeckBox(s, {{-0.022f, -0.135f, 0.0f}, {0.022f, -0.135f, 0.03f}}));
}

// The interface as a still shows it: GUI units to the still's pixels, and the share of a
// region's pixels that are lit (text on a dark card).
struct Units {
    float scale, width, height;  // pixels per unit; the screen in units
    Units(int w, int h, bool phone)
        : scale(StudyKit::ScaleFor(static_cast<float>(w), static_cast<float>(h), phone)),
          width(static_cast<float>(w) / scale),
          height(static_cast<float>(h) / scale) {}
    Vector2 operator()(float x, float y) const { return {x * scale, y * scale}; }
};

float Lit(const platform::Image& image, const Units& u, platform::Rect r) {
    int lit = 0, all = 0;
    for (int y = static_cast<int>(r.y * u.scale); y < static_cast<int>((r.y + r.height) * u.scale); ++y)
        for (int x = static_cast<int>(r.x * u.scale); x < static_cast<int>((r.x + r.width) * u.scale); ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            lit += (px[0] + px[1] + px[2]) > 3 * 170 ? 1 : 0;
            ++all;
        }
    return all ? static_cast<float>(lit) / static_cast<float>(all) : 0;
}

// Where the prayer card lies on a screen of u, in units from the top left: its left edge, its
// width and the line of its progress track, which its keys stand 16 units below.
struct PrayerCardPlace {
    float x, width, track;
};
PrayerCardPlace PrayerCardOf(const Units& u) {
    const float w = std::min(u.width - 36, 810.0f);
    return {(u.width - w) / 2, w, u.height - 18 - 78};
}

bool IsBrass(Rgb c) { return c.r > 0.8f && c.r > c.b + 0.3f; }
bool IsDark(Rgb c) { return c.Brightness() < 0.2f; }

// The washstand mirror as a still shows it: over a grid of points of the glass (within 0.7 of its
// radius) that fall in the picture, the mean brightness and the widest difference between two of
// them. A mirror that reflects the hall shows light and shade; an undrawn one is a flat disc.
struct GlassSeen {
    int points = 0;
    float mean = 0, spread = 0;
};
GlassSeen MirrorGlass(const platform::Image& image, const std::function<Vector2(Vector3)>& toPixel) {
    GlassSeen g;
    float low = 1, high = 0;
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            const Vector3 at = MirrorFinish::Center + Vector3{0.1f * i, 0.1f * j, 0.004f} * MirrorFinish::Radius;
            if (i * i + j * j > 12) continue;
            const Vector2 px = toPixel(at);
            if (px.x < 2 || px.y < 2 || px.x > image.width - 3 || px.y > image.height - 3) continue;
            const float b = Mean(image, px, 1).Brightness();
            low = std::min(low, b);
            high = std::max(high, b);
            g.mean += b;
            ++g.points;
        }
    if (g.points > 0) {
        g.mean /= static_cast<float>(g.points);
        g.spread = high - low;
    }
    return g;
}

// The mirror in a still shows the room it faces: not a black disc, nor a flat one.
void ExpectMirrorReflects(const Still& s) {
    SCOPED_TRACE(s.name);
    const GlassSeen g = MirrorGlass(s.image, s.toPixel);
    std::cout << s.name << ": the mirror's " << g.points << " points " << g.mean << " bright, spread " << g.spread << "\n";
    ASSERT_GT(g.points, 10) << "the mirror out of the picture";
    EXPECT_GT(g.mean, 0.05f) << "a black mirror";
    EXPECT_GT(g.spread, 0.08f) << "a flat mirror";
}

// Where the world shows in the stills of the bedside, clear of the cards: the covers in the shade
// over the sleeper's legs, the glaze inside the basin on the chair.
constexpr Vector3 covers{-0.4f, 0.74f, -0.4f};
constexpr Vector3 basinGlaze{0.828f, 0.58f, -0.475f};
// A point of the bed cover over his chest while he changes under it.
constexpr Vector3 coverOverHim{-0.15f, 0.98f, -0.95f};

// The bathroom doors, seen from the hall: the WC's back wall behind both, beside the man walking
// through them, and a point on the bath door's left leaf where it stays in sight when slid into
// its pocket.
constexpr Vector3 wcBackWall{-3.42f, 1.3f, -3.29f};
constexpr Vector3 slidLeaf{-4.01f, 1.5f, -0.978f};
constexpr Vector3 shutLeaf{-3.24f, 1.5f, -0.978f};

// The washstand still's eye, and two points of the glass either side of its middle: seen from
// there the bay window is reflected on the left (world +x) and the hall's west wall on the right.
constexpr Vector3 washstandEye{-4.85f, 1.78f, 0.55f};
constexpr Vector3 glassWindowSide{-4.85f, 1.85f, -0.8545f};
constexpr Vector3 glassWallSide{-5.35f, 1.85f, -0.8545f};

// The vanity glass of the bathroom set beside the head of the man changing, and its oak
// surround, in the suite's shot from the screen.
constexpr Vector3 vanityGlass{-5.73f, 1.72f, -1.8f};
constexpr Vector3 vanitySurround{-5.735f, 1.666f, -1.255f};

// The clocks' centres, hand lengths and lifts off the face.
constexpr Vector3 bedsideClock{1.3f, 1.62f, -1.85f}, studyClock{-7.75f, 1.9f, 3.4f};
constexpr float hourLength = 0.072f, minuteLength = 0.104f, hourLift = 0.044f, minuteLift = 0.047f;

// Checks that a clock in the still shows its time: the hour and minute hands dark on the face
// where their angles put them (sampled at 0.6 of their length), the face pale where a minute
// hand turning the other way would be. facing: +1 for a face looking along +z, -1 along -z.
void ExpectClockShowsTime(const Still& s, Vector3 centre, float facing) {
    const Timepieces::Angles a = Timepieces::HandAngles(s.clockTime);
    auto tip = [&](float deg, float length, float lift) {
        // Clockwise to the eye: about +z positively for a face along +z, negatively along -z.
        const float r = deg * platform::Deg2Rad;
        return centre +
               Vector3{-facing * std::sin(r) * length * 0.6f, std::cos(r) * length * 0.6f, facing * lift};
    };
    const Rgb hour = Mean(s.image, s.toPixel(tip(a.hour, hourLength, hourLift)));
    const Rgb minute = Mean(s.image, s.toPixel(tip(a.minute, minuteLength, minuteLift)));
    const Rgb backwards = Mean(s.image, s.toPixel(tip(-a.minute, minuteLength, minuteLift)));
    EXPECT_LT(hour.Brightness(), 0.2f) << s.name << ": the hour hand";
    EXPECT_LT(minute.Brightness(), 0.2f) << s.name << ": the minute hand";
    EXPECT_GT(backwards.Brightness(), minute.Brightness() + 0.25f) << s.name << ": the hands turn clockwise";
}

// The walking body seen from behind his left shoulder.
const Shot behind = BodyView({-1.3f, 1.6f, -2.1f}, {0, 0.9f, 0});

// A close view of his face from in front, 0.65 m before his eyes through a narrow lens; what
// the face's mouth channel said at that moment is kept.
float spokenOpening = -1;
const Shot face = [](RuzuvodPlayer& p, platform::Camera& camera) {
    const WalkingAvatar* body = p.walk ? p.walk->Avatar() : nullptr;
    const platform::Transform* neck = body && body->Built() ? body->SpineBone()->Find("Neck") : nullptr;
    if (!neck) return;
    // Aimed at the chin, wide enough that the whole head from the beard to the cap shows above
    // the reading card.
    camera.GetTransform().SetPosition(neck->TransformPoint({0.03f, -0.72f, 0.12f}));
    camera.GetTransform().LookAt(neck->TransformPoint({0, -0.1f, 0.04f}));
    camera.SetFieldOfView(42);
    if (p.portrait) spokenOpening = p.portrait->Value(Portrait::Open);
};

std::filesystem::path StillsFolder(const char* route) {
    return std::filesystem::path(DEVEZER_E2E_STILLS) / route;
}

// A still taken from a fixed eye looking at aim with a vertical field of view in degrees.
Shot Vantage(Vector3 eye, Vector3 aim, float fieldOfView) {
    return [=](RuzuvodPlayer&, platform::Camera& camera) {
        camera.GetTransform().SetPosition(eye);
        camera.GetTransform().LookAt(aim);
        camera.SetFieldOfView(fieldOfView);
    };
}

// A still from the bathroom set's own shot of where he stands.
Shot SuiteShot() {
    return [](RuzuvodPlayer& p, platform::Camera& camera) {
        if (p.suite) p.suite->Frame(camera, p.GetTransform().Position());
    };
}

const Still* Find(const PlayedMorning& m, const std::string& name) {
    for (const Still& s : m.Stills())
        if (s.name == name) return &s;
    return nullptr;
}

// Every passage of the prayer tables was recited in order, in the chosen voice, with the word
// clock following the voice from the first word on and the lips moving with it; the first
// prayer was heard to its end, which came only after the pause that follows a passage; and a
// change of voice mid-passage went on at the same Hebrew phrase.
void CheckRecitation(PlayedMorning& m) {
    const RuzuvodPlayer& p = m.Player();
    std::vector<std::string> keys, heard;
    for (const auto& [at, passages] : p.sections)
        for (const Passage& passage : passages) keys.push_back(passage.key);
    for (const Recital& r : m.Recitals()) heard.push_back(r.key);
    EXPECT_EQ(heard, keys);
    for (const Recital& r : m.Recitals()) {
        SCOPED_TRACE(r.key);
        EXPECT_GT(r.words, 0) << "a word clock";
        EXPECT_TRUE(r.inOrder);
        EXPECT_GE(r.lastWord, std::min(1, r.words - 1)) << "the clock followed the voice to the next word";
        EXPECT_GT(r.lips, 0.1f) << "the lips moved with the voice";
    }
    ASSERT_FALSE(m.Recitals().empty());
    const Recital& first = m.Recitals().front();
    EXPECT_TRUE(first.whole);
    EXPECT_EQ(first.lastWord, first.words - 1) << "every word of the first prayer";
    EXPECT_GE(first.endedAt, first.duration + RuzuvodPlayer::SpaceAfter);
    EXPECT_LT(first.endedAt, first.duration + RuzuvodPlayer::SpaceAfter + 0.05f);

    ASSERT_EQ(m.VoiceChanges().size(), 1u);
    const VoiceChange& change = m.VoiceChanges().front();
    EXPECT_NE(change.to, change.from) << "another voice was chosen";
    EXPECT_EQ(change.groupAfter, change.groupBefore) << "the same phrase goes on in the new voice";
    EXPECT_TRUE(change.playing);
}

// Points of his head in the neck's frame: the top of the cap, the chin and the tip of the beard,
// and the middle of the head.
constexpr Vector3 capTop{0, -0.09f, 0.255f}, chin{0, -0.13f, -0.02f}, beardTip{0, -0.14f, -0.11f};
constexpr Vector3 headMiddle{0, -0.06f, 0.11f};

// The rooms at their morning light: the low sun where it falls, the shade beside it, and the
// finishes reading as what they are.
void JudgeMorningLight(const PlayedMorning& m) {
    auto at = [&](const char* still, Vector3 world) {
        const Still& s = *Find(m, still);
        return Mean(s.image, s.toPixel(world), 2);
    };
    // The bedroom: the sun through the east window falls over the bed onto the wall behind it,
    // warm and brighter than the same wall toward the window; the throw is saffron wool.
    const Rgb patch = at("bedroom-morning-light", {-0.85f, 1.0f, -1.84f});
    const Rgb aside = at("bedroom-morning-light", {1.8f, 1.0f, -1.84f});
    EXPECT_GT(patch.Brightness(), aside.Brightness() + 0.1f) << "the sun on the bedroom wall";
    EXPECT_GT(patch.r, patch.b + 0.2f) << "a warm morning sun";
    const Rgb throwCloth = at("bedroom-morning-light", {0.0f, 0.65f, -0.2f});
    EXPECT_GT(throwCloth.r, throwCloth.b + 0.3f) << "the saffron throw";
    // The hall: the sun through the bay lies warm on its west wall beside the sky's cool light;
    // the washstand's marble is pale and neutral.
    const Rgb strip = at("hall-washstand-morning-light", {-6.42f, 1.0f, 2.8f});
    const Rgb shade = at("hall-washstand-morning-light", {-6.42f, 1.2f, 1.6f});
    EXPECT_GT(strip.r - strip.b, shade.r - shade.b + 0.12f) << "the sun through the bay";
    const Rgb marble = at("hall-washstand-morning-light", {-5.0f, 0.842f, -0.55f});
    EXPECT_GT(marble.Brightness(), 0.25f) << "the marble top";
    EXPECT_LT(std::fabs(marble.r - marble.b), 0.12f) << "the marble top";
    // He stands there washing, his head and hands seen beside the lesson card, not under it.
    {
        const Still& hall = *Find(m, "hall-washstand-morning-light");
        ASSERT_TRUE(hall.fromNeck);
        const float cardRight = 15 + 238;  // the card's margin and width at this still's size
        for (const Vector3& point : {hall.fromNeck(capTop), hall.fromNeck(beardTip), hall.index}) {
            const Vector2 px = hall.toPixel(point);
            EXPECT_TRUE(px.x > cardRight || px.y > 330) << "under the lesson card at " << px.x << ", " << px.y;
        }
    }
    // The study: the window is the brightest thing; the desk is walnut.
    const Rgb pane = at("study-desk-morning-light", {-7.05f, 1.5f, 3.47f});
    const Rgb desk = at("study-desk-morning-light", {-7.0f, 0.85f, 2.7f});
    EXPECT_GT(pane.Brightness(), desk.Brightness() + 0.3f) << "the study window";
    EXPECT_GT(desk.r, desk.b + 0.1f) << "the walnut desk";
    // The entry: the front door is painted teal; the oak floor is warm.
    const Rgb door = at("entry-morning-light", {-8.8f, 1.2f, 0.0f});
    EXPECT_GT(door.g, door.r + 0.03f) << "the teal front door";
    const Rgb floor = at("entry-morning-light", {-7.3f, 0.0f, 1.6f});
    EXPECT_GT(floor.r, floor.b + 0.1f) << "the oak floor";
}

// Skin, lit or in shade: warmer than it is blue and neither dark nor as bright as a sunlit
// wall; the beard, the hair, the covers and the walls are not.
bool Warm(Rgb c) { return c.r > c.b + 0.05f && c.r >= c.g && c.Brightness() > 0.2f && c.Brightness() < 0.8f; }

// Some pixel within half pixels of centre shows skin.
bool SkinNear(const platform::Image& image, Vector2 centre, int half) {
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx)
            if (Warm(Mean(image, centre + Vector2{static_cast<float>(dx), static_cast<float>(dy)}, 0))) return true;
    return false;
}

// The still shows the world point in its picture, above the task card.
bool Shown(const Still& s, const Units& u, Vector3 world) {
    const Vector2 px = s.toPixel(world);
    return px.x > 0 && px.x < static_cast<float>(s.image.width) && px.y > 0 && px.y < (u.height - 115) * u.scale;
}

// The pale slats of the bedside chair's seat, between where the cup stands and the basin.
Vector3 SeatSlats(const RuzuvodPlayer& p) {
    Vector3 slats = p.rig->Position() + (WashChair::Natlah + WashChair::Bowl) * 0.5f;
    slats.y = p.rig->Position().y + WashChair::Bowl.y - 0.06941f;
    return slats;
}

// The choreography's shots in bed, at the bedside, rising, under the cover and in the passage:
// the body where each shot puts it.
void CheckGameCamera(const Still& s, bool framesHim = true);

void CheckChoreography(const PlayedMorning& m, const Units& u) {
    auto still = [&](const char* name) -> const Still& {
        const Still* s = Find(m, name);
        if (!s) throw std::runtime_error(std::string("no still ") + name);
        return *s;
    };
    auto faceShown = [&](const Still& s) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(Shown(s, u, s.face)) << "the face in the picture";
        EXPECT_TRUE(SkinNear(s.image, s.toPixel(s.face), 10)) << "the face where the body puts it";
    };

    // Asleep: the bed shot on his face, the eyes shut, the covers over him.
    const Still& asleep = still("bed-asleep");
    faceShown(asleep);
    EXPECT_FALSE(asleep.eyesOpen);
    const Rgb bed = Mean(asleep.image, asleep.toPixel(covers));
    EXPECT_GT(bed.b, bed.r + 0.05f) << "the covers over him";

    // Waking: still lying on the pillow, his eyes open in the bed shot.
    const Still& waking = still("bed-waking");
    faceShown(waking);
    EXPECT_TRUE(waking.eyesOpen);
    EXPECT_LT(Vector3::Distance(waking.face, asleep.face), 0.15f) << "still lying";

    // Sitting up: the face has risen off the pillow and stays in the shot.
    const Still& sitting = still("bed-sitting-up");
    faceShown(sitting);
    EXPECT_GT(sitting.face.y, asleep.face.y + 0.1f) << "risen off the pillow";

    // Saying the thanks: the camera has come in; his bowed face in the picture's upper half, the
    // eyes shut and the palms pressed together below it.
    const Still& thanks = still("bed-thanks");
    faceShown(thanks);
    EXPECT_FALSE(thanks.eyesOpen);
    EXPECT_LT(thanks.toPixel(thanks.face).y, 0.5f * height);
    EXPECT_TRUE(Shown(thanks, u, thanks.palms));
    EXPECT_TRUE(SkinNear(thanks.image, thanks.toPixel(thanks.palms), 8)) << "the palms";
    EXPECT_GT(thanks.toPixel(thanks.palms).y, thanks.toPixel(thanks.face).y + 60) << "the hands below the face";
    {
        // The hands pressed together show their backs and the edges of their palms: one skin, the
        // palm's no other colour than the back's.
        std::vector<float> hue;
        const Vector2 c = thanks.toPixel(thanks.palms + Vector3{0, 0.06f, 0});
        for (int y = static_cast<int>(c.y) - 60; y < static_cast<int>(c.y) + 60; ++y)
            for (int x = static_cast<int>(c.x) - 40; x < static_cast<int>(c.x) + 40; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const Rgb px = Mean(thanks.image, {static_cast<float>(x), static_cast<float>(y)}, 0);
                if (px.r > 0.3f && px.r > px.b + 0.12f) hue.push_back(px.g / px.r);
            }
        ASSERT_GT(hue.size(), 200u) << "the hands' skin in the picture";
        std::sort(hue.begin(), hue.end());
        // Green to red, from the tenth to the ninetieth hundredth of the skin: within 0.2 (a pale
        // back on a brown palm spreads 0.29).
        EXPECT_LT(hue[hue.size() * 9 / 10] - hue[hue.size() / 10], 0.2f) << "the palms another colour than the backs";
    }
    // The beard under his bowed face shows its strands: its pixels step from one to the next by
    // more than 0.16 of its brightness (a flat cut-out of a beard steps by under 0.1).
    EXPECT_GT(BeardContrast(thanks), 0.16) << "the beard a flat fill";

    // Leaning to the chair and taking the cup: the close shot comes down over the chair, the cup
    // standing in the basin in the picture with his hand reaching to it; once he has taken it,
    // the cup is off the seat with his hand on it.
    const Still& lean = still("bedside-lean-to-chair");
    EXPECT_TRUE(Shown(lean, u, lean.cup)) << "the cup";
    EXPECT_TRUE(SkinNear(lean.image, lean.toPixel(lean.cup), 120)) << "the hand reaching to the cup";
    const Still& take = still("bedside-take-cup");
    EXPECT_TRUE(Shown(take, u, take.cup)) << "the cup";
    EXPECT_GT(take.cup.y, lean.cup.y + 0.05f) << "the cup lifted off the seat";
    EXPECT_TRUE(SkinNear(take.image, take.toPixel(take.cup), 60)) << "the hand at the cup";

    // The third pour, on the right hand: the pour shot holds that hand in the picture.
    const Still& pour = still("bedside-pour-3");
    EXPECT_TRUE(Shown(pour, u, pour.index)) << "the right hand";
    EXPECT_TRUE(SkinNear(pour.image, pour.toPixel(pour.index), 8)) << "the right hand";

    // Half risen: the walking body halfway up, his face in the stand-up shot.
    const Still& rising = still("bedside-rise-half");
    EXPECT_TRUE(rising.standing) << "the walking body has taken over";
    faceShown(rising);
    // Stood up: the walking body upright, its face at a standing height, in the shot that hands
    // over to the walking camera.
    const Still& stood = still("bedside-stood-up");
    EXPECT_TRUE(stood.standing);
    faceShown(stood);
    EXPECT_GT(stood.face.y, rising.face.y + 0.2f) << "upright";

    // Changing under the cover: his head on the pillow in the picture, the cover's navy over him.
    const Still& changing = still("bed-changing-under-cover");
    faceShown(changing);
    const Rgb cover = Mean(changing.image, changing.toPixel(coverOverHim), 2);
    EXPECT_GT(cover.b, cover.r + 0.05f) << "the cover over him at " << changing.toPixel(coverOverHim).x << ", " << changing.toPixel(coverOverHim).y;

    // In the passage the free hand is at the bath door's handle as the door slides open.
    const Still& passage = still("passage-doors");
    EXPECT_TRUE(Shown(passage, u, passage.handle));
    EXPECT_LT(Vector2::Distance(passage.toPixel(passage.index), passage.toPixel(passage.handle)), 40) << "the hand";
    EXPECT_TRUE(SkinNear(passage.image, passage.toPixel(passage.index), 24)) << "the hand";
    // And his whole head is seen above it.
    CheckGameCamera(passage);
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

    // Along every walk the follow camera stood in the rooms' open space, saw his head with nothing
    // between, and kept it in the picture (but where a special view frames the washstand, the
    // shoes or the desk).
    scene = &m.GetEngine().Loop().GetScene();
    const CameraRoom* field = CameraRoom::Current();
    ASSERT_NE(field, nullptr);
    int inWalls = 0, hidden = 0, outOfFrame = 0;
    for (const Sighting& s : m.Sightings()) {
        const bool wall = field->Distance(s.eye) <= 0.0f;
        const bool blocked = !s.between.empty();
        const bool out = !s.view && (s.seen.z < 0.1f || s.seen.x < 0 || s.seen.x > 1 || s.seen.y < 0 || s.seen.y > 1);
        inWalls += wall;
        hidden += blocked;
        outOfFrame += out;
        if ((wall || blocked || out) && inWalls + hidden + outOfFrame <= 5)
            ADD_FAILURE() << "in " << StageName(s.stage) << " step " << s.count << " the camera at (" << s.eye.x << ", "
                          << s.eye.y << ", " << s.eye.z << ") with his head at (" << s.head.x << ", " << s.head.y << ", "
                          << s.head.z << ")" << (wall ? " is in a wall" : "")
                          << (blocked ? " sees him through " + s.between : "")
                          << (out ? " has his head out of the picture" : "");
    }
    std::cout << m.Sightings().size() << " frames of walking seen by the follow camera: " << inWalls << " in walls, "
              << hidden << " hidden, " << outOfFrame << " out of frame\n";
    EXPECT_GT(m.Sightings().size(), 600u);
    // The basin's walk from the bedside began under the carry shot, which handed over to the boom.
    std::cout << m.CarryFrames() << " frames of the carry shot\n";
    EXPECT_GT(m.CarryFrames(), 120);

    // His face lived while he stood and walked: he blinked, his eyes glanced about, and the beard
    // and the forelock swayed with his steps without flying off.
    const FaceLife& life = m.Face();
    std::cout << life.blinks << " blinks, " << life.glances << " glances; the beard swung " << life.BeardSwing()
              << " m (at most " << life.beardMost << " m off), the forelock " << life.ForelockSwing() << " m (at most "
              << life.forelockMost << " m off)\n";
    EXPECT_GT(life.blinks, 20);
    EXPECT_GT(life.glances, 40);
    EXPECT_GT(life.BeardSwing(), 0.001f) << "the beard swaying as he walks";
    EXPECT_GT(life.ForelockSwing(), 0.001f) << "the forelock swaying as he walks";
    EXPECT_LE(life.beardMost, 0.0031f * 0.79f + 1e-5f) << "the beard's sway held in bounds";
    EXPECT_LE(life.forelockMost, 0.0031f + 1e-5f) << "the forelock's sway held in bounds";

    CheckRecitation(m);
}

// A close view of his face: both eyes open (a dark iris in the white), the skin, the beard under
// his lips, and the mouth moving with the prayer.
void CheckFace(const Still& s) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(s.fromNeck);
    for (float side : {-1.0f, 1.0f}) {
        const Rgb iris = Mean(s.image, s.toPixel(s.fromNeck({side * 0.032f, -0.1015f, 0.113f})), 1);
        const Rgb white = Mean(s.image, s.toPixel(s.fromNeck({side * 0.0418f, -0.099f, 0.1125f})), 1);
        EXPECT_LT(iris.Brightness(), white.Brightness() - 0.15f) << "an open eye at " << side;
    }
    const Rgb cheek = Mean(s.image, s.toPixel(s.fromNeck({0.044f, -0.093f, 0.09f})), 2);
    EXPECT_GT(cheek.r, cheek.b + 0.08f) << "skin on the cheek";
    const Rgb beard = Mean(s.image, s.toPixel(s.fromNeck({0, -0.13f, 0.018f})), 2);
    EXPECT_LT(beard.Brightness(), cheek.Brightness() - 0.15f) << "the beard under the lips";
    EXPECT_GT(spokenOpening, 0.02f) << "the mouth open with the words";
}

TEST(PlayedMorning, ChangingBesideTheBed) {
    // How far the bolster and the mattress gave, and how the bundle bent, as those stills were drawn.
    float bolsterAsleep = 0, seatAfterRising = 0;
    int bundleBends = 0;
    Vector3 bundleAt{};
    const Shot asleep = [&bolsterAsleep](RuzuvodPlayer& p, platform::Camera&) {
        if (p.pillow) bolsterAsleep = p.pillow->Deepest();
    };
    const Shot afterRising = [&seatAfterRising](RuzuvodPlayer& p, platform::Camera& camera) {
        Vantage({0.75f, 1.45f, 0.35f}, {-0.25f, 0.5f, -0.8f}, 50)(p, camera);
        if (p.mattress) seatAfterRising = p.mattress->Deepest();
    };
    const Shot held = [&bundleBends, &bundleAt](RuzuvodPlayer& p, platform::Camera&) {
        if (!p.outfit || !p.outfit->bundle) return;
        bundleAt = p.outfit->bundle->Position();
        for (const auto& layer : p.outfit->layers)
            if (layer) bundleBends += layer->Bends();
    };
    PlayedMorning m(width, height, StillsFolder("bedside"),
                    {{"01-waking", Stage::Wake},
                     {"02-bedside-take-the-cup", Stage::BedCup},
                     {"03-bedside-pour", Stage::BedWash, 2, false, 0.5f},
                     {"04-washstand-choose-place", Stage::ChoosePlace},
                     {"05-bathroom-privacy", Stage::Bathroom, 0, false, 0.5f},
                     {"06-changing-under-the-cover", Stage::Dress, 3, true, 0.5f},
                     {"07-ready", Stage::Ready},
                     {"bedside-clock-waking", Stage::Wake, 0, false, 0,
                      Vantage({1.3f, 1.62f, -1.42f}, {1.3f, 1.62f, -1.85f}, 34)},
                     {"passage-doors-shut", Stage::Bathroom, 0, false, 0.02f,
                      Vantage({-3.0f, 1.65f, 1.2f}, {-3.6f, 1.0f, -2.4f}, 50)},
                     {"passage-doors-open", Stage::Bathroom, 0, false, 3.6f / 13.742f,
                      Vantage({-3.0f, 1.65f, 1.2f}, {-3.6f, 1.0f, -2.4f}, 50)},
                     {"washstand-mirror", Stage::Freshen, 0, false, 0.5f,
                      Vantage({-4.85f, 1.78f, 0.55f}, {-5.1f, 1.45f, -0.85f}, 50)},
                     // As the reading begins, before the prayer card covers the clock's face.
                     {"study-clock-reading", Stage::Devezer, 0, false, 0,
                      Vantage({-7.75f, 1.9f, 2.95f}, {-7.75f, 1.9f, 3.4f}, 34)},
                     {"desk-reciting", Stage::Devezer, 0, false, 0.08f,
                      Vantage({-7.9f, 1.8f, 0.9f}, {-7.2f, 1.0f, 2.6f}, 55)},
                     // The printed book open on the desk at the first spread of the morning blessings.
                     // From between his face and the book, as he leans over it.
                     {"desk-book", Stage::Devezer, 0, false, 0.1f,
                      Vantage({-7.2f, 1.6f, 2.75f}, {-7.2f, 0.74f, 2.86f}, 44)},
                     // The rooms at their morning light.
                     {"bedroom-morning-light", Stage::Wake, 0, false, 0,
                      Vantage({-2.05f, 1.62f, 1.55f}, {0.9f, 0.75f, -0.75f}, 62)},
                     {"hall-washstand-morning-light", Stage::Wash, 0, false, 0,
                      Vantage({-2.9f, 1.65f, -0.3f}, {-6.33f, 0.9f, 0.91f}, 66)},
                     {"study-desk-morning-light", Stage::Devezer, 0, false, 0,
                      Vantage({-7.0f, 1.6f, 0.9f}, {-7.3f, 0.85f, 2.9f}, 60)},
                     {"entry-morning-light", Stage::Pack, 0, false, 0,
                      Vantage({-6.8f, 1.65f, -0.45f}, {-8.6f, 0.85f, 1.1f}, 62)},
                     // The choreography's own shots.
                     {"bed-asleep", Stage::Wake},
                     {"bed-waking", Stage::Wake, 0, false, 0.8f},
                     {"bed-sitting-up", Stage::Reflect, 0, false, 0.6f},
                     {"bed-thanks", Stage::Thanks, 0, false, 0.5f},
                     {"bedside-lean-to-chair", Stage::BedCup, 0, false, 0.35f},
                     {"bedside-take-cup", Stage::BedCup, 0, false, 0.8f},
                     {"bedside-pour-3", Stage::BedWash, 2, false, 0.5f},
                     {"bedside-rise-half", Stage::Rise, 0, false, (5.67f + 0.5f * 4.97f) / 10.64f},
                     {"bedside-stood-up", Stage::Rise, 0, false, (5.67f + 0.95f * 4.97f) / 10.64f},
                     {"bed-changing-under-cover", Stage::Dress, 6, true, 0.6f},
                     // The cup he set back on the chair as he rose, still there while he dresses.
                     // Turned a little to the right, so the cup stands clear of the garment card.
                     {"bedside-cup-on-chair-dressing", Stage::Dress, 3, true, 0.7f,
                      Vantage({0.25f, 1.25f, -0.05f}, {0.762f, 0.62f, -0.655f}, 40)},
                     // And as he stands up with the basin, once the bed's body has gone.
                     {"bedside-cup-on-chair-rising", Stage::Rise, 0, false, 0.9f,
                      Vantage({0.25f, 1.25f, -0.05f}, {0.85f, 0.62f, -0.55f}, 40)},
                     {"passage-doors", Stage::Bathroom, 0, false, 1.15f / 13.742f},
                     // The bolster under his head, the bed once he is up, the bundle in his hands.
                     {"bed-asleep-bolster", Stage::Wake, 0, false, 0, asleep},
                     {"bed-after-rising", Stage::Drain, 0, false, 0, afterRising},
                     {"bundle-held", Stage::CheckClothes, 0, false, 0.95f, held}});
    PlayWholeMorning(m, false);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(m.Stills().size(), 34u);
    // The folder holds this morning's stills and nothing older.
    std::set<std::string> written, kept;
    for (const Still& s : m.Stills()) kept.insert(s.file.filename().string());
    for (const auto& entry : std::filesystem::directory_iterator(StillsFolder("bedside")))
        written.insert(entry.path().filename().string());
    EXPECT_EQ(written, kept) << "stills left from an earlier run";
    for (const Still& s : m.Stills()) {
        EXPECT_TRUE(std::filesystem::exists(s.file)) << s.file;
        EXPECT_EQ(s.image.width, width);
        EXPECT_EQ(s.image.height, height);
    }

    const Units u(width, height, false);
    const float cw = u.width < 1080 ? 238 : 273;

    // Waking: the header with the sun and the first chapter lit, the task card with its title
    // and the Wake up key in Brass; the navy covers over the sleeper and the glazed basin with
    // the cup waiting on the chair.
    // Asleep, his head sinks into the bolster; once he is off the bed the mattress is let go to
    // its rest shape (the legs' imprint as he slides out is BedEdgeTests'); the folded bundle
    // bends in his hands, both hands at it.
    EXPECT_GT(bolsterAsleep, 0.005f) << "the bolster under the head";
    EXPECT_EQ(seatAfterRising, 0) << "a hollow left in the mattress after he rose";
    {
        const Still& s = *Find(m, "bundle-held");
        EXPECT_GT(bundleBends, 0) << "the bundle did not bend";
        EXPECT_LT(Vector3::Distance(s.index, bundleAt), 0.3f) << "the right hand off the bundle";
        EXPECT_LT(Vector3::Distance(s.pinch, bundleAt), 0.3f) << "the left hand off the bundle";
        const Vector2 at = s.toPixel(bundleAt);
        EXPECT_GT(at.x, 0);
        EXPECT_LT(at.x, width);
        EXPECT_GT(at.y, 0);
        EXPECT_LT(at.y, height);
    }

    const Still& wake = *Find(m, "01-waking");
    EXPECT_TRUE(IsDark(Mean(wake.image, u(32, 86), 1))) << "the header card";
    EXPECT_TRUE(IsBrass(Mean(wake.image, u(55, 55), 1))) << "the sun";
    EXPECT_TRUE(IsBrass(Mean(wake.image, u(86, 71), 0))) << "the first chapter";
    EXPECT_FALSE(IsBrass(Mean(wake.image, u(84 + (cw - 101) * 7 / 8 + 2, 71), 0))) << "the last chapter";
    {
        const float x = (u.width - 604) / 2, right = x + 604;
        EXPECT_TRUE(IsDark(Mean(wake.image, u(x + 10, u.height - 30), 1))) << "the task card";
        EXPECT_GT(Lit(wake.image, u, {x + 22, u.height - 106, 200, 31}), 0.04f) << "its title";
        EXPECT_TRUE(IsBrass(Mean(wake.image, u(right - 146 + 121, u.height - 115 + 23 + 22), 1))) << "Wake up";
    }
    const Rgb bed = Mean(wake.image, wake.toPixel(covers));
    EXPECT_GT(bed.b, bed.r + 0.01f) << "covers, navy plaid in the warm light of the curtains";
    EXPECT_LT(bed.Brightness(), 0.4f) << "covers";
    const Rgb basin = Mean(wake.image, wake.toPixel(basinGlaze));
    EXPECT_GT(basin.b, basin.r + 0.05f) << "basin";

    // Before taking the cup: the washing camera's row with its current view primary, and the
    // choice between watching the six pours and playing them.
    const Still& cup = *Find(m, "02-bedside-take-the-cup");
    {
        const platform::Rect row = RuzuvodPlayer::WashViewRow(u.width);
        EXPECT_TRUE(IsDark(Mean(cup.image, u(row.x + 40, row.y + 8), 1))) << "the camera row";
        EXPECT_TRUE(IsBrass(Mean(cup.image, u(row.XMax() - 8, row.y + row.height / 2), 1))) << "Cinematic";
        const float x = (u.width - 708) / 2, mid = x + 708 - 151;
        EXPECT_TRUE(IsBrass(Mean(cup.image, u(mid + 125, u.height - 115 + 45), 1))) << "Play";
        EXPECT_FALSE(IsBrass(Mean(cup.image, u(mid - 157 + 140, u.height - 115 + 45), 1))) << "Watch all";
    }

    // Halfway through the third pour: the bar's progress is half Brass, the side keys wait for
    // the next pour.
    const Still& pour = *Find(m, "03-bedside-pour");
    {
        const float right = (u.width - 697) / 2 + 697, y = u.height - 115;
        EXPECT_TRUE(IsBrass(Mean(pour.image, u(right - 180 + 30, y + 69), 0))) << "the pour is under way";
        EXPECT_FALSE(IsBrass(Mean(pour.image, u(right - 180 + 150, y + 69), 0))) << "and not done";
        EXPECT_GT(Lit(pour.image, u, {(u.width - 697) / 2 + 22, y + 9, 300, 31}), 0.04f) << "Pour over the right hand";
    }

    // The choice of place: the card with the bed route primary.
    const Still& choice = *Find(m, "04-washstand-choose-place");
    {
        const float w = std::min(u.width - 36, 710.0f), x = (u.width - w) / 2 + (u.width < 1430 && u.width >= 1050 ? 147 : 0);
        const float c = (w - 64) / 2, y = u.height - 242;
        EXPECT_TRUE(IsDark(Mean(choice.image, u(x + 8, y + 90), 1))) << "the place card";
        EXPECT_TRUE(IsBrass(Mean(choice.image, u(x + 24 + c - 6, y + 95 + 24), 1))) << "Under the sheet";
        EXPECT_GT(Lit(choice.image, u, {x + 22, y + 13, w - 44, 35}), 0.03f) << "Where will you change?";
    }

    // The private moment in the WC: the screen is dark but for its caption.
    const Still& privacy = *Find(m, "05-bathroom-privacy");
    EXPECT_LT(Mean(privacy.image, u(u.width * 0.2f, u.height * 0.3f), 3).Brightness(), 0.12f);
    EXPECT_LT(Lit(privacy.image, u, {0, 0, u.width, u.height / 2 - 30}), 0.001f) << "nothing shows through";
    EXPECT_GT(Lit(privacy.image, u, {0, u.height / 2 - 20, u.width, 40}), 0.01f) << "A moment of privacy";

    // Ready: the end card with Play again in Brass.
    const Still& ready = *Find(m, "07-ready");
    EXPECT_TRUE(IsBrass(Mean(ready.image, u((u.width - 610) / 2 + 386 + 185, u.height - 63), 1))) << "Play again";

    // The clocks follow the morning's time, on the bedside wall at waking and in the study.
    ExpectClockShowsTime(*Find(m, "bedside-clock-waking"), bedsideClock, 1);
    ExpectClockShowsTime(*Find(m, "study-clock-reading"), studyClock, -1);
    EXPECT_GT(Find(m, "study-clock-reading")->clockTime, Find(m, "bedside-clock-waking")->clockTime + 60);

    // The passage: before it both bathroom doors are shut, their teal leaves closing the way;
    // 3.6 s in the bath door has slid into its pockets and the WC door is opening, so the WC's
    // back wall shows through both.
    const Still& shut = *Find(m, "passage-doors-shut");
    const Still& open = *Find(m, "passage-doors-open");
    const Rgb closedWay = Mean(shut.image, shut.toPixel(wcBackWall), 2);
    const Rgb openWay = Mean(open.image, open.toPixel(wcBackWall), 2);
    const Rgb leafShut = Mean(shut.image, shut.toPixel(shutLeaf), 2);
    const Rgb leafAway = Mean(open.image, open.toPixel(shutLeaf), 2);
    const Rgb leafSlid = Mean(open.image, open.toPixel(slidLeaf), 1);
    EXPECT_GT(openWay.Brightness(), closedWay.Brightness() + 0.2f) << "through both open doors";
    EXPECT_GT(leafShut.b, leafShut.r) << "the shut leaf";
    EXPECT_GT(leafAway.Brightness(), leafShut.Brightness() + 0.2f) << "the leaf slid away";
    EXPECT_GT(leafSlid.b, leafSlid.r) << "the leaf's edge out of its pocket";

    // The washstand mirror shows the room behind him the right way round: the bay window bright
    // on the glass's +x side, the hall's west wall darker on its -x side.
    const Still& mirror = *Find(m, "washstand-mirror");
    const Rgb windowSide = Mean(mirror.image, mirror.toPixel(glassWindowSide), 2);
    const Rgb wallSide = Mean(mirror.image, mirror.toPixel(glassWallSide), 2);
    EXPECT_GT(windowSide.Brightness(), wallSide.Brightness() + 0.1f) << "the reflection the right way round";

    // At the reading table the first blessing of the page is being recited: the prayer card's
    // track follows the voice through the passage.
    const Still& desk = *Find(m, "desk-reciting");
    const PrayerCardPlace card = PrayerCardOf(u);
    const auto along = [&](float share) {
        return u(card.x + 22 + share * (card.width - 44), card.track + 2);
    };
    EXPECT_TRUE(IsBrass(Mean(desk.image, along(0.02f), 0))) << "begun";
    EXPECT_FALSE(IsBrass(Mean(desk.image, along(0.9f), 0))) << "still to come";

    // The printed book lies open at its first spread: the running heads in red over each page, the
    // first lines of print dark on the paper, the foot of the pages bare. The print is judged
    // against the paper between its lines, as the page is lit unevenly (brighter toward the
    // lamp) and the sunlit paper lies near white, where the picture's tone curve narrows
    // every contrast.
    const Still& book = *Find(m, "desk-book");
    struct Patch {
        Rgb darkest{1, 1, 1}, reddest{}, brightest{};
    };
    const auto onPage = [&](float u, float v, int half) {
        const Vector2 at = book.toPixel(OpenSiddur::OnPaper(u, v));
        Patch p;
        for (int dy = -half; dy <= half; ++dy)
            for (int dx = -half; dx <= half; ++dx) {
                const Rgb c = Mean(book.image, {at.x + dx, at.y + dy}, 0);
                if (c.Brightness() < p.darkest.Brightness()) p.darkest = c;
                if (c.Brightness() > p.brightest.Brightness()) p.brightest = c;
                if (c.r - c.b > p.reddest.r - p.reddest.b) p.reddest = c;
            }
        return p;
    };
    for (const float side : {-0.5f, 0.5f}) {
        const Patch foot = onPage(side, 0.15f, 3);
        const Rgb head = onPage(side, 0.925f, 4).reddest;
        EXPECT_GT(foot.darkest.Brightness(), 0.5f) << side << ": the bare foot of the page";
        EXPECT_GT(head.r - head.b, foot.reddest.r - foot.reddest.b + 0.06f) << side << ": the head";
        const Patch line = onPage(side * 1.35f, 0.845f, 3);
        EXPECT_LT(line.darkest.Brightness(), 0.85f * line.brightest.Brightness())
            << side << ": the first line's print";
        EXPECT_GT(line.brightest.Brightness(), foot.darkest.Brightness() - 0.1f) << side << ": paper between the lines";
    }
    JudgeMorningLight(m);

    // As he stands and long after the rise the cup stands where he set it back on the chair's
    // seat, dark against the pale slats beside it.
    for (const char* name : {"bedside-cup-on-chair-rising", "bedside-cup-on-chair-dressing"}) {
        SCOPED_TRACE(name);
        const Still& later = *Find(m, name);
        const RuzuvodPlayer& p = m.Player();
        const Vector3 cup = WashChair::BoundsCentre(p.bedCup->GetTransform());
        EXPECT_TRUE(p.bedCup->ActiveInHierarchy());
        EXPECT_LT(Vector3::Distance(cup, p.rig->Position() + WashChair::Natlah), 0.005f) << "the cup on the seat";
        ASSERT_TRUE(Shown(later, u, cup));
        const Rgb cupSeen = Mean(later.image, later.toPixel(cup), 2);
        const Rgb seatSeen = Mean(later.image, later.toPixel(SeatSlats(p)), 2);
        EXPECT_LT(cupSeen.Brightness(), 0.75f * seatSeen.Brightness()) << "the cup on the seat";
    }

    CheckChoreography(m, u);
}

// What a still of the bedside washing shows, taken down in the frame it is drawn: the cup's lip
// (where the stream leaves), where the stream meets the receiving hand, the basin's glaze under
// it, and both hands' wrists.
struct BedsideMarks {
    Vector3 lip, contact, glaze, wrists[2];
    bool flowing = false;
    int receive = 1;
};

// The guided lesson's overhead camera of the bedside rig at the action's progress, noting the
// marks of the moment into marks. A dry still is the twin of the one before it drawn without the
// moving water; the water hidden for it is shown again by the next shot (through restore).
Shot GuidedBedside(bool lifting, std::map<std::string, BedsideMarks>& marks, std::string name,
                   std::shared_ptr<std::function<void()>> restore = nullptr, bool dry = false) {
    return [lifting, &marks, name, restore, dry](RuzuvodPlayer& p, platform::Camera& camera) {
        if (restore && *restore) (*restore)();
        if (restore) *restore = nullptr;
        if (!p.bedside) return;
        const WashingPose& rig = *p.bedside;
        const int side = p.count % 2 == 0 ? 1 : -1;
        Vector3 eye, aim, up;
        rig.GuidedView(lifting, p.Progress(), side, eye, aim, up);
        camera.GetTransform().SetPositionAndRotation(eye, platform::Quaternion::LookRotation(aim - eye, up));
        camera.SetFieldOfView(52);
        BedsideMarks& m = marks[name];
        m.receive = side;
        m.lip = rig.Frame()->TransformPoint(rig.Water()->LipPoint());
        m.contact = rig.Frame()->TransformPoint(rig.Water()->Contact());
        m.flowing = rig.Water()->Flowing();
        // The water is kept from this camera's picture by its layer, not by switching it off: the
        // pose of the hands follows whether the water is shown.
        if (platform::MeshRenderer* drawn = dry && restore ? rig.Water()->Surface() : nullptr) {
            constexpr int unseen = 30;
            platform::SceneObject& water = drawn->Owner();
            const int layer = water.Layer();
            const std::uint32_t mask = camera.CullingMask();
            water.SetLayer(unseen);
            camera.SetCullingMask(mask & ~(1u << unseen));
            *restore = [&water, layer, &camera, mask] {
                water.SetLayer(layer);
                camera.SetCullingMask(mask);
            };
        }
        // The basin's glaze on its far side, away from the hands.
        m.glaze = rig.Basin()->Position() + WashChair::Facing * Vector3{0, -0.02f, 0.13f};
        for (int i = 0; i < 2; ++i) m.wrists[i] = rig.Arm(i).fore->TransformPoint({0, 0, -0.3f});
    };
}

// The pixels within half of centre that show skin in the still drawn without the water, and how
// many of them still read as skin (warmer than blue, not the basin's celadon) with it.
struct HandUnderWater {
    int skin = 0, kept = 0;
};
HandUnderWater SkinKept(const Still& wet, const Still& dry, Vector2 centre, int half) {
    HandUnderWater h;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            const Vector2 at = centre + Vector2{static_cast<float>(dx), static_cast<float>(dy)};
            if (!Warm(Mean(dry.image, at, 0))) continue;
            ++h.skin;
            const Rgb c = Mean(wet.image, at, 0);
            h.kept += c.r > c.b + 0.03f && c.r > c.g - 0.02f;
        }
    return h;
}

// From waking to the rise, beside the bed: he takes the cup out of the basin on the chair and
// pours three times on each hand in turn, the right first, over the basin.
TEST(PlayedMorning, WashingBesideTheBed) {
    std::map<std::string, BedsideMarks> marks;
    std::vector<Moment> moments = {{"bedside-cup-lifted", Stage::BedCup, 0, false, 0.86f,
                                    GuidedBedside(true, marks, "bedside-cup-lifted")},
                                   {"bedside-vessels-waking", Stage::Wake, 0, false, 0,
                                    Vantage({0.25f, 1.25f, -0.05f}, {0.85f, 0.62f, -0.55f}, 40)}};
    // Each pour halfway, and its twin without the moving water a frame before it. The still with
    // the water is the second frame drawn: the first drawn after frames left undrawn may show the
    // hand's skin as it was long before.
    auto restore = std::make_shared<std::function<void()>>();
    for (int i = 0; i < 6; ++i) {
        const std::string name = "bedside-pour-" + std::to_string(i + 1);
        moments.push_back({name + "-dry", Stage::BedWash, i, false, 0.5f, GuidedBedside(false, marks, name + "-dry", restore, true)});
        moments.push_back({name, Stage::BedWash, i, false, 0.5f, GuidedBedside(false, marks, name, restore)});
    }
    // The third pour up close, from the rig's own close-up of the hands.
    moments.push_back({"bedside-pour-3-hands", Stage::BedWash, 2, false, 0.55f, [](RuzuvodPlayer& p, platform::Camera& camera) {
                           Vector3 eye, aim;
                           p.bedside->DetailView(p.Progress(), 1, true, eye, aim);
                           camera.GetTransform().SetPositionAndRotation(eye, platform::Quaternion::LookRotation(aim - eye));
                           camera.SetFieldOfView(52.3f);
                       }});
    // Rising: the cup set back on the chair, then the basin raised to his lap in both hands.
    struct SetDown {
        Vector3 cup, basin, wrists[2];
        float tilt = 0;
    };
    std::map<std::string, SetDown> down;
    auto setDown = [&down](std::string name, bool close) -> Shot {
        return [&down, name, close](RuzuvodPlayer& p, platform::Camera& camera) {
            if (!p.bedside || !p.bedside->Frame()) return;
            const WashingPose& rig = *p.bedside;
            const platform::Transform& frame = *rig.Frame();
            // Close: before him, over his lap; else from beyond the chair, back toward him.
            const Vector3 seat = p.rig->Position() + (WashChair::Natlah + WashChair::Bowl) * 0.5f;
            const Vector3 eye = close ? frame.TransformPoint({0.3f, 0.62f, 0.95f}) : seat + Vector3{0.22f, 0.95f, -0.42f};
            const Vector3 aim = close ? frame.TransformPoint({0, 0.3f, 0.38f}) : seat + Vector3{-0.1f, 0.1f, 0};
            camera.GetTransform().SetPositionAndRotation(eye, platform::Quaternion::LookRotation(aim - eye));
            camera.SetFieldOfView(50);
            SetDown& d = down[name];
            d.cup = rig.Cup()->Position();
            d.basin = rig.Basin()->Position();
            d.tilt = platform::Quaternion::Angle(rig.Basin()->Rotation(), platform::Quaternion::Identity());
            for (int i = 0; i < 2; ++i) d.wrists[i] = rig.Arm(i).fore->TransformPoint({0, 0, -0.3f});
        };
    };
    moments.push_back({"bedside-cup-set-down", Stage::Rise, 0, false, 0.25f, setDown("bedside-cup-set-down", false)});
    moments.push_back({"bedside-basin-raised", Stage::Rise, 0, false, 0.55f, setDown("bedside-basin-raised", true)});
    PlayedMorning m(width, height, StillsFolder("bedside-washing"), moments);
    RuzuvodPlayer& p = m.Player();
    while (p.stage <= Stage::Rise) {
        ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
        ASSERT_LE(m.Frames(), frameBudget);
    }
    for (const platform::LogEntry& e : m.Logged(platform::LogLevel::Error)) ADD_FAILURE() << "logged: " << e.message;
    ASSERT_EQ(m.Stills().size(), 17u);

    // The basin glaze under the cup waiting on the chair, seen up close.
    const Still& vessels = *Find(m, "bedside-vessels-waking");
    const Rgb glaze = Mean(vessels.image, vessels.toPixel(basinGlaze), 2);
    EXPECT_GT(glaze.g, glaze.r) << "the celadon inside the basin";

    // Lifted out of the basin the cup is over the chair, clear of it, in both hands.
    const BedsideMarks& lifted = marks["bedside-cup-lifted"];
    EXPECT_FALSE(lifted.flowing);
    for (const Vector3& w : lifted.wrists) EXPECT_GT(w.y, 0.62f) << "no hand in the chair";

    const float rim = 0.55f + 2 * 0.06941f;  // the basin's rim on the seat
    int handSkin = 0, handKept = 0;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i + 1);
        const std::string name = "bedside-pour-" + std::to_string(i + 1);
        const Still& s = *Find(m, name);
        const BedsideMarks& k = marks[name];
        // Even pours go over the right hand: the stream leaves the lip above that hand and lands on it.
        ASSERT_TRUE(k.flowing) << "the stream runs halfway through the pour";
        EXPECT_EQ(k.receive, i % 2 == 0 ? 1 : -1);
        const Vector3 receiving = k.wrists[i % 2 == 0 ? 0 : 1], holding = k.wrists[i % 2 == 0 ? 1 : 0];
        EXPECT_GT(k.lip.y, k.contact.y + 0.04f) << "the lip above the hand";
        EXPECT_LT(Vector3::Distance(k.contact, receiving), 0.12f) << "the stream lands on the receiving hand";
        const Vector3 flat{k.lip.x - k.contact.x, 0, k.lip.z - k.contact.z};
        EXPECT_LT(flat.Magnitude(), 0.13f) << "the cup over the receiving hand";
        for (const Vector3& w : k.wrists) EXPECT_GT(w.y, rim) << "no hand in the basin";
        EXPECT_GT(holding.y, receiving.y - 0.05f);
        // On the picture: the glazed cup where the lip is, the basin's celadon under the hands.
        const Vector2 lipAt = s.toPixel(k.lip), handAt = s.toPixel(k.contact);
        EXPECT_GT(lipAt.x, 0);
        EXPECT_LT(lipAt.x, static_cast<float>(width));
        EXPECT_LT(lipAt.y, static_cast<float>(height));
        EXPECT_GT(handAt.y, 0);
        const Rgb bowl = Mean(s.image, s.toPixel(k.glaze), 2);
        EXPECT_GT(bowl.g, bowl.r) << "the basin's glaze";
        // The hand under the stream stays whole: where its skin shows without the water, it
        // shows through the water too (wet, a little tinted), not the basin beside it.
        const Still& dry = *Find(m, name + "-dry");
        const HandUnderWater whole = SkinKept(s, dry, handAt, 60);
        std::cout << name << ": " << whole.kept << " of " << whole.skin << " pixels of the hand kept under the water\n";
        EXPECT_GT(whole.skin, 150) << "the hand in the picture";
        EXPECT_GT(whole.kept, 0.9f * static_cast<float>(whole.skin)) << "the hand broken under the water";
        handSkin += whole.skin;
        handKept += whole.kept;
    }
    EXPECT_GT(handKept, 0.94f * static_cast<float>(handSkin)) << "the hands broken under the water";

    // The cup stands on the seat where it was set down; the basin, raised level, is held at its
    // rim in both hands above the seat.
    const SetDown& set = down["bedside-cup-set-down"];
    EXPECT_LT(Vector3::Distance(set.cup, p.rig->Position() + WashChair::Natlah), 0.005f) << "the cup on the seat";
    const Still& setStill = *Find(m, "bedside-cup-set-down");
    // On the picture the cup and its water stand dark against the pale seat between it and the
    // basin.
    const Rgb cupSeen = Mean(setStill.image, setStill.toPixel(set.cup), 2);
    const Rgb seatSeen = Mean(setStill.image, setStill.toPixel(SeatSlats(p)), 2);
    EXPECT_LT(cupSeen.r + cupSeen.g + cupSeen.b, 0.75f * (seatSeen.r + seatSeen.g + seatSeen.b)) << "the cup on the seat";
    const SetDown& raised = down["bedside-basin-raised"];
    EXPECT_GT(raised.basin.y, 0.55f + 0.15f) << "the basin off the seat";
    EXPECT_LT(raised.tilt, 3.0f) << "carried level";
    for (const Vector3& w : raised.wrists) {
        const Vector3 flat{w.x - raised.basin.x, 0, w.z - raised.basin.z};
        EXPECT_GT(flat.Magnitude(), 0.15f) << "a hand outside the basin, at its rim";
        EXPECT_LT(flat.Magnitude(), 0.34f) << "a hand at the rim";
        EXPECT_GT(w.y, raised.basin.y - 0.02f) << "no hand under the basin";
    }
    const Still& raisedStill = *Find(m, "bedside-basin-raised");
    const Rgb basinGlaze = Mean(raisedStill.image, raisedStill.toPixel(raised.basin), 2);
    EXPECT_GT(basinGlaze.g, basinGlaze.r) << "the basin's celadon in his lap";
}

// The phone layout in Russian, beside the bed: the tabs and the large touch keys.
TEST(PlayedMorning, APhoneInRussianBesideTheBed) {
    PlayedMorning m(phoneWidth, phoneHeight, StillsFolder("phone-russian"),
                    {{"01-waking", Stage::Wake},
                     {"02-bedside-pour", Stage::BedWash, 2, false, 0.3f},
                     {"03-washstand-rinse", Stage::Freshen},
                     {"04-ready", Stage::Ready}},
                    true, StudyLocale::Russian);
    PlayWholeMorning(m, false);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(m.Stills().size(), 4u);
    const Units u(phoneWidth, phoneHeight, true);
    const Still& wake = *Find(m, "01-waking");
    const float x = (u.width - 604) / 2, right = x + 604;
    EXPECT_TRUE(IsBrass(Mean(wake.image, u(right - 146 + 110, u.height - 115 + 23 + 22), 1))) << "the waking key";
    EXPECT_GT(Lit(wake.image, u, {u.width - 24 - 111, 23, 111, 51}), 0.03f) << "the settings tab";
    // At the washstand the phone shows its large continue key in Brass.
    const Still& rinse = *Find(m, "03-washstand-rinse");
    EXPECT_TRUE(IsBrass(Mean(rinse.image, u(right - 147 + 8, u.height - 115 + 19 + 8), 1))) << "the continue key";
}

// The phone layout in Hebrew, on the shower-room route: the texts run right to left.
TEST(PlayedMorning, APhoneInHebrewInTheShowerRoom) {
    PlayedMorning m(phoneWidth, phoneHeight, StillsFolder("phone-hebrew"),
                    {{"01-waking", Stage::Wake},
                     {"02-washstand-choose-place", Stage::ChoosePlace},
                     {"03-changing-in-the-shower-room", Stage::Dress, 2, true, 0.5f},
                     {"04-ready", Stage::Ready}},
                    true, StudyLocale::Hebrew);
    PlayWholeMorning(m, true);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(m.Stills().size(), 4u);
    const Units u(phoneWidth, phoneHeight, true);
    const Still& wake = *Find(m, "01-waking");
    const float x = (u.width - 604) / 2;
    const float titleWidth = 604 - 174;
    const float left = Lit(wake.image, u, {x + 22, u.height - 106, titleWidth / 2, 31});
    const float right = Lit(wake.image, u, {x + 22 + titleWidth / 2, u.height - 106, titleWidth / 2, 31});
    EXPECT_GT(right, 0.03f) << "the Hebrew title";
    EXPECT_GT(right, 2 * left) << "set from the right";
    const Still& dressing = *Find(m, "03-changing-in-the-shower-room");
    EXPECT_TRUE(IsDark(Mean(dressing.image, u((u.width - 697) / 2 + 10, u.height - 30), 1))) << "the bar";
    // The washstand mirror beside him as he chooses the place reflects the hall.
    ExpectMirrorReflects(*Find(m, "02-washstand-choose-place"));
}

// A still through the game's own camera: it stands in the rooms' open space; unless a special
// view frames something else (the shoes, the book), it sees his head with nothing of the
// apartment between and holds the whole head, cap to beard, in the picture above the action bar.
void CheckGameCamera(const Still& s, bool framesHim) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(s.standing && s.fromNeck) << "the walking body is there";
    const CameraRoom* field = CameraRoom::Current();
    ASSERT_NE(field, nullptr);
    EXPECT_GT(field->Distance(s.eye), 0.0f)
        << "the camera in a wall at " << s.eye.x << ", " << s.eye.y << ", " << s.eye.z;
    // Clear of his head and shoulders: farther from the middle of his head than the head's reach
    // and its blur before the lens (a third of a metre), and above or beside his shoulders.
    const float fromHead = Vector3::Distance(s.eye, s.fromNeck(headMiddle));
    std::cout << s.name << ": the camera " << fromHead << " m from his head\n";
    EXPECT_GT(fromHead, 0.33f) << "the camera in his head";
    if (!framesHim) return;
    for (const Vector3& point : {capTop, beardTip}) {
        const Vector3 world = s.fromNeck(point);
        platform::RaycastHit hit;
        if (platform::Physics::Linecast(*scene, s.eye, world, hit, FollowBoom::Mask))
            ADD_FAILURE() << "his head seen through " << hit.collider->Owner().Name();
        const Vector2 px = s.toPixel(world);
        EXPECT_GT(px.x, 0);
        EXPECT_LT(px.x, s.image.width);
        EXPECT_GT(px.y, 0) << "the head cut off at the top";
        EXPECT_LT(px.y, s.image.height - 80) << "the head under the action bar";
    }
}

// No arm or leg of the walking body in a still passes through anything of the apartment.
void ExpectLimbsClear(const Still& s) {
    for (const auto& [from, to] : s.limbs) {
        platform::RaycastHit hit;
        if (platform::Physics::Linecast(*scene, from, to, hit))
            ADD_FAILURE() << "a limb passes through " << hit.collider->Owner().Name();
    }
}

// The pyjamas' woven navy, which may lie deep in the shade of a room: blue well above red.
bool IsNavy(const Rgb& c) { return c.b > 2 * c.r && c.b > c.r + 0.012f; }

// A still of the walking body from behind his left shoulder: he stands with both feet on the
// floor, no limb passes through anything, and the clothes he wears show where they should: the
// shirt's back and the trouser legs, by day or at night.
void CheckStandingBody(const Still& s, bool dressed) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(s.standing) << "the walking body stands";
    for (std::size_t i = 0; i < s.ankles.size(); ++i) {
        const Vector3& ankle = s.ankles[i];
        // In a laced shoe the foot stands 0.029 m higher, on its insole.
        const bool shod = s.shoes.size() == 2 && Vector3::Distance(s.shoes[i], ankle) < 0.06f;
        const float above = ankle.y - ApartmentFloor::Height(ankle, true) - (shod ? 0.029f : 0.0f);
        EXPECT_GT(above, 0.068f) << "a foot in the floor";
        EXPECT_LT(above, 0.09f) << "a foot off the floor";
    }
    ExpectLimbsClear(s);
    const Rgb shirt = Mean(s.image, s.toPixel(s.fromBody({-0.02f, 1.2f, -0.05f})), 2);
    // The nearer leg: the darker of the two points by day, the bluer at night.
    const Rgb left = Mean(s.image, s.toPixel(s.fromBody({-0.095f, 0.55f, 0})), 2);
    const Rgb right = Mean(s.image, s.toPixel(s.fromBody({0.095f, 0.55f, 0})), 2);
    const Rgb legs = dressed ? (left.Brightness() < right.Brightness() ? left : right)
                             : (left.b - left.r > right.b - right.r ? left : right);
    if (dressed) {
        EXPECT_GT(shirt.Brightness(), 0.35f) << "the white day shirt";
        EXPECT_LT(std::fabs(shirt.r - shirt.b), 0.14f) << "the white day shirt (warm in the morning light)";
        EXPECT_LT(legs.Brightness(), 0.25f) << "dark trousers";
    } else {
        EXPECT_TRUE(IsNavy(shirt)) << "the blue pyjamas";
        EXPECT_TRUE(IsNavy(legs)) << "the blue pyjamas";
    }
}

// A still of the walking body on the way: both feet near the floor (one may be lifted in its
// swing), no limb through anything, the clothes showing as in CheckStandingBody.
void CheckWalkingBody(const Still& s, bool dressed) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(s.standing) << "the walking body is there";
    float lowest = 1;
    for (const Vector3& ankle : s.ankles) {
        const float above = ankle.y - ApartmentFloor::Height(ankle, true);
        EXPECT_GT(above, 0.06f) << "a foot in the floor";
        EXPECT_LT(above, 0.2f) << "a foot lifted too high";
        lowest = std::min(lowest, above);
    }
    EXPECT_LT(lowest, 0.09f) << "one foot on the floor";
    ExpectLimbsClear(s);
    const Rgb shirt = Mean(s.image, s.toPixel(s.fromBody({-0.02f, 1.2f, -0.05f})), 2);
    if (dressed) EXPECT_GT(shirt.Brightness(), 0.35f) << "the white day shirt";
    else EXPECT_TRUE(IsNavy(shirt)) << "the blue pyjamas";
}

// Keeps where the walking camera and the bathroom's shots put the camera in each frame, before
// the morning's close views take it over.
class RoomCameraRecord final : public platform::Component {
public:
    static constexpr int Rank = RuzuvodPlayer::Rank - 1;
    void LateUpdate() override {
        platform::Camera* camera = player ? player->view.Get() : nullptr;
        if (!camera) return;
        if (player->suite) player->suite->Frame(*camera, player->GetTransform().Position());
        position = camera->GetTransform().Position();
        rotation = camera->GetTransform().Rotation();
        fieldOfView = camera->FieldOfView();
    }
    RuzuvodPlayer* player = nullptr;
    Vector3 position{};
    platform::Quaternion rotation = platform::Quaternion::Identity();
    float fieldOfView = 0;
};

// The room camera the game places when close views are off, in place of a stage's close view.
Shot RoomCamera() {
    return [](RuzuvodPlayer& p, platform::Camera& camera) {
        const RoomCameraRecord* record = p.Owner().GetComponent<RoomCameraRecord>();
        if (!record) return;
        camera.GetTransform().SetPositionAndRotation(record->position, record->rotation);
        camera.SetFieldOfView(record->fieldOfView);
    };
}

// How deep the standing rig's basin went into the washstand in any frame of the drain: its rim
// against the counter's top and front and against the sink bowl's china (the bowl's fixed
// profile), metres.
class BasinClearance final : public platform::Component {
public:
    static constexpr int Rank = RuzuvodPlayer::Rank + 1;
    void LateUpdate() override {
        if (!player || player->stage != Stage::Drain || !player->washstand) return;
        const platform::Transform* basin = player->washstand->Basin();
        if (!basin || !basin->Owner().ActiveInHierarchy()) return;
        for (int j = 0; j < 48; ++j) {
            const float a = 2 * platform::Pi * static_cast<float>(j) / 48;
            const Vector3 q = basin->TransformPoint(
                {WaterSection::BasinRadius * std::sin(a), WaterSection::BasinContact, WaterSection::BasinRadius * std::cos(a)});
            const float into = Into(q);
            if (into > deepest) {
                deepest = into;
                when = player->Progress();
            }
        }
    }
    RuzuvodPlayer* player = nullptr;
    float deepest = 0, when = -1;

private:
    static float Into(Vector3 q) {
        constexpr float counter = 0.842f, front = -0.372f, wall = -0.922f, rim = 0.964f;
        float into = 0;
        if (q.x > -5.45f && q.x < -4.4f && q.z < front && q.z > wall) into = counter - q.y;
        const float dz = (q.z + 0.647f) / 0.702f, r = std::sqrt((q.x + 5.1f) * (q.x + 5.1f) + dz * dz);
        if (r <= 0.242f) into = std::max(into, counter + Bowl(r) - q.y);  // under the bowl's inner face
        else if (r < 0.26f) into = std::max(into, rim - q.y);           // in its rim
        return into;
    }
    // The bowl's inner face above the counter at elliptic radius r.
    static float Bowl(float r) {
        if (r <= 0.053f) return 0.012f + std::max(r - 0.02f, 0.0f) * 0.030303031f;
        if (r <= 0.123f) return 0.013f + (r - 0.053f) * 0.17142858f;
        if (r <= 0.192f) return 0.025f + (r - 0.123f) * 0.42028984f;
        if (r <= 0.225f) return 0.054f + (r - 0.192f) * 0.9090909f;
        return 0.084f + (r - 0.225f) * 2.2352939f;
    }
};

// At the washstand, over his right shoulder down onto the sink: the basin tipped over it, the
// sink cup filled at the tap, the cup set back on the counter after the sixth pour, the tap
// running onto his hand, the face washed from his cupped hands, the rub. The washstand stages
// come before the morning parts into its two routes; each route plays them.
platform::Bounds BoundsOf(const platform::SceneObject& root);

void WashstandStills(bool bathroomRoute) {
    // Where the standing rig's cup, basin and hands and the water were when each still was drawn.
    struct Vessels {
        Vector3 cup, basin, spout, wrists[2];
        float tilt = 0;  // degrees, the basin from level in the rig frame
        float landing = 0;  // the height at which the tap's stream lands
        std::vector<Vector3> water;  // points of the water shown: the basin's stream, the tap's, the face's
    };
    std::map<std::string, Vessels> vessels;
    // Whose water a still keeps the points of, and hides when it is the twin drawn without it; the
    // water hidden for one still is shown again at the next.
    enum class Water { None, Basin, Tap, Face };
    std::function<void()> showWater;
    auto shot = [&vessels, &showWater](std::string name, Vector3 eye, Vector3 aim, Water kept = Water::None,
                                       bool dry = false) -> Shot {
        const Shot view = BodyView(eye, aim);
        return [&vessels, &showWater, name, view, kept, dry](RuzuvodPlayer& p, platform::Camera& camera) {
            if (showWater) showWater();
            showWater = nullptr;
            view(p, camera);
            if (!p.washstand) return;
            const WashingPose& rig = *p.washstand;
            Vessels& v = vessels[name];
            if (rig.Cup()) v.cup = rig.Cup()->Position();
            if (const platform::Transform* basin = rig.Basin()) {
                v.basin = basin->Position();
                v.spout = rig.Spout();
                v.tilt = platform::Quaternion::Angle(basin->LocalRotation(), platform::Quaternion::Identity());
            }
            for (int i = 0; i < 2; ++i) v.wrists[i] = rig.Arm(i).fore->TransformPoint({0, 0, -0.245f});
            WashingWater* water = kept == Water::Basin ? rig.Water() : kept == Water::None ? nullptr : p.tap.Get();
            if (!water || !water->Flowing()) return;
            v.landing = water->LastLevel();
            if (kept == Water::Basin) {
                for (const Vector3& a : water->Arcs()) v.water.push_back(rig.Frame()->TransformPoint(a));
            } else if (kept == Water::Tap) {
                const Vector3 onHand{WashingWater::Outlet.x, v.landing, WashingWater::Outlet.z};
                for (int k = 0; k <= 8; ++k) v.water.push_back(Vector3::LerpUnclamped(WashingWater::Outlet, onHand, k / 8.0f));
            } else if (const platform::Transform* neck = p.standingSpine ? p.standingSpine->Find("Neck") : nullptr) {
                const Vector3 lips = neck->TransformPoint({0, -0.1189f, 0.0514f});
                for (const Vector3& w : water->Points())
                    if (Vector3::Distance(w, lips) < 0.12f && v.water.size() < 400) v.water.push_back(w);
            }
            if (platform::MeshRenderer* drawn = dry ? water->Surface() : nullptr) {
                drawn->SetEnabled(false);
                showWater = [drawn] { drawn->SetEnabled(true); };
            }
        };
    };
    // How many of a still's water points show it: there the still with the water and its twin
    // without differ.
    auto wetAt = [](const Still& wet, const Still& dry, const std::vector<Vector3>& points) {
        int seen = 0;
        for (const Vector3& w : points) {
            const Vector2 at = wet.toPixel(w);
            const Rgb a = Mean(wet.image, at, 1), b = Mean(dry.image, at, 1);
            seen += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.04f;
        }
        return seen;
    };
    auto wetPoints = [&vessels, &wetAt](const Still& wet, const Still& dry) {
        return wetAt(wet, dry, vessels.at(wet.name).water);
    };
    auto sink = [&shot](std::string name) { return shot(name, {0.75f, 1.5f, 0.2f}, {0, 0.92f, 0.45f}); };
    // From his right, a little above his hands, onto the basin tipped over the bowl and his head
    // bent over it.
    const Vector3 besideEye{1.1f, 1.56f, 0.5f}, besideAim{0, 1.3f, 0.45f};
    const char* route = bathroomRoute ? "washstand-shower-room" : "washstand-bedside";
    const Vector3 faceEye{0.55f, 1.45f, 0.7f}, faceAim{0, 1.35f, 0.25f};
    // The towel's cloth as each towel still was drawn (world points of its front face), and the
    // twin drawn without it.
    std::map<std::string, std::vector<Vector3>> cloth;
    auto towelView = [&cloth, &showWater](std::string name, Shot view, bool bare) -> Shot {
        return [&cloth, &showWater, name, view, bare](RuzuvodPlayer& p, platform::Camera& camera) {
            if (showWater) showWater();
            showWater = nullptr;
            view(p, camera);
            const platform::SceneObject* drape = p.towel ? p.towel->Drape() : nullptr;
            if (!drape) return;
            std::vector<Vector3>& points = cloth[name];
            const std::vector<Vector3>& v = p.towel->Vertices();
            for (int i = 0; i < Linen::Count; i += 37) points.push_back(drape->GetTransform().TransformPoint(v[i]));
            if (auto* drawn = bare ? drape->GetComponent<platform::MeshRenderer>() : nullptr) {
                drawn->SetEnabled(false);
                showWater = [drawn] { drawn->SetEnabled(true); };
            }
        };
    };
    auto towelShot = [&shot, &towelView](std::string name, Vector3 eye, Vector3 aim, bool bare = false) {
        return towelView(name, shot(name, eye, aim), bare);
    };
    // From his right, a little ahead, at the height of his chest.
    const Vector3 towelEye{0.7f, 1.45f, 0.75f}, towelAim{0, 1.25f, 0.3f};
    PlayedMorning m(width, height, StillsFolder(route),
                    {{"washstand-carry", Stage::Drain, 0, false, 0, shot("washstand-carry", {0.55f, 1.5f, 1.25f}, {0, 1.05f, 0.3f}),
                      true, {-3.93f, 0, 0.97f}},
                     {"washstand-basin-tipped", Stage::Drain, 0, false, 0.42f,
                      shot("washstand-basin-tipped", besideEye, besideAim, Water::Basin)},
                     {"washstand-basin-tipped-dry", Stage::Drain, 0, false, 0.421f,
                      shot("washstand-basin-tipped-dry", besideEye, besideAim, Water::Basin, true)},
                     {"washstand-sink-cup-at-tap", Stage::Refill, 0, false, 0.5f, sink("washstand-sink-cup-at-tap")},
                     {"washstand-cup-back", Stage::Wash, 5, false, 0.95f, sink("washstand-cup-back")},
                     {"washstand-tap-on-hands", Stage::Freshen, 0, false, 0.22f,
                      shot("washstand-tap-on-hands", {0.75f, 1.5f, 0.2f}, {0, 0.92f, 0.45f}, Water::Tap)},
                     {"washstand-tap-on-hands-dry", Stage::Freshen, 0, false, 0.221f,
                      shot("washstand-tap-on-hands-dry", {0.75f, 1.5f, 0.2f}, {0, 0.92f, 0.45f}, Water::Tap, true)},
                     {"washstand-face-rinse", Stage::Freshen, 1, false, 0.235f, shot("washstand-face-rinse", faceEye, faceAim, Water::Face)},
                     {"washstand-rub", Stage::Dry, 0, false, 0.5f,
                      shot("washstand-rub", {0.9f, 1.75f, 0.2f}, {0, 1.35f, 0.35f})},
                     // The towel step of the hands (7.188 s, the towel held over 6.24 s of it):
                     // squeezed between the hands halfway, then back on its rail; and pressed to
                     // the face (3.96 s into the 10.2 s face step, then halfway over its 6.24 s).
                     {"towel-hands", Stage::Dry, 1, false, 3.12f / 7.188f, towelShot("towel-hands", towelEye, towelAim)},
                     {"towel-hands-bare", Stage::Dry, 1, false, 3.125f / 7.188f,
                      towelShot("towel-hands-bare", towelEye, towelAim, true)},
                     {"towel-face", Stage::Freshen, 1, false, 7.08f / 10.2f, towelShot("towel-face", faceEye, faceAim)},
                     {"towel-on-rail", Stage::Dry, 1, false, 6.9f / 7.188f,
                      towelView("towel-on-rail", Vantage({-3.95f, 1.0f, 0.35f}, {-4.666f, 0.6f, -0.3f}, 40), false)}});
    RuzuvodPlayer& p = m.Player();
    BasinClearance* clearance = p.Owner().AddComponent<BasinClearance>();
    clearance->player = &p;
    while (p.stage <= Stage::Dry) {
        ASSERT_TRUE(m.PlayStep(bathroomRoute)) << m.Failure();
        ASSERT_LE(m.Frames(), frameBudget);
    }
    EXPECT_LT(clearance->deepest, 0.005f) << "the basin into the washstand at " << clearance->when << " of the drain";
    for (const platform::LogEntry& e : m.Logged(platform::LogLevel::Error)) ADD_FAILURE() << "logged: " << e.message;
    ASSERT_EQ(m.Stills().size(), 13u);
    scene = &m.GetEngine().Loop().GetScene();
    for (const Still& s : m.Stills()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.standing);
        ExpectLimbsClear(s);
    }
    const platform::SceneObject* washstand = scene->Find("Washstand");
    ASSERT_NE(washstand, nullptr);
    const platform::Bounds bounds = BoundsOf(*washstand);
    const Vector3 low = bounds.Min(), high = bounds.Max();
    auto overCounter = [low, high](Vector3 at) { return at.x > low.x && at.x < high.x && at.z > low.z && at.z < high.z; };
    const float top = 0.842f;  // the marble counter's top
    // Both hands on the basin's rim, outside it: neither at its middle nor away from it.
    auto held = [](const Vessels& v) {
        for (const Vector3& w : v.wrists) {
            const float d = Vector3::Distance(w, v.basin);
            EXPECT_GT(d, 0.15f) << "a hand in the basin";
            EXPECT_LT(d, 0.34f) << "a hand off the basin";
        }
    };

    // Carried level from the bed in both hands, before his waist, on the picture.
    {
        SCOPED_TRACE("washstand-carry");
        const Vessels& carry = vessels.at("washstand-carry");
        const Still& s = *Find(m, "washstand-carry");
        EXPECT_LT(carry.tilt, 8.0f) << "carried level";
        EXPECT_GT(carry.basin.y, 1.0f);
        EXPECT_LT(carry.basin.y, 1.3f);
        held(carry);
        const Vector2 px = s.toPixel(carry.basin);
        EXPECT_GT(px.x, 0);
        EXPECT_LT(px.x, width);
        EXPECT_GT(px.y, 0);
        EXPECT_LT(px.y, height);
    }

    // Tipped over the bowl in his hands with its lip a little above the bowl's rim, and the water
    // leaving the lip: along the stream the still with the water differs from the one without.
    {
        SCOPED_TRACE("washstand-basin-tipped");
        const Vessels& tipped = vessels.at("washstand-basin-tipped");
        // Held out over the counter's front edge: within the washstand's width, its middle a
        // hand's breadth at most before the edge.
        std::cout << "the tipped basin " << tipped.basin.z - high.z << " m before the counter's edge\n";
        EXPECT_TRUE(tipped.basin.x > low.x && tipped.basin.x < high.x && tipped.basin.z > low.z && tipped.basin.z < high.z + 0.1f)
            << "the basin over the washstand";
        EXPECT_GT(tipped.tilt, 45.0f) << "tipped";
        held(tipped);
        constexpr float bowlRim = 0.964f;
        const Vector3 drain = WashingWater::Outlet + Vector3{0, -0.33f, 0};
        const float across = (tipped.spout.x - drain.x) / 0.242f, along = (tipped.spout.z - drain.z) / 0.17f;
        EXPECT_LT(across * across + along * along, 1.0f) << "the lip not over the bowl";
        EXPECT_GT(tipped.spout.y, bowlRim) << "the lip in the bowl";
        EXPECT_LT(tipped.spout.y, bowlRim + 0.13f) << "poured from high above the bowl";
        ASSERT_EQ(tipped.water.size(), static_cast<std::size_t>(WashingWater::SamplesInStream + 1)) << "no water runs";
        const Still& wet = *Find(m, "washstand-basin-tipped");
        const Still& dry = *Find(m, "washstand-basin-tipped-dry");
        EXPECT_GE(wetPoints(wet, dry), 12) << "the water from the lip to the drain";
        // The stream starts at the lip, out of line with the tap's outlet above it, and is seen
        // there: the water at its top differs from the twin without it, and nothing runs down the
        // line under the outlet to the height of the lip.
        const Vector3 streamTop = tipped.water.front();
        std::cout << "the stream's top " << Vector3::Distance(streamTop, tipped.spout) << " m from the lip, "
                  << std::hypot(streamTop.x - WashingWater::Outlet.x, streamTop.z - WashingWater::Outlet.z)
                  << " m off the tap's line\n";
        EXPECT_LT(Vector3::Distance(streamTop, tipped.spout), 0.045f) << "the stream's top away from the lip";
        EXPECT_GT(std::hypot(streamTop.x - WashingWater::Outlet.x, streamTop.z - WashingWater::Outlet.z), 0.06f)
            << "the stream in line with the tap";
        EXPECT_GE(wetAt(wet, dry, {tipped.water.begin(), tipped.water.begin() + 4}), 3) << "the stream's top unseen";
        std::vector<Vector3> underTap;
        for (int k = 1; k <= 8; ++k)
            underTap.push_back(Vector3::LerpUnclamped(WashingWater::Outlet, {WashingWater::Outlet.x, streamTop.y, WashingWater::Outlet.z}, k / 8.0f));
        EXPECT_EQ(wetAt(wet, dry, underTap), 0) << "water seen running from the tap";
        CheckGameCamera(wet);
    }
    // The sink cup in his hands at the tap, then stood back on the counter: its teal glaze where
    // it is, not the marble.
    for (const char* name : {"washstand-sink-cup-at-tap", "washstand-cup-back"}) {
        SCOPED_TRACE(name);
        const Still& s = *Find(m, name);
        const Vector3 cup = vessels.at(name).cup;
        EXPECT_TRUE(overCounter(cup)) << "the cup over the washstand";
        const Rgb glaze = Mean(s.image, s.toPixel(cup + Vector3{0, 0.06f, 0}), 2);
        EXPECT_GT(glaze.g + glaze.b, 2.4f * glaze.r) << "the cup's teal glaze";
    }
    EXPECT_LT(vessels.at("washstand-cup-back").cup.y, vessels.at("washstand-sink-cup-at-tap").cup.y)
        << "the cup set down lower than it was held at the tap";
    // The tap on his right hand: the hand held low over the washstand, under the outlet, and in
    // the picture.
    const Still& tap = *Find(m, "washstand-tap-on-hands");
    EXPECT_TRUE(overCounter(tap.index)) << "the hand under the tap";
    EXPECT_GT(tap.index.y, top) << "the hand in the counter";
    EXPECT_LT(tap.index.y, top + 0.35f) << "the hand not held under the tap";
    const Vector2 hand = tap.toPixel(tap.index);
    EXPECT_GT(hand.x, 0);
    EXPECT_LT(hand.x, width);
    EXPECT_GT(hand.y, 0);
    EXPECT_LT(hand.y, height);
    // The stream lands on the hand, above the sink's water, and is seen from the outlet down.
    const Vessels& onHand = vessels.at("washstand-tap-on-hands");
    EXPECT_GT(onHand.landing, 0.95f) << "the stream misses the hand";
    EXPECT_GE(wetPoints(tap, *Find(m, "washstand-tap-on-hands-dry")), 3) << "the stream onto the hand";
    // The face washed from the cupped hands, its water on the face (within the hands, not to be
    // made out in the picture); the rub with the hands raised before him.
    const Still& face = *Find(m, "washstand-face-rinse");
    EXPECT_LT(Vector3::Distance(face.index, face.face), 0.15f) << "the hands at the face";
    const std::size_t onFace = vessels.at("washstand-face-rinse").water.size();
    EXPECT_GE(onFace, 20u) << "no water at the face";
    const Still& rub = *Find(m, "washstand-rub");
    EXPECT_GT(rub.index.y, top + 0.3f) << "the hands raised to rub";
    const Vector2 px = rub.toPixel(rub.index);
    EXPECT_GT(px.y, 0) << "the raised hands out of the picture";

    // The towel between his hands: its cloth where the two hands meet, each hand at the cloth,
    // and seen there (the still with the towel differs from its twin without it).
    auto nearest = [](const std::vector<Vector3>& points, Vector3 at) {
        float d = 1e9f;
        for (const Vector3& q : points) d = std::min(d, Vector3::Distance(q, at));
        return d;
    };
    auto centre = [](const std::vector<Vector3>& points) {
        Vector3 c{};
        for (const Vector3& q : points) c += q;
        return points.empty() ? c : c / static_cast<float>(points.size());
    };
    {
        SCOPED_TRACE("towel-hands");
        const Still& s = *Find(m, "towel-hands");
        const std::vector<Vector3>& towel = cloth.at("towel-hands");
        ASSERT_FALSE(towel.empty());
        const Vector3 middle = centre(towel);
        EXPECT_LT(nearest(towel, s.index), 0.06f) << "the right hand off the towel";
        EXPECT_LT(nearest(towel, s.pinch), 0.06f) << "the left hand off the towel";
        const Vector3 across = s.index - s.pinch;
        const float along = Vector3::Dot(middle - s.pinch, across) / std::max(across.SqrMagnitude(), 1e-6f);
        EXPECT_GT(along, -0.5f) << "the towel not between the hands";
        EXPECT_LT(along, 1.5f) << "the towel not between the hands";
        EXPECT_GT(middle.y, top + 0.2f) << "the towel held low";
        int seen = 0;
        const Still& bare = *Find(m, "towel-hands-bare");
        for (const Vector3& q : towel) {
            const Vector2 at = s.toPixel(q);
            if (at.x < 2 || at.y < 2 || at.x > width - 3 || at.y > height - 3) continue;
            const Rgb a = Mean(s.image, at, 1), b = Mean(bare.image, at, 1);
            seen += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.06f;
        }
        EXPECT_GE(seen, 20) << "the towel not seen between the hands";
    }
    {
        SCOPED_TRACE("towel-face");
        const Still& s = *Find(m, "towel-face");
        const std::vector<Vector3>& towel = cloth.at("towel-face");
        ASSERT_FALSE(towel.empty());
        EXPECT_LT(nearest(towel, s.face), 0.08f) << "the towel not at the face";
        EXPECT_LT(nearest(towel, s.index), 0.08f) << "the right hand off the towel";
    }
    {
        SCOPED_TRACE("towel-on-rail");
        const std::vector<Vector3>& towel = cloth.at("towel-on-rail");
        ASSERT_FALSE(towel.empty());
        // Folded over the rail: every point within its 0.308 m halves below the rail and its
        // 0.11964 m half width either side of it, nothing through the washstand's front.
        for (const Vector3& q : towel) {
            EXPECT_LT(q.y, Linen::Rail.y + 0.021f);
            EXPECT_GT(q.y, Linen::Rail.y - 0.31f);
            EXPECT_LT(std::fabs(q.x - Linen::Rail.x), 0.125f);
        }
        // Seen on the rail: the pale cotton where it hangs, against the walnut beside it.
        const Still& s = *Find(m, "towel-on-rail");
        const Vector2 at = s.toPixel(Linen::Rail + Vector3{0, -0.12f, 0.02f});
        const Vector2 beside = s.toPixel(Linen::Rail + Vector3{0.2f, -0.12f, -0.07f});
        ASSERT_GT(at.x, 0);
        ASSERT_LT(at.x, width);
        ASSERT_GT(at.y, 0);
        ASSERT_LT(at.y, height);
        const Rgb cotton = Mean(s.image, at, 2), walnut = Mean(s.image, beside, 2);
        EXPECT_GT(cotton.r + cotton.g + cotton.b, 1.5f * (walnut.r + walnut.g + walnut.b)) << "no towel on the rail";
    }
}

TEST(PlayedMorning, AtTheWashstandBeforeChangingBesideTheBed) { WashstandStills(false); }

// The washstand on the shower-room route: until the choice of place both routes play the same
// morning (whose washstand stills the bedside route keeps); after changing in the shower room
// he comes back to the washstand in his day clothes to wash his hands, and again after the
// shoes. Each time he stands at it with his hands over the counter and nothing through it.
TEST(PlayedMorning, AtTheWashstandAfterChangingInTheShowerRoom) {
    const Shot sink = BodyView({0.75f, 1.5f, 0.2f}, {0, 0.92f, 0.45f});
    PlayedMorning m(width, height, StillsFolder("washstand-shower-room"),
                    {{"washstand-after-dressing", Stage::AfterDress, 0, false, 0.5f, sink},
                     {"washstand-clean", Stage::Clean, 0, false, 0.5f, sink}});
    RuzuvodPlayer& p = m.Player();
    while (p.stage <= Stage::Clean) {
        ASSERT_TRUE(m.PlayStep(true)) << m.Failure();
        ASSERT_LE(m.Frames(), frameBudget);
    }
    EXPECT_TRUE(p.bathroomRoute);
    for (const platform::LogEntry& e : m.Logged(platform::LogLevel::Error)) ADD_FAILURE() << "logged: " << e.message;
    ASSERT_EQ(m.Stills().size(), 2u);
    scene = &m.GetEngine().Loop().GetScene();
    const platform::SceneObject* washstand = scene->Find("Washstand");
    ASSERT_NE(washstand, nullptr);
    const platform::Bounds bounds = BoundsOf(*washstand);
    for (const Still& s : m.Stills()) {
        SCOPED_TRACE(s.name);
        CheckStandingBody(s, true);
        EXPECT_GT(s.index.x, bounds.Min().x) << "the hand away from the washstand";
        EXPECT_LT(s.index.x, bounds.Max().x) << "the hand away from the washstand";
        EXPECT_GT(s.index.z, bounds.Min().z) << "the hand away from the washstand";
        EXPECT_GT(s.index.y, 0.842f) << "the hand in the counter";
        const Vector2 hand = s.toPixel(s.index);
        EXPECT_GT(hand.x, 0);
        EXPECT_LT(hand.x, width);
        EXPECT_GT(hand.y, 0);
        EXPECT_LT(hand.y, height);
    }
}

TEST(PlayedMorning, ChangingInTheShowerRoom) {
    PlayedMorning m(width, height, StillsFolder("shower-room"),
                    {{"01-checking-the-clothes", Stage::CheckClothes, 0, false, 0.5f},
                     {"02-changing-in-the-shower-room", Stage::Dress, 7, true, 0.5f},
                     {"03-ready", Stage::Ready},
                     {"shower-room-screen", Stage::Dress, 7, true, 0.5f, SuiteShot()},
                     {"washstand-freshen", Stage::Freshen, 0, false, 0.02f, behind},
                     {"wardrobe-fringes", Stage::Fringes, 0, false, 0.02f, behind},
                     {"reading-table", Stage::Devezer, 0, false, 0.02f, behind},
                     {"entry-bench-pack", Stage::Pack, 0, false, 0.02f, behind},
                     {"front-door", Stage::Door, 0, false, 0.02f, behind},
                     {"walking-through-the-bedroom-door", Stage::CheckClothes, 0, false, 0, behind, true,
                      {-2.49f, 0, 1.04f}},
                     {"follow-camera-to-the-wardrobe", Stage::CheckClothes, 0, false, 0, nullptr, true,
                      {-2.49f, 0, 1.04f}},
                     {"carry-shot-with-the-basin", Stage::Drain, 0, false, 0, nullptr, true, {-1.2f, 0, 0.0f}},
                     {"face-reciting-at-the-reading-table", Stage::Devezer, 0, false, 0.12f, face},
                     // The played morning through the game's own camera: after the carry shot on
                     // the way to the washstand, on the way to the bathroom, and the washstand view.
                     {"follow-camera-walking-to-the-washstand", Stage::Drain, 0, false, 0, nullptr, true,
                      {-3.93f, 0, 0.97f}},
                     {"follow-camera-walking-to-the-bathroom", Stage::Bathroom, 0, false, 0, nullptr, true,
                      {-4.24f, 0, 0.08f}},
                     {"follow-camera-at-the-washstand", Stage::Freshen, 0, false, 0.5f, RoomCamera()},
                     {"follow-camera-at-the-wardrobe", Stage::Fringes, 0, false, 0.3f, RoomCamera()},
                     {"follow-camera-shoes", Stage::Footwear, 0, false, 0.3f, RoomCamera()},
                     {"follow-camera-at-the-desk", Stage::Devezer, 0, false, 0.03f, RoomCamera()},
                     {"follow-camera-at-the-front-door", Stage::Door, 0, false, 0.3f, RoomCamera()}});
    m.Player().Owner().AddComponent<RoomCameraRecord>()->player = &m.Player();
    PlayWholeMorning(m, true);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(m.Stills().size(), 20u);
    for (const Still& s : m.Stills()) EXPECT_TRUE(std::filesystem::exists(s.file)) << s.file;

    // Changing behind the screen, the bathroom set's own shot looks past the screen at the
    // vanity: its silvered glass inside the oak surround.
    const Still& screen = *Find(m, "shower-room-screen");
    const Rgb glass = Mean(screen.image, screen.toPixel(vanityGlass), 2);
    const Rgb oak = Mean(screen.image, screen.toPixel(vanitySurround), 2);
    EXPECT_GT(oak.r, oak.b + 0.1f) << "the oak surround";
    EXPECT_GT(glass.b, glass.r) << "the silvered glass";

    // The walking body at the stations.
    scene = &m.GetEngine().Loop().GetScene();
    CheckStandingBody(*Find(m, "washstand-freshen"), false);
    for (const char* name : {"wardrobe-fringes", "reading-table", "entry-bench-pack", "front-door"})
        CheckStandingBody(*Find(m, name), true);
    // On his way through the bedroom door, in the middle of the doorway.
    const Still* doorway = Find(m, "walking-through-the-bedroom-door");
    ASSERT_NE(doorway, nullptr) << "the walk to the wardrobe passes the bedroom door";
    CheckWalkingBody(*doorway, false);

    // The follow camera behind him on his way, the carry shot with the basin in his hands, and
    // his face reciting.
    for (const char* name : {"follow-camera-to-the-wardrobe", "carry-shot-with-the-basin"}) {
        const Still* walking = Find(m, name);
        ASSERT_NE(walking, nullptr) << name;
        ASSERT_TRUE(walking->standing) << name;
        ExpectLimbsClear(*walking);
        // His shirt in the middle third of the picture, across.
        const Vector2 shirt = walking->toPixel(walking->fromBody({0, 1.25f, 0}));
        EXPECT_GT(shirt.x, width / 4.0f) << name;
        EXPECT_LT(shirt.x, width * 3 / 4.0f) << name;
        EXPECT_GT(shirt.y, 0) << name;
        EXPECT_LT(shirt.y, height) << name;
    }
    const Still* reciting = Find(m, "face-reciting-at-the-reading-table");
    ASSERT_NE(reciting, nullptr);
    CheckFace(*reciting);
    // The whole head in the close view, cap to chin, above the reading card.
    const Units u(width, height, false);
    EXPECT_GT(reciting->toPixel(reciting->fromNeck(capTop)).y, 0) << "the cap cut off";
    EXPECT_LT(reciting->toPixel(reciting->fromNeck(chin)).y, (PrayerCardOf(u).track - 120) * u.scale)
        << "the chin under the reading card";

    // The game's own camera on the way from the bed to the washstand and to the bathroom, and in
    // the washstand view.
    for (const char* name : {"carry-shot-with-the-basin", "follow-camera-to-the-wardrobe",
                             "follow-camera-walking-to-the-washstand", "follow-camera-walking-to-the-bathroom",
                             "follow-camera-at-the-washstand", "follow-camera-at-the-wardrobe",
                             "follow-camera-at-the-front-door"}) {
        const Still* still = Find(m, name);
        ASSERT_NE(still, nullptr) << name;
        CheckGameCamera(*still);
    }
    // The shoe view holds his feet in the picture above the action bar; the desk view looks over
    // his shoulder at the book.
    const Still& shoes = *Find(m, "follow-camera-shoes");
    CheckGameCamera(shoes, false);
    for (const Vector3& ankle : shoes.ankles) {
        const Vector2 px = shoes.toPixel(ankle);
        EXPECT_GT(px.x, 0) << "a foot out of the shoe view";
        EXPECT_LT(px.x, width) << "a foot out of the shoe view";
        EXPECT_GT(px.y, height / 3.0f) << "a foot out of the shoe view";
        EXPECT_LT(px.y, height - 80) << "a foot under the action bar";
    }
    CheckGameCamera(*Find(m, "follow-camera-at-the-desk"), false);
    for (const char* name : {"follow-camera-walking-to-the-washstand", "follow-camera-walking-to-the-bathroom"})
        CheckWalkingBody(*Find(m, name), false);
    // At the washstand the counter may hide his legs; bent over the sink to rinse, the pyjamas
    // show below his neck toward the chest.
    const Still& sink = *Find(m, "follow-camera-at-the-washstand");
    ExpectLimbsClear(sink);
    EXPECT_TRUE(IsNavy(Mean(sink.image, sink.toPixel(sink.fromNeck({0, -0.1f, -0.3f})), 2))) << "the pyjamas";
}

// The phone's morning played by one finger, as the mouse stands in for it with --phone: every
// step from waking to the drain point by taps on the action bar's keys, the walk pad held at the
// drain point, and the walk there by the bar's key.
TEST(PlayedMorning, APhoneMorningPlayedByFinger) {
    PlayedMorning m(phoneWidth, phoneHeight, StillsFolder("phone-finger"), {}, true);
    RuzuvodPlayer& p = m.Player();
    ASSERT_TRUE(p.touchEnabled);
    platform::InputState& input = m.GetEngine().GetInput();
    const Units u(phoneWidth, phoneHeight, true);
    auto pixels = [&](Vector2 units) {  // GUI units from the top left to touch pixels
        return Vector2{units.x * u.scale, phoneHeight - units.y * u.scale};
    };
    int finger = 0;
    // Taps the centre of the bar's key for cmd; false when the bar has none.
    auto tap = [&](Command cmd) {
        m.Frame();  // the bar as the last frame painted it
        const Page page = p.Current();
        const ActionBarView v = p.BarView(page);
        for (int i = 0; i < v.buttonCount; ++i) {
            const platform::Rect r = v.buttons[static_cast<std::size_t>(i)].at;
            if (v.buttons[static_cast<std::size_t>(i)].command != cmd) continue;
            const Vector2 at = pixels({r.x + r.width / 2, r.y + r.height / 2});
            input.FeedTouch(++finger, platform::TouchPhase::Began, at);
            m.Frame();
            input.FeedTouch(finger, platform::TouchPhase::Ended, at);
            m.Frame();
            return true;
        }
        return false;
    };

    m.Snap("01-waking");
    while (p.stage < Stage::Drain) {
        const Stage stage = p.stage;
        const int count = p.count;
        const Command cmd = p.Sided() ? (p.RightNext() ? Command::Right : Command::Left) : Command::Use;
        SCOPED_TRACE(std::string(StageName(stage)) + " step " + std::to_string(count));
        ASSERT_TRUE(tap(cmd)) << "no key on the bar for the step";
        EXPECT_TRUE(p.duration > 0 || p.stage != stage) << "the tap started nothing";
        // A recited step: the prayer card's E key goes on, and after the last passage ends it.
        for (int passage = 0; passage < 20 && p.Reciting(); ++passage) {
            const PrayerCardPlace card = PrayerCardOf(u);
            const Vector2 at = pixels({card.x + card.width - 494 + 356 + 117 / 2.0f, card.track + 16 + 21});
            input.FeedTouch(++finger, platform::TouchPhase::Began, at);
            m.Frame();
            input.FeedTouch(finger, platform::TouchPhase::Ended, at);
            m.Frame();
        }
        EXPECT_FALSE(p.Reciting()) << "the prayer card's key went on";
        ASSERT_TRUE(m.RunWhile([&] { return p.stage == stage && p.count == count && p.duration > 0; }, 60 * 40));
        ASSERT_LE(m.Frames(), frameBudget);
    }

    // Up and at the drain point's side of the room: the pad, held forward, steers.
    ASSERT_TRUE(m.RunWhile([&] { return !p.WalkByTouch(); }, 600)) << "walking by touch never came";
    const Vector2 pad{RuzuvodPlayer::PadPosition().x, u.height - RuzuvodPlayer::PadPosition().y};
    input.FeedTouch(++finger, platform::TouchPhase::Began, pixels(pad));
    m.Frame();
    input.FeedTouch(finger, platform::TouchPhase::Moved, pixels(pad + Vector2{0, -60}));
    m.Snap("02-drain-pad");
    EXPECT_NEAR(p.thumb.y, 1, 1e-4f);
    const Still& held = m.Stills().back();
    EXPECT_TRUE(IsBrass(Mean(held.image, u(pad.x, pad.y - 42), 2))) << "the thumb, pushed forward";
    // The pad's well below it: dark, or at least well darker than the room just beside the pad
    // where the camera looks into the sunlit corner.
    const Rgb well = Mean(held.image, u(pad.x, pad.y + 20), 2), beside = Mean(held.image, u(pad.x + 95, pad.y + 20), 2);
    EXPECT_TRUE(IsDark(well) || well.Brightness() < beside.Brightness() - 0.3f) << "the pad's well below it";
    input.FeedTouch(finger, platform::TouchPhase::Ended, pixels(pad + Vector2{0, -60}));
    m.Frame();
    m.Frame();
    EXPECT_EQ(p.padId, -1);
    EXPECT_FLOAT_EQ(p.thumb.y, 0);

    // The walk there and the emptying of the basin by the bar's keys.
    const Stage drain = p.stage;
    if (!p.Nearby()) {
        ASSERT_TRUE(tap(Command::Guide)) << "no key to walk there";
        ASSERT_TRUE(m.RunWhile([&] { return p.guideQueued || p.journey; }, 60 * 40));
    }
    ASSERT_TRUE(tap(Command::Use));
    ASSERT_TRUE(m.RunWhile([&] { return p.stage == drain && (p.duration > 0 || p.approach); }, 60 * 60));
    EXPECT_EQ(p.stage, Stage::Freshen);
    m.Snap("03-washstand");
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());
}

// The still's pixels that the glow brightened: brass light added between a still without the
// glow (plain) and the same moment with it.
// He breathes and looks about between the two frames, so a few pixels at his edges may pass
// for brass; the glow's own are many times more.
struct GlowSeen {
    int inside = 0;   // changed pixels within the box
    int outside = 0;  // changed pixels beyond it
};
// Pixels within `ignore` (something that moves between the two stills) count for neither.
GlowSeen Brightened(const Still& glow, const Still& plain, platform::Rect box, platform::Rect ignore = {}) {
    GlowSeen seen;
    const platform::Image& a = glow.image;
    const platform::Image& b = plain.image;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            // Brass light adds much red, some green and little blue.
            const int red = a.rgba[i] - b.rgba[i], green = a.rgba[i + 1] - b.rgba[i + 1];
            const int blue = a.rgba[i + 2] - b.rgba[i + 2];
            if (red < 12 || 10 * green < 3 * red || 10 * blue > 4 * red) continue;
            if (x >= ignore.x && x <= ignore.XMax() && y >= ignore.y && y <= ignore.YMax()) continue;
            const bool in = x >= box.x && x <= box.XMax() && y >= box.y && y <= box.YMax();
            ++(in ? seen.inside : seen.outside);
        }
    return seen;
}

// Where a renderer's world bounds fall in a still, widened by margin pixels.
platform::Rect OnStill(const Still& s, const platform::Bounds& b, float margin) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int k = 0; k < 8; ++k) {
        const Vector3 corner{k & 1 ? b.Max().x : b.Min().x, k & 2 ? b.Max().y : b.Min().y,
                             k & 4 ? b.Max().z : b.Min().z};
        const Vector2 px = s.toPixel(corner);
        x0 = std::min(x0, px.x), y0 = std::min(y0, px.y), x1 = std::max(x1, px.x), y1 = std::max(y1, px.y);
    }
    return {x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin};
}

platform::Bounds BoundsOf(const platform::SceneObject& root) {
    std::vector<platform::Renderer*> parts = root.GetComponentsInChildren<platform::Renderer>();
    platform::Bounds all = parts.at(0)->WorldBounds();
    for (const platform::Renderer* r : parts) all.Encapsulate(r->WorldBounds());
    return all;
}

// How sharp a region of a still is: the mean difference between neighbouring pixels.
double Sharpness(const platform::Image& image, platform::Rect r) {
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.YMax()); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.XMax()); ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
            for (int c = 0; c < 3; ++c) sum += std::abs(image.rgba[i + c] - image.rgba[i + 4 + c]);
            ++n;
        }
    return n ? sum / n : 0;
}

// The current step's object glows and no other does, a click on it acts as its key, and the
// picture levels change the render scale.
TEST(PlayedMorning, TheStepsObjectGlowsAndAClickOnItActsAsItsKey) {
    PlayedMorning m(width, height, StillsFolder("picking"), {});
    RuzuvodPlayer& p = m.Player();
    const platform::Scene& apartment = m.GetEngine().Loop().GetScene();
    auto still = [&](const std::string& name, Shot shot = nullptr) {  // a copy: later stills move the list
        m.Snap(name, std::move(shot));
        return m.Stills().back();
    };

    // The side note would cover the chair and the cup: N puts it away.
    m.Send(Command::Notes);
    // In bed the chair, the basin, the cup and the bed glow faintly once the bedside study they
    // lead to is built, and nothing in bed before; the wall between them never does.
    const Still bedside = still("bedside-chair-glow");
    p.objectGlow = false;
    const Still bedsidePlain = still("bedside-plain");
    p.objectGlow = true;
    const platform::SceneObject* chair = apartment.Find("Bedside chair");
    ASSERT_NE(chair, nullptr);
    const GlowSeen atChair = Brightened(bedside, bedsidePlain, OnStill(bedside, BoundsOf(*chair), 8));
    if (Features::BedsideStudy()) {
        EXPECT_GT(atChair.inside, 400) << "the chair and what stands on it glow";
    } else {
        EXPECT_LT(atChair.inside + atChair.outside, 30) << "nothing in bed can be picked, so nothing glows";
    }
    const platform::Rect wall{0.43f * width, 0.08f * height, 0.14f * width, 0.25f * height};
    EXPECT_EQ(Brightened(bedside, bedsidePlain, wall).inside, 0) << "the wall beside the bed does not";

    // Muted and slowed, a small sign under the header's row at the right says so.
    m.Send(Command::Mute);
    m.Send(Command::Slower);
    const Still signs = still("bedside-muted-slow");
    m.Send(Command::Mute);
    m.Send(Command::Slower);
    const Still unsigned_ = still("bedside-sound-on");
    // The band below the header's row at the right.
    const platform::Rect signBand{0.75f * width, 0.07f * height, 0.25f * width, 0.08f * height};
    int changed = 0, elsewhere = 0;
    for (int y = 0; y < height / 4; ++y)  // the header's band
        for (int x = 0; x < width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(signs.image.rgba[i + c] - unsigned_.image.rgba[i + c]));
            if (most < 40) continue;
            const bool in = x >= signBand.x && x <= signBand.XMax() && y >= signBand.y && y <= signBand.YMax();
            ++(in ? changed : elsewhere);
        }
    EXPECT_GT(changed, 400) << "the signs are drawn";
    EXPECT_LT(elsewhere, changed / 20) << "and nothing else of the header changes";

    // The picture levels: the smooth level draws fewer pixels than the high one, and it shows.
    m.Send(Command::High);
    const Still high = still("bedside-detail-high");
    m.Send(Command::Smooth);
    const Still smooth = still("bedside-detail-smooth");
    EXPECT_NEAR(platform::RenderSettings::Pipeline().renderScale, 0.79f, 1e-5f);
    const platform::Rect detail{0.08f * width, 0.2f * height, 0.3f * width, 0.4f * height};
    EXPECT_LT(Sharpness(smooth.image, detail), 0.85 * Sharpness(high.image, detail)) << "softer at 0.79";
    m.Send(Command::Cinema);

    // Taking the cup: the cup glows, the chair it stands on does not.
    while (p.stage < Stage::BedCup) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    m.Frame();
    p.objectGlow = false;
    const Still cupPlain = still("bedside-cup-plain");
    p.objectGlow = true;
    const Still cup = still("bedside-cup-glow");
    // His hair sways from one frame to the next: a strand that moved is no glow.
    const platform::SceneObject* head = apartment.Find("Portrait");
    ASSERT_NE(head, nullptr);
    const GlowSeen atCup = Brightened(cup, cupPlain, OnStill(cup, BoundsOf(*p.bedCup), 10), OnStill(cup, BoundsOf(*head), 4));
    EXPECT_GT(atCup.inside, 150) << "the cup glows";
    EXPECT_LT(atCup.outside, atCup.inside / 100) << "and nothing else";

    // A click on the cup acts as E does: the cup is taken.
    ASSERT_EQ(p.duration, 0);
    const Vector2 onCup = cup.toPixel(BoundsOf(*p.bedCup).center);
    platform::InputState& input = m.GetEngine().GetInput();
    input.FeedMouseMove({onCup.x, height - onCup.y});
    input.FeedMouseButton(0, true);
    m.Frame();
    EXPECT_NE(p.pressStop, 0) << "the press is on the cup";
    input.FeedMouseButton(0, false);
    m.Frame();
    EXPECT_EQ(p.pending, Command::Use);
    m.Frame();
    EXPECT_GT(p.duration, 0) << "the click took the cup";
    EXPECT_EQ(p.stage, Stage::BedCup);
    input.FeedMouseMove({0, 0});

    // At the washstand after the drain: the washstand glows and nothing else.
    while (p.stage < Stage::Freshen) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    ASSERT_TRUE(m.RunWhile([&] { return p.ObjectStop() < 2; }, 600));
    const Shot atWashstand = Vantage({-4.3f, 1.75f, 1.1f}, {-5.1f, 0.9f, -0.85f}, 55);
    p.objectGlow = false;
    const Still sinkPlain = still("washstand-plain", atWashstand);
    p.objectGlow = true;
    const Still sink = still("washstand-glow", atWashstand);
    const platform::SceneObject* washstand = apartment.Find("Washstand");
    ASSERT_NE(washstand, nullptr);
    const platform::Rect sinkBox = OnStill(sink, BoundsOf(*washstand), 10);
    // His hair sways between the two frames: what moved about his head is no glow.
    const Vector2 face = sink.toPixel(sink.face);
    const GlowSeen atSink = Brightened(sink, sinkPlain, sinkBox, {face.x - 110, face.y - 130, 220, 230});
    // Only its outline, not what hides part of it (his legs and back) nor its faces.
    EXPECT_GT(atSink.inside, 1000) << "the washstand's outline glows";
    EXPECT_LT(atSink.outside, atSink.inside / 50) << "and nothing else";
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());
}

// The study book opened and R pressed a few steps into the morning: the morning starts over in
// bed, and looks as it did when the game began.
TEST(PlayedMorning, TheRestartKeyStartsTheMorningOver) {
    PlayedMorning m(width, height, StillsFolder("restart"), {});
    m.Snap("01-bedside-at-start");
    while (m.Player().stage < Stage::BedCup) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    m.Restart();
    RuzuvodPlayer& p = m.Player();
    EXPECT_EQ(p.stage, Stage::Wake);
    EXPECT_EQ(p.count, 0);
    EXPECT_FALSE(p.journal);
    EXPECT_FALSE(p.failed);
    m.Snap("02-bedside-restarted");
    ASSERT_EQ(m.Stills().size(), 2u);
    const platform::Image& before = m.Stills()[0].image;
    const platform::Image& after = m.Stills()[1].image;
    ASSERT_EQ(before.rgba.size(), after.rgba.size());
    double difference = 0;
    for (std::size_t i = 0; i < before.rgba.size(); ++i)
        difference += std::abs(static_cast<int>(before.rgba[i]) - static_cast<int>(after.rgba[i]));
    EXPECT_LT(difference / static_cast<double>(before.rgba.size()), 3.0) << "the new morning looks like the first";
    // And it plays on.
    ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    EXPECT_EQ(p.stage, Stage::Reflect);
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());
}


// --- The study pages -----------------------------------------------------------------------------

// The share of a region's pixels that are dark (text on parchment).
float Inked(const platform::Image& image, const Units& u, platform::Rect r) {
    int dark = 0, all = 0;
    for (int y = static_cast<int>(r.y * u.scale); y < static_cast<int>((r.y + r.height) * u.scale); ++y)
        for (int x = static_cast<int>(r.x * u.scale); x < static_cast<int>((r.x + r.width) * u.scale); ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            dark += (px[0] + px[1] + px[2]) < 3 * 90 ? 1 : 0;
            ++all;
        }
    return all ? static_cast<float>(dark) / static_cast<float>(all) : 0;
}

bool IsJade(Rgb c) { return c.g > c.r + 0.15f && c.b > c.r + 0.15f && c.Brightness() < 0.45f; }
bool IsCopper(Rgb c) { return c.r > c.g + 0.15f && c.r > c.b + 0.3f; }

// Where a modal page of w x h units sits on a screen of u, centred and shrunk to fit (never
// enlarged), and a point of the page in screen units.
struct PagePlace {
    float k, x, y;
    PagePlace(const Units& u, float w, float h, float marginX, float marginY)
        : k(std::min({1.0f, (u.width - marginX) / w, (u.height - marginY) / h})),
          x((u.width - w * k) / 2),
          y((u.height - h * k) / 2) {}
    platform::Rect operator()(platform::Rect r) const { return {x + r.x * k, y + r.y * k, r.width * k, r.height * k}; }
    Vector2 At(const Units& u, float px, float py) const { return u(x + px * k, y + py * k); }
};
PagePlace Book(const Units& u) { return {u, 1040, 676, 30, 26}; }
PagePlace SettingsCard(const Units& u) { return {u, 952, 638, 30, 30}; }

// The study book's lesson page as a still shows it: the chapter column dark on the side of the
// study language (right in Hebrew), the leaf of parchment, its title written, the current
// chapter's tab in Jade.
void CheckBookLesson(const Still& s, const Units& u, bool hebrew) {
    SCOPED_TRACE(s.name);
    const PagePlace book = Book(u);
    const float leaf = hebrew ? 0 : 255, menu = hebrew ? 785 : 0;
    EXPECT_GT(Lit(s.image, u, book({leaf + 751, 150, 28, 200})), 0.9f) << "the parchment leaf";
    EXPECT_TRUE(IsDark(Mean(s.image, book.At(u, menu + 246, 300), 2))) << "the chapter column";
    EXPECT_GT(Inked(s.image, u, book({leaf + 36, 71, 713, 58})), 0.01f) << "the lesson's title";
    EXPECT_TRUE(IsJade(Mean(s.image, book.At(u, menu + 120, 103 + 40), 1))) << "the current chapter's tab";
}

// Where a region of the book's content column (713 units from x) stands: at offset for a width
// w as the English page lays it out, mirrored in the column with Hebrew notes.
float InColumn(bool hebrew, float x, float offset, float w) {
    return hebrew ? x + 713 - offset - w : x + offset;
}

// One run of the study pages: the study language stored before the start, a desktop or a phone.
struct StudyRun {
    const char* folder;
    StudyLocale language;
    bool phone;
};

void PrintTo(const StudyRun& run, std::ostream* out) { *out << run.folder; }

class StudyPagesOfTheMorning : public ::testing::TestWithParam<StudyRun> {};

// The side note, the study book with its sources and contents, the review quiz, the settings
// (and the about page on phones), the language dialog and the welcome, the Russian source
// preview and the rise card, opened from the morning as a player opens them; each still is
// judged by a few regions, mirrored with Hebrew notes.
TEST_P(StudyPagesOfTheMorning, EveryPageOpensFromTheMorning) {
    const StudyRun run = GetParam();
    const int w = run.phone ? phoneWidth : width, h = run.phone ? phoneHeight : height;
    PlayedMorning m(w, h, StillsFolder(run.folder), {}, run.phone, run.language);
    RuzuvodPlayer& p = m.Player();
    const Units u(w, h, run.phone);
    const bool he = run.language == StudyLocale::Hebrew, ru = run.language == StudyLocale::Russian;
    ASSERT_EQ(p.hebrewNotes, he);
    ASSERT_EQ(p.russianNotes, ru);

    m.Snap("01-bedside-side-note");
    m.Send(Command::Journal);
    ASSERT_TRUE(p.journal);
    m.Snap("02-study-book-lesson");
    m.Send(Command::Sources);
    ASSERT_TRUE(p.sourcePage);
    m.Snap("03-study-book-sources");
    int previewed = -1;
    if (ru) {
        const std::span<const int> cited = p.CitedSources();
        ASSERT_FALSE(cited.empty());
        previewed = cited.front();
        p.OpenSource(previewed);
        EXPECT_EQ(p.sourcePreview, previewed) << "the Russian preview instead of the browser";
        m.Snap("04-source-preview");
        m.Send(Command::PageBack);
        EXPECT_EQ(p.sourcePreview, -1);
    }
    m.Send(Command::PageBack);
    EXPECT_FALSE(p.sourcePage);
    m.Send(Command::Contents);
    ASSERT_TRUE(p.contents);
    m.Snap("05-study-book-contents");
    m.Send(Command::Contents);
    m.Send(Command::Review);
    ASSERT_TRUE(p.reviewOpen);
    m.Snap("06-review-question");
    const int right = p.CurrentCase().correct, wrong = right % 3 + 1;
    m.Send(static_cast<Command>(static_cast<int>(Command::OptionOne) + wrong - 1));
    m.Snap("07-review-answered");
    m.Send(Command::Sources);
    ASSERT_TRUE(p.sourcePage);
    m.Snap("08-review-sources");
    m.Send(Command::PageBack);
    EXPECT_FALSE(p.sourcePage) << "back to the answer";
    m.Send(Command::ReviewList);
    m.Snap("09-review-summary");
    m.Send(Command::Review);
    EXPECT_FALSE(p.reviewOpen);
    EXPECT_TRUE(p.journal) << "back to the book it was opened from";
    m.Send(Command::Journal);
    EXPECT_FALSE(p.journal);
    m.Send(Command::Settings);
    ASSERT_TRUE(p.options);
    m.Snap("10-settings");
    if (run.phone) {
        p.aboutPhone = true;
        p.phoneArticle = 0;
        m.Snap("11-about");
        p.phoneArticle = 2;
        m.Snap("12-about-credits");
        p.aboutPhone = false;
    }
    m.Send(Command::Settings);
    EXPECT_FALSE(p.options) << "back to play";
    p.choosingLanguage = true;
    p.focusedLanguage = StudyLocale::English;
    m.Send(Command::Previous);  // round to Russian, then on to the study language
    for (int k = 0; k <= static_cast<int>(run.language); ++k) m.Send(Command::Next);
    ASSERT_EQ(p.focusedLanguage, run.language) << "the arrows move the focus";
    m.Snap("13-language-dialog");
    m.Send(Command::ConfirmLanguage);
    EXPECT_TRUE(p.showingWelcome);
    EXPECT_EQ(p.hebrewNotes, he);
    EXPECT_EQ(p.russianNotes, ru);
    m.Snap("14-welcome");
    m.Send(Command::Use);
    EXPECT_FALSE(p.ReadingDialogOpen());

    // Recall practice at the first pour beside the bed: the side note asks which hand receives.
    while (p.stage < Stage::BedWash) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    m.Send(Command::Practice);
    ASSERT_TRUE(p.practice);
    ASSERT_TRUE(m.RunWhile([&] { return !p.RecallQuestion(); }, 60 * 5)) << "the question of the first pour";
    m.Snap("15-recall-question");
    m.Send(Command::Reveal);
    EXPECT_FALSE(p.RecallQuestion()) << "the answer shown";
    m.Send(Command::Practice);
    ASSERT_FALSE(p.practice);

    // The guided rise from bed, held at its first stop.
    while (p.stage < Stage::Rise) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    m.Send(Command::Examine);
    ASSERT_TRUE(p.riseGuide);
    ASSERT_TRUE(m.RunWhile([&] { return !p.RisePaused(); }, 60 * 20)) << "the rise stops at its first moment";
    EXPECT_EQ(p.RiseMoment(), 0);
    m.Snap("16-rise-card");
    m.Send(Command::Sources);
    EXPECT_EQ(p.riseSheet, 2);
    m.Snap("17-rise-card-sources");
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());

    const float leaf = p.LeafWidth();
    const Still& note = *Find(m, "01-bedside-side-note");
    EXPECT_GT(Lit(note.image, u, {44, 156, leaf - 40, 6}), 0.9f) << "the side note's parchment";
    EXPECT_GT(Inked(note.image, u, {he ? 24 + leaf / 2 : 44, 165, he ? leaf / 2 - 20 : leaf - 40, 40}), 0.01f)
        << "the lesson's title, from the side the study language starts on";

    const Still& recall = *Find(m, "15-recall-question");
    EXPECT_GT(Lit(recall.image, u, {44, 156, leaf - 40, 6}), 0.9f) << "the side note's parchment";
    EXPECT_GT(Inked(recall.image, u, {he ? 24 + leaf / 2 : 44, 165, he ? leaf / 2 - 20 : leaf - 40, 40}),
              0.01f)
        << "the question";

    const PagePlace book = Book(u);
    const float x = (he ? 0 : 255) + 36;  // the content column
    CheckBookLesson(*Find(m, "02-study-book-lesson"), u, he);
    const Still& sources = *Find(m, "03-study-book-sources");
    EXPECT_GT(Inked(sources.image, u, book({InColumn(he, x, 14, 463), 240, 463, 44})), 0.02f)
        << "the first source's title";
    EXPECT_TRUE(IsJade(Mean(sources.image, book.At(u, InColumn(he, x, 522, 191) + 95, 513), 1)))
        << "back to the lesson";

    if (ru) {
        const Still& preview = *Find(m, "04-source-preview");
        const float cx = u.width / 2, cy = u.height / 2;
        EXPECT_GT(Lit(preview.image, u, {cx - 330, cy - 149, 20, 280}), 0.9f) << "the preview's leaf";
        EXPECT_GT(Inked(preview.image, u, {cx - 310, cy - 141, 620, 65}), 0.02f) << "the source's title";
        EXPECT_GT(Inked(preview.image, u, {cx - 310, cy - 57, 620, 91}), 0.01f) << "its Russian note";
    }

    const Still& contents = *Find(m, "05-study-book-contents");
    EXPECT_GT(Inked(contents.image, u, book({InColumn(he, x, 56, 503), 183, 503, 42})), 0.01f)
        << "the first lesson listed";
    const Rgb warm = Mean(contents.image, book.At(u, InColumn(he, x, 700, 0), 183 + 21), 1);
    EXPECT_TRUE(IsBrass(warm) || warm.r > 0.9f) << "the current task's warm row";

    const Still& question = *Find(m, "06-review-question");
    for (int c = 1; c <= 3; ++c)
        EXPECT_GT(Inked(question.image, u, book({InColumn(he, x, 58, 600), 110 + 66.0f * c + 10, 600, 37})),
                  0.005f)
            << "option " << c;
    const Still& answered = *Find(m, "07-review-answered");
    const float rowEnd = InColumn(he, x, 700, 0);
    EXPECT_TRUE(IsJade(Mean(answered.image, book.At(u, rowEnd, 110 + 66.0f * right + 5), 1)))
        << "the correct option";
    EXPECT_TRUE(IsCopper(Mean(answered.image, book.At(u, rowEnd, 110 + 66.0f * wrong + 5), 1)))
        << "the choice";
    const Still& reviewSources = *Find(m, "08-review-sources");
    EXPECT_GT(Inked(reviewSources.image, u, book({x, 71, 713, 58})), 0.02f) << "the lesson's title";
    EXPECT_TRUE(IsJade(Mean(reviewSources.image, book.At(u, InColumn(he, x, 522, 191) + 95, 513), 1)))
        << "back to the answer";
    const Still& summary = *Find(m, "09-review-summary");
    EXPECT_GT(Inked(summary.image, u, book({InColumn(he, x, 18, 495), 185, 495, 35})), 0.02f)
        << "the first chapter's lesson";
    EXPECT_TRUE(IsJade(Mean(summary.image, book.At(u, InColumn(he, x, 16.5f, 0), 633), 0)))
        << "one bar of eight";

    const PagePlace card = SettingsCard(u);
    const float side = he ? 680 : 0;  // the card's side column
    const Still& settings = *Find(m, "10-settings");
    EXPECT_TRUE(IsBrass(Mean(settings.image, card.At(u, side + 136, 64), 1))) << "the sun";
    EXPECT_GT(Lit(settings.image, u, card({he ? 5.0f : 922.0f, 150, 20, 300})), 0.9f) << "the parchment page";
    EXPECT_TRUE(IsJade(Mean(settings.image, card.At(u, he ? 391 : 561, 214), 1))) << "the notes are shown";
    if (run.phone) {
        const float page = (he ? 0 : 272) + 32;
        const Still& about = *Find(m, "11-about");
        EXPECT_TRUE(IsBrass(Mean(about.image, card.At(u, side + 30, 224 + 27), 1)))
            << "the first article chosen";
        EXPECT_GT(Inked(about.image, u, card({page, 153, 616, 110})), 0.01f) << "its first paragraph";
        const Still& credits = *Find(m, "12-about-credits");
        EXPECT_TRUE(IsBrass(Mean(credits.image, card.At(u, side + 30, 224 + 69 * 2 + 27), 1)))
            << "the credits link chosen";
        EXPECT_GT(Inked(credits.image, u, card({page, 282, 616, 133})), 0.01f) << "the speech credit";
    }

    const float cx = u.width / 2, cy = u.height / 2;
    const Still& dialog = *Find(m, "13-language-dialog");
    const float tile = cx + 198 * static_cast<float>(static_cast<int>(run.language)) - 291;
    EXPECT_TRUE(IsBrass(Mean(dialog.image, u(tile + 178, cy + 10), 1))) << "the focused tile";
    EXPECT_TRUE(IsBrass(Mean(dialog.image, u(cx, cy - 108), 1))) << "the sun";
    const Still& welcome = *Find(m, "14-welcome");
    EXPECT_GT(Lit(welcome.image, u, {cx - 300, cy - 194, 600, 78}), 0.03f) << "the welcome";
    EXPECT_TRUE(IsDark(Mean(welcome.image, u(40, 40), 2))) << "the opaque ground";

    // The rise card: a leaf of clamp(0.255 x width, 298, 356) units, its seven bars above the
    // button at its foot, the first one the moment reached.
    const float riseWidth = std::clamp(0.255f * u.width, 298.0f, 356.0f);
    const float bottom = 106 + std::min(u.height - 243, 392.0f), step = (riseWidth - 36 + 5) / 7;
    const Still& rise = *Find(m, "16-rise-card");
    EXPECT_GT(Lit(rise.image, u, {riseWidth + 10, 180, 8, 100}), 0.9f) << "the rise card's leaf";
    EXPECT_TRUE(IsCopper(Mean(rise.image, u(42 + step * (he ? 6 : 0) + (step - 5) / 2, bottom - 73), 0)))
        << "the first moment's bar";
    const Still& riseSources = *Find(m, "17-rise-card-sources");
    EXPECT_GT(Inked(riseSources.image, u, {42, 106, riseWidth - 36, bottom - 106}), 0.01f)
        << "the sources sheet";
}

INSTANTIATE_TEST_SUITE_P(PlayedMorning, StudyPagesOfTheMorning,
                         ::testing::Values(StudyRun{"study-english", StudyLocale::English, false},
                                           StudyRun{"study-hebrew", StudyLocale::Hebrew, false},
                                           StudyRun{"study-russian", StudyLocale::Russian, false},
                                           StudyRun{"study-phone-english", StudyLocale::English, true},
                                           StudyRun{"study-phone-hebrew", StudyLocale::Hebrew, true},
                                           StudyRun{"study-phone-russian", StudyLocale::Russian, true}),
                         [](const ::testing::TestParamInfo<StudyRun>& info) {
                             std::string name;
                             for (const char* c = info.param.folder; *c; ++c)
                                 if (*c != '-') name += *c;
                             return name;
                         });

// The reading panel of the thanks prayer in bed: the pointed Hebrew with the spoken word lit, and
// the same passage in Russian.
TEST(PlayedMorning, TheThanksPrayerReadInItsScripts) {
    PlayedMorning m(width, height, StillsFolder("reading"), {});
    RuzuvodPlayer& p = m.Player();
    p.script = Script::Hebrew;
    p.pointed = true;
    while (p.stage != Stage::Thanks) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    m.Send(Command::Use);
    ASSERT_TRUE(m.RunWhile([&] { return !p.Reciting(); }, 600)) << "the thanks prayer was not recited";
    ASSERT_TRUE(p.timeline) << "the thanks prayer has no word clock";
    const auto spoken = [&] {
        int start = 0, end = 0;
        CurrentWords(p.timeline, true, p.followWords, p.atEnd, p.elapsed, p.script, start, end);
        return start;
    };
    // The third word, "before You", is being said.
    ASSERT_TRUE(m.RunWhile([&] { return spoken() < 2; }, 60 * 20));
    m.Snap("bed-thanks-reading");
    const int word = spoken();
    ASSERT_GE(word, 2);

    const Units u(width, height, false);
    const PrayerCardPlace card = PrayerCardOf(u);
    const float cardHeight = u.height < 620 ? 236 : 259, top = u.height - cardHeight - 18;
    const platform::Rect area{card.x + 29, top + 63, card.width - 58, cardHeight - 152};
    ASSERT_NE(p.pointedWords, nullptr) << "the pointed words are drawn";
    ASSERT_FALSE(p.captionLines.empty());
    const Still& pointed = m.Stills().back();
    const float rows = p.leading * static_cast<float>(p.captionLines.size());
    const float firstTop = area.y + (area.height - rows) / 2;
    // Every line within the area; the lit word is the one being said, and it is lit in Brass
    // beneath while the words beside it are not.
    for (const ReadingLine& line : p.captionLines) {
        EXPECT_GE(area.x + line.x, area.x - 1);
        for (const Vector2 b : line.bounds) EXPECT_LE(line.x + b.y, area.width + 1);
    }
    const ReadingLine* lineOf = nullptr;
    float lineTop = firstTop;
    for (const ReadingLine& line : p.captionLines) {
        if (word >= line.from && word < line.from + static_cast<int>(line.bounds.size())) {
            lineOf = &line;
            break;
        }
        lineTop += p.leading;
    }
    ASSERT_TRUE(lineOf);
    const Vector2 b = lineOf->bounds[static_cast<std::size_t>(word - lineOf->from)];
    const float lx = area.x + lineOf->x;
    // The underline is thin: it is looked for in the few pixels about its row.
    const auto underlined = [&](float x) {
        for (float dy = -2.5f; dy <= 0.5f; dy += 0.5f) {
            const Rgb c = Mean(pointed.image, u(x, lineTop + p.leading - 1.2f + dy), 0);
            if (c.r > 0.55f && c.r > c.b + 0.2f) return true;
        }
        return false;
    };
    EXPECT_TRUE(underlined(lx + (b.x + b.y) / 2)) << "the spoken word's underline";
    const std::size_t next = static_cast<std::size_t>(word - lineOf->from + 1);
    if (next < lineOf->bounds.size()) {
        const Vector2 n = lineOf->bounds[next];
        EXPECT_FALSE(underlined(lx + (n.x + n.y) / 2)) << "the next word is not lit";
    }
    // The words are drawn in the reading area and nothing of them leaks above it.
    EXPECT_GT(Lit(pointed.image, u, {area.x, firstTop, area.width, rows}), 0.025f) << "the pointed words";
    EXPECT_LT(Lit(pointed.image, u, {area.x, top + 56, area.width, firstTop - top - 58}), 0.01f)
        << "above the words";

    // The same passage in Russian: one centred block of Cyrillic lines.
    m.Send(Command::Russian);
    m.Snap("bed-thanks-reading-russian");
    EXPECT_EQ(p.script, Script::Russian);
    EXPECT_EQ(p.pointedWords, nullptr);
    const Still& russian = m.Stills().back();
    const float ruRows = p.leading * static_cast<float>(p.captionLines.size());
    const float ruTop = area.y + (area.height - ruRows) / 2;
    EXPECT_GT(Lit(russian.image, u, {area.x, ruTop, area.width, ruRows}), 0.025f) << "the Russian words";
    EXPECT_LT(Lit(russian.image, u, {area.x, ruTop, 40, ruRows}), 0.01f) << "centred, clear of the left edge";

    // In the Latin transliteration: the same words left to right, the block centred.
    m.Send(Command::Transliteration);
    m.Snap("bed-thanks-reading-latin");
    EXPECT_EQ(p.script, Script::Transliteration);
    const Still& latin = m.Stills().back();
    const float laRows = p.leading * static_cast<float>(p.captionLines.size());
    const float laTop = area.y + (area.height - laRows) / 2;
    EXPECT_GT(Lit(latin.image, u, {area.x, laTop, area.width, laRows}), 0.025f) << "the Latin words";
    EXPECT_LT(Lit(latin.image, u, {area.x, laTop, 40, p.leading}), 0.01f) << "centred, clear of the left edge";

    // A click on the second word ("ani") opens its commentary: the voice holds and the note over
    // the card shows that word with its gloss, the phrase and the passage.
    ASSERT_NE(p.CurrentCommentary(), nullptr) << "the thanks prayer has its commentary";
    const ReadingLine& first = p.captionLines.front();
    ASSERT_GE(first.bounds.size(), 2u);
    const Vector2 ani = first.bounds[1];
    const Vector2 onAni = u(area.x + first.x + (ani.x + ani.y) / 2, laTop + p.leading / 2);
    platform::InputState& input = m.GetEngine().GetInput();
    input.FeedMouseMove({onAni.x, static_cast<float>(height) - onAni.y});
    m.Frame();
    EXPECT_TRUE(p.commentaryHover) << "the hovered word previews its note";
    input.FeedMouseButton(0, true);
    m.Frame();
    input.FeedMouseButton(0, false);
    m.Frame();
    EXPECT_TRUE(p.commentaryOpen);
    EXPECT_TRUE(p.commentaryHeld);
    EXPECT_EQ(p.selectedHebrew, (platform::Vector2Int{first.from + 1, first.from + 1}));
    input.FeedMouseMove({0, 0});
    m.Snap("bed-thanks-commentary");
    const Still note = m.Stills().back();
    // The note's leaf stands 12 units over the card: its word strip at the top right (the Hebrew
    // word and its gloss), its two sections below, and the card's hint row replaced by the
    // study buttons.
    const float noteH = std::min(top - 30, 354.0f), noteTop = top - noteH - 12;
    const auto darkIn = [&](const Still& still, platform::Rect r) {  // the share of ink-dark pixels in r
        int ink = 0, all = 0;
        for (float y = r.y; y < r.y + r.height; y += 1)
            for (float x = r.x; x < r.x + r.width; x += 1, ++all)
                ink += Mean(still.image, u(x, y), 0).Brightness() < 0.4f ? 1 : 0;
        return static_cast<float>(ink) / static_cast<float>(std::max(all, 1));
    };
    const auto dark = [&](platform::Rect r) { return darkIn(note, r); };
    const float inner = card.width - 48, strip = inner - 220 - 20, column = inner / 2 - 19;
    EXPECT_GT(Mean(note.image, u(card.x + 30, noteTop + 60), 0).Brightness(), 0.6f) << "the note's leaf";
    EXPECT_GT(dark({card.x + 24, noteTop + 8, strip, 43}), 0.004f) << "the Hebrew word";
    EXPECT_GT(dark({card.x + 24, noteTop + 48, strip, 42}), 0.002f) << "its gloss";
    EXPECT_GT(dark({card.x + 24, noteTop + 140, column, 60}), 0.02f) << "the phrase's note";
    EXPECT_GT(dark({card.x + card.width - 24 - column, noteTop + 140, column, 60}), 0.02f) << "the passage's note";
    EXPECT_LT(dark({card.x + 24, noteTop + 98, inner, 10}), 0.002f) << "the rule's gap stays bare";

    // With Hebrew notes the note mirrors: the word strip starts at the right edge, the language
    // switch stands at the left and the phrase's section on the right. With Russian notes it reads
    // as in English.
    m.Send(Command::StudyHebrew);
    m.Snap("bed-thanks-commentary-hebrew");
    const Still hebrewNote = m.Stills().back();
    EXPECT_GT(darkIn(hebrewNote, {card.x + 24 + 240, noteTop + 8, strip, 43}), 0.004f) << "the Hebrew word";
    EXPECT_GT(darkIn(hebrewNote, {card.x + card.width - 24 - column, noteTop + 140, column, 60}), 0.02f)
        << "the phrase's note in Hebrew";
    m.Send(Command::StudyRussian);
    m.Snap("bed-thanks-commentary-russian");
    const Still russianNote = m.Stills().back();
    EXPECT_GT(darkIn(russianNote, {card.x + 24, noteTop + 140, column, 60}), 0.02f) << "the phrase's note in Russian";
    EXPECT_GT(darkIn(russianNote, {card.x + card.width - 24 - column, noteTop + 140, column, 60}), 0.02f)
        << "the passage's note in Russian";

    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());
}

// On a phone the note of a word opens over the prayer card as on a desktop, with the wider
// language switch, and the card's row of study buttons below it.
TEST(PlayedMorning, APhoneOpensAWordsNoteOverThePrayerCard) {
    PlayedMorning m(phoneWidth, phoneHeight, StillsFolder("phone-reading"), {}, true);
    RuzuvodPlayer& p = m.Player();
    while (p.stage != Stage::Thanks) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    m.Send(Command::Use);
    ASSERT_TRUE(m.RunWhile([&] { return !p.Reciting(); }, 600)) << "the thanks prayer was not recited";
    ASSERT_NE(p.CurrentCommentary(), nullptr);
    p.requestedSelection = {8, 8};  // "my soul"
    m.Send(Command::OpenCommentary);
    ASSERT_TRUE(p.commentaryOpen);
    m.Snap("phone-thanks-commentary");
    const Still& note = m.Stills().back();
    const Units u(phoneWidth, phoneHeight, true);
    const PrayerCardPlace card = PrayerCardOf(u);
    // The leaf spans the card's width above it: bright paper at its left and right margins.
    const float y = std::max(u.height * 0.12f, 20.0f);
    for (const float x : {card.x + 12, card.x + card.width - 12})
        EXPECT_GT(Mean(note.image, u(x, y), 0).Brightness(), 0.6f) << x;
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());
}

// The printed book on the desk driven as the reading at the desk drives it: the spoken word
// marked on its line, a leaf halfway through its turn, and the next spread once it settles.
TEST(PlayedMorning, ThePrintedBookMarksItsWordAndTurnsItsLeaf) {
    PlayedMorning m(width, height, StillsFolder("book"), {});
    RuzuvodPlayer& p = m.Player();
    ASSERT_TRUE(p.printed) << "the book is on the desk";
    OpenSiddur& book = *p.printed;
    const Shot above = Vantage({-7.2f, 1.52f, 2.5f}, {-7.2f, 0.74f, 2.86f}, 44);
    const Shot aside = Vantage({-7.78f, 1.42f, 2.3f}, {-7.16f, 0.93f, 2.87f}, 46);
    const auto still = [&](const char* name, const Shot& shot) {
        m.Snap(name, shot);
        return m.Stills().back();
    };
    const Still rest = still("desk-book-rest", above);

    // The word "who opens" of the blessing on sight, on the right page of the first spread: its
    // line washed warm and the word warmer still.
    int side = 0;
    float location = 0, horizontal = 0;
    ASSERT_TRUE(book.Follow("sight", 6, true, side, location, horizontal));
    EXPECT_EQ(side, 1);
    const Still marked = still("desk-book-marked", above);
    const Vector2 word = marked.toPixel(OpenSiddur::OnPaper(2 * horizontal - 1, location));
    const auto warmth = [](const Rgb& c) { return c.r - c.b; };
    EXPECT_GT(warmth(Mean(marked.image, word, 1)), warmth(Mean(rest.image, word, 1)) + 0.05f) << "the word";
    const Vector2 elsewhere = marked.toPixel(OpenSiddur::OnPaper(-0.5f, location));
    EXPECT_NEAR(warmth(Mean(marked.image, elsewhere, 1)), warmth(Mean(rest.image, elsewhere, 1)), 0.02f)
        << "the other page unmarked";

    // Halfway through the turn to the second spread the leaf stands up from the spine, seen from
    // beside the desk: near its raised outer edge it is paper where the desk showed before.
    book.HideMarker();
    const Still beside = still("desk-book-beside", aside);
    ASSERT_TRUE(book.Prepare(1));
    book.Bend(0.5f);
    const Still turning = still("desk-page-turn", aside);
    const Vector3 corner = book.PageCorner(), spine{-7.2f, 0.866f, corner.z};
    const Vector2 leaf = turning.toPixel(spine + (corner - spine) * 0.9f);
    const Rgb paper = Mean(turning.image, leaf, 2), desk = Mean(beside.image, leaf, 2);
    EXPECT_GT(paper.Brightness(), 0.45f) << "the leaf";
    EXPECT_LT(warmth(paper), 0.15f) << "the leaf's paper";
    EXPECT_GT(warmth(desk), 0.2f) << "the desk behind it before the turn";
    EXPECT_GT(corner.y, 1.0f) << "the outer edge raised";

    // Settled: the second spread lies open, other print on the same paper.
    book.Settle();
    EXPECT_EQ(book.Spread(), 1);
    const Still next = still("desk-book-spread-1", above);
    float changed = 0;
    int samples = 0;
    for (float u = -0.85f; u <= 0.85f; u += 0.05f)
        for (float v = 0.2f; v <= 0.85f; v += 0.025f, ++samples) {
            const Vector2 at = next.toPixel(OpenSiddur::OnPaper(u, v));
            changed += std::abs(Mean(next.image, at, 0).Brightness() - Mean(rest.image, at, 0).Brightness()) > 0.12f;
        }
    EXPECT_GT(changed / static_cast<float>(samples), 0.03f) << "the print of another spread";
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());
}

// --- Watch closely ---------------------------------------------------------------------------------

// A moment title as a still's name: lower case, words joined by dashes, without punctuation
// ("Pass left": "pass-left", "Which side?": "which-side").
std::string StillWord(std::string_view title) {
    std::string word;
    for (const char c : title) {
        if (c == ' ') word += '-';
        else if (std::isalnum(static_cast<unsigned char>(c))) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return word;
}

// Opens watch closely with I where the step stands, after the step's action has run `into`
// seconds (started with `start`) when into > 0; steps through its four moments with a still of
// each, named "<name>-<moment>"; plays the sample a while and leaves with I. The morning stays
// where it stopped while the study is open and goes on from there once it is closed.
void WatchHere(PlayedMorning& m, const std::string& name, Command start, float into) {
    RuzuvodPlayer& p = m.Player();
    if (into > 0) {
        m.Send(start);
        ASSERT_TRUE(m.RunWhile([&] { return p.elapsed < into; }, 600)) << name << ": the action never ran";
    }
    const Stage stage = p.stage;
    const int count = p.count;
    const float elapsed = p.elapsed;
    m.Send(Command::Examine);
    ASSERT_TRUE(p.watching) << name << ": watch closely did not open";
    if (into > 0) {
        EXPECT_NEAR(p.samplePosition, elapsed / p.SampleDuration(), 1e-5f) << name << ": not on the live instant";
    }
    const auto titles = p.MomentTitles(false, false);
    for (int i = 0; i < 4; ++i) {
        m.Send(i == 0 ? Command::FocusOne : Command::Next);
        EXPECT_EQ(p.Detail(), i) << name;
        m.Snap(name + "-" + StillWord(titles[static_cast<std::size_t>(i)]));
    }
    m.Send(Command::Guide);
    for (int i = 0; i < 20; ++i) m.Frame();
    EXPECT_GT(p.samplePosition, p.Moment(3)) << name << ": the sample plays";
    EXPECT_EQ(p.elapsed, elapsed) << name << ": the morning moved while watched";
    m.Send(Command::Examine);
    EXPECT_FALSE(p.watching) << name;
    EXPECT_EQ(p.stage, stage);
    EXPECT_EQ(p.count, count);
    EXPECT_EQ(p.elapsed, elapsed) << name << ": the morning moved as the study closed";
    if (into > 0) {
        m.Frame();
        m.Frame();
        EXPECT_GT(p.elapsed, elapsed) << name << ": the morning did not go on";
    }
}

// Walks to the step's station as the Space key does.
void WalkToStation(PlayedMorning& m) {
    RuzuvodPlayer& p = m.Player();
    if (p.Nearby()) return;
    m.Send(Command::Guide);
    ASSERT_TRUE(m.RunWhile([&] { return p.guideQueued || (p.walk && p.walk->Guiding()); }, 1800)) << "no arrival";
}

// The still of a watched moment: the parchment sheet on the left and the dark strip
// along the bottom, the hands in the free part of the picture right of the sheet, the camera
// in the room and out of his head.
void CheckWatchStill(const Still& s, const Units& u, Vector3 subject) {
    SCOPED_TRACE(s.name);
    const float w = StudyKit::LessonWidth(u.width);
    for (const Vector2 at : {Vector2{30, 150}, Vector2{18 + w, 200}, Vector2{30, std::min(u.height - 233, 535.0f) + 16}})
        EXPECT_GT(Mean(s.image, u(at.x, at.y), 1).Brightness(), 0.75f) << "no sheet at " << at.x << ", " << at.y;
    EXPECT_LT(Mean(s.image, u(u.width / 2, u.height - 34), 1).Brightness(), 0.3f) << "no strip";
    const Vector2 px = s.toPixel(subject);
    EXPECT_GT(px.x, (w + 24) * u.scale) << "the subject behind the sheet";
    EXPECT_LT(px.x, static_cast<float>(s.image.width));
    EXPECT_GT(px.y, 0);
    EXPECT_LT(px.y, (u.height - 145) * u.scale) << "the subject behind the strip";
    const CameraRoom* field = CameraRoom::Current();
    ASSERT_NE(field, nullptr);
    EXPECT_GT(field->Distance(s.eye), 0.0f) << "the camera in a wall";
    EXPECT_GT(Vector3::Distance(s.eye, s.face), 0.14f) << "the camera in his head";
}

TEST(PlayedMorning, WatchCloselyAtTheBedside) {
    PlayedMorning m(width, height, StillsFolder("watch"), {});
    RuzuvodPlayer& p = m.Player();
    ASSERT_EQ(p.stage, Stage::Wake);
    // The bedside study before he wakes: the wide view with its marks, the natlah chosen on the
    // card and then studied close, the next object, a tap on the chair, its sources.
    m.Send(Command::Examine);
    ASSERT_TRUE(p.watching);
    const Vector3 bowl = p.BowlPoint();
    m.Snap("bedside-study-wide");
    m.Send(Command::FocusThree);
    EXPECT_EQ(p.bedsideItem, 2);
    EXPECT_FALSE(p.bedsideClose) << "another object is chosen in the wide view";
    m.Send(Command::FocusThree);
    EXPECT_TRUE(p.bedsideClose) << "the chosen object again opens its close-up";
    m.Snap("bedside-study-natlah");
    m.Send(Command::Next);
    EXPECT_EQ(p.bedsideItem, 3);
    m.Snap("bedside-study-bed");
    // The chair's back panel, where its mark points.
    const Vector3 seen = p.view->WorldToViewportPoint(p.BowlPoint() + Vector3{0.341f, 0.381f, -0.156f});
    p.tapPoint = {seen.x, seen.y};
    m.Send(Command::AtBedside);
    EXPECT_EQ(p.bedsideItem, 0) << "the tap picks the chair";
    m.Snap("bedside-study-chair");
    m.Send(Command::Sources);
    m.Snap("bedside-study-chair-sources");
    m.Send(Command::Examine);
    EXPECT_FALSE(p.watching);
    EXPECT_EQ(p.stage, Stage::Wake);
    while (p.stage != Stage::BedCup) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    WatchHere(m, "taking", Command::None, 0);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    ASSERT_EQ(p.stage, Stage::BedWash);
    WatchHere(m, "bedside-pour", Command::Right, 0.6f);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(m.RunWhile([&] { return p.stage == Stage::BedWash && p.count == 0; }, 600));
    // The second pour in Hebrew, opened while it waits.
    m.Send(Command::Examine);
    ASSERT_TRUE(p.watching);
    EXPECT_EQ(p.samplePour, 1);
    m.Send(Command::StudyHebrew);
    m.Snap("bedside-pour-2-hebrew");
    m.Send(Command::StudyEnglish);
    m.Send(Command::Examine);
    while (p.stage != Stage::Drain) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    // Emptying the basin, and later the doorpost, watched while their actions run.
    WalkToStation(m);
    WatchHere(m, "drain", Command::Use, 1.2f);
    if (::testing::Test::HasFatalFailure()) return;
    // Two motions of the washstand: rinsing the mouth and the three rubs.
    while (p.stage != Stage::Freshen) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    WalkToStation(m);
    WatchHere(m, "washstand-mouth", Command::Use, 1.5f);
    if (::testing::Test::HasFatalFailure()) return;
    while (p.stage != Stage::Dry) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    WalkToStation(m);
    WatchHere(m, "washstand-rubs", Command::Use, 0.4f);
    if (::testing::Test::HasFatalFailure()) return;
    // The first shoe going on, while its step runs, and the first bow being tied.
    while (p.stage != Stage::Footwear) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    WalkToStation(m);
    WatchHere(m, "shoes", p.RightNext() ? Command::Right : Command::Left, 0.6f);
    if (::testing::Test::HasFatalFailure()) return;
    while (p.stage == Stage::Footwear && p.count < 2) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    ASSERT_EQ(p.stage, Stage::Footwear);
    WatchHere(m, "shoes-tying", p.RightNext() ? Command::Right : Command::Left, 0.5f);
    if (::testing::Test::HasFatalFailure()) return;
    while (p.stage != Stage::Door) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    WalkToStation(m);
    WatchHere(m, "doorpost", Command::Use, 0.8f);
    if (::testing::Test::HasFatalFailure()) return;
    m.Send(Command::Examine);
    m.Send(Command::CloseViews);
    m.Send(Command::CloseViews);
    ASSERT_TRUE(p.watchHands);
    m.Snap("doorpost-touch-close");
    m.Send(Command::Examine);
    while (p.stage != Stage::Ready) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());

    const Units u(width, height, false);
    ASSERT_EQ(m.Stills().size(), 39u);
    // The bedside study: its sheet, its card of objects, and the basin on the chair in the free
    // part of the picture.
    const float sheet = StudyKit::LessonWidth(u.width);
    for (const char* name : {"bedside-study-wide", "bedside-study-natlah", "bedside-study-chair"}) {
        const Still& s = *Find(m, name);
        SCOPED_TRACE(name);
        EXPECT_GT(Mean(s.image, u(30, 200), 1).Brightness(), 0.75f) << "no sheet";
        EXPECT_LT(Mean(s.image, u(u.width / 2 - 150, u.height - 92), 1).Brightness(), 0.3f) << "no card";
        const Vector2 px = s.toPixel(bowl);
        EXPECT_GT(px.x, (sheet + 24) * u.scale) << "the basin behind the sheet";
        EXPECT_LT(px.y, (u.height - 98) * u.scale) << "the basin behind the card";
        EXPECT_GT(CameraRoom::Current()->Distance(s.eye), 0.0f) << "the camera in a wall";
    }
    for (const Still& s : m.Stills()) {
        if (s.name.starts_with("bedside-study")) continue;
        const Vector3 subject = s.name.starts_with("taking")     ? s.cup
                                : s.name.starts_with("doorpost") ? BuiltInTables::CaseMark
                                : s.name.starts_with("shoes-tying") && s.shoes.size() == 2 ? s.shoes[1]
                                : s.name.starts_with("shoes") && s.shoes.size() == 2       ? s.shoes[0]
                                : s.name.starts_with("shoes") ? (s.ankles.empty() ? s.index : s.ankles.front())
                                                                 : s.index;
        CheckWatchStill(s, u, subject);
    }
    // The Hebrew sheet mirrors its language switch to the left.
    const Still& he = *Find(m, "bedside-pour-2-hebrew");
    const Still& en = *Find(m, "bedside-pour-wrist");
    EXPECT_GT(std::fabs(Mean(he.image, u(60, 56), 2).Brightness() - Mean(en.image, u(60, 56), 2).Brightness()), 0.05f)
        << "the Hebrew sheet as the English one";
}

TEST(PlayedMorning, WatchCloselyAtTheWashstandInRussian) {
    PlayedMorning m(width, height, StillsFolder("watch-russian"), {}, false, StudyLocale::Russian);
    RuzuvodPlayer& p = m.Player();
    while (p.stage != Stage::Wash) ASSERT_TRUE(m.PlayStep(true)) << m.Failure();
    ASSERT_TRUE(m.RunWhile([&] { return !p.Nearby(); }, 600));
    WatchHere(m, "washstand-pour", Command::Right, 0.5f);
    if (::testing::Test::HasFatalFailure()) return;
    while (p.stage != Stage::Dry) ASSERT_TRUE(m.PlayStep(true)) << m.Failure();
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());
    const Units u(width, height, false);
    ASSERT_EQ(m.Stills().size(), 4u);
    for (const Still& s : m.Stills()) CheckWatchStill(s, u, s.index);
}

}  // namespace
}  // namespace devezer::e2e

namespace devezer::e2e {
namespace {

// The washing perspective v applied in the still's frame, as the perspective buttons choose it;
// the morning goes on with the perspective it had.
Shot Perspective(WashView v) {
    return [v](RuzuvodPlayer& p, platform::Camera&) {
        const WashView was = p.washView;
        p.washView = v;
        p.ApplyWashCamera();
        p.washView = was;
    };
}

// The washing perspectives at the bedside and at the washstand, and the washstand's close shots.
TEST(PlayedMorning, TheWashingPerspectivesAndTheWashstandShots) {
    PlayedMorning m(width, height, StillsFolder("washing-views"),
                    {{"bedside-pour-first-person", Stage::BedWash, 2, false, 0.5f, Perspective(WashView::FirstPerson)},
                     {"bedside-pour-third-person", Stage::BedWash, 3, false, 0.5f, Perspective(WashView::ThirdPerson)},
                     {"washstand-pour-first-person", Stage::Wash, 2, false, 0.5f, Perspective(WashView::FirstPerson)},
                     {"washstand-pour-third-person", Stage::Wash, 3, false, 0.5f, Perspective(WashView::ThirdPerson)},
                     {"washstand-pour-cinematic", Stage::Wash, 4, false, 0.5f, Perspective(WashView::Cinematic)},
                     {"washstand-mouth-rinse", Stage::Freshen, 0, false, 0.45f},
                     {"washstand-rubbing", Stage::Dry, 0, false, 0.5f},
                     {"washstand-blessing", Stage::Asher, 0, false, 0},
                     {"washstand-face-towel", Stage::Freshen, 1, false, 0.7f},
                     {"washstand-hand-towel", Stage::Dry, 1, false, 0.45f}});
    PlayWholeMorning(m, false);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(m.Stills().size(), 10u);
    const Units u(width, height, false);
    for (const Still& s : m.Stills()) {
        SCOPED_TRACE(s.name);
        const CameraRoom* field = CameraRoom::Current();
        ASSERT_NE(field, nullptr);
        EXPECT_GT(field->Distance(s.eye), 0.0f) << "the camera in a wall";
    }
    // The pouring hands in every perspective, his own head out of the first-person picture.
    for (const char* name : {"bedside-pour-first-person", "bedside-pour-third-person", "washstand-pour-first-person",
                             "washstand-pour-third-person", "washstand-pour-cinematic"}) {
        const Still& s = *Find(m, name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(Shown(s, u, s.index)) << "the hand out of the picture";
        EXPECT_TRUE(SkinNear(s.image, s.toPixel(s.index), 24)) << "no hand where it pours";
    }
    // The towel held between the hands and to the face, the hands in the towel shots.
    for (const char* name : {"washstand-face-towel", "washstand-hand-towel"}) {
        const Still& s = *Find(m, name);
        EXPECT_TRUE(Shown(s, u, s.index)) << name << ": the hand out of the picture";
        EXPECT_TRUE(Shown(s, u, s.pinch)) << name << ": the hand out of the picture";
        ExpectLimbsClear(s);
    }
    // The washstand's own shots of the rinse and the rub keep his whole head in the picture, the
    // camera clear of him.
    scene = &m.GetEngine().Loop().GetScene();
    for (const char* name : {"washstand-mouth-rinse", "washstand-rubbing"}) CheckGameCamera(*Find(m, name));
    const Still& eyes = *Find(m, "washstand-pour-first-person");
    ASSERT_TRUE(eyes.fromNeck);
    EXPECT_LT(Vector3::Distance(eyes.eye, eyes.fromNeck({0, -0.104f, 0.113f})), 0.01f) << "the camera at his eyes";
}

// The close views from the desk to the front door, on the bed route: the page turned by the left
// hand, the hand on the folded shirt's pocket and the bundle held, a fringe corner held in the
// fingers, the shoe going on and its bow, the bag lifted from the bench and the doorpost touched.
TEST(PlayedMorning, TheCloseViewsFromTheDeskToTheDoor) {
    PlayedMorning m(width, height, StillsFolder("close-views"),
                    {{"desk-page-turn", Stage::Devezer, 2, false, 0.45f},
                     {"wardrobe-pocket", Stage::CheckClothes, 0, false, 0.55f},
                     {"wardrobe-bundle-held", Stage::CheckClothes, 0, false, 0.97f},
                     {"fringe-front-corner-held", Stage::Fringes, 0, false, 0.6f},
                     {"fringe-back-corner-held", Stage::Fringes, 3, false, 0.6f},
                     {"shoes-heel-going-in", Stage::Footwear, 0, false, 0.45f},
                     {"shoes-bow", Stage::Footwear, 3, false, 0.5f},
                     {"bench-bag-lifted", Stage::Pack, 0, false, 0.7f},
                     {"doorpost-touch", Stage::Door, 0, false, 0.45f}});
    PlayWholeMorning(m, false);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(m.Stills().size(), 9u);
    const Units u(width, height, false);
    for (const Still& s : m.Stills()) CheckGameCamera(s, false);

    // The hand at work is in the picture, skin where its pad is.
    auto handAt = [&](const char* name, Vector3 Still::*pad) {
        const Still& s = *Find(m, name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(Shown(s, u, s.*pad)) << "the hand out of the picture";
        EXPECT_TRUE(SkinNear(s.image, s.toPixel(s.*pad), 10)) << "no hand where it works";
    };
    handAt("desk-page-turn", &Still::pinch);
    handAt("wardrobe-pocket", &Still::index);
    handAt("fringe-front-corner-held", &Still::index);
    handAt("fringe-back-corner-held", &Still::pinch);
    handAt("bench-bag-lifted", &Still::pinch);
    handAt("doorpost-touch", &Still::index);

    // The finger on the doorpost case, which stands in the picture.
    const Still& door = *Find(m, "doorpost-touch");
    EXPECT_TRUE(Shown(door, u, BuiltInTables::CaseMark)) << "the doorpost case";
    EXPECT_LT(Vector2::Distance(door.toPixel(door.index), door.toPixel(BuiltInTables::CaseMark)), 60)
        << "the finger away from the case";
    // The right foot, at work in both shoe views (going in, then its bow), is in the view.
    for (const char* name : {"shoes-heel-going-in", "shoes-bow"}) {
        const Still& s = *Find(m, name);
        ASSERT_EQ(s.ankles.size(), 2u);
        EXPECT_TRUE(Shown(s, u, s.ankles[0])) << name << ": the foot out of the view";
    }
    // No arm or leg through the furniture in the reaching moments.
    for (const char* name : {"wardrobe-pocket", "wardrobe-bundle-held", "bench-bag-lifted", "doorpost-touch"})
        ExpectLimbsClear(*Find(m, name));
}


// Dressed: the shirt with its sleeves on the arms, the trousers with their seat and the fringed
// garment over the shirt, at the wardrobe from ahead and from his right, on the way to the desk
// and at the front door, on the bathroom route. Where the sleeves, the collar and the seat are,
// cloth shows, never his skin.
TEST(PlayedMorning, DressedAtTheWardrobeOnTheWayAndAtTheDoor) {
    PlayedMorning m(width, height, StillsFolder("dressed"),
                    {{"dressed-front", Stage::Fringes, 0, false, 0.02f, BodyView({0.45f, 1.5f, 0.75f}, {0, 1.2f, 0})},
                     {"dressed-side", Stage::Fringes, 0, false, 0.05f, BodyView({-1.4f, 1.35f, 0.2f}, {0, 1.0f, 0})},
                     {"dressed-walking", Stage::Devezer, 0, false, 0, BodyView({0.9f, 1.4f, 1.7f}, {0, 1.0f, 0}), true,
                      {-7.2f, 0, 1.7f}},
                     {"dressed-door", Stage::Door, 0, false, 0.3f, BodyView({-0.9f, 1.4f, -1.5f}, {0, 0.95f, 0})}});
    PlayWholeMorning(m, true);
    if (::testing::Test::HasFatalFailure()) return;
    scene = &m.GetEngine().Loop().GetScene();
    // His skin is warm and redder than it is green; white cotton and cream wool in the morning's
    // warm light are warm too, but hardly redder than green.
    auto skin = [](Rgb c) { return Warm(c) && c.r - c.g > 0.09f; };
    for (const char* name : {"dressed-front", "dressed-side", "dressed-walking", "dressed-door"}) {
        const Still* s = Find(m, name);
        ASSERT_NE(s, nullptr) << name;
        SCOPED_TRACE(name);
        ASSERT_TRUE(s->standing);
        // The upper arms and the elbows in their sleeves.
        for (int arm : {0, 2}) {
            const auto& [shoulder, wrist] = s->limbs[arm];
            for (float along : {0.25f, 0.45f}) {
                const Vector2 px = s->toPixel(shoulder + (wrist - shoulder) * along);
                if (px.x < 4 || px.y < 4 || px.x > width - 5 || px.y > height - 120) continue;
                const Rgb c = Mean(s->image, px, 1);
                EXPECT_FALSE(skin(c)) << "skin through sleeve " << arm / 2 << " at " << along << ": " << c.r << " "
                                      << c.g << " " << c.b;
            }
        }
        // Below the collar, the shirt or the garment over it.
        const Rgb chest = Mean(s->image, s->toPixel(s->fromBody({0, 1.32f, 0})), 2);
        EXPECT_FALSE(skin(chest)) << "skin below the collar: " << chest.r << " " << chest.g << " " << chest.b;
        EXPECT_GT(chest.Brightness(), 0.3f) << "the white shirt or the cream garment";
    }
    // The trousers' seat from behind, dark cloth without skin.
    const Still& door = *Find(m, "dressed-door");
    const Rgb seat = Mean(door.image, door.toPixel(door.fromBody({0, 0.84f, 0})), 2);
    EXPECT_LT(seat.Brightness(), 0.3f) << "the trousers' seat";
    EXPECT_FALSE(skin(seat)) << "skin at the seat";
    CheckStandingBody(door, true);
}

}  // namespace
}  // namespace devezer::e2e
