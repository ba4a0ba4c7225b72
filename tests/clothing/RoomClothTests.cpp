// The cloth of the rooms: the towel taken from its rail, held and hung back; the mattress and the
// bolster pressed by a sitting and a lying body (values worked by hand from their formulas); the
// quilt's offsets and light keys; the bundles' bend; and every bedding reader's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clothing/BeddingFiles.h"
#include "clothing/Bedclothes.h"
#include "clothing/BundleFlex.h"
#include "clothing/Linen.h"
#include "clothing/SeatPadding.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "platform/io/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace devezer {
namespace {

using platform::Quaternion;
using platform::Vector3;
using Bytes = std::vector<std::uint8_t>;

// Little-endian bytes, as the bake writes them.
struct Writer {
    Bytes out;
    void I32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    }
    void F32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        I32(static_cast<std::int32_t>(v));
    }
    void U16(std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Text(const char* s) { out.insert(out.end(), s, s + 4); }
    void Append(const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }
};

std::string Failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// --- The towel ----------------------------------------------------------------------------------

struct TowelRoom {
    TowelRoom() { platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR}); }
    platform::Scene scene;
};

TEST(Towel, WrapsTighterAsTheFoldKeyRises) {
    // 0.0195 m up to key 1, 0.00375 m less per key to 0.00825 m at key 4, 0.00075 m less to 0.0075
    // m at key 5, and no less after it.
    const struct {
        float key, radius;
    } cases[] = {{0, 0.0195f}, {1, 0.0195f}, {2.6f, 0.0135f}, {4, 0.00825f}, {4.2f, 0.0081f}, {5, 0.0075f}, {9, 0.0075f}};
    for (const auto& c : cases) EXPECT_NEAR(Linen::Contact::RadiusAt(c.key), c.radius, 1e-6f) << c.key;

    // A flat hold rolls nothing and its corners are the hold itself.
    const Linen::Contact flat({1, 2, 3}, Quaternion::Euler(0, 30, 0), 1, 0, 0.01f);
    const Vector3 p = flat.Bend(0.08f, -0.1f, 0.004f, 0.5f);
    EXPECT_EQ(p, (Vector3{0.08f, -0.1f, 0.004f}));
    Vector3 at;
    Quaternion turn;
    flat.Corner(1, at, turn);
    EXPECT_EQ(at, (Vector3{1, 2, 3}));
    EXPECT_EQ(turn, Quaternion::Euler(0, 30, 0));
    // Folded by 0.5 rad, the middle of the width rolls onto an arc of radius 0.055 / 0.5 = 0.11 m:
    // the cloth's edge of the wrapped band (x = 0.055) lands at (0.11 sin 0.5, 0, 0.11 (1 - cos 0.5)).
    const Linen::Contact folded({}, Quaternion::Identity(), 1, 0.5f, 0);
    const Vector3 edge = folded.Bend(0.055f, 0, 0, 0);
    EXPECT_NEAR(edge.x, 0.11f * std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(edge.z, 0.11f * (1 - std::cos(0.5f)), 1e-6f);
}

TEST(Towel, HangsOnItsRailIsTakenByTheHandsAndGoesBack) {
    TowelRoom room;
    Linen towel(room.scene);
    ASSERT_NE(towel.Drape(), nullptr);
    const platform::Transform& frame = towel.Drape()->GetTransform();
    EXPECT_EQ(towel.Drape()->Name(), "Linen on the rail");
    EXPECT_EQ(towel.Vertices().size(), 15450u);
    // On the rail at (-4.666, 0.7255, -0.296), turned 180 degrees: the fold over the 19.5 mm
    // rail, both halves hanging 0.308 m from it, the front one toward the room (+z in the world).
    EXPECT_FALSE(towel.Moved());
    EXPECT_EQ(frame.Position(), (Vector3{-4.666f, 0.7255f, -0.296f}));
    const auto world = [&](int i) { return frame.TransformPoint(towel.Vertices()[static_cast<std::size_t>(i)]); };
    const Vector3 fold = world(64 * 57 + 28), front = world(128 * 57 + 28), back = world(28);
    EXPECT_NEAR(fold.y, 0.7255f, 0.01f) << "the fold on the rail";
    // Each half: a quarter turn round the rail (0.0195 pi / 2 = 0.0306 m) then straight down, so
    // its end hangs 0.0195 + 0.308 - 0.0306 = 0.2969 m below the rail's top.
    EXPECT_NEAR(front.y, 0.7255f - 0.2969f, 0.012f);
    EXPECT_NEAR(back.y, 0.7255f - 0.2969f, 0.012f);
    EXPECT_NEAR(std::fabs(front.z - back.z), 2 * 0.0195f, 0.004f) << "the two halves either side of the rail";
    EXPECT_NEAR(std::fabs(world(64 * 57).x - world(64 * 57 + 56).x), 2 * 0.11964f, 1e-4f) << "its width";

    // Taken: the towel's frame is the hold, and it stays off the rail while held.
    const Vector3 chest{-4.5f, 1.2f, 0.1f};
    const Linen::Contact hold(chest, Quaternion::Euler(0, 90, 0), 3, 0.1f, 0);
    towel.Move(hold, 1, 0.5f, false, 0.15f, 1 / 60.0f);
    EXPECT_TRUE(towel.Moved());
    EXPECT_EQ(frame.Position(), chest);
    EXPECT_GT(towel.Lag().Magnitude(), 0) << "carried off the rail, the ends swing";
    // Folded between the hands (0.5 rad), still: the fold line's points roll as Contact::Bend
    // rolls them, with the crease of their place (u = 40 / 28 - 1 across, v = 0).
    const Linen::Contact folded(chest, Quaternion::Identity(), 3, 0.5f, 0.004f);
    towel.Move(folded, 0, 0, false, 0.15f, 0);
    const float u = 40.0f / 28 - 1, x = u * 0.11964f;
    const float crease = 0.0081f * std::sin(13.3f * u) + 0.0036f * std::cos(28 * u) + 0.0011f * std::sin(52 * u);
    const float F = [](float t) { t = std::clamp(t, 0.0f, 1.0f); return t * t * (3 - 2 * t); }((x - 0.009f) / 0.023f);
    const float N = 0.278f * (0.007f + 0.763f * 0.49f * (1 - F)) * crease;
    const Vector3 expected = folded.Bend(x, 0.385f * N, N, 0), got = towel.Vertices()[64 * 57 + 40];
    EXPECT_NEAR(got.x, expected.x, 1e-6f);
    EXPECT_NEAR(got.y, expected.y, 1e-6f);
    EXPECT_NEAR(got.z, expected.z, 1e-6f);
    // Back on the rail, at rest.
    towel.Hang(false);
    EXPECT_FALSE(towel.Moved());
    EXPECT_EQ(frame.Position(), (Vector3{-4.666f, 0.7255f, -0.296f}));
    EXPECT_EQ(towel.Lag(), Vector3{});
    EXPECT_NEAR(world(128 * 57 + 28).y, front.y, 1e-5f);
}

TEST(Towel, SwingsOnlyInTheAirAndOnlyWhenTimePasses) {
    TowelRoom room;
    Linen towel(room.scene);
    const Linen::Contact a({-4.5f, 1.2f, 0}, Quaternion::Identity(), 1, 0, 0),
        b({-4.2f, 1.2f, 0.2f}, Quaternion::Identity(), 1, 0, 0);
    // Pressed (not in the air): no swing whatever the motion.
    towel.Move(a, 0, 0, false, 0.15f, 0.02f);
    towel.Move(b, 0, 0, false, 0.15f, 0.02f);
    EXPECT_EQ(towel.Lag(), Vector3{});
    // In the air it swings; a step under 0.0001 s integrates nothing.
    towel.Move(a, 1, 0, false, 0.15f, 0.02f);
    const Vector3 swung = towel.Lag();
    EXPECT_GT(swung.Magnitude(), 0);
    EXPECT_LE(swung.Magnitude(), 0.065f + 1e-6f);
    towel.Move(b, 1, 0, false, 0.15f, 0.00005f);
    EXPECT_EQ(towel.Lag(), swung);
    // The relief of the face, clamped to its last row and column: the flat bake's 110.5 mm.
    EXPECT_NEAR(towel.Relief(0.3f, 0.5f), 110.5f * 0.001f - 0.1105f, 1e-6f);
}

// --- The mattress -------------------------------------------------------------------------------

// The mattress's top as one row of vertices at y 0.59 in a "linen" part, and a "walnut" one that
// never moves.
struct Bed {
    platform::Scene scene;
    std::unique_ptr<platform::Mesh> mesh = std::make_unique<platform::Mesh>("bed");
    platform::Material linen{nullptr, "linen"}, walnut{nullptr, "walnut"};
    Bed(std::vector<Vector3> top) {
        platform::SceneObject* furnishings = scene.CreateObject("Revu furnishings");
        platform::SceneObject* bed = scene.CreateObject("TurnedBed", &furnishings->GetTransform());
        top.push_back({0, 0.59f, -0.5f});  // the frame's vertex, in walnut
        mesh->SetVertices(top);
        mesh->SetSubMeshCount(2);
        std::vector<int> cloth;
        for (int i = 0; i + 1 < static_cast<int>(top.size()); ++i) cloth.insert(cloth.end(), {i, i, i});
        const int frame = static_cast<int>(top.size()) - 1;
        mesh->SetTriangles(cloth, 0);
        mesh->SetTriangles(std::vector<int>{frame, frame, frame}, 1);
        bed->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
        platform::Material* list[2] = {&linen, &walnut};
        bed->AddComponent<platform::MeshRenderer>()->SetSharedMaterials(list);
    }
};

TEST(Mattress, SinksUnderTheSeatedAndTheReclinedBody) {
    const Vector3 seat{0, 0.68f, -0.5f};
    // Right under the seat, and 82 mm to the side and 15 mm behind it (where a reclined body's
    // weight rolls onto the hip).
    Bed bed({{0, 0.59f, -0.5f}, {0.082f, 0.59f, -0.515f}});
    SeatPadding mattress(bed.scene, seat);
    ASSERT_FALSE(mattress.Inert());
    ASSERT_EQ(mattress.Points().size(), 2u) << "the walnut frame does not give";
    const float give = (0.59f - 0.371f) / 0.221f;
    // Seated: under the seat the body's surface lies at 0.68 - 0.131 = 0.549, below the thighs'
    // clearance (2.79 x 0.095^2 + 0.68 - 0.124 = 0.5812): depth 0.5994 - 0.549 = 0.0504 m.
    EXPECT_NEAR(mattress.Depth(0), give * 0.0504f, 2e-5f);
    // Beside it: 0.549 + 1.045 x 0.015^2 + 0.33 x 0.082^2 = 0.551454: depth 0.047946 m.
    EXPECT_NEAR(mattress.Depth(1), give * 0.047946f, 2e-5f);
    EXPECT_EQ(mattress.Depth(2), 0) << "the frame";
    // Reclined fully (lying back on the hip): 16 mm more where the hip bears (k = 1 there).
    mattress.Rest(seat, 1);
    EXPECT_NEAR(mattress.Depth(1), give * (0.047946f + 0.016f), 2e-5f);
    // Small changes of the recline wait until they reach 0.065; exactly 0 or 1 always presses.
    mattress.Rest(seat, 0.30f);
    mattress.Roll(seat, 0.34f);
    EXPECT_EQ(mattress.Tilt(), 0.30f);
    mattress.Roll(seat, 0.37f);
    EXPECT_EQ(mattress.Tilt(), 0.37f);
    mattress.Rest(seat, 0.98f);
    mattress.Roll(seat, 1);
    EXPECT_EQ(mattress.Tilt(), 1.0f);
    // Released: flat again until the next seated press; a standing imprint then answers false.
    mattress.Release();
    EXPECT_EQ(mattress.Depth(0), 0);
    EXPECT_FALSE(mattress.BeginContact(0.5f));
}

TEST(Mattress, KeepsTheTrouserLegsImprintAsHeSlidesOut) {
    Bed bed({{0.1f, 0.59f, -0.5f}, {-0.548f, 0.59f, -0.5f}});
    SeatPadding mattress(bed.scene, {-0.5f, 0.68f, -0.5f});
    const float seatedLeft = mattress.Depth(1);
    ASSERT_TRUE(mattress.BeginContact(0.877f));
    ASSERT_GT(seatedLeft, 0.04f) << "beside the seat";
    // One trouser vertex 20 mm into the mattress top (h = 0.5956 - y = 0.02) over cell (80, 103).
    const std::vector<Vector3> leg{{0.1f, 0.5756f, -0.498f}};
    mattress.Trace(platform::Matrix4x4::Identity(), leg, 1);
    mattress.EndContact();
    const auto cell = [&](int ix, int iz) { return mattress.Pressure()[static_cast<std::size_t>(ix + 160 * iz)]; };
    EXPECT_NEAR(cell(80, 103), 0.02f, 1e-6f);
    // Falling by 0.00029312 m a cell squared: 5 cells away 0.02 - 25 x 0.00029312.
    EXPECT_NEAR(cell(85, 103), 0.02f - 25 * 0.00029312f, 1e-6f);
    EXPECT_NEAR(cell(83, 107), 0.02f - 25 * 0.00029312f, 1e-6f);
    EXPECT_NEAR(cell(94, 103), -0.033f, 1e-6f) << "14 cells away: the floor";
    // The vertex under the leg lies between rows 102 and 103 of column 80: h = 0.02 - Rate / 2,
    // less 0.92 x (0.594 - 0.59) for its height: 0.019853 - 0.00368 = 0.016173 m.
    EXPECT_NEAR(mattress.Depth(0), (0.59f - 0.371f) / 0.221f * 0.016173f, 2e-5f) << "the dimple under the leg";
    EXPECT_EQ(mattress.Depth(1), seatedLeft) << "left of the grid: kept as seated";
    // At 0.878 of the slide the mattress is let go, and stays so.
    EXPECT_FALSE(mattress.BeginContact(0.878f));
    EXPECT_EQ(mattress.Depth(0), 0);
    EXPECT_FALSE(mattress.BeginContact(0.2f));
}

// --- The bolster ---------------------------------------------------------------------------------

// A field of 2 x 2 cells of 2 m from (-1, -1), normal up, seated progress 0.1 a slice, every cell
// of slice k at levels[k] (metres = 0.001 level): F = 8 (slices 0..6 seated, 7 covered), then the
// side slices.
Bytes Field(std::vector<std::uint16_t> levels, std::int32_t frames = 8, std::int32_t w = 2, std::int32_t h = 2) {
    Writer out;
    for (std::int32_t v : {frames, w, h}) out.I32(v);
    for (float v : {-1.0f, -1.0f, 2.0f, 1.0f, 0.0f, 0.1f, 0.0f, 0.001f}) out.F32(v);
    for (std::uint16_t l : levels)
        for (int c = 0; c < w * h; ++c) out.U16(l);
    return out.out;
}

struct Bolster {
    platform::Scene scene;
    std::unique_ptr<platform::Mesh> mesh = std::make_unique<platform::Mesh>("bolster");
    Bolster() {
        platform::SceneObject* furnishings = scene.CreateObject("Revu furnishings");
        platform::SceneObject* o = scene.CreateObject("OakBolster", &furnishings->GetTransform());
        mesh->SetVertices(std::vector<Vector3>{{0, 0.5f, 0}});
        mesh->SetTriangles(std::vector<int>{0, 0, 0}, 0);
        o->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
    }
};

TEST(Bolster, GivesUnderTheLyingHeadAndRisesAsHeSitsUp) {
    Bolster b;
    // Lying 480 (0.48 m); slices 4, 5 and 6 at 490, 500 and 510; covered 520; the side slices
    // 470 and 460.
    const Bytes field = Field({480, 480, 480, 480, 490, 500, 510, 520, 470, 460});
    Pillow pillow(b.scene, field);
    ASSERT_FALSE(pillow.Inert());
    EXPECT_EQ(pillow.Last(), 6);
    EXPECT_EQ(pillow.SideSteps(), 1);
    // The soft onset of a depth b: b above 0.019, (b + 0.019)^2 / 0.076 within 0.019 of zero.
    // Lying: the vertex at 0.5 m against the head's underside at 0.48: 0.02 m.
    EXPECT_NEAR(pillow.Depth(0), 0.02f, 1e-6f);
    // Seated 0.39 (slice 3.9, within the first four): still slice 0.
    pillow.Press(0.39f, false, -1);
    EXPECT_NEAR(pillow.Depth(0), 0.02f, 1e-6f);
    // Seated 0.45 (slice 4.5): half way between slices 4 and 5: 0.495, b = 0.005.
    pillow.Press(0.45f, false, -1);
    EXPECT_NEAR(pillow.Previous(), 4.5f, 1e-5f);
    EXPECT_NEAR(pillow.Depth(0), 0.024f * 0.024f / 0.076f, 1e-6f);
    // Sitting up (seated 1, slice 6 at most): 0.51, b = -0.01.
    pillow.Press(1, false, -1);
    EXPECT_NEAR(pillow.Depth(0), 0.009f * 0.009f / 0.076f, 1e-6f);
    // Covered: slice 7 alone, b = -0.02: clear of the head.
    pillow.Press(0, true, -1);
    EXPECT_NEAR(pillow.Depth(0), 0, 1e-6f);
    // On the side, fully rolled: the last slice, 0.46: b = 0.04.
    pillow.Press(0, false, 1);
    EXPECT_NEAR(pillow.Depth(0), 0.04f, 1e-6f);
    // A press of the same slice does nothing.
    const float before = pillow.Previous();
    pillow.Press(0, false, 1);
    EXPECT_EQ(pillow.Previous(), before);
}

TEST(Bolster, ABrokenFieldLeavesItAsItIsWithOneWarningNamingTheFile) {
    Bolster b;
    platform::Log::Clear();
    Pillow pillow(b.scene, Field({480}, 8));  // one slice where eight are needed
    EXPECT_TRUE(pillow.Inert());
    const auto entries = platform::Log::Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, platform::LogLevel::Warning);
    EXPECT_NE(entries[0].message.find("Interiors/Resting"), std::string::npos);
    EXPECT_NE(entries[0].message.find("Rebuild the pillow contact field."), std::string::npos);
    pillow.Press(1, false, -1);  // and presses nothing
    EXPECT_EQ(b.mesh->Vertices()[0].y, 0.5f);
}

