// The head's baked data: the portrait fibre pack, the lid strokes, the finger light atlas and the
// hand fibre anchors, each read from small fixtures with every error its reader gives; the hair's
// level of detail; the finger light's choice of poses; and the sway of the beard and forelock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "character/FibreMotion.h"
#include "character/FingerLight.h"
#include "character/GroomDetail.h"
#include "character/HandFibre.h"
#include "character/LidHair.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Resources.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "tests/Reproducer.h"
#include "tests/character/TwoHands.h"

namespace devezer {
namespace {

using platform::Vector3;
using platform::Vector4;
using Bytes = std::vector<std::uint8_t>;

std::string Failure(const std::function<void()>& read) {
    try {
        read();
    } catch (const platform::InvalidDataError& e) {
        return e.what();
    }
    return "";
}

// ---- The portrait fibre pack -------------------------------------------------------------------

struct Part {
    std::string name = "Part";
    std::uint32_t vertices = 3;
    std::int32_t channels = 1;
    std::array<std::int32_t, 6> levels{0, 0, 3, 3, 3, 3};
    std::vector<std::uint32_t> indices{0, 1, 2};
    std::uint32_t written = 0;  // vertices written, when fewer than announced
};

Bytes Pack(const std::vector<Part>& parts, const char* magic = "GRO3", bool end = true) {
    platform::BinaryWriter w;
    w.WriteBytes(Bytes(magic, magic + 4));
    for (const Part& p : parts) {
        w.WriteShortString(p.name);
        w.WriteU32(p.vertices);
        w.WriteI32(p.channels);
        for (std::int32_t l : p.levels) w.WriteI32(l);
        for (float v : {0.0f, 0.0f, 0.0f, 0.1f, 0.1f, 0.1f}) w.WriteF32(v);
        for (std::uint32_t i = 0; i < (p.written ? p.written : p.vertices); ++i) {
            w.WriteF32(0.01f * static_cast<float>(i));
            w.WriteF32(0);
            w.WriteF32(0);
            w.WriteBytes(Bytes(12, 0x40));
            for (int c = 0; c < std::abs(p.channels); ++c) w.WriteBytes(Bytes(4, 0));
        }
        for (std::uint32_t i : p.indices) {
            if (p.vertices > 65534) w.WriteU32(i);
            else w.WriteU16(static_cast<std::uint16_t>(i));
        }
    }
    if (end) w.WriteU8(0);
    return w.Take();
}

std::vector<Part> Seven() {
    std::vector<Part> parts(7);
    for (int i = 0; i < 7; ++i) parts[static_cast<std::size_t>(i)].name = "Part" + std::to_string(i);
    parts[3].name = "Flyaways";
    parts[3].channels = -2;
    return parts;
}

class Groom : public ::testing::Test {
protected:
    void SetUp() override { root = &scene.CreateObject("Portrait")->GetTransform(); }
    void TearDown() override { scene.Clear(); }
    platform::Scene scene;
    platform::Transform* root = nullptr;
};

TEST_F(Groom, APackReadsIntoSevenHairMeshesAndEveryFaultIsRefused) {
    GroomDetail groom;
    groom.Mount(*root, Pack(Seven()));
    EXPECT_EQ(groom.Loaded(), 7);
    EXPECT_TRUE(groom.Fine("Flyaways")) << "a negative channel count marks fine hair";
    EXPECT_FALSE(groom.Fine("Part0"));
    ASSERT_NE(root->Find("Flyaways"), nullptr);
    EXPECT_EQ(groom.Model(3)->StreamStride(0), 24 + 4 * 2);
    EXPECT_EQ(groom.Model(0)->GetSubMesh(0).indexCount, 3) << "all indices at level 5";

    // Version 2 marks nothing fine; a model with its own hair reads no pack.
    GroomDetail second;
    platform::Scene other;
    platform::Transform* head = &other.CreateObject("Portrait")->GetTransform();
    second.Mount(*head, Pack(Seven(), "GRO2"));
    EXPECT_FALSE(second.Fine("Flyaways"));
    GroomDetail own;
    other.CreateObject("Waves", head);
    own.Mount(*head, Bytes{1, 2, 3});
    EXPECT_EQ(own.Loaded(), 0);

    auto with = [](const std::function<void(std::vector<Part>&)>& change) {
        std::vector<Part> parts = Seven();
        change(parts);
        return Pack(parts);
    };
    Bytes trailing = Pack(Seven());
    trailing.push_back(0);
    Bytes cut = Pack(Seven());
    cut.resize(cut.size() - 5);
    const struct {
        const char* what;
        Bytes pack;
        const char* message;
    } cases[] = {
        {"another magic", Pack(Seven(), "GRX3"), "Bad portrait fibre version"},
        {"no end byte", Pack(Seven(), "GRO3", false), "Mismatch in packed portrait data"},
        {"a byte after the end", trailing, "Mismatch in packed portrait data"},
        {"cut short", cut, "Mismatch in packed portrait data"},
        {"a level beyond the index buffer", with([](auto& p) { p[2].levels[1] = 6; }), "Mismatch in packed portrait data"},
        {"a negative level", with([](auto& p) { p[2].levels[0] = -3; }), "Mismatch in packed portrait data"},
        {"an index beyond the vertices", with([](auto& p) { p[1].indices[2] = 3; }), "Mismatch in packed portrait data"},
        {"more channels than texture sets", with([](auto& p) { p[0].channels = -9; }), "Mismatch in packed portrait data"},
        {"a vertex count beyond the file", with([](auto& p) { p[6].vertices = 0x7fffffff, p[6].written = 3; }), "Mismatch in packed portrait data"},
    };
    for (const auto& c : cases) {
        platform::Scene s;
        platform::Transform* r = &s.CreateObject("Portrait")->GetTransform();
        GroomDetail g;
        EXPECT_EQ(Failure([&] { g.Mount(*r, c.pack); }), c.message) << c.what;
        EXPECT_EQ(g.Loaded(), 0) << c.what;
        EXPECT_EQ(r->ChildCount(), 0) << c.what << ": nothing stays made";
    }
}

TEST_F(Groom, IndicesAre32BitAbove65534Vertices) {
    for (std::uint32_t count : {65534u, 65535u}) {
        std::vector<Part> parts = Seven();
        parts[0].vertices = count;
        platform::Scene s;
        platform::Transform* r = &s.CreateObject("Portrait")->GetTransform();
        GroomDetail g;
        g.Mount(*r, Pack(parts));
        EXPECT_EQ(g.Model(0)->GetIndexFormat(), count > 65534 ? platform::IndexFormat::UInt32 : platform::IndexFormat::UInt16);
    }
}

TEST_F(Groom, TheLevelFollowsTheHeadsSizeWithAHysteresis) {
    std::vector<Part> parts = Seven();
    for (Part& p : parts) p.levels = {0, 3, 3, 3, 3, 3};
    GroomDetail groom;
    groom.Mount(*root, Pack(parts));
    platform::Camera* camera = scene.CreateObject("Camera")->AddComponent<platform::Camera>();
    camera->SetAspect(1);
    camera->SetFieldOfView(5);  // narrow, so the head's sizes fall at depths beyond the least, 0.19 m
    platform::Transform* neck = &scene.CreateObject("Neck")->GetTransform();
    // The head's size in pixels at distance d: |m11| x pixel height x 0.114 / d, then the
    // quality's factor (1.16 for quality 0).
    const float pixels = std::fabs(camera->ProjectionMatrix()(1, 1)) * static_cast<float>(camera->PixelHeight()) * 0.114f;
    auto at = [&](float size, int quality = 0) {
        const float factor = quality == 0 ? 1.16f : quality == 1 ? 0.823f : quality == 3 ? 1.5f : 0.511f;
        camera->GetTransform().SetPosition(neck->TransformPoint({0, -0.031f, 0.106f}) - Vector3{0, 0, pixels * factor / size});
        groom.Focus(camera, *neck, quality);
        return groom.Current();
    };
    EXPECT_EQ(at(400), 5) << "above the last break nothing changes";
    EXPECT_EQ(at(0.95f * 288), 5) << "within the band below 288";
    EXPECT_EQ(at(0.9f * 118), 1) << "below 0.912 x 288 it steps down, several levels at once";
    EXPECT_EQ(groom.Model(0)->GetSubMesh(0).indexCount, 3);
    EXPECT_EQ(at(1.05f * 118), 1) << "within the band above 118";
    EXPECT_EQ(at(1.1f * 118), 2);
    EXPECT_EQ(at(40), 0);
    EXPECT_EQ(groom.Model(0)->GetSubMesh(0).indexCount, 0);
    EXPECT_EQ(at(1.1f * 75, 2), 1) << "quality 2 takes the factor 0.511";
}

// ---- The lid strokes -----------------------------------------------------------------------------

Bytes Strokes(const std::vector<std::string>& targets, std::int32_t strands = 2, std::int32_t points = 3,
              std::int32_t shapes = 1) {
    platform::BinaryWriter w;
    w.WriteBytes(Bytes{'L', 'I', 'D', '1'});
    for (const std::string& target : targets) {
        w.WriteString(target);
        w.WriteI32(strands);
        w.WriteI32(points);
        w.WriteI32(shapes);
        const int n = std::max(0, strands * points);
        for (int i = 0; i < n * 7; ++i) w.WriteF32(0.001f * static_cast<float>(i));
        w.WriteBytes(Bytes(static_cast<std::size_t>(n) * 4, 200));
        for (int s = 0; s < shapes; ++s) {
            w.WriteString(s == 0 ? "Close" : "Brow" + std::to_string(s));
            for (int i = 0; i < n * 6; ++i) w.WriteF32(0.0001f);
        }
    }
    return w.Take();
}

TEST(LidHair, StrokesBecomeRibbonsWithShapesAndBadFilesAreRefused) {
    platform::Scene scene;
    platform::Transform* head = &scene.CreateObject("Portrait")->GetTransform();
    auto* brows = scene.CreateObject("Brows", head)->AddComponent<platform::SkinnedMeshRenderer>();
    scene.CreateObject("Lashes", head)->AddComponent<platform::SkinnedMeshRenderer>();
    LidHair lids;
    lids.Mount(*head, Strokes({"Brows", "Lashes"}));
    ASSERT_TRUE(lids.Available());
    EXPECT_EQ(brows->SharedMesh(), lids.Brows());
    EXPECT_EQ(lids.Brows()->GetName(), "Brows strokes");
    EXPECT_EQ(lids.Brows()->VertexCount(), 12) << "two vertices a point";
    EXPECT_EQ(lids.Brows()->IndexCount(), 2 * 2 * 6) << "two triangles a step";
    EXPECT_EQ(lids.Brows()->UVs(0)[1].y, 1) << "brows carry 1";
    EXPECT_EQ(lids.Lashes()->UVs(0)[1].y, 0);
    EXPECT_EQ(lids.Brows()->GetBlendShapeIndex("Close"), 0);

    LidHair off;
    off.Mount(*head, false);
    EXPECT_FALSE(off.Available()) << "not enabled, not read";

    Bytes trailing = Strokes({"Brows", "Lashes"});
    trailing.push_back(1);
    Bytes cut = Strokes({"Brows", "Lashes"});
    cut.resize(cut.size() - 8);
    Bytes magic = Strokes({"Brows", "Lashes"});
    magic[3] = '2';
    const struct {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"another magic", magic, "Bad lid hair format"},
        {"one point a strand", Strokes({"Brows", "Lashes"}, 4, 1), "Invalid lid hair count"},
        {"three points in all", Strokes({"Brows", "Lashes"}, 1, 3), "Invalid lid hair count"},
        {"no shapes", Strokes({"Brows", "Lashes"}, 2, 3, 0), "Invalid lid hair count"},
        {"five shapes", Strokes({"Brows", "Lashes"}, 2, 3, 5), "Invalid lid hair count"},
        {"negative strands and points", Strokes({"Brows", "Lashes"}, -2, -3), "Invalid lid hair count"},
        {"both blocks brows", Strokes({"Brows", "Brows"}), "Inconsistent lid hair data"},
        {"a byte left over", trailing, "Inconsistent lid hair data"},
        {"cut short", cut, "Inconsistent lid hair data"},
    };
    for (const auto& c : cases) {
        LidHair l;
        EXPECT_EQ(Failure([&] { l.Mount(*head, c.file); }), c.message) << c.what;
        EXPECT_FALSE(l.Available()) << c.what;
    }
}

// ---- The finger light and the hand fibres --------------------------------------------------------

// Two skinned hands under a spine, each with `vertices` vertices, two bones and the shapes named.
class Hands : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
        spine = &scene.CreateObject("Spine")->GetTransform();
        renderers = testing::AddHands(scene, *spine, vertices, shapes, meshes);
    }
    void TearDown() override {
        light.Dispose();
        scene.Clear();
    }
    // The atlas for these hands, with first vertex F, and a change made to it.
    Bytes Atlas(int first = 10, const std::function<void(int hand, std::int32_t& f, std::int32_t& v, std::int32_t& p,
                                                         std::vector<std::string>& names)>& change = nullptr) const {
        platform::BinaryWriter w;
        w.WriteBytes(Bytes{'P', 'A', 'L', '1'});
        for (int i = 0; i < 2; ++i) {
            std::int32_t f = first, v = static_cast<std::int32_t>(vertices), p = static_cast<std::int32_t>(shapes.size()) + 1;
            std::vector<std::string> names{"Basis"};
            for (const char* s : shapes) names.push_back(s);
            if (change) change(i, f, v, p, names);
            w.WriteString(i == 0 ? "HandLeft" : "HandRight");
            w.WriteI32(f);
            w.WriteI32(v);
            w.WriteI32(p);
            for (const std::string& n : names) w.WriteString(n);
            const std::int64_t rows = (v - f + 127) / 128;
            for (std::int64_t r = 0; r < rows * p; ++r) w.WriteBytes(Bytes(512, static_cast<std::uint8_t>(r)));
        }
        w.WriteString("");
        return w.Take();
    }

    static constexpr std::size_t vertices = 139;
    const std::vector<const char*> shapes{"Relax", "Grip", "RimPad", "Pinch", "Handle", "Palms"};
    platform::Scene scene;
    platform::Transform* spine = nullptr;
    std::vector<platform::SkinnedMeshRenderer*> renderers;
    std::vector<std::unique_ptr<platform::Mesh>> meshes;
    FingerLight light;
};

