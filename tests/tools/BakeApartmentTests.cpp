// The apartment's baked files: the files the build wrote are the checked bake, every check holds,
// the bake gives the same bytes every time, and the files stay coupled to the meshes the scene
// file carries.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "character/CameraRoom.h"
#include "character/CarryRoom.h"
#include "platform/io/Resources.h"
#include "platform/scene/GltfImport.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Generator.h"
#include "tools/bake/Apartment.h"

using namespace bake;

namespace {

const BakeInputs& Inputs() {
    static const BakeInputs in = ApartmentInputs();
    return in;
}

const Baked& Bake() {
    static const Baked b = BakeAll(Inputs());
    return b;
}

const platform::ImportedMesh& SceneMesh(const std::string& node) {
    static const assetgen::Outputs generated = assetgen::GenerateAll();
    static const platform::ImportedModel scene = platform::ImportGltf(generated.at(assetgen::SceneFile), "Apartment");
    for (const platform::ImportedNode& n : scene.nodes)
        if (n.name == node && n.mesh >= 0) return scene.meshes[n.mesh];
    throw std::runtime_error("no mesh on " + node);
}

}  // namespace

TEST(BakedApartment, EveryCheckHolds) {
    std::vector<std::string> notes;
    const std::vector<std::string> problems = CheckBake(Bake(), Inputs(), &notes);
    for (const std::string& p : problems) ADD_FAILURE() << p;
    // The scene carries every file the game requires at start-up and on the main road.
    for (const char* path :
         {"Interiors/BasinWalk", "Interiors/BagWalk", "Interiors/Lens", "Interiors/Visibility",
          "Interiors/Irradiance", "Interiors/Incident", "Interiors/Spectrum", "Interiors/Spread", "Armholes",
          "Interiors/Duvet", "Character/FaceCloth", "Character/WetPoints", "Character/PalmLevel",
          "Study/Garments"})
        EXPECT_TRUE(Bake().files.count(path)) << path;
}

TEST(BakedApartment, BuildWroteTheCheckedBytes) {
    // The files in the generated asset folder are those of this bake, found by resource path.
    platform::Resources::SetRoots({DEVEZER_GENERATED_DIR});
    for (const auto& [path, bytes] : Bake().files) {
        const auto onDisk = platform::Resources::LoadBytes(path);
        ASSERT_TRUE(onDisk.has_value()) << path;
        EXPECT_TRUE(*onDisk == bytes) << path;
    }
}

TEST(BakedApartment, SameBytesOnEveryBake) {
    const Baked again = BakeAll(ApartmentInputs());
    ASSERT_EQ(again.files.size(), Bake().files.size());
    for (const auto& [path, bytes] : Bake().files) EXPECT_TRUE(again.files.at(path) == bytes) << path;
}

TEST(BakedApartment, ClearanceAndCameraSpaceAtKeyPlaces) {
    const Baked& b = Bake();
    // The fields as the walk reads them.
    const devezer::CarryRoom basin(b.files.at("Interiors/BasinWalk"), false), bag(b.files.at("Interiors/BagWalk"), true);
    // Standing at the washstand with the basin: its far rim clears the tap and the mirror.
    const float washstand = basin.Gap({-5.1f, 0, -0.055f}, {0, 0, -1});
    EXPECT_GE(washstand, 0.02f);
    EXPECT_LT(washstand, 0.40f);  // and the wall is near
    // Walking into the wardrobe with the basin in front: overlap.
    EXPECT_LT(basin.Gap({-1.66f, 0, -0.75f}, {0, 0, -1}), 0);
    // The bag at the left side, the body walking north along the bedroom's west wall: the bag
    // is in the wall; walking south it hangs free in the room.
    EXPECT_LT(bag.Gap({-2.2f, 0, 0.2f}, {0, 0, 1}), 0);
    EXPECT_GT(bag.Gap({-2.2f, 0, 0.2f}, {0, 0, -1}), 0.3f);
    // The camera field as the follow camera reads it: open space in the rooms, nothing outside
    // or in the walls.
    const devezer::CameraRoom lens(b.files.at("Interiors/Lens"));
    EXPECT_NEAR(lens.Distance({0, 1.5f, 0}), 0.91f, 0.02f);         // above the bed
    EXPECT_EQ(lens.Distance({4.0f, 1.5f, 0}), 0);                   // outside the east wall
    EXPECT_EQ(lens.Distance({-2.49f, 1.5f, -1.0f}), 0);             // in wall 1
    EXPECT_NEAR(lens.Distance({-1.0f, 0.4f, 0.0f}), 0.4f, 0.02f);  // above the floor
}

TEST(BakedApartment, LightWhereTheSunFallsAndShadeBehindTheFurniture) {
    const std::array<LightVolume, 5> v{Bake().light[0], Bake().light[1], Bake().light[2], Bake().light[3],
                                       Bake().light[4]};
    // Through the east window the low sun crosses over the bed onto the wall behind it.
    const RoomLightSample patch = SampleVolumes(v, {-0.85f, 1.0f, -1.84f}, {0, 0, 1});
    EXPECT_GT(patch.sun, 0.8f);
    // The bed stands between the window and the floor beside its head: no sun there.
    EXPECT_LT(SampleVolumes(v, {-0.85f, 0.02f, -1.3f}, {0, 1, 0}).sun, 0.05f);
    // The same wall toward the window, out of the sun, is lit less.
    const RoomLightSample aside = SampleVolumes(v, {1.8f, 1.0f, -1.84f}, {0, 0, 1});
    EXPECT_LT(aside.sun, 0.05f);
    EXPECT_LT(aside.diffuse.x, patch.diffuse.x);
    // Deep in the hall, behind the washstand's corner, less light than in the sunlit bedroom.
    const RoomLightSample bedroom = SampleVolumes(v, {0, 1.5f, 0}, {0, 1, 0});
    const RoomLightSample corner = SampleVolumes(v, {-6.3f, 0.5f, -0.8f}, {0, 1, 0});
    EXPECT_LT(corner.diffuse.y, bedroom.diffuse.y);
    // Light faces the window: a wall facing it gets more than one facing away.
    EXPECT_GT(SampleVolumes(v, {0, 1.5f, 0}, {1, 0, 0}).diffuse.z, SampleVolumes(v, {0, 1.5f, 0}, {-1, 0, 0}).diffuse.z);
    // Inside the wardrobe the volumes hold nothing.
    EXPECT_LT(SampleVolumes(v, {-1.8f, 1.2f, -1.6f}, {0, 1, 0}).share, 0.1f);
}

TEST(BakedApartment, MeshCouplingSurvivesTheSceneFile) {
    // The duvet as the game imports it, fitted as the bedding fits it, matches the contact map.
    const platform::ImportedMesh& duvet = SceneMesh("FittedDuvet");
    std::vector<Vector3> rest;
    for (Vector3 p : duvet.positions) rest.push_back(FreeFold(p));
    EXPECT_NO_THROW(ReadQuiltMap(Bake().files.at("Interiors/Duvet"), rest));
    // The skin beads follow the imported hands' blend shapes, 42 in mesh order in each block.
    const BeadHands beads = ReadSkinBeads(Bake().files.at("Character/WetPoints"));
    for (const auto& [hand, node] : {std::pair{&beads.right, "HandRight"}, std::pair{&beads.left, "HandLeft"}}) {
        std::vector<std::string> names;
        for (const platform::ImportedShape& s : SceneMesh(node).shapes) names.push_back(s.name);
        EXPECT_EQ(names.size(), 42u) << node;
        EXPECT_NO_THROW(CheckBeadPoses(*hand, names)) << node;
    }
}
