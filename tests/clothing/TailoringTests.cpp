// The fitted garments: the panels' fold tables, the fan-out of the fitting jobs against one job,
// the skip test and the motion; the cloth recorder across a quiet frame and a jump; the shirt's
// breathing shapes; the tucked day shirt; and the readers' errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "clothing/ClothHistory.h"
#include "clothing/FabricDepth.h"
#include "clothing/LegSurface.h"
#include "clothing/SeatPadding.h"
#include "clothing/ShirtMotion.h"
#include "clothing/Tailoring.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "platform/io/Resources.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneLoader.h"

namespace devezer {
namespace {

using platform::Quaternion;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;
using Panel = Tailoring::Panel;

// A walking body's bones as the garments see them: hips with the spine, both arms and forearms
// with their sleeve renderers, both thighs and shins; the rig's frame turned so that z is up.
struct Body {
    // The Transform pointers below point into objects this scene made, so they hold only while the
    // Body lives and the object has not been destroyed.
    platform::Scene scene;
    Transform* hips = nullptr;
    Transform* spine = nullptr;
    // Index 0 is the right side at +x and index 1 the left at -x, in the arms, forearms and thighs
    // alike.
    Transform* arm[2] = {};
    Transform* fore[2] = {};
    Transform* thigh[2] = {};
    // The resource roots are set before any bone is made, because the tests that use a Body go on
    // to load garment files through them.
    Body() {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        hips = &scene.CreateObject("Hips")->GetTransform();
        // Turning by -90 degrees about x brings the local z axis to the world's up. Offsets along
        // -z below, such as the forearm's and the shin's, therefore hang downwards, and local -y
        // faces forward.
        hips->SetLocalRotation(Quaternion::Euler(-90, 0, 0));
        spine = &scene.CreateObject("Spine", hips)->GetTransform();
        for (int i = 0; i < 2; ++i) {
            const float s = i == 0 ? 1.0f : -1.0f;
            const std::string side = i == 0 ? "Right" : "Left";
            arm[i] = &scene.CreateObject(side + "Arm", spine)->GetTransform();
            arm[i]->SetLocalPosition({0.19f * s, 0, 0.46f});
            fore[i] = &scene.CreateObject(side + "Forearm", arm[i])->GetTransform();
            fore[i]->SetLocalPosition({0, 0, -0.29f});
            scene.CreateObject("Sleeve" + side, arm[i])->AddComponent<platform::MeshRenderer>();
            // Both thighs are named "Thigh" and both shins "Shin", unlike the arms, whose names
            // carry the side. The legs can be told apart only by the sign of their x offset or by
            // the order they were made in.
            thigh[i] = &scene.CreateObject("Thigh", hips)->GetTransform();
            thigh[i]->SetLocalPosition({0.095f * s, 0, 0});
            thigh[i]->Owner().AddComponent<platform::MeshRenderer>();
            Transform* shin = &scene.CreateObject("Shin", thigh[i])->GetTransform();
            // This is the same thigh length, 0.421 m, that the fold table test passes as the
            // distance to the knee.
            shin->SetLocalPosition({0, 0, -0.421f});
            shin->Owner().AddComponent<platform::MeshRenderer>();
        }
    }
    // The clock moves first, so that both phases see a step of 1/60 s, and LateUpdate follows
    // Update as in a running frame. A pose must be set before this call to count in the frame.
    void Frame() {
        platform::Time::Current().Advance(1 / 60.0);
        scene.RunPhase(platform::Phase::Update);
        scene.RunPhase(platform::Phase::LateUpdate);
    }
};

bool Finite(Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

TEST(Tailoring, FoldTablesFollowTheirEnvelopes) {
    // Below the sleeve's mask (L < -0.086) and past the elbow folds (y0 > 0.174) nothing is
    // folded; the sleeve head's folds stop at L = 0.263.
    EXPECT_EQ(Panel::ShirtSleeve(1.0f, -0.09f, -0.38f, 0.0f, 1), Vector2(0, 0));
    // The fourth argument is the envelope that the caller works out: a rise over L from -0.086 to
    // 0.094, times a fall over y0 from 0.121 to 0.174. Here y0 = 0.18 lies past the fall and L =
    // 0.47 past the sleeve head's end, so both parts must be exactly 0.
    const Vector2 past = Panel::ShirtSleeve(2.0f, 0.47f, 0.18f, Panel::Ease(-0.086f, 0.094f, 0.47f) * (1 - Panel::Ease(0.121f, 0.174f, 0.18f)), 1);
    EXPECT_EQ(past.x, 0.0f);
    EXPECT_EQ(past.y, 0.0f);
    // Every entry of a built sleeve is a few millimetres at most.
    for (float L = -0.086f; L < 0.47f; L += 0.01f)
        for (float phi = 3.14159f; phi < 9.42f; phi += 0.2f) {
            // y0 is the distance past the elbow, which lies 0.29 m down the arm: L = 0.29 gives 0,
            // and the loop's end near 0.47 gives about 0.18. Before the elbow it is negative.
            const float y0 = L - 0.29f;
            const Vector2 g = Panel::ShirtSleeve(phi, L, y0, Panel::Ease(-0.086f, 0.094f, L) * (1 - Panel::Ease(0.121f, 0.174f, y0)), -1);
            EXPECT_LT(std::fabs(g.x), 0.012f) << L << " " << phi;
            EXPECT_LT(std::fabs(g.y), 0.012f) << L << " " << phi;
        }
    // A trouser leg: nothing above L = 0.016 or below 0.376 past the knee; the bend part only
    // within 0.167 m of the knee.
    EXPECT_EQ(Panel::Pleats(1.0f, 0.01f, 0.421f, 1), Vector2(0, 0));
    // The knee is at 0.421, so this row lies 0.38 m past it, 4 mm beyond the last folded one.
    EXPECT_EQ(Panel::Pleats(1.0f, 0.421f + 0.38f, 0.421f, 1), Vector2(0, 0));
    // Only the second component is the bend part. At 0.2 m past the knee it is out of its range
    // and must be 0, while at 0.05 m it must show.
    EXPECT_EQ(Panel::Pleats(2.0f, 0.421f + 0.2f, 0.421f, -1).y, 0.0f);
    EXPECT_NE(Panel::Pleats(2.0f, 0.421f + 0.05f, 0.421f, -1).y, 0.0f);
    // Pucker: a crest of 1 at the run's centre, nothing beyond its troughs.
    EXPECT_FLOAT_EQ(Panel::Pucker(0, 0.03f), 1 - 0.536f * Panel::Bell(-1.08f * 1.3f) - 0.182f * Panel::Bell(1.28f * 0.97f));
    EXPECT_EQ(Panel::Pucker(0.1f, 0.03f), 0.0f);
}

TEST(Tailoring, ATrouserLegsSeamIsColumnZeroAndItsHalvesMirror) {
    Body body;
    Tailoring* t = Tailoring::Fit(*body.spine, true);
    ASSERT_EQ(t->PanelCount(), 4);
    for (int i = 0; i < t->PanelCount(); ++i) {
        Panel& p = t->PanelAt(i);
        EXPECT_EQ(p.RowCount(), p.Sleeve() ? 117 : 155);
        EXPECT_EQ(p.Cap(), p.Sleeve() ? 38 : 34);
        EXPECT_NEAR(p.Lengths().back(), p.Upper() + (p.Sleeve() ? 0.185f : 0.373f), 1e-5f) << "the last row at the wrist or ankle";
        if (p.Sleeve()) continue;
        const auto polar = p.Polar();
        // A ring of A steps has A + 1 columns. The last repeats the first, which closes the ring
        // at the seam.
        const int A = p.Around();
        EXPECT_EQ(polar[A], polar[0]);
        for (int c = 0; c <= A; ++c) {
            // The comparison is exact, without a tolerance. Sine and cosine taken separately for
            // column c and column A - c could differ in the last bit, and the sine of a rounded pi
            // is not 0, so a change to how the table is filled can break this even where the shape
            // looks the same.
            EXPECT_EQ(polar[c].x, polar[A - c].x);
            EXPECT_EQ(polar[c].y, -polar[A - c].y);
        }
        EXPECT_EQ(polar[A / 4].x, 0.0f);
        EXPECT_EQ(polar[0].y, 0.0f);
        EXPECT_EQ(polar[A / 2].y, 0.0f);
    }
}

// Moves the limbs to a walking pose at phase w.
void Walk(Body& b, float w) {
    // The factor s swings the two arms against each other and each thigh against the arm of its
    // own side. The elbows and knees carry no s, so both sides bend alike: elbows between -50 and
    // -10 degrees, knees between 10 and 60. At w = 0 the thighs hang straight, but the elbows are
    // at -30 and the knees near 56, so even phase 0 differs from the Body's first pose.
    for (int i = 0; i < 2; ++i) {
        const float s = i == 0 ? 1.0f : -1.0f;
        b.arm[i]->SetLocalRotation(Quaternion::Euler(25 * std::sin(w) * s, 0, -8 * s));
        b.fore[i]->SetLocalRotation(Quaternion::Euler(-30 - 20 * std::sin(w), 0, 0));
        b.thigh[i]->SetLocalRotation(Quaternion::Euler(-20 * std::sin(w) * s, 0, 0));
        // Child 0 of a thigh is the shin that Body's constructor put there, so it has to stay the
        // first child.
        b.thigh[i]->GetChild(0)->SetLocalRotation(Quaternion::Euler(35 + 25 * std::sin(w + 1), 0, 0));
    }
}

TEST(Tailoring, AMissingBoneFailsTheFitAndLeavesNothing) {
    Body b;
    // The object goes at once, before Fit looks for it. b.fore[1] dangles from here on, so Walk
    // must not be called on this Body.
    b.scene.DestroyImmediate(&b.fore[1]->Owner());
    try {
        Tailoring::Fit(*b.spine, true);
        // Reached only if Fit returns. An exception of another type is not caught below and fails
        // the test as well.
        ADD_FAILURE() << "fitted without a forearm";
    } catch (const platform::InvalidDataError& e) {
        EXPECT_NE(std::string(e.what()).find("LeftForearm"), std::string::npos) << e.what();
    }
    // The garments' object is looked for under the hips, although Fit was given the spine. A fit
    // that fails must not leave it there half made.
    EXPECT_EQ(b.hips->Find(Tailoring::ObjectName), nullptr);
}

TEST(Tailoring, ThePyjamaTopIsShapedAndSkinnedOnce) {
    Body b;
    platform::SceneObject* night = b.scene.CreateObject("Nightshirt", b.spine);
    night->AddComponent<platform::MeshFilter>();
    night->AddComponent<platform::MeshRenderer>();
    // This gives the empty mesh filter its shirt mesh, so it has to come before Pajamas.
    Tailoring::Shirt(night->GetTransform(), false);
    Tailoring::Pajamas(*b.spine);
    // The second call is the point of the test: it must add neither a second skinned child nor
    // another four breathing shapes.
    Tailoring::Pajamas(*b.spine);
    const platform::Mesh* mesh = night->GetComponent<platform::MeshFilter>()->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->BlendShapeCount(), 4);
    int sateen = 0;
    for (int i = 0; i < night->GetTransform().ChildCount(); ++i) sateen += night->GetTransform().GetChild(i)->Owner().Name() == "Navy sateen";
    EXPECT_EQ(sateen, 1);
    const auto file = platform::Resources::LoadBytes(FabricDepth::LibraryFile);
    ASSERT_TRUE(file);
    const FabricDepth::Library library = FabricDepth::ReadLibrary(*file);
    // Library keys are the renderer object's name, an @ and the mesh's name. Renaming either one
    // makes the baked layout impossible to find.
    const auto layout = library.find(std::string("Navy sateen@") + mesh->GetName());
    ASSERT_NE(layout, library.end());
    EXPECT_TRUE(layout->second.Matches(mesh));
}

TEST(Tailoring, TheFanOutFitsAsOneJobDoes) {
    Body jobs, inline_;
    Tailoring* fanned = Tailoring::Fit(*jobs.spine, true);
    Tailoring* single = Tailoring::Fit(*inline_.spine, true);
    // This is the one difference between the two fits. The bodies live in separate scenes and get
    // the same poses and time steps, so a mismatch below comes from how the work is split.
    single->SetInline(true);
    for (int frame = 0; frame < 3; ++frame) {
        Walk(jobs, 0.7f * frame);
        Walk(inline_, 0.7f * frame);
        jobs.Frame();
        inline_.Frame();
    }
    // 4 panels x 3 frames = 12. Frame 0 counts too, because Walk at phase 0 already bends the
    // elbows and knees away from the pose the body was fitted in.
    EXPECT_EQ(fanned->JobsRun(), 12) << "four panels refitted in each of three frames";
    for (int i = 0; i < 4; ++i) {
        const auto a = fanned->PanelAt(i).Vertices(), b = single->PanelAt(i).Vertices();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            // Two equal infinities would pass the comparison that follows, so finiteness is
            // checked on its own.
            ASSERT_TRUE(Finite(a[k])) << i << " " << k;
            // Equality is exact: splitting the work must not change the order of any rounding that
            // reaches a vertex.
            ASSERT_EQ(a[k], b[k]) << "panel " << i << " vertex " << k;
        }
    }
    // The trouser legs' outlines were published for the fringes.
    ASSERT_NE(fanned->Leg(1), nullptr);
    // An outline entry counts as filled when its extent is above 0. The comparison adds 0 or 1 to
    // the sum.
    int filled = 0;
    for (float e : fanned->Leg(1)->Extent()) filled += e > 0;
    EXPECT_GT(filled, 200);
}

TEST(Tailoring, AStillFrameClearsTheMotionOnceAndSchedulesNothing) {
    Body b;
    Tailoring* t = Tailoring::Fit(*b.spine, true);
    // Two different poses are needed: the first frame gives the panels a previous shape, and the
    // second has something to measure its displacement against.
    Walk(b, 0.2f);
    b.Frame();
    Walk(b, 0.5f);
    b.Frame();
    const int moved = t->JobsRun();
    Panel& leg = t->PanelAt(2);
    bool moving = false;
    for (const Vector4& d : leg.Displacements()) moving |= d.x != 0 || d.y != 0 || d.z != 0;
    EXPECT_TRUE(moving) << "a refit with history writes its displacement";
    b.Frame();
    // The allowance of 2 is one job for each sleeve; a refitted leg on top of two refitted sleeves
    // would exceed it.
    EXPECT_LE(t->JobsRun(), moved + 2) << "the still legs are not refitted (the sleeves' hang may still settle)";
    for (const Vector4& d : leg.Displacements()) ASSERT_EQ(d, Vector4(0, 0, 0, 0));
    // Once the sleeves' hang has settled, a still frame schedules nothing.
    for (int i = 0; i < 120; ++i) b.Frame();
    // By now 120 frames, or two seconds of the test's clock, have passed without a change of pose.
    const int settled = t->JobsRun();
    b.Frame();
    EXPECT_EQ(t->JobsRun(), settled);
}

TEST(Tailoring, TheBagsContactRisesSmoothlyToItsDepth) {
    Body b;
    Tailoring* t = Tailoring::Fit(*b.spine, true);
    b.Frame();
    // Far away: clear.
    EXPECT_EQ(t->BagContact({5, 5, 5}, Quaternion::Identity(), false), 0.0f);
    // A bag pressed into the left leg's side gives its depth beyond 5 mm.
    const Vector3 knee = b.thigh[1]->Position() + Vector3{0, -0.2f, 0};
    // The point called knee lies 0.2 m down a thigh of 0.421 m, so about the middle of it.
    float deepest = 0;
    // The bag is moved sideways past the leg in 20 mm steps and the deepest contact kept, so the
    // test does not depend on where exactly the trouser's side lies.
    for (float x = -0.3f; x < 0.3f; x += 0.02f)
        deepest = std::max(deepest, t->BagContact(knee + Vector3{x, 0.23f, 0}, Quaternion::Identity(), false));
    EXPECT_GT(deepest, 0.005f);
}

// Sitting on the bed's edge as he slides out: the thighs lie level over the mattress, the shins
// hang down past its edge (z -0.78, the knees at -0.92); its linen top (y 0.59, every 20 mm)
// gives under the trouser legs and follows them without letting one through; from 0.878 of the
// slide it is let go.
TEST(Tailoring, TheTrouserLegsImprintTheMattressAsHeSlidesOffIt) {
    Body b;
    // SeatPadding is handed the scene and a seat position, not the bed. The bed with its mesh and
    // linen material must therefore stand in the scene before the pad is made.
    platform::SceneObject* furnishings = b.scene.CreateObject("Revu furnishings");
    platform::SceneObject* bed = b.scene.CreateObject("TurnedBed", &furnishings->GetTransform());
    std::vector<Vector3> top;
    for (int i = 0; i <= 30; ++i)
        for (int k = 0; k <= 44; ++k) top.push_back({-0.3f + 0.02f * i, 0.59f, -0.78f + 0.02f * k});
    auto mesh = std::make_unique<platform::Mesh>("bed");
    mesh->SetVertices(top);
    std::vector<int> points;
    // Each vertex gets a triangle of its own with no area, {i, i, i}. All 31 x 45 = 1395 points
    // are thus referenced by the submesh without building a real surface.
    for (int i = 0; i < static_cast<int>(top.size()); ++i) points.insert(points.end(), {i, i, i});
    mesh->SetTriangles(points, 0);
    bed->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
    platform::Material linen{nullptr, "linen"};
    bed->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(&linen);
    SeatPadding pad(b.scene, {5, 0.68f, 5});  // seated far from the bed: nothing pressed yet
    ASSERT_FALSE(pad.Inert());
    ASSERT_EQ(pad.Deepest(), 0);

    // The thighs' 90 degrees below cancel the hips' -90, so they run along -z: from z -0.5 the
    // knees come to -0.5 - 0.421 = -0.921. Their axes at y 0.66 pass 70 mm above the linen.
    b.hips->SetPosition({0, 0.66f, -0.5f});
    for (Transform* thigh : b.thigh) {
        thigh->SetLocalRotation(Quaternion::Euler(90, 0, 0));
        thigh->Find("Shin")->SetLocalRotation(Quaternion::Euler(-90, 0, 0));  // the shins hang down
    }
    Tailoring* t = Tailoring::Fit(*b.spine, true);
    // The frame fits the trouser legs to the seated pose. Sit and the checks below read those
    // vertices, so it has to run first.
    b.Frame();
    ASSERT_EQ(t->PanelCount(), 4);
    ASSERT_NEAR(b.thigh[0]->Find("Shin")->Position().y, 0.66f, 0.01f) << "the thighs lie level";
    t->Sit(pad, 0.3f);
    EXPECT_GT(pad.Deepest(), 0.01f) << "the mattress did not give under the legs";
    // Under each leg the top lies at or below the lowest trouser vertex above it.
    std::vector<Vector3> leg;
    // Panels 2 and 3 are the trouser legs. Their vertices are taken to world space, where the
    // pad's points are compared with them.
    for (int p : {2, 3}) {
        const Transform& garments = t->GetTransform();
        for (const Vector3& v : t->PanelAt(p).Vertices()) leg.push_back(garments.TransformPoint(v));
    }
    int under = 0;
    // A trouser vertex counts as above a point when it is within 8 mm of it in both x and z. The
    // points are 20 mm apart, so these squares do not overlap and a vertex is matched with one
    // point at most.
    for (const SeatPadding::Point& point : pad.Points()) {
        float lowest = 1e9f;
        for (const Vector3& w : leg)
            if (std::fabs(w.x - point.position.x) < 0.008f && std::fabs(w.z - point.position.z) < 0.008f)
                lowest = std::min(lowest, w.y);
        // The start value is still there: no trouser vertex lies over this point, so there is
        // nothing to compare.
        if (lowest > 1e8f) continue;
        ++under;
        // The pressed height is the resting height less the depth. With the lowest cloth at y
        // 0.57, a point resting at 0.59 must have sunk at least 19 mm, given the 1 mm tolerance.
        EXPECT_LE(point.position.y - pad.Depth(point.id), lowest + 0.001f)
            << "a leg through the mattress at " << point.position.x << ", " << point.position.z;
    }
    // Without this the loop could pass by comparing no points at all.
    EXPECT_GT(under, 40);
    t->Sit(pad, 0.878f);
    EXPECT_TRUE(pad.Settled());
    EXPECT_EQ(pad.Deepest(), 0);
}

TEST(ClothHistory, RecordsAcrossAQuietFrameAndAJump) {
    platform::Scene scene;
    platform::SceneObject* host = scene.CreateObject("Cloth");
    platform::Mesh mesh("Cloth");
    std::vector<Vector3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(points);
    // Watching takes the mesh's present vertices as the first surface, so the next displacement is
    // measured from x = 1.
    ClothHistory* cloth = ClothHistory::Watch(*host, mesh);
    // The clock is not advanced here: the recorder is driven by the two phases alone.
    auto after = [&] {
        scene.RunPhase(platform::Phase::Update);
        scene.RunPhase(platform::Phase::LateUpdate);
    };
    // Channel 5 holds a vertex's motion: the displacement in x, y and z, and in w -1 after a
    // recorded move or 0 when there is none.
    auto motion = [&](int i) { return mesh.UVs(5)[i]; };

    points[1].x = 1.25f;
    ClothHistory::Shape(cloth, points);
    points[1].x = 9;  // the caller's array changes after Shape: the recorder kept its own copy
    after();
    EXPECT_EQ(cloth->Revision(), 1);
    EXPECT_EQ(motion(1), Vector4(0.25f, 0, 0, -1)) << "the displacement since the watched shape";
    after();
    EXPECT_EQ(motion(1), Vector4(0, 0, 0, 0)) << "the first quiet frame clears it";
    // The sevens are a marker. If the recorder wrote the channel again in a quiet frame, they
    // would be gone.
    mesh.SetUVs(5, std::vector<Vector4>(3, Vector4(7, 7, 7, 7)));
    after();
    EXPECT_EQ(motion(1), Vector4(7, 7, 7, 7)) << "later quiet frames upload nothing";
    // Two shapes in one frame: one revision, the last one's displacement.
    points[1].x = 3;
    ClothHistory::Shape(cloth, points);
    points[1].x = 2;
    ClothHistory::Shape(cloth, points);
    after();
    EXPECT_EQ(cloth->Revision(), 2);
    // 2 - 1.25 = 0.75, measured from the surface of the last recorded frame. Measured from the
    // first call of this frame it would be 2 - 3 = -1.
    EXPECT_EQ(motion(1), Vector4(0.75f, 0, 0, -1));
    // Hidden and shown again, the first shape records no motion.
    host->SetActive(false);
    host->SetActive(true);
    points[1].x = 6;
    ClothHistory::Shape(cloth, points);
    after();
    // Without the reset on hiding this would read 6 - 2 = 4, a streak across the time the cloth
    // was not shown. The shape itself is still taken and counts as revision 3.
    EXPECT_EQ(motion(1), Vector4(0, 0, 0, 0));
    EXPECT_EQ(cloth->Surface()[1].x, 6);
    // A shape of another count is not taken.
    ClothHistory::Shape(cloth, std::vector<Vector3>(2));
    after();
    EXPECT_EQ(cloth->Revision(), 3);
}

TEST(LegSurface, FitsAndUnfoldsWithinItsRows) {
    LegSurface leg(1);
    std::vector<Vector3> ring;
    for (float z = 0.05f; z > -0.43f; z -= 0.005f)
        for (int k = 0; k < 32; ++k) {
            const float a = 6.2831853f * k / 32;
            ring.push_back({0.095f + 0.07f * std::cos(a), 0.07f * std::sin(a), z});
        }
    ring.push_back({0.3f, 0, 0.06f});   // above the rows
    ring.push_back({0.003f, 0, -0.1f});  // across the mid-plane
    std::vector<float> outline(LegSurface::Size);
    // Fit only fills the outline it is given. Unfold works from the leg's own copy, so Store has
    // to come between them.
    LegSurface::Fit(ring, 1, leg.Planes(), outline);
    leg.Store(outline);
    // A point inside the leg is pushed out along the nearest direction; one outside is not.
    const Vector3 push = leg.Unfold({0.15f, 0, -0.2f}, 0.01f);
    EXPECT_GT(push.x, 0.0f);
    // The cylinder's side is at 0.095 + 0.07 = 0.165, so the point at 0.15 is 15 mm inside. With
    // the 10 mm margin the push is 25 mm, to within 3 mm.
    EXPECT_NEAR(push.Magnitude(), 0.165f + 0.01f - 0.15f, 0.003f);
    EXPECT_EQ(leg.Unfold({0.4f, 0, -0.2f}, 0.01f), Vector3(0, 0, 0));
    // This height and the one below still lie within the ring's own points, 0.05 to about -0.43,
    // so the zero comes from the limits of the rows and not from a lack of points.
    EXPECT_EQ(leg.Unfold({0.15f, 0, 0.048f}, 0.01f), Vector3(0, 0, 0)) << "above the rows";
    EXPECT_EQ(leg.Unfold({0.15f, 0, -0.424f}, 0.01f), Vector3(0, 0, 0)) << "below the rows";
}

TEST(ShirtMotion, BreathesFromRestToFullBreath) {
    platform::Mesh mesh("Chest");
    std::vector<Vector3> points;
    std::vector<int> triangles;
    for (int r = 0; r <= 20; ++r)
        for (int c = 0; c <= 20; ++c) points.push_back({-0.15f + 0.015f * c, -0.11f, 0.05f + 0.02f * r});
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c) {
            // Vertices run 21 to a row, so i + 21 is the one directly above i. The first cell
            // gives the triangles 0, 21, 1 and 1, 21, 22.
            const int i = r * 21 + c;
            triangles.insert(triangles.end(), {i, i + 21, i + 1, i + 1, i + 21, i + 22});
        }
    mesh.SetVertices(points);
    mesh.SetTriangles(triangles);
    ASSERT_TRUE(ShirtMotion::Shape(mesh));
    ASSERT_EQ(mesh.BlendShapeCount(), 4);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(mesh.GetBlendShapeName(s), ShirtMotion::Shapes[s]);
    EXPECT_FALSE(ShirtMotion::Shape(mesh)) << "a mesh is shaped once";
    std::vector<Vector3> inhale;
    // These are offsets from the resting vertices, not positions, which is why an unmoved vertex
    // reads as zero below.
    mesh.GetBlendShapeFrameVertices(0, 0, &inhale, nullptr, nullptr);
    // At full breath the chest's front comes forward (-y) at z 0.31 by y (0.037 A1 + 0.023 A2) W.
    const std::size_t chest = 13 * 21 + 10;  // x 0, z 0.31
    const float z = points[chest].z;
    // W multiplies four ramps: two over the height, one over the distance from the middle and one
    // over the depth. At this vertex the first three are past the end of their ramps, and only the
    // depth, 0.11 between 0.051 and 0.116, lies inside one.
    const float W = ShirtMotion::Rise(0.475f, 0.362f, z) * ShirtMotion::Rise(0.051f, 0.173f, z) *
                    ShirtMotion::Rise(0.139f, 0.076f, 0) * ShirtMotion::Rise(0.051f, 0.116f, 0.11f);
    const float expected = -0.11f * (0.037f * ShirtMotion::Round((z - 0.314f) / 0.173f) + 0.023f * ShirtMotion::Round((z - 0.201f) / 0.178f)) * W;
    EXPECT_NEAR(inhale[chest].y, expected, 1e-6f);
    EXPECT_LT(inhale[chest].y, -0.003f) << "a few millimetres forward";
    EXPECT_EQ(inhale[0], Vector3(0, 0, 0)) << "the waistband does not breathe";
    // The mesh itself stays at rest.
    EXPECT_EQ(mesh.Vertices()[chest], points[chest]);