TEST_F(Hands, TheAtlasFillsBothHandsRowsAndEveryFaultIsRefused) {
    light.Fit(*spine, Atlas());
    ASSERT_NE(light.Atlas(), nullptr);
    EXPECT_EQ(light.RowsPerPose(), 2) << "V - F = 129 baked vertices take two rows";
    EXPECT_EQ(light.Poses(), 7);
    EXPECT_EQ(light.Pad(), 2) << "the rim pad's shape";
    EXPECT_EQ(light.Atlas()->Width(), 256);
    EXPECT_EQ(light.Atlas()->Height(), 14);
    // Each hand draws a copy of its mesh that knows its texels.
    ASSERT_EQ(renderers[1]->SharedMesh(), light.Clone(1));
    EXPECT_NE(light.Clone(1), meshes[1].get());
    EXPECT_EQ(light.Clone(1)->UVs(2)[10 + 128].x, 0 + 128) << "vertex F + 128: column 0 of row 1, right hand";
    EXPECT_EQ(light.Clone(1)->UVs(2)[10 + 128].y, 1);
    EXPECT_EQ(light.Clone(0)->UVs(2)[10 + 5].x, 5);
    EXPECT_EQ(light.Clone(0)->UVs(2)[3].x, 0) << "below F: (0, 0)";

    auto with = [&](const std::function<void(int, std::int32_t&, std::int32_t&, std::int32_t&, std::vector<std::string>&)>& c) {
        return Atlas(10, c);
    };
    Bytes magic = Atlas();
    magic[0] = 'Q';
    Bytes trailing = Atlas();
    trailing.push_back(0);
    Bytes cut = Atlas();
    cut.resize(cut.size() - 300);
    Bytes swapped = Atlas();
    for (std::size_t i = 0; i + 8 < swapped.size(); ++i)
        if (std::string(swapped.begin() + static_cast<std::ptrdiff_t>(i), swapped.begin() + static_cast<std::ptrdiff_t>(i) + 8) == "HandLeft") {
            std::copy_n("HandLefx", 8, swapped.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    const struct {
        const char* what;
        Bytes atlas;
        std::string message;
    } cases[] = {
        {"another magic", magic, "Unknown hand light format"},
        {"the left hand's label wrong", swapped, "Hand order"},
        {"another vertex count", with([](int i, auto&, auto& v, auto&, auto&) { if (i == 0) v += 1; }),
         "Rebake the finger light for HandLeft"},
        {"F beyond V", with([](int i, auto& f, auto& v, auto&, auto&) { if (i == 1) f = v + 1; }),
         "Rebake the finger light for HandRight"},
        // No lit vertex would make an atlas of no rows.
        {"F equal to V", with([](int, auto& f, auto& v, auto&, auto&) { f = v; }), "Rebake the finger light for HandLeft"},
        {"F equal to V as the hostile file has it", testing::Reproducer("finger-light/first-equals-vertices"),
         "Rebake the finger light for HandLeft"},
        {"a negative F", with([](int i, auto& f, auto&, auto&, auto&) { if (i == 1) f = -1; }),
         "Rebake the finger light for HandRight"},
        {"not starting with the basis", with([](int i, auto&, auto&, auto&, auto& n) { if (i == 0) n[0] = "Rest"; }),
         "Rebake the finger light for HandLeft"},
        {"a shape out of order", with([](int i, auto&, auto&, auto&, auto& n) { if (i == 1) std::swap(n[1], n[2]); }),
         "Mismatched hand shape Grip"},
        {"the hands of different sizes", with([](int i, auto& f, auto&, auto&, auto&) { if (i == 1) f = 100; }),
         "Mismatched hand sizes"},
        {"rows cut short", cut, "Short hand light stream"},
        {"a byte after the end", trailing, "Trailing finger data"},
    };
    for (const auto& c : cases) {
        FingerLight other;
        EXPECT_EQ(Failure([&] { other.Fit(*spine, c.atlas); }), c.message) << c.what;
        EXPECT_EQ(other.Atlas(), nullptr) << c.what;
    }
    EXPECT_EQ(renderers[0]->SharedMesh(), light.Clone(0)) << "a failed read changes no hand";
}

TEST_F(Hands, TheFourStrongestPosesAreBlendedAndTheRimPadNever) {
    light.Fit(*spine, Atlas());
    platform::SkinnedMeshRenderer& left = *renderers[0];
    // Relax 0.1, Grip 0.6, RimPad 0.9 (never), Pinch 0.2, Handle 0.3, Palms 0.4: the four strongest
    // besides the pad, summing to 1.5, scaled to sum 1.
    const float weights[] = {10, 60, 90, 20, 30, 40};
    for (int k = 0; k < 6; ++k) left.SetBlendShapeWeight(k, weights[k]);
    light.Apply(*spine);
    const Vector4 rows = light.Rows(0), amounts = light.Amounts(0);
    const float sum = amounts.x + amounts.y + amounts.z + amounts.w;
    EXPECT_NEAR(sum, 1, 1e-5f);
    // Slots fill in shape order (Relax, Grip, Pinch, Handle); Palms (0.4) replaces the weakest, Relax.
    EXPECT_EQ(rows, (Vector4{6 * 2, 2 * 2, 4 * 2, 5 * 2}));
    EXPECT_NEAR(amounts.x, 0.4f / 1.5f, 1e-5f);
    EXPECT_NEAR(amounts.y, 0.6f / 1.5f, 1e-5f);
    // Weights summing to 0.8 stay as they are; a later pose no stronger than the weakest (Palms,
    // as weak as Relax) stays out.
    const float lighter[] = {10, 30, 0, 20, 20, 10};
    for (int k = 0; k < 6; ++k) left.SetBlendShapeWeight(k, lighter[k]);
    light.Apply(*spine);
    EXPECT_NEAR(light.Amounts(0).x + light.Amounts(0).y + light.Amounts(0).z + light.Amounts(0).w, 0.8f, 1e-5f);
    EXPECT_EQ(light.Rows(0), (Vector4{1 * 2, 2 * 2, 4 * 2, 5 * 2}));
}

TEST_F(Hands, NoAtlasMeansNoFingerLightAndAMissingHandStopsQuietly) {
    FingerLight none;
    none.Fit(*spine);  // no "Character/FingerLight" among the resources
    EXPECT_EQ(none.Atlas(), nullptr);
    scene.DestroyImmediate(&renderers[1]->Owner());
    FingerLight half;
    half.Fit(*spine, Atlas());
    EXPECT_EQ(half.Atlas(), nullptr);
    EXPECT_EQ(renderers[0]->SharedMesh(), meshes[0].get()) << "nothing made";
}

// The hand fibre anchors for these hands, inflated, with a change made to them.
Bytes Anchors(const std::vector<const char*>& shapes, std::size_t vertices,
              const std::function<void(int hand, std::int32_t& v, std::int32_t& fibres, std::vector<std::string>& names)>& change = nullptr) {
    platform::BinaryWriter w;
    w.WriteBytes(Bytes{'O', 'V', 'F', '1'});
    for (int i = 0; i < 2; ++i) {
        std::int32_t v = static_cast<std::int32_t>(vertices), fibres = HandFibre::Count;
        std::vector<std::string> names{"Basis"};
        for (const char* s : shapes) names.push_back(s);
        if (change) change(i, v, fibres, names);
        w.WriteString(i == 0 ? "HandLeft" : "HandRight");
        w.WriteI32(v);
        w.WriteI32(fibres);
        w.WriteI32(static_cast<std::int32_t>(names.size()));
        for (int f = 0; f < HandFibre::Count * 8; ++f) w.WriteF32(0.01f);
        for (const std::string& n : names) {
            w.WriteString(n);
            for (int e = 0; e < HandFibre::Entries * 3; ++e) w.WriteF32(n == "Basis" ? 1.0f : 0.5f);
        }
    }
    return w.Take();
}

TEST_F(Hands, FibresFollowTheHandsShapesAndBadAnchorsAreRefused) {
    platform::Shader* vellus = platform::Shader::Find("Character/Vellus");
    ASSERT_NE(vellus, nullptr);
    const std::array<const platform::Mesh*, 2> models{meshes[0].get(), meshes[1].get()};
    std::array<std::unique_ptr<HandFibre>, 2> pair;
    HandFibre::Read(pair, models, scene, Anchors(shapes, vertices), *vellus);
    ASSERT_TRUE(pair[0] && pair[1]);
    EXPECT_EQ(pair[0]->FibreMesh()->GetName(), "HandLeft fine hair");
    EXPECT_FALSE(pair[1]->Patch()->Enabled()) << "hidden until it follows a hand";
    EXPECT_FLOAT_EQ(pair[0]->Value(1, 5).y, 1) << "the basis";
    EXPECT_FLOAT_EQ(pair[0]->Value(0, 5).w, 0.01f) << "the root's w";
    // Following a hand at Grip 0.5: shown, its columns moved by half the Grip pose.
    renderers[0]->SetBlendShapeWeight(1, 50);
    pair[0]->Fit(renderers[0]);
    EXPECT_TRUE(pair[0]->Patch()->Enabled());
    EXPECT_FLOAT_EQ(pair[0]->Value(2, 7).x, 1 + 0.5f * 0.5f);
    pair[0]->Fit(nullptr);
    EXPECT_FALSE(pair[0]->Patch()->Enabled());

    auto with = [&](const std::function<void(int, std::int32_t&, std::int32_t&, std::vector<std::string>&)>& c) {
        return Anchors(shapes, vertices, c);
    };
    Bytes magic = Anchors(shapes, vertices);
    magic[1] = 'X';
    Bytes trailing = Anchors(shapes, vertices);
    trailing.push_back(7);
    Bytes cut = Anchors(shapes, vertices);
    cut.resize(cut.size() - 1000);
    const struct {
        const char* what;
        Bytes anchors;
        std::string message;
    } cases[] = {
        {"another magic", magic, "Unexpected fibre layout"},
        {"another vertex count", with([](int i, auto& v, auto&, auto&) { if (i == 1) ++v; }),
         "Rebuild the fibre anchors with the current hand"},
        {"another fibre count", with([](int, auto&, auto& f, auto&) { f = 751; }),
         "Rebuild the fibre anchors with the current hand"},
        {"a pose out of order", with([](int i, auto&, auto&, auto& n) { if (i == 0) std::swap(n[3], n[4]); }),
         "Stale hand pose Pinch"},
        {"a pose cut short", cut, "Incomplete hand pose"},
        {"a byte after the right hand", trailing, "Trailing hand data"},
    };
    for (const auto& c : cases) {
        std::array<std::unique_ptr<HandFibre>, 2> p;
        EXPECT_EQ(Failure([&] { HandFibre::Read(p, models, scene, c.anchors, *vellus); }), c.message) << c.what;
        EXPECT_FALSE(p[0] || p[1]) << c.what;
    }
    // The right hand's label out of order.
    Bytes order = Anchors(shapes, vertices);
    for (std::size_t i = 0; i + 9 < order.size(); ++i)
        if (std::string(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(i) + 9) == "HandRight") {
            order[i + 4] = 'L';
            break;
        }
    std::array<std::unique_ptr<HandFibre>, 2> p;
    EXPECT_EQ(Failure([&] { HandFibre::Read(p, models, scene, order, *vellus); }), "Unexpected hand order");
}

// ---- The beard and forelock's sway ---------------------------------------------------------------

class Sway : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
        // The rig's frame: z up, so that the hair's rest hangs straight.
        platform::Transform* spine = &scene.CreateObject("Spine")->GetTransform();
        spine->SetRotation(platform::Quaternion::Euler(-90, 0, 0));
        head = &scene.CreateObject("Neck", spine)->GetTransform();
        beard = platform::Material::Create("Character/MovingHair", "Beard");
        forelock = platform::Material::Create("Character/MovingHair", "Flyaway silk");
        motion.Beard = beard.get();
        motion.Forelock = forelock.get();
    }
    void TearDown() override { scene.Clear(); }
    Vector4 Drift() const { return beard->GetVector("_Drift"); }
    platform::Scene scene;
    platform::Transform* head = nullptr;
    std::unique_ptr<platform::Material> beard, forelock;
    FibreMotion motion;
};

