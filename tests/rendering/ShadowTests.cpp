// The shadow silhouettes (the pack, the matching, the vessels' copies) and the wall occlusion.
#include <gtest/gtest.h>

#include "platform/core/Errors.h"
#include "platform/core/Transform.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "rendering/ApartmentShadows.h"
#include "rendering/StationaryLights.h"
#include "tests/rendering/RenderingFixture.h"

namespace devezer::testing {
namespace {

using platform::ShadowCastingMode;
using platform::Vector3;

// --- The wall test, worked from the walls' table ------------------------------------------------

TEST(WallOcclusion, WhatTheFirstWallHidesFromTheBedroom) {
    // The first wall: x = -2.49, along z from -3.386 to 3.386, its door from z 0.348 to 1.752
    // under a lintel at 2.306. The eye stands in the bedroom, east of it.
    const Sightlines::Opening& wall = Sightlines::Walls()[0];
    const Vector3 eye{0, 1.6f, 1};
    struct Case {
        const char* what;
        Vector3 lo, hi;
        bool doorSeen, hidden;
    } cases[] = {
        // Seen through the door: visible while the door is in view, hidden once it is not.
        {"through the door", {-4, 0, 1}, {-3, 1, 1.2f}, true, false},
        {"through the door, door out of view", {-4, 0, 1}, {-3, 1, 1.2f}, false, true},
        // Projects onto the wall south of the door: hidden with the door in view too.
        {"beside the door", {-4, 0, -2}, {-3, 1, -1.5f}, true, true},
        // Reaches above 2.74 m on the wall: seen over it.
        {"above the wall", {-4, 0, -2}, {-3, 3, -1.5f}, false, false},
        // Crosses the wall plane (beyond -2.505): never hidden by it.
        {"straddling the wall", {-2.5f, 0, -2}, {-2, 1, -1.5f}, false, false},
        // On the eye's side of the wall.
        {"in the bedroom", {-1, 0, -2}, {-0.5f, 1, -1.5f}, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Sightlines::Hides(wall, c.doorSeen, eye, c.lo, c.hi), c.hidden) << c.what;
    // An eye in the wall's plane (within 0.029 m) is behind no wall.
    EXPECT_FALSE(Sightlines::Hides(wall, false, {-2.47f, 1.6f, -1}, {-4, 0, -2}, {-3, 1, -1.5f}));
}

TEST(WallOcclusion, OpeningsAreMadeAsTheTableSays) {
    const Sightlines::Opening& w = Sightlines::Walls()[1];  // z = -1.015, door x -4.05 .. -3.11
    EXPECT_EQ(w.axis, 2);
    EXPECT_EQ(w.lateral, 0);
    EXPECT_FLOAT_EQ(w.lo, -5.946f);
    EXPECT_FLOAT_EQ(w.hi, -2.574f);
    EXPECT_FLOAT_EQ(w.doorL, -4.082f);
    EXPECT_FLOAT_EQ(w.doorR, -3.078f);
    EXPECT_FLOAT_EQ(w.lintel, 2.183f);
    EXPECT_FLOAT_EQ(w.door.Size().x, 1.051f);
    EXPECT_FLOAT_EQ(w.door.Size().y, 2.255f);
    EXPECT_FLOAT_EQ(w.door.Size().z, 0.12f);
    // A wall without a door has a door box too low to count.
    EXPECT_LT(Sightlines::Walls()[2].door.Size().y, 0.3f);
}

// --- The pack ------------------------------------------------------------------------------------

struct Part {
    int side, count;
};
struct Record {
    std::string key;
    int sceneVertices = 3, sceneSubMeshes = 1, sceneIndices = 3;
    std::vector<Part> parts{{2, 3}};
    std::vector<std::uint16_t> indices{0, 1, 2};
    int vertices = 3;
};

std::vector<std::uint8_t> Pack(const std::vector<Record>& records, bool end = true) {
    platform::BinaryWriter w;
    for (const Record& r : records) {
        w.WriteString(r.key);
        w.WriteI32(r.sceneVertices);
        w.WriteI32(r.sceneSubMeshes);
        w.WriteI32(r.sceneIndices);
        w.WriteI32(r.vertices);
        w.WriteI32(static_cast<int>(r.parts.size()));
        bool textured = false;
        for (const Part& p : r.parts) w.WriteI32(p.side), w.WriteI32(p.count), textured |= p.side < 0;
        for (int v = 0; v < r.vertices; ++v) {
            w.WriteF32(static_cast<float>(v == 1));
            w.WriteF32(static_cast<float>(v == 2));
            w.WriteF32(0);
            for (std::int8_t c : {0, 127, 0, 0}) w.WriteI8(c);
            if (textured) w.WriteF32(0), w.WriteF32(0);
        }
        for (std::uint16_t i : r.indices) w.WriteU16(i);
    }
    if (end) w.WriteString("");
    return platform::DeflateRaw(w.Bytes());
}

class Silhouettes : public RenderingFixture {
protected:
    // A scene piece named like its mesh, with one slot.
    platform::MeshRenderer* Thing(const std::string& name) { return Piece(name, {Source("plain")}); }
    ApartmentShadows* Install() { return ApartmentShadows::Install(*scene->CreateObject("Lighting")); }
    static platform::Renderer* SilhouetteOf(const platform::Renderer& r) {
        for (int i = 0; i < r.Owner().GetTransform().ChildCount(); ++i) {
            platform::SceneObject& child = r.Owner().GetTransform().GetChild(i)->Owner();
            if (child.Name() == "Shadow silhouette") return child.GetComponent<platform::MeshRenderer>();
        }
        return nullptr;
    }
};

TEST_F(Silhouettes, MatchingRenderersThrowTheirShadowsThroughTheirSilhouettes) {
    platform::MeshRenderer* chair = Thing("Chair");
    platform::MeshRenderer* stool = Thing("Stool");
    platform::MeshRenderer* wrongCount = Thing("Shelf");
    platform::MeshRenderer* twoSided = Thing("Screen");
    twoSided->SetShadowCasting(ShadowCastingMode::TwoSided);
    Record shelf{.key = "Shelf@Shelf"};
    shelf.sceneVertices = 4;
    Put("Interiors/Shadows", Pack({{.key = "Chair@Chair"},
                                   {.key = "Stool@Stool", .parts = {{0, 3}}},
                                   shelf,
                                   {.key = "Screen@Screen"},
                                   {.key = "Nothing@Nothing"}}));
    ApartmentShadows* shadows = Install();
    ASSERT_NE(shadows, nullptr);
    EXPECT_EQ(shadows->Pairs().size(), 2u);

    platform::Renderer* k = SilhouetteOf(*chair);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->ShadowCasting(), ShadowCastingMode::ShadowsOnly);
    EXPECT_EQ(chair->ShadowCasting(), ShadowCastingMode::Off);
    EXPECT_EQ(k->SharedMaterial()->GetName(), "Apartment depth 2");
    EXPECT_FLOAT_EQ(k->SharedMaterial()->GetFloat("_Cull"), 2);
    EXPECT_EQ(SilhouetteOf(*stool)->SharedMaterial()->GetName(), "Apartment depth 0");
    // Counts that disagree with the scene, and a two-sided caster: skipped, their own shadows kept.
    EXPECT_EQ(SilhouetteOf(*wrongCount), nullptr);
    EXPECT_EQ(wrongCount->ShadowCasting(), ShadowCastingMode::On);
    EXPECT_EQ(SilhouetteOf(*twoSided), nullptr);
    EXPECT_EQ(twoSided->ShadowCasting(), ShadowCastingMode::TwoSided);

    // One depth material per side across the apartment.
    EXPECT_EQ(shadows->Opaque(2), k->SharedMaterial());

    // The silhouette follows its renderer; disabling the silhouettes gives the shadows back.
    chair->SetEnabled(false);
    shadows->LateUpdate();
    EXPECT_FALSE(k->Enabled());
    chair->SetEnabled(true);
    shadows->LateUpdate();
    EXPECT_TRUE(k->Enabled());
    shadows->SetEnabled(false);
    EXPECT_EQ(chair->ShadowCasting(), ShadowCastingMode::On);
    EXPECT_FALSE(k->Enabled());
}

TEST_F(Silhouettes, APackThatCannotBeReadLeavesEveryShadowAsItWas) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> pack;
        const char* message;
    } cases[] = {
        {"a side past the scene's sub-meshes", Pack({{.key = "Chair@Chair", .parts = {{-2, 3}}}}),
         "Invalid shadow silhouette Chair@Chair"},
        {"a side above 2", Pack({{.key = "Chair@Chair", .parts = {{3, 3}}}}), "Invalid shadow silhouette Chair@Chair"},
        {"an index past the vertices", Pack({{.key = "Chair@Chair", .indices = {0, 1, 3}}}),
         "Invalid shadow silhouette Chair@Chair"},
        {"no end record", Pack({{.key = "Chair@Chair"}}, false), "Incomplete shadow silhouette pack"},
    };
    for (const Case& c : cases) {
        scene->Clear();
        platform::Log::Clear();
        platform::MeshRenderer* chair = Thing("Chair");
        Put("Interiors/Shadows", c.pack);
        ApartmentShadows* shadows = Install();
        ASSERT_NE(shadows, nullptr) << c.what;
        EXPECT_TRUE(shadows->Pairs().empty()) << c.what;
        EXPECT_EQ(SilhouetteOf(*chair), nullptr) << c.what;
        EXPECT_EQ(chair->ShadowCasting(), ShadowCastingMode::On) << c.what;
        const auto log = platform::Log::Entries();
        ASSERT_FALSE(log.empty()) << c.what;
        EXPECT_EQ(log.back().message, c.message) << c.what;
    }
}