// --- The quilt ----------------------------------------------------------------------------------

// A map of two listed vertices of a three-vertex quilt: sit 1, last 3, then two side frames;
// frame f moves vertex 0 by (f, 10 f) and vertex 2 by (-f, 0) steps of 0.001 m.
Bytes QuiltFile(std::int32_t sit = 1, std::int32_t last = 3, int frames = 6, std::int32_t count = 3) {
    Writer out;
    for (std::int32_t v : {count, 2, sit, last}) out.I32(v);
    out.F32(0.001f);
    out.I32(0);
    out.I32(2);
    for (float v : {0.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f}) out.F32(v);
    for (int f = 0; f < frames; ++f) {
        out.U16(static_cast<std::uint16_t>(f));
        out.U16(static_cast<std::uint16_t>(10 * f));
        out.U16(static_cast<std::uint16_t>(-f));
        out.U16(0);
    }
    return out.out;
}

TEST(Quilt, FollowsItsFramesForSittingReachingAndRolling) {
    const std::vector<Vector3> rest{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const Duvet duvet(rest, QuiltFile());
    EXPECT_EQ(duvet.SideSteps(), 1);  // G - last - 2 = 6 - 3 - 2
    std::vector<Vector3> out(3);
    // Reach 0.5: frame sit + 0.5 (last - sit) = 2.
    duvet.Fit(rest, out, 1, 0.5f, -1);
    EXPECT_NEAR(out[0].y, 0.002f, 1e-7f);
    EXPECT_NEAR(out[0].z, 0.02f, 1e-7f);
    EXPECT_NEAR(out[2].y, -0.002f, 1e-7f);
    EXPECT_EQ(out[1], rest[1]) << "an unlisted vertex stays";
    // Half seated: frame 0.5.
    duvet.Fit(rest, out, 0.5f, 0, -1);
    EXPECT_NEAR(out[0].y, 0.0005f, 1e-7f);
    // Rolled fully onto the side: frame G - 1 = 5 alone.
    duvet.Fit(rest, out, 0, 0, 1);
    EXPECT_NEAR(out[0].y, 0.005f, 1e-7f);
    EXPECT_NEAR(out[0].z, 0.05f, 1e-7f);
}

TEST(QuiltLight, KeysBlendTheSlicesAndFadeAsHeSitsUp) {
    const std::vector<float> seated{0, 0.5f, 1}, side{0, 1};
    // Seat 0.9 on the seated track: keys 1 and 2, 0.8 of the way, faded from 0.774:
    // 1 - smoothstep((0.9 - 0.774) / 0.226) = 1 - smoothstep(0.5575) = 0.4141.
    const platform::Vector4 k = QuiltLight::KeyOf(seated, side, 0.9f, -1);
    EXPECT_EQ(k.x, 1);
    EXPECT_EQ(k.y, 2);
    EXPECT_NEAR(k.z, 0.8f, 1e-5f);
    EXPECT_NEAR(k.w, 0.4141f, 1e-4f);
    // Lying on the side: the side slices come after the three seated ones.
    const platform::Vector4 s = QuiltLight::KeyOf(seated, side, 0.9f, 0.5f);
    EXPECT_EQ(s.x, 3);
    EXPECT_EQ(s.y, 4);
    EXPECT_NEAR(s.z, 0.5f, 1e-5f);
    EXPECT_EQ(s.w, 1);
}

// --- The bundles ---------------------------------------------------------------------------------

TEST(Bundle, SagsInTheHandsAndOnlyTheShirtTakesThePress) {
    platform::Scene scene;
    // A folded garment: its middle and an end, on top (z 0.1) where a finger presses.
    auto mesh = std::make_unique<platform::Mesh>("fold");
    mesh->SetVertices(std::vector<Vector3>{{0, 0, 0.1f}, {0, 0.14f, 0.1f}, {-0.097f, -0.087f, 0.1f}});
    mesh->SetNormals(std::vector<Vector3>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    mesh->SetTriangles(std::vector<int>{0, 1, 2}, 0);
    std::unique_ptr<platform::Mesh> second = mesh->Copy();
    platform::SceneObject* trousers = scene.CreateObject("Folded trousers");
    trousers->AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
    platform::SceneObject* shirt = scene.CreateObject("Folded shirt");
    shirt->AddComponent<platform::MeshFilter>()->SetMesh(second.get());
    BundleFlex* under = BundleFlex::Fit(*trousers, false);
    BundleFlex* top = BundleFlex::Fit(*shirt, true);
    ASSERT_TRUE(under && top);
    under->Shape(0.006f, 0.007f, 0.003f, 0);
    top->Shape(0.006f, 0.007f, 0.003f, 0);
    // Sag across the fold (load at the middle) and droop of the ends: an end at y 0.14 droops by
    // edge x ((0.14 - 0.074) / 0.066)^2 = edge.
    EXPECT_NEAR(under->Points()[0].z, 0.1f - 0.006f, 1e-6f);
    EXPECT_NEAR(under->Points()[1].z, 0.1f - 0.006f - 0.007f, 1e-6f);
    // At the press centre (stroke 0: (-0.097, -0.087)) there is no sag (|x| > 0.079) and the end
    // droops by edge x ((0.087 - 0.074) / 0.066)^2; the shirt sinks a further smooth(o) x press,
    // o = (0.1 - 0.075) / 0.075, under the finger (M = 1 there).
    const float droop = 0.007f * (0.013f / 0.066f) * (0.013f / 0.066f);
    const float o = (0.1f - 0.075f) / 0.075f, ts = o * o * (3 - 2 * o);
    EXPECT_NEAR(top->Points()[2].z, 0.1f - droop - ts * 0.003f, 1e-6f) << "the shirt pressed";
    EXPECT_NEAR(under->Points()[2].z, 0.1f - droop, 1e-6f) << "the trousers take no press";
    // The same inputs again bend nothing; a finger pressed far deeper keeps the normals finite.
    const int bends = top->Bends();
    top->Shape(0.006f, 0.007f, 0.003f, 0);
    EXPECT_EQ(top->Bends(), bends);
    BundleFlex::Bend deep;
    deep.dimple = 0.2f;
    Vector3 p, n;
    for (float z : {0.08f, 0.1f, 0.1125f, 0.14f}) {
        deep.Vertex({{-0.097f, -0.087f, z}, {0, 0, 1}}, p, n);
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << z;
    }
}

// --- The readers --------------------------------------------------------------------------------

Bytes Deflated(std::size_t bytes) { return platform::DeflateRaw(Bytes(bytes, 7)); }

Bytes LightFile(std::int32_t c = 2, std::int32_t d = 2, std::int32_t width = 512, std::size_t extra = 0,
                const char* magic = "LOFT") {
    Writer out;
    out.Text(magic);
    for (std::int32_t v : {width, 448, c, d}) out.I32(v);
    for (int i = 0; i < 4; ++i) out.F32(1);
    for (int i = 0; i < c + d; ++i) out.F32(static_cast<float>(i % std::max(c, 1)) / std::max(c - 1, 1));
    if (c > 1 && d > 1 && c + d <= 128) out.Append(Deflated(static_cast<std::size_t>(c + d) * 512 * 448 + extra));
    return out.out;
}

Bytes ShadeFile(const QuiltLightField& light, float shift = 0, std::int32_t keys = -1, std::size_t less = 0) {
    Writer out;
    out.Text("BED1");
    const std::size_t n = light.seated.size() + light.side.size();
    for (std::int32_t v : {256, 66, keys < 0 ? static_cast<std::int32_t>(n) : keys}) out.I32(v);
    for (float k : light.seated) out.F32(k + shift);
    for (float k : light.side) out.F32(k);
    out.Append(Deflated(n * 256 * 66 * 2 - less));
    return out.out;
}

TEST(QuiltLight, ABrokenFileSwitchesOnlyItsOwnPartOffWithOneWarningNamingIt) {
    const Bytes light = LightFile();
    Bytes broken = light;
    broken[0] = 'l';
    platform::Log::Clear();
    {
        QuiltLight off(nullptr, broken);
        EXPECT_TRUE(off.Inert());
        off.Show(0.5f, -1);
        EXPECT_EQ(off.Key(), (platform::Vector4{-1, -1, -1, -1})) << "shows nothing";
    }
    // The light read, its shade file broken: lit, without the shade on the palms.
    const QuiltLightField field = ReadQuiltLight(light);
    QuiltLight lit(nullptr, light, ShadeFile(field, 0.00002f));
    EXPECT_FALSE(lit.Inert());
    EXPECT_FALSE(lit.Shaded());
    lit.Show(0.5f, -1);
    EXPECT_EQ(lit.Key(), QuiltLight::KeyOf(field.seated, field.side, 0.5f, -1));
    const auto entries = platform::Log::Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message.rfind("Interiors/QuiltLight: Unexpected quilt lighting.", 0), 0u) << entries[0].message;
    EXPECT_EQ(entries[1].message.rfind("Interiors/QuiltShade: Bedding motion changed.", 0), 0u) << entries[1].message;
}

TEST(BeddingFiles, EachReaderFailsWithItsMessage) {
    const std::vector<Vector3> quilt{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const QuiltLightField light = ReadQuiltLight(LightFile());
    EXPECT_EQ(light.texels.size(), 4u * 512 * 448);
    Bytes moved = QuiltFile();
    moved[20 + 8 + 12] = 0x80;  // the second vertex's x, moved
    moved[20 + 8 + 15] = 0x3f;
    Bytes longField = Field({480, 480, 480, 480, 490, 500, 510, 520});
    longField.push_back(0);
    const struct {
        const char* what;
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {"face cloth short", [] { ReadFaceCloth(Bytes(15356)); }, "The face cloth relief must hold 3,840 values (15,360 bytes)."},
        {"face cloth long", [] { ReadFaceCloth(Bytes(15364)); }, "The face cloth relief must hold 3,840 values (15,360 bytes)."},
        {"pillow one frame", [] { ReadRestingField(Field({1, 1}, 1)); }, "Rebuild the pillow contact field."},
        {"pillow one column", [] { ReadRestingField(Field({1, 1, 1}, 2, 1, 2)); }, "Rebuild the pillow contact field."},
        {"pillow one row", [] { ReadRestingField(Field({1, 1, 1}, 2, 2, 1)); }, "Rebuild the pillow contact field."},
        {"pillow fewer slices than frames", [] { ReadRestingField(Field({1, 1}, 3)); }, "Rebuild the pillow contact field."},
        {"pillow part slice", [&] { ReadRestingField(longField); }, "Rebuild the pillow contact field."},
        {"pillow header", [] { ReadRestingField(Bytes(43)); }, "Rebuild the pillow contact field."},
        {"quilt mesh", [&] { ReadQuiltMap(QuiltFile(1, 3, 6, 4), quilt); }, "Rebuild the quilt contact map for this mesh."},
        {"quilt rest", [&] { ReadQuiltMap(moved, quilt); },
         "The rest shape of the quilt has changed. Run CaptureCover and CoverMap again."},
        {"quilt few frames", [&] { ReadQuiltMap(QuiltFile(1, 3, 3), quilt); }, "Rebuild the quilt contact field."},
        {"quilt last 0", [&] { ReadQuiltMap(QuiltFile(0, 0, 3), quilt); }, "Rebuild the quilt contact field."},
        {"quilt sit past last", [&] { ReadQuiltMap(QuiltFile(4, 3), quilt); }, "Rebuild the quilt contact field."},
        {"quilt sit negative", [&] { ReadQuiltMap(QuiltFile(-1, 3), quilt); }, "Rebuild the quilt contact field."},
        {"light magic", [] { ReadQuiltLight(LightFile(2, 2, 512, 0, "LOFt")); }, "Unexpected quilt lighting."},
        {"light width", [] { ReadQuiltLight(LightFile(2, 2, 511)); }, "Check the exposure dimensions."},
        {"light one seated key", [] { ReadQuiltLight(LightFile(1, 2)); }, "Check the exposure dimensions."},
        {"light 129 keys", [] { ReadQuiltLight(LightFile(64, 65)); }, "Check the exposure dimensions."},
        {"light extra byte", [] { ReadQuiltLight(LightFile(2, 2, 512, 1)); }, "Check the number of lighting samples."},
        {"shade key count", [&] { ReadQuiltShade(ShadeFile(light, 0, 5), light); }, "Check the hand visibility dimensions."},
        {"shade keys moved", [&] { ReadQuiltShade(ShadeFile(light, 0.00002f), light); },
         "Bedding motion changed. Rebuild both light fields."},
    };
    for (const auto& c : cases) EXPECT_EQ(Failure(c.read), c.message) << c.what;
    // A stream that ends early is an end of data; the good files read.
    EXPECT_THROW(ReadQuiltShade(ShadeFile(light, 0, -1, 1), light), platform::EndOfDataError);
    EXPECT_EQ(ReadQuiltShade(ShadeFile(light, 0.000009f), light).size(), 4u * 256 * 66 * 2);
    EXPECT_EQ(ReadRestingField(Field({480, 480, 480, 480, 490, 500, 510, 520})).slices, 8);
    EXPECT_EQ(ReadQuiltMap(QuiltFile(), quilt).frames.size(), 6u);
    EXPECT_EQ(ReadFaceCloth(Bytes(15360)).size(), 3840u);
}

}  // namespace
}  // namespace devezer