TEST_F(Sway, TheSpringsRestartOnACutAndHoldTheirLimits) {
    auto length = [](Vector4 d) { return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z); };
    motion.Apply(*head, 1.0f / 60);  // the first frame is a cut: at rest, hanging straight down
    EXPECT_LT(length(Drift()), 1e-6f);
    // A sharp start of the head's motion pushes the beard back; it never leaves its limit.
    float most = 0;
    for (int i = 0; i < 20; ++i) {
        head->SetPosition(head->Position() + Vector3{0.03f, 0, 0} * static_cast<float>(i < 10 ? i : 20 - i));
        motion.Apply(*head, 1.0f / 60);
        most = std::max(most, length(Drift()));
    }
    EXPECT_GT(most, 1e-4f) << "it sways";
    EXPECT_LE(most, 0.0031f * 0.79f + 1e-6f) << "within its limit";
    // 0.135 s is no cut; 0.136 s is: the beard is back at rest and its last drift reported as rest.
    head->SetPosition(head->Position() + Vector3{0.05f, 0, 0});
    motion.Apply(*head, 0.135f);
    EXPECT_GT(length(Drift()), 1e-6f);
    motion.Apply(*head, 0.136f);
    EXPECT_LT(length(Drift()), 1e-6f);
    EXPECT_LT(length(beard->GetVector("_LastDrift")), 1e-6f);
    // dt at most 1e-4 leaves the springs but still writes both drifts.
    beard->SetVector("_Drift", {1, 1, 1, 1});
    motion.Apply(*head, 0.00005f);
    EXPECT_LT(length(Drift()), 1e-6f);
}

