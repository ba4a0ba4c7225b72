// The laced shoes in the played morning: standing before the wardrobe from the start, the right
// one put on first and the left one tied first, each close view showing the shoe at work, and
// both shoes on his feet, laced and tied, to the front door.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "clothing/DerbyPair.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "tests/e2e/PlayedMorning.h"

namespace devezer::e2e {
namespace {

using platform::Vector2;
using platform::Vector3;

constexpr int width = 960, height = 540;

struct Colour {
    float r = 0, g = 0, b = 0;
    float Brightness() const { return (r + g + b) / 3; }
};

// The mean colour of the (2 half + 1)^2 pixels round a point of the picture.
Colour Around(const platform::Image& image, Vector2 at, int half) {
    Colour sum;
    int n = 0;
    for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
        for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            sum.r += p[0] / 255.0f;
            sum.g += p[1] / 255.0f;
            sum.b += p[2] / 255.0f;
            ++n;
        }
    if (n) sum = {sum.r / n, sum.g / n, sum.b / n};
    return sum;
}

bool InPicture(Vector2 px) { return px.x > 2 && px.y > 2 && px.x < width - 3 && px.y < height - 3; }

// Brown leather of the shoes: dark, warm, redder than blue.
bool Leather(Colour c) { return c.Brightness() < 0.42f && c.r + 0.005f >= c.b && c.r >= c.g; }

const Still* Find(const PlayedMorning& m, const std::string& name) {
    for (const Still& s : m.Stills())
        if (s.name == name) return &s;
    ADD_FAILURE() << "no still " << name;
    return nullptr;
}

Shot Vantage(Vector3 eye, Vector3 aim, float fieldOfView) {
    return [=](RuzuvodPlayer&, platform::Camera& camera) {
        camera.GetTransform().SetPosition(eye);
        camera.GetTransform().LookAt(aim);
        camera.SetFieldOfView(fieldOfView);
    };
}

// A point of a shoe standing where it waits on the floor (in its last's frame).
Vector3 OnTheFloor(const DerbyPair& pair, int index, Vector3 point) {
    const DerbyPair::Shoe& shoe = pair.Pair(index);
    return shoe.floorPosition + shoe.floorRotation * point;
}

TEST(PlayedMorning, TheLacedShoesGoOnInOrderAndStayOnToTheDoor) {
    const Shot feet = BodyView({0.55f, 0.75f, 0.9f}, {0, 0.08f, 0.05f});
    PlayedMorning m(width, height, std::filesystem::path(DEVEZER_E2E_STILLS) / "shoes",
                    {{"wardrobe-shoes-waiting", Stage::CheckClothes, 0, false, 0.05f,
                      Vantage({-0.95f, 0.62f, -0.5f}, {-1.66f, 0.04f, -0.64f}, 40)},
                     {"wardrobe-shoe-right-going-on", Stage::Footwear, 0, false, 0.45f},
                     {"wardrobe-shoe-left-tying-side", Stage::Footwear, 2, false, 0.35f,
                      BodyView({-1.0f, 0.85f, 0.45f}, {-0.05f, 0.3f, 0.2f})},
                     {"wardrobe-shoe-right-on", Stage::Footwear, 0, false, 0.9f, feet},
                     {"wardrobe-shoe-left-on", Stage::Footwear, 1, false, 0.95f, feet},
                     {"wardrobe-shoe-left-bow", Stage::Footwear, 2, false, 0.6f},
                     {"wardrobe-shoe-both-tied", Stage::Footwear, 3, false, 0.99f, feet},
                     {"hall-shoes-walking",
                      Stage::Devezer,
                      0,
                      false,
                      0,
                      BodyView({0.9f, 0.6f, 1.2f}, {0, 0.1f, 0}),
                      true,
                      {-7.2f, 0, 1.7f}},
                     {"door-shoes", Stage::Door, 0, false, 0.3f, feet}});
    RuzuvodPlayer& p = m.Player();
    ASSERT_TRUE(p.LacedShoes()) << "no laced shoes in the game";
    DerbyPair& pair = *p.lacedShoes.Get();

    // Step by step: when each shoe first sits on its foot and when its laces are first tied.
    int frame = 0, on[2] = {-1, -1}, tied[2] = {-1, -1};
    float worstOnFoot = 0;  // the farthest a worn shoe's last strays from its ankle, metres
    auto watch = [&] {
        ++frame;
        const WalkingAvatar* body = p.walk ? p.walk->Avatar() : nullptr;
        if (!body || !body->Built()) return;
        for (int i = 0; i < 2; ++i) {
            const platform::Transform* ankle = body->GetSide(i).ankle;
            const Vector3 expected = ankle->Position() - ankle->Rotation() * Vector3{0, 0, 1} * 0.029f;
            const float off = Vector3::Distance(pair.Pair(i).last->Position(), expected);
            if (off < 0.01f && on[i] < 0) on[i] = frame;
            if (pair.Pair(i).spread < 0.005f && tied[i] < 0) tied[i] = frame;
            if (body->CompletedShoes() >= (i == 0 ? 1 : 2) && p.stage != Stage::Footwear)
                worstOnFoot = std::max(worstOnFoot, off);
        }
    };
    while (p.stage != Stage::Ready) {
        ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
        watch();
        ASSERT_LT(m.Frames(), 60 * 60 * 20) << "the morning stalled";
    }
    // The right shoe went on first, the left was tied first.
    ASSERT_GE(on[0], 0) << "the right shoe never on its foot";
    ASSERT_GE(on[1], 0) << "the left shoe never on its foot";
    EXPECT_LT(on[0], on[1]) << "the right shoe goes on first";
    ASSERT_GE(tied[0], 0);
    ASSERT_GE(tied[1], 0);
    EXPECT_LT(tied[1], tied[0]) << "the left shoe is tied first";
    EXPECT_LT(worstOnFoot, 0.01f) << "a shoe left its foot after the shoe steps";

    // Before the shoe steps the pair stands on the floor before the wardrobe, seen in the picture.
    const Still* waiting = Find(m, "wardrobe-shoes-waiting");
    ASSERT_NE(waiting, nullptr);
    for (int i = 0; i < 2; ++i) {
        const Vector2 px = waiting->toPixel(OnTheFloor(pair, i, {0, -0.03f, 0.12f}));  // inside the toe box
        ASSERT_TRUE(InPicture(px)) << "shoe " << i;
        EXPECT_TRUE(Leather(Around(waiting->image, px, 2))) << "no leather where shoe " << i << " stands";
    }
    // Where the shoes are worn, leather shows at each foot's toes.
    for (const char* name : {"wardrobe-shoe-both-tied", "hall-shoes-walking", "door-shoes"}) {
        const Still* s = Find(m, name);
        ASSERT_NE(s, nullptr);
        SCOPED_TRACE(name);
        ASSERT_TRUE(s->standing);
        // A toe may be behind the other leg; one shows, and none shows a bare sock or skin.
        int shod = 0;
        for (const Vector3& ankle : s->ankles) {
            // The toe box, ahead of the trouser leg: 0.16 m ahead of the ankle, 0.035 m off the floor.
            const Vector3 toe =
                ankle + s->fromBody({0, 0, 0.16f}) - s->fromBody({0, 0, 0}) + Vector3{0, -0.069f, 0};
            const Vector2 px = s->toPixel(toe);
            if (!InPicture(px)) continue;
            const Colour c = Around(s->image, px, 2);
            shod += Leather(c) ? 1 : 0;
            EXPECT_LT(c.Brightness(), 0.42f) << "something light at the toes at " << px.x << ", " << px.y;
        }
        EXPECT_GE(shod, 1) << "no shoe at the toes";
    }
    // Tying the left shoe, his left hand pinches its lace, at the shoe and in the picture.
    const Still* tying = Find(m, "wardrobe-shoe-left-tying-side");
    ASSERT_NE(tying, nullptr);
    ASSERT_EQ(tying->shoes.size(), 2u);
    EXPECT_LT(Vector3::Distance(tying->pinch, tying->shoes[1]), 0.16f)
        << "the left hand away from the left shoe";
    EXPECT_TRUE(InPicture(tying->toPixel(tying->pinch)));
    // The close views keep the foot at work in the picture: the right going in, the left tied.
    const std::pair<const char*, int> working[] = {{"wardrobe-shoe-right-going-on", 0},
                                                   {"wardrobe-shoe-left-bow", 1}};
    for (const auto& [name, foot] : working) {
        const Still* s = Find(m, name);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->ankles.size(), 2u);
        EXPECT_TRUE(InPicture(s->toPixel(s->ankles[static_cast<std::size_t>(foot)]))) << name;
    }
}

}  // namespace
}  // namespace devezer::e2e