TEST_F(Silhouettes, AnAlphaTestedSideDrawsWithTheScenesOwnMaterial) {
    platform::MeshRenderer* plant = Thing("Fern");
    Put("Interiors/Shadows", Pack({{.key = "Fern@Fern", .parts = {{-1, 3}}}}));
    Install();
    platform::Renderer* k = SilhouetteOf(*plant);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->SharedMaterial(), plant->SharedMaterial());
    EXPECT_TRUE(k->DrawnMesh()->HasAttribute(platform::VertexAttribute::TexCoord0));
}

TEST_F(Silhouettes, TheVesselsCopiesTakeTheirSilhouettesBeforeAndAfterTheInstall) {
    platform::MeshRenderer* cup = Thing("NetilahCup");
    platform::Mesh* mesh = cup->Owner().GetComponent<platform::MeshFilter>()->GetMesh();
    auto copy = [&](const char* name) {
        platform::SceneObject* c = scene->CreateObject(name);
        auto* filter = c->AddComponent<platform::MeshFilter>();
        filter->SetMesh(mesh);
        c->AddComponent<platform::MeshRenderer>()->SetSharedMaterials(cup->SharedMaterials());
        return filter;
    };
    platform::MeshFilter* early = copy("Ceramic");
    Put("Interiors/Shadows", Pack({{.key = "NetilahCup@NetilahCup"}}));
    Install();
    platform::Renderer* earlyShadow = SilhouetteOf(*early->Owner().GetComponent<platform::MeshRenderer>());
    ASSERT_NE(earlyShadow, nullptr);
    EXPECT_EQ(earlyShadow->DrawnMesh(), SilhouetteOf(*cup)->DrawnMesh());

    platform::MeshFilter* late = copy("Ceramic");
    ApartmentShadows::Carry(late);
    EXPECT_NE(SilhouetteOf(*late->Owner().GetComponent<platform::MeshRenderer>()), nullptr);
    // A copy that throws no shadow, or of another mesh, gets none.
    platform::MeshFilter* dark = copy("Ceramic");
    dark->Owner().GetComponent<platform::MeshRenderer>()->SetShadowCasting(ShadowCastingMode::Off);
    ApartmentShadows::Carry(dark);
    EXPECT_EQ(SilhouetteOf(*dark->Owner().GetComponent<platform::MeshRenderer>()), nullptr);
    platform::MeshRenderer* other = Thing("Saucer");
    ApartmentShadows::Carry(other->Owner().GetComponent<platform::MeshFilter>());
    EXPECT_EQ(SilhouetteOf(*other), nullptr);
}

