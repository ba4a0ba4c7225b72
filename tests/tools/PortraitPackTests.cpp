// The portrait's hair packs as the generator writes them, read by the game's own readers: the
// seven head hair parts of "Character/Groom" with their levels, and the brow and lash strokes of
// "Character/Lids" on the portrait's two skinned renderers.
#include <gtest/gtest.h>

#include <string>

#include "character/GroomDetail.h"
#include "character/LidHair.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/GltfImport.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Generator.h"

using namespace platform;

namespace {

const assetgen::Outputs& Generated() {
    static const assetgen::Outputs out = assetgen::GenerateAll();
    return out;
}

TEST(PortraitPacks, TheGroomReadsIntoSevenPartsWithFineStrandsThinningByLevel) {
    // The head hair comes from the pack only: the model has no hair of its own to skip it.
    const ImportedModel model = ImportGltf(Generated().at("RuzuvodPortrait.glb"), "RuzuvodPortrait");
    for (const auto& node : model.nodes) {
        EXPECT_NE(node.name, "Waves") << "a \"Waves\" child would skip the pack";
        EXPECT_NE(node.name, "Flyaways") << "the pack makes the flyaways";
    }

    Scene scene;
    Transform& head = scene.CreateObject("Portrait")->GetTransform();
    devezer::GroomDetail groom;
    groom.Mount(head, Generated().at("Character/Groom"));
    ASSERT_EQ(groom.Loaded(), 7);
    // The short hair's shell is opaque; the strands over it, at the temples, the hairline and
    // the moustache, and the flyaways (which let the lid strokes in) are fine hair.
    const struct {
        const char* name;
        bool fine;
    } parts[] = {{"Waves", false},  {"Locks", true},    {"Nape", true},        {"Temples", true},
                 {"Fringe", true},  {"Flyaways", true}, {"ShadowLocks", false}};
    for (int p = 0; p < 7; ++p) {
        SCOPED_TRACE(parts[p].name);
        ASSERT_NE(head.Find(parts[p].name), nullptr);
        EXPECT_EQ(groom.Model(p)->GetName(), parts[p].name);
        EXPECT_EQ(groom.Fine(parts[p].name), parts[p].fine);
        EXPECT_EQ(groom.Model(p)->StreamStride(0), 24 + 4) << "one texture channel";
        const int whole = groom.Count(p, 5);
        EXPECT_EQ(whole % 3, 0);
        EXPECT_EQ(groom.Model(p)->GetSubMesh(0).indexCount, whole) << "the whole hair shown first";
        for (int l = 1; l < 6; ++l) EXPECT_LE(groom.Count(p, l - 1), groom.Count(p, l));
        if (parts[p].fine) {
            // A strand of n points is 2n vertices and 6(n - 1) indices; the nearest level has
            // them all, the farthest about a fifth.
            EXPECT_GT(groom.Count(p, 0), 0);
            EXPECT_LT(groom.Count(p, 0), whole / 3);
        }
    }
    EXPECT_GT(groom.Count(1, 5) / 30, 2000) << "thousands of strands over the scalp";
    groom.Select(0);
    EXPECT_EQ(groom.Model(1)->GetSubMesh(0).indexCount, groom.Count(1, 0));
    groom.Dispose();
}

TEST(PortraitPacks, TheLidStrokesGiveTheBrowsAndLashesTheirChannels) {
    Scene scene;
    Transform& head = scene.CreateObject("Portrait")->GetTransform();
    auto* brows = scene.CreateObject("Brows", &head)->AddComponent<SkinnedMeshRenderer>();
    auto* lashes = scene.CreateObject("Lashes", &head)->AddComponent<SkinnedMeshRenderer>();
    devezer::LidHair lids;
    lids.Mount(head, Generated().at("Character/Lids"));
    ASSERT_TRUE(lids.Available());
    EXPECT_EQ(brows->SharedMesh(), lids.Brows());
    EXPECT_EQ(lashes->SharedMesh(), lids.Lashes());
    for (const char* shape : {"Brow", "Focus", "Smile"}) EXPECT_GE(lids.Brows()->GetBlendShapeIndex(shape), 0) << shape;
    // The lashes ride the lids: a blink closes them with the eye.
    for (const char* shape : {"Close", "Focus", "Smile", "LookDown"})
        EXPECT_GE(lids.Lashes()->GetBlendShapeIndex(shape), 0) << shape;
    EXPECT_EQ(lids.Brows()->VertexCount(), 2 * 220 * 4) << "220 hairs of 4 points, two vertices a point";
    EXPECT_EQ(lids.Lashes()->VertexCount(), 2 * 200 * 4);
    lids.Dispose();
}

}  // namespace
