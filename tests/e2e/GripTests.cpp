// What the hands hold in the played morning, measured on the surfaces as they are drawn: the
// posed hand's skin against the object it holds or touches. A grip is right when the skin meets
// the object within a few millimetres and sinks into it no deeper; a hand hanging beside or
// under what it should hold, or through it, fails. The close camera of the doorpost keeps his
// head off its line to the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <vector>

#include "character/ArmPose.h"
#include "choreography/OutfitShelf.h"
#include "content/BuiltInTables.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/StudyKit.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "tests/e2e/PlayedMorning.h"
#include "washing/CupShape.h"
#include "washing/WashingPose.h"
#include "tools/assetgen/Plan.h"

namespace devezer::e2e {
namespace {

using platform::Vector3;

constexpr int width = 960, height = 540;

std::filesystem::path StillsFolder(const char* route) { return std::filesystem::path(DEVEZER_E2E_STILLS) / route; }

// A drawn surface as posed in this frame: world points and their triangles.
struct Surface {
    std::vector<Vector3> points;
    std::vector<int> triangles;

    void Add(const platform::Renderer& r) {
        const platform::Mesh* mesh = nullptr;
        std::vector<Vector3> local;
        if (const auto* skinned = dynamic_cast<const platform::SkinnedMeshRenderer*>(&r)) {
            skinned->BakePositions(local, true);
            mesh = skinned->SharedMesh();
        } else {
            mesh = r.DrawnMesh();
            if (mesh) local = mesh->Vertices();
        }
        if (!mesh || local.empty()) return;
        const int base = static_cast<int>(points.size());
        const platform::Matrix4x4 toWorld = r.GetTransform().LocalToWorldMatrix();
        for (const Vector3& p : local) points.push_back(toWorld.MultiplyPoint3x4(p));
        for (int i = 0; i < mesh->SubMeshCount(); ++i)
            for (int index : mesh->GetTriangles(i)) triangles.push_back(base + index);
    }
    void AddTree(const platform::SceneObject& root) {
        for (const platform::Renderer* r : root.GetComponentsInChildren<platform::Renderer>())
            if (r->Owner().ActiveInHierarchy()) Add(*r);
    }
};

// The point of triangle abc nearest to p.
Vector3 Nearest(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// How the hand's skin meets an object: the narrowest gap between them and the deepest point of
// the skin inside it (by the facing of the object's nearest triangle), metres.
struct Contact {
    float gap = std::numeric_limits<float>::max();
    float depth = 0;
};

Contact Meet(const Surface& hand, const Surface& object) {
    Contact c;
    platform::Bounds near;
    if (object.points.empty()) return c;
    near = platform::Bounds(object.points.front(), {});
    for (const Vector3& p : object.points) near.Encapsulate(p);
    near.extents += Vector3{0.06f, 0.06f, 0.06f};
    for (const Vector3& p : hand.points) {
        if (!near.Contains(p)) continue;
        float best = std::numeric_limits<float>::max();
        Vector3 at{}, facing{};
        for (std::size_t t = 0; t + 2 < object.triangles.size(); t += 3) {
            const Vector3 a = object.points[object.triangles[t]], b = object.points[object.triangles[t + 1]],
                          q = object.points[object.triangles[t + 2]];
            const Vector3 n = Nearest(p, a, b, q);
            const float d = (p - n).SqrMagnitude();
            if (d > best + 1e-10f) continue;
            // Where the nearest point is an edge or a corner several triangles share it: the one
            // facing p most squarely tells the side.
            const Vector3 f = Vector3::Cross(b - a, q - a).Normalized();
            if (d >= best - 1e-10f && std::fabs(Vector3::Dot(p - n, f)) <= std::fabs(Vector3::Dot(p - at, facing))) continue;
            best = std::min(best, d);
            at = n;
            facing = f;
        }
        const float d = std::sqrt(best);
        if (Vector3::Dot(p - at, facing) < 0) {
            c.depth = std::max(c.depth, d);
            c.gap = 0;
        } else {
            c.gap = std::min(c.gap, d);
        }
    }
    return c;
}

Surface HandOf(const ArmPose& arm) {
    Surface s;
    if (arm.hand) s.Add(*arm.hand);
    else if (arm.cuff) s.Add(*arm.cuff);
    return s;
}

// The middle of his head, his cap's top and his beard's tip in the neck's frame (x to his right,
// -y ahead, z up).
constexpr Vector3 headMiddle{0, -0.06f, 0.11f}, capTop{0, -0.09f, 0.255f}, beardTip{0, -0.14f, -0.11f};

float FromSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const float t = std::clamp(Vector3::Dot(p - a, ab) / ab.SqrMagnitude(), 0.0f, 1.0f);
    return Vector3::Distance(p, a + ab * t);
}

// The straight grip bar of each handle of the two-handled cup: its centre line between these
// heights in the cup's frame, and the tube's radius.
constexpr float barLow = -0.03f, barHigh = 0.026f, barRadius = 0.0065f;

// The doorpost case's body as the generator builds it, and a point's signed distance from it
// (negative inside).
Vector3 CaseCorner(int i) {
    using namespace assetgen::plan;
    const Vector3 local{(i & 1) ? CaseHigh.x : CaseLow.x, (i & 2) ? CaseHigh.y : CaseLow.y, (i & 4) ? CaseHigh.z : CaseLow.z};
    return CaseCentre + platform::Quaternion::Euler(0, 0, CaseSlant) * local;
}

float FromCase(Vector3 p) {
    using namespace assetgen::plan;
    const Vector3 q = platform::Quaternion::Inverse(platform::Quaternion::Euler(0, 0, CaseSlant)) * (p - CaseCentre);
    const Vector3 mid = (CaseLow + CaseHigh) * 0.5f, half = (CaseHigh - CaseLow) * 0.5f;
    const Vector3 d{std::fabs(q.x - mid.x) - half.x, std::fabs(q.y - mid.y) - half.y, std::fabs(q.z - mid.z) - half.z};
    const Vector3 out{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
    return out.Magnitude() + std::min(std::max({d.x, d.y, d.z}), 0.0f);
}

// On the bed route: the hands on the cup's handles at the bedside, both hands under the lifted
// bundle of day clothes, and the middle finger on the doorpost case, each measured in the frame
// its still is drawn in; the case on its post, and the close view of the touch.
TEST(PlayedMorning, TheHandsMeetWhatTheyHold) {
    Contact bundle[2], doorpost;
    float padFromMark = 1;
    const Shot underBundle = [&bundle](RuzuvodPlayer& p, platform::Camera&) {
        if (!p.outfit || !p.outfit->bundle) return;
        Surface held;
        held.AddTree(p.outfit->bundle->Owner());
        bundle[0] = Meet(HandOf(p.carryArm), held);
        bundle[1] = Meet(HandOf(p.freeArm), held);
    };
    const Shot onCase = [&doorpost, &padFromMark](RuzuvodPlayer& p, platform::Camera&) {
        if (!p.freeArm.wrist) return;
        for (const Vector3& q : HandOf(p.freeArm).points) {
            const float d = FromCase(q);
            if (d < 0) doorpost.depth = std::max(doorpost.depth, -d);
            doorpost.gap = std::min(doorpost.gap, std::max(d, 0.0f));
        }
        const Vector3 pad{BuiltInTables::MiddlePad.x * static_cast<float>(p.freeArm.sign), BuiltInTables::MiddlePad.y,
                          BuiltInTables::MiddlePad.z};
        padFromMark = Vector3::Distance(p.freeArm.wrist->TransformPoint(pad), BuiltInTables::CaseMark);
    };
    float handle[4][2] = {};
    // The nearest skin of each hand to its handle's bar (the bedside rig's arms, right then left).
    auto onHandles = [&handle](int k) {
        return [&handle, k](RuzuvodPlayer& p, platform::Camera&) {
            platform::Transform* cup = p.bedside ? p.bedside->Cup() : nullptr;
            if (!cup) return;
            for (int i = 0; i < 2; ++i) {
                const ArmPose& arm = p.bedside->Arm(i);
                const Vector3 mid = CupShape::Bar(arm.sign), low = mid + Vector3{0, barLow - mid.y, 0},
                              high = mid + Vector3{0, barHigh - mid.y, 0};
                const Vector3 a = cup->TransformPoint(low), b = cup->TransformPoint(high);
                float d = 1;
                for (const Vector3& q : HandOf(arm).points) d = std::min(d, FromSegment(q, a, b));
                handle[k][i] = d;
            }
        };
    };
    // Taking the cup: how far the right hand's index pad is from the cup's right handle as the
    // step runs.
    std::vector<float> reach;
    const Shot reaching = [&reach](RuzuvodPlayer& p, platform::Camera&) {
        const WashingPose* rig = p.bedside.get();
        if (!rig || !rig->Cup()) return;
        const ArmPose& arm = rig->Arm(0);
        reach.push_back(Vector3::Distance(arm.IndexPad(), rig->Cup()->TransformPoint(CupShape::Bar(arm.sign))));
    };
    PlayedMorning m(width, height, StillsFolder("grips"),
                    {{"bedside-reach-1", Stage::BedCup, 0, false, 0.3f, reaching},
                     {"bedside-lean-to-chair", Stage::BedCup, 0, false, 0.35f, reaching},
                     {"bedside-reach-3", Stage::BedCup, 0, false, 0.42f, reaching},
                     {"bedside-reach-4", Stage::BedCup, 0, false, 0.5f, reaching},
                     {"bedside-cup-lifted", Stage::BedCup, 0, false, 0.86f, onHandles(0)},
                     {"bedside-cup-held", Stage::BedCup, 0, false, 0.99f, onHandles(1)},
                     {"bedside-pour-2", Stage::BedWash, 1, false, 0.5f, onHandles(2)},
                     {"bedside-pour-5", Stage::BedWash, 4, false, 0.5f, onHandles(3)},
                     {"wardrobe-bundle-held", Stage::CheckClothes, 0, false, 0.97f, underBundle},
                     {"doorpost-touch", Stage::Door, 0, false, 0.55f, onCase}});
    RuzuvodPlayer& p = m.Player();
    while (p.stage != Stage::Ready) ASSERT_TRUE(m.PlayStep(false)) << m.Failure();
    ASSERT_EQ(m.Stills().size(), 10u);

    // Asked to take the cup, the right hand goes to it: nearer its handle at every look, and
    // within a hand's span of it before halfway.
    ASSERT_EQ(reach.size(), 4u);
    for (std::size_t i = 0; i < reach.size(); ++i) {
        std::cout << "taking the cup: the index pad " << reach[i] << " m from the handle\n";
        if (i > 0) {
            EXPECT_LT(reach[i], reach[i - 1] + 0.005f) << "the hand moves away from the cup at look " << i;
        }
    }
    EXPECT_LT(reach[2], 0.25f) << "the hand still far from the cup";

    // The hands on the cup's handles: the skin rings the bar and touches its tube, none of it
    // through; both hands as the cup is held up out of the basin, then the pouring hand at a
    // pour from each side.
    const char* moments[] = {"held up", "held up", "the second pour", "the fifth pour"};
    for (int k = 1; k < 4; ++k)
        for (int i = 0; i < 2; ++i) {
            const float d = handle[k][i];
            if (k > 1 && d > handle[k][1 - i]) continue;  // the hand being poured on
            std::cout << moments[k] << ", hand " << i << ": the skin " << d << " m from the handle's bar\n";
            EXPECT_GT(d, barRadius - 0.0015f) << moments[k] << ": a finger through the handle";
            EXPECT_LT(d, barRadius + 0.003f) << moments[k] << ": the hand off the handle";
        }

    // Each hand's skin meets the bundle's underside, none of it sunk more than the cloth gives.
    for (int i = 0; i < 2; ++i) {
        std::cout << "bundle, " << (i ? "free" : "carrying") << " hand: gap " << bundle[i].gap << " m, depth "
                  << bundle[i].depth << " m\n";
        EXPECT_LT(bundle[i].gap, 0.003f) << (i ? "the free" : "the carrying") << " hand off the bundle";
        EXPECT_LT(bundle[i].depth, 0.005f) << (i ? "the free" : "the carrying") << " hand through the bundle";
    }
    // The middle finger's pad on the doorpost case: the skin on its face, not through it.
    std::cout << "doorpost: gap " << doorpost.gap << " m, depth " << doorpost.depth << " m, the pad " << padFromMark
              << " m from the mark\n";
    EXPECT_LT(padFromMark, 0.004f) << "the middle finger's pad away from the mark on the case";
    EXPECT_LT(doorpost.gap, 0.003f) << "the finger short of the case";
    EXPECT_LT(doorpost.depth, 0.004f) << "the finger through the case";
    // The case stands on the post's reveal, clear of the shut leaf beside it.
    for (int i = 0; i < 8; ++i) {
        const Vector3 c = CaseCorner(i);
        EXPECT_FALSE(c.x < assetgen::plan::FrontLeafInside + 0.002f && c.z > assetgen::plan::FrontLeafEdge)
            << "the case over the door leaf at " << c.x << ", " << c.y << ", " << c.z;
        EXPECT_LT(c.x, assetgen::plan::EntryWestFace) << "the case off the reveal";
    }
    // And the close camera sees the case past his head, not through it.
    const Still& door = m.Stills()[9];
    ASSERT_TRUE(door.fromNeck);
    const float line = FromSegment(door.fromNeck(headMiddle), door.eye, BuiltInTables::CaseMark);
    std::cout << "doorpost: his head " << line << " m from the camera's line to the case\n";
    // His face beside the hand: the head whole in the picture, right of the lesson card and
    // above the action bar.
    const float scale = StudyKit::ScaleFor(static_cast<float>(width), static_cast<float>(height), false);
    for (const Vector3& point : {capTop, beardTip, headMiddle}) {
        const platform::Vector2 px = door.toPixel(door.fromNeck(point));
        EXPECT_GT(px.x, (StudyKit::LessonWidth(width / scale) + 16) * scale) << "his head under the lesson card";
        EXPECT_LT(px.x, static_cast<float>(width));
        EXPECT_GT(px.y, 0) << "his head cut off at the top";
        EXPECT_LT(px.y, height - 80) << "his head under the action bar";
    }
    EXPECT_GT(line, 0.13f) << "his head on the line from the camera to the case";
}

}  // namespace
}  // namespace devezer::e2e