    // The weights: at rest (phase -pi/2) the breath is 0, at full breath (pi/2) 100.
    platform::Scene scene;
    Transform& spine = scene.CreateObject("Spine")->GetTransform();
    // Drape is given only the spine, so the skin has to hang beneath it under the same object
    // names as the real pyjama top.
    platform::SceneObject* night = scene.CreateObject("Nightshirt", &spine);
    auto* skin = scene.CreateObject("Navy sateen", &night->GetTransform())->AddComponent<platform::SkinnedMeshRenderer>();
    skin->SetSharedMesh(&mesh);
    ShirtMotion motion;
    motion.Drape(&spine, -1.5707963f, false, 0, 0.016f);
    // The phase is bent a little before its sine is taken: 0.118 sin(0.44 x -1.571) is about
    // -0.075, so the sine is -0.997 and the weight about 0.14 rather than exactly 0.
    EXPECT_NEAR(skin->GetBlendShapeWeight(0), 100 * (0.5f + 0.5f * std::sin(-1.5707963f + 0.118f * std::sin(0.44f * -1.5707963f))), 1e-3f);
    EXPECT_LT(skin->GetBlendShapeWeight(0), 0.2f);
    // A new object carries nothing over from the first pose, so its first call has to set the
    // weight by itself.
    ShirtMotion fresh;
    fresh.Drape(&spine, 1.5707963f, false, 0, 0.016f);
    EXPECT_GT(skin->GetBlendShapeWeight(0), 99.7f);
    // With the spine unchanged and no time passing the weights stay.
    fresh.Drape(&spine, -1.5707963f, false, 0, 0);
    EXPECT_GT(skin->GetBlendShapeWeight(0), 99.7f);
}

