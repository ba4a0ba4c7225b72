// Sitting on the bed's edge as he rises with the basin: the mattress gives under the fitted
// trouser legs and follows them, with no leg through it, and is let go once he is off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "clothing/SeatPadding.h"
#include "clothing/Tailoring.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "tests/e2e/PlayedMorning.h"

namespace devezer::e2e {
namespace {

using platform::Vector2;
using platform::Vector3;

constexpr int width = 960, height = 540;

// What the mattress and the legs were as a still was drawn.
struct Contact {
    float deepest = 0;         // m, the deepest the mattress top was pressed
    Vector3 at{};              // where
    int under = 0;             // mattress points with a trouser vertex above them
    float through = 0;         // m, the most a trouser vertex lay below the pressed top under it
    bool legs = false;         // the walking body's garments had their trouser legs
};

Shot Seen(Contact& c, Vector3 eye, Vector3 aim) {
    return [&c, eye, aim](RuzuvodPlayer& p, platform::Camera& camera) {
        camera.GetTransform().SetPosition(eye);
        camera.GetTransform().LookAt(aim);
        camera.SetFieldOfView(46);
        c = Contact{};
        if (!p.mattress) return;
        c.deepest = p.mattress->Deepest();
        for (const SeatPadding::Point& q : p.mattress->Points())
            if (p.mattress->Depth(q.id) >= c.deepest) c.at = q.position;
        WalkingAvatar* man = p.walk ? p.walk->Avatar() : nullptr;
        Tailoring* garments = man ? man->Owner().GetComponentInChildren<Tailoring>(true) : nullptr;
        if (!garments || garments->PanelCount() < 4) return;
        c.legs = true;
        std::vector<Vector3> leg;
        for (int i : {2, 3})
            for (const Vector3& v : garments->PanelAt(i).Vertices()) leg.push_back(garments->GetTransform().TransformPoint(v));
        for (const SeatPadding::Point& q : p.mattress->Points()) {
            float lowest = 1e9f;
            for (const Vector3& w : leg)
                if (std::fabs(w.x - q.position.x) < 0.01f && std::fabs(w.z - q.position.z) < 0.01f) lowest = std::min(lowest, w.y);
            if (lowest > 1e8f) continue;
            ++c.under;
            c.through = std::max(c.through, q.position.y - p.mattress->Depth(q.id) - lowest);
        }
    };
}

TEST(PlayedMorning, TheMattressGivesUnderHimOnTheBedsEdgeAndNoLegGoesThrough) {
    Contact early, late, after;
    const Vector3 eye{-1.45f, 1.15f, 0.35f}, aim{-0.3f, 0.5f, -0.7f};
    // The rise with the basin: 5.67 s set down, then 4.97 s of standing; as the legs come out
    // from under the cover, seated on the edge a fifth of the way up, and once he has left it.
    PlayedMorning m(width, height, std::filesystem::path(DEVEZER_E2E_STILLS) / "bed-edge",
                    {{"bed-edge-under-cover", Stage::Rise, 0, false, (5.67f + 0.05f * 4.97f) / 10.64f, Seen(early, eye, aim)},
                     {"bed-edge-seated", Stage::Rise, 0, false, (5.67f + 0.2f * 4.97f) / 10.64f, Seen(late, eye, aim)},
                     {"bed-edge-left", Stage::Drain, 0, false, 0, Seen(after, eye, aim)}});
    while (m.Stills().size() < 3) {
        ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
        ASSERT_LT(m.Frames(), 60 * 400) << "the morning is still before the washstand";
    }
    for (const Contact* c : {&early, &late}) {
        ASSERT_TRUE(c->legs) << "no trouser legs on the standing body";
        EXPECT_GT(c->deepest, 0.01f) << "the mattress did not give under him";
        EXPECT_GT(c->under, 40) << "the legs were not over the mattress";
        EXPECT_LT(c->through, 0.004f) << "a trouser leg through the mattress";
    }
    // Where the bed's edge is (x -0.46 .. -0.1 under his thighs, toward the chair).
    EXPECT_LT(Vector3::Distance(early.at, {-0.15f, 0.59f, -0.683f}), 0.4f) << "pressed away from his seat";
    // Off the bed (the slide past 0.878) the mattress is let go.
    EXPECT_EQ(after.deepest, 0) << "the mattress kept a hollow after he left it";
    for (const Still& s : m.Stills()) {
        const Vector2 px = s.toPixel(early.at);
        EXPECT_GT(px.x, 0) << s.name;
        EXPECT_LT(px.x, width) << s.name;
        EXPECT_GT(px.y, 0) << s.name;
        EXPECT_LT(px.y, height) << s.name;
    }
    EXPECT_TRUE(m.Logged(platform::LogLevel::Error).empty());
}

}  // namespace
}  // namespace devezer::e2e