TEST_F(Silhouettes, TheGeneratedPackReadsAndMatchesTheApartment) {
    // The pack the generator writes is read whole by the game's reader and names the vessels.
    const auto file = platform::Resources::LoadBytes("Interiors/Shadows");
    ASSERT_TRUE(file.has_value());
    const std::vector<SilhouetteRecord> records = ReadSilhouettePack(platform::Inflate(*file));
    EXPECT_GT(records.size(), 50u);
    int vessels = 0;
    for (const SilhouetteRecord& r : records)
        vessels += r.key == "NetilahCup@BedCup" || r.key == "WashBasin@Basin" || r.key == "WashingCup@SinkCup";
    EXPECT_EQ(vessels, 3);
}

TEST(StaticLampShadows, TheFixedInteriorByNameAndNoDrawingOnOpenGles) {
    EXPECT_TRUE(StationaryLights::Stays("BackWall"));
    EXPECT_TRUE(StationaryLights::Stays("Chair Woven seat cloth"));
    EXPECT_TRUE(StationaryLights::Stays("GoldCordWest"));
    EXPECT_FALSE(StationaryLights::Stays("backwall"));
    EXPECT_FALSE(StationaryLights::Stays("WashBasin"));
    platform::GraphicsCaps caps;
    caps.api = platform::GraphicsApi::OpenGLES3;
    caps.reversedDepth = true;
    platform::Device::SetGraphics(caps);
    EXPECT_FALSE(StationaryLights::Supported());
    platform::Device::SetGraphics({});
}

}  // namespace
}  // namespace devezer::testing