TEST(Tailoring, TheTuckedDayShirtIsSkinnedAndDrawnInIn) {
    Body b;
    const std::shared_ptr<platform::Model> shirts = Tailoring::Shirts();
    ASSERT_TRUE(shirts) << "the fitted shirts model";
    platform::SceneObject* shirt = b.scene.CreateObject("DayShirt", b.spine);
    shirt->AddComponent<platform::MeshFilter>();
    shirt->AddComponent<platform::MeshRenderer>();
    Tailoring::Shirt(shirt->GetTransform(), true);
    const platform::Mesh* source = shirt->GetComponent<platform::MeshFilter>()->GetMesh();
    ASSERT_NE(source, nullptr);
    Tailoring::Tuck(*shirt, *b.hips, *b.spine);
    Transform* tucked = shirt->GetTransform().Find("Tucked shirt");
    ASSERT_NE(tucked, nullptr);
    auto* skin = tucked->Owner().GetComponent<platform::SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    // The tucked copy is drawn in its place; with both enabled the shirt would appear twice.
    EXPECT_FALSE(shirt->GetComponent<platform::MeshRenderer>()->Enabled());
    const platform::Mesh* copy = skin->SharedMesh();
    // The copy keeps the source's vertex order, so the two can be compared index by index below.
    ASSERT_EQ(copy->VertexCount(), source->VertexCount());
    EXPECT_EQ(copy->BlendShapeCount(), 4);
    EXPECT_EQ(skin->SharedMaterials().size(), shirt->GetComponent<platform::MeshRenderer>()->SharedMaterials().size());
    for (int i = 0; i < copy->VertexCount(); ++i) {
        const Vector3 p = source->Vertices()[i], q = copy->Vertices()[i];
        // Below 0.046 the shirt is drawn in to 0.934 of its width and 0.908 of its depth: a point
        // at x 0.15 comes to 0.1401. From 0.072 to 0.37 it is unchanged, and the heights between
        // the two zones are left unchecked.
        if (p.z < 0.046f) {
            EXPECT_FLOAT_EQ(q.x, p.x * 0.934f);
            EXPECT_FLOAT_EQ(q.y, p.y * 0.908f);
        } else if (p.z > 0.072f && p.z < 0.37f) {
            EXPECT_EQ(q, p);
        }
    }
    std::vector<Vector3> drawn;
    skin->BakePositions(drawn);
    for (const Vector3& p : drawn) ASSERT_TRUE(Finite(p));
    // The baked shadow layout was made for this very copy.
    const auto file = platform::Resources::LoadBytes(FabricDepth::LibraryFile);
    ASSERT_TRUE(file);
    const FabricDepth::Library library = FabricDepth::ReadLibrary(*file);
    const auto layout = library.find(FabricDepth::Key(*skin, *copy));
    ASSERT_NE(layout, library.end()) << FabricDepth::Key(*skin, *copy);
    EXPECT_TRUE(layout->second.Matches(copy));
    // The layout's source lists the mesh vertex that each proxy vertex copies, and the proxy must
    // come out with fewer vertices than the shirt.
    EXPECT_LT(layout->second.source.size(), static_cast<std::size_t>(copy->VertexCount()));
}