TEST_F(Sway, AJumpOfTheChinResetsItsSpringAloneAndSpeechIsPassedOn) {
    for (int i = 0; i < 10; ++i) {
        head->SetPosition(head->Position() + Vector3{0.02f, 0, 0});
        motion.Apply(*head, 1.0f / 60);
    }
    ASSERT_GT(motion.Crest().offset.Magnitude(), 1e-5f);
    // Turning the head 70 degrees about its vertical moves the chin anchor (0.137 m ahead) more
    // than 0.14 m but the forelock anchor (0.106 ahead) less: the chin's spring alone restarts.
    const Vector3 crest = motion.Crest().offset;
    head->SetLocalRotation(platform::Quaternion::Euler(0, 0, 70));
    motion.Speech = {0.5f, 0.1f, 0.2f, 0.3f};
    motion.Apply(*head, 1.0f / 60);
    EXPECT_LT(motion.Chin().offset.Magnitude(), 1e-6f) << "the chin's spring back at rest";
    EXPECT_GT(motion.Crest().offset.Magnitude(), 1e-6f) << "the forelock's sways on";
    EXPECT_NE(motion.Crest().offset.x, crest.x);
    EXPECT_EQ(beard->GetVector("_Expression"), (Vector4{0.5f, 0.1f, 0.2f, 0.3f}));
}

}  // namespace
}  // namespace devezer
