// The apartment's baked files: the files the build wrote are the checked bake, every check holds,
// the bake gives the same bytes every time, and the files stay coupled to the meshes the scene
// file carries.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "character/CameraRoom.h"
#include "character/CarryRoom.h"
#include "character/FingerLight.h"
#include "character/HandFibre.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/Deflate.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/io/Resources.h"
#include "platform/scene/GltfImport.h"
#include "tests/character/TwoHands.h"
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

TEST(BakedApartment, TheHandsLightAndFineHairReadBackOntoTheSceneHands) {
    // The scene's two hands as the game has them once the wrist joint is added: their vertices,
    // their blend shapes in mesh order and two bind poses.
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
    platform::Scene scene;
    platform::Transform& spine = scene.CreateObject("Spine")->GetTransform();
    std::vector<std::unique_ptr<platform::Mesh>> meshes;
    const std::vector<platform::SkinnedMeshRenderer*> hands = devezer::testing::AddHands(scene, spine, [](const char* label) {
        const platform::ImportedMesh& imported = SceneMesh(label);
        auto mesh = std::make_unique<platform::Mesh>(label);
        mesh->SetVertices(imported.positions);
        for (const platform::ImportedShape& s : imported.shapes) mesh->AddBlendShapeFrame(s.name, 100, s.positions);
        return mesh;
    }, meshes);
    const int vertices = meshes[1]->VertexCount();

    // The atlas: every vertex of both hands, the basis and the 42 shapes, the rim pad (index 30)
    // never blended.
    devezer::FingerLight light;
    light.Fit(spine, Bake().files.at("Character/FingerLight"));
    ASSERT_NE(light.Atlas(), nullptr);
    EXPECT_EQ(light.RowsPerPose(), (vertices + 127) / 128);
    EXPECT_EQ(light.Poses(), 43);
    EXPECT_EQ(light.Pad(), 30);
    EXPECT_EQ(hands[0]->SharedMesh(), light.Clone(0));
    // The back of an open hand sees the room nearly whole; a fist shades the skin between the
    // fingers and the palm: the hand's mean light falls well under the open hand's.
    auto mean = [&](int hand, int pose, bool back) {
        const FingerLightBlock& b = Bake().fingerLight[static_cast<std::size_t>(hand)];
        const platform::ImportedMesh& imported = SceneMesh(hand == 0 ? "HandLeft" : "HandRight");
        double sum = 0;
        int n = 0;
        for (int v = 0; v < b.vertices; ++v) {
            if (back && (imported.normals[v].y < 0.8f || imported.positions[v].z > -0.26f)) continue;
            sum += b.rows[(static_cast<std::size_t>(pose * light.RowsPerPose() + v / 128) * 128 + v % 128) * 4] / 255.0;
            ++n;
        }
        return n > 0 ? sum / n : 0.0;
    };
    for (int h = 0; h < 2; ++h) {
        EXPECT_GT(mean(h, 0, true), 0.85) << "the back of the open hand";
        EXPECT_LT(mean(h, 2, false), mean(h, 0, false) - 0.1) << "the fist (Grip)";
    }

    // The fine hair: 752 fibres a hand on the back of the hand past the wrist, lying along the
    // skin, following the hand's shapes.
    platform::Shader* vellus = platform::Shader::Find("Character/Vellus");
    ASSERT_NE(vellus, nullptr);
    std::array<std::unique_ptr<devezer::HandFibre>, 2> fibres;
    const std::vector<std::uint8_t> anchors = platform::Inflate(Bake().files.at("Character/HandFibre"));
    devezer::HandFibre::Read(fibres, {meshes[0].get(), meshes[1].get()}, scene, anchors, *vellus);
    ASSERT_TRUE(fibres[0] && fibres[1]);
    for (int h = 0; h < 2; ++h)
        for (int f = 0; f < devezer::HandFibre::Count; f += 47) {
            const Vector4 root = fibres[h]->Value(0, f), normal = fibres[h]->Value(1, f), flow = fibres[h]->Value(2, f);
            EXPECT_LT(root.z, -0.256f) << "past the wrist's crease";
            EXPECT_GT(normal.y, 0.4f);
            EXPECT_NEAR(normal.x * flow.x + normal.y * flow.y + normal.z * flow.z, 0.0f, 1e-3f) << "along the skin";
        }
    const Vector4 before = fibres[1]->Value(0, 100);
    hands[1]->SetBlendShapeWeight(1, 100);
    fibres[1]->Fit(hands[1]);
    EXPECT_GT(Vector3::Distance({before.x, before.y, before.z},
                                {fibres[1]->Value(0, 100).x, fibres[1]->Value(0, 100).y, fibres[1]->Value(0, 100).z}),
              0.0f)
        << "the roots move with the fist";
    fibres = {};
    light.Dispose();
    scene.Clear();
}