// The readers' errors, each naming what is wrong.
TEST(Readers, FailOnMalformedFiles) {
    // The header's count and the number of points written are given separately, so that they can
    // disagree. Two rings of n points need 4 + 2 x n x 12 bytes, which is 52 for n = 2: three
    // points make only 40, five make 64.
    auto ring = [](std::int32_t n, std::size_t points) {
        platform::BinaryWriter w;
        w.WriteI32(n);
        for (std::size_t i = 0; i < points * 3; ++i) w.WriteF32(0.1f);
        return w.Take();
    };
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case armholes[] = {
        {{}, "\"Armholes\" are cut short"},
        {ring(0, 0), "give 0 points per ring"},
        {ring(-3, 0), "give -3 points per ring"},
        {ring(2, 3), "hold 40 bytes, not the 52"},
        {ring(2, 5), "hold 64 bytes, not the 52"},
    };
    // Each case fails with its message.
    auto fails = [](std::span<const Case> cases, auto read) {
        for (const Case& c : cases) {
            try {
                read(c.bytes);
                ADD_FAILURE() << "read: " << c.message;
            } catch (const platform::InvalidDataError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
        }
    };
    fails(armholes, [](const std::vector<std::uint8_t>& b) { Tailoring::ReadArmholes(b); });
    // Four points fill two rings of two, so the left armhole gets 2.
    EXPECT_EQ(Tailoring::ReadArmholes(ring(2, 4)).left.size(), 2u);

    FabricDepth::Layout good;
    good.vertices = 4;
    good.parts = 1;
    good.original = 6;
    good.cull = 2;
    // Three proxy vertices copy three of the mesh's four. Source entries must therefore stay below
    // 4 and triangle entries below 3, and the broken copies further down use exactly those first
    // invalid values.
    good.source = {0, 1, 3};
    good.triangles = {0, 1, 2};
    // The records come as a vector and not as a Library, because a library could not hold the same
    // key twice.
    auto library = [](std::vector<std::pair<std::string, FabricDepth::Layout>> records, std::size_t cut = 0) {
        std::vector<std::uint8_t> bytes;
        for (auto& [k, l] : records) {
            FabricDepth::Library single{{k, l}};
            std::vector<std::uint8_t> r = FabricDepth::WriteRecords(single);
            r.pop_back();  // the ending empty key
            bytes.insert(bytes.end(), r.begin(), r.end());
        }
        // One empty key closes the whole run, in place of the one taken off each record.
        bytes.push_back(0);
        // The cut is made before deflating, so the stream itself still unpacks and the error has
        // to come from reading the records. Three bytes take the closing key and reach into the
        // last record.
        if (cut) bytes.resize(bytes.size() - cut);
        return platform::DeflateRaw(bytes);
    };
    FabricDepth::Layout badSource = good, badTriangle = good, badCull = good;
    badSource.source[2] = 4;
    badTriangle.triangles[2] = 3;
    badCull.cull = 3;
    const Case fabric[] = {
        {library({{"a@b", good}, {"a@b", good}}), "gives a@b twice"},
        {library({{"a@b", badSource}}), "copies vertex 4 of 4"},
        {library({{"a@b", badTriangle}}), "names proxy vertex 3 of 3"},
        {library({{"a@b", badCull}}), "cull side 3"},
        {library({{"a@b", good}}, 3), "cut short"},
        {{1, 2, 3}, "Corrupt deflate stream"},
    };
    fails(fabric, [](const std::vector<std::uint8_t>& b) { FabricDepth::ReadLibrary(b); });
    // A good record survives being written and read back, with spaces in its key.
    const FabricDepth::Library read = FabricDepth::ReadLibrary(library({{"Tucked shirt@WeekdayCotton tucked", good}}));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.begin()->second.source, good.source);
    EXPECT_EQ(read.begin()->second.triangles, good.triangles);
}

TEST(FabricDepth, KeysLeaveOutInstanceAndClone) {
    platform::Scene scene;
    auto* r = scene.CreateObject("Bed cover")->AddComponent<platform::MeshRenderer>();
    // The suffixes are repeated and mixed, with and without a space before them, so taking off a
    // single one would not be enough.
    platform::Mesh mesh("Quilt (Instance)(Clone) (Instance)");
    EXPECT_EQ(FabricDepth::Key(*r, mesh), "Bed cover@Quilt");
}

}  // namespace
}  // namespace devezer
