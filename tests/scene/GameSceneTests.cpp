// The game starts in the generated apartment: the scene's player object gets the morning's
// controller and walking component with every scene reference set, and the controller finds
// the rig of the man in bed.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/io/Resources.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneLoader.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Generator.h"

using namespace platform;

TEST(GameScene, ThePlayerOfTheApartmentWakesWithItsSceneReferencesAndRig) {
    Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    devezer::RegisterSceneComponents();
    const assetgen::Outputs files = assetgen::GenerateAll();
    Scene scene;
    SceneLoader::LoadBytes(scene, files.at(assetgen::SceneFile), "Apartment");

    SceneObject* player = scene.Find("Player");
    ASSERT_NE(player, nullptr);
    auto* p = player->GetComponent<devezer::RuzuvodPlayer>();
    auto* walk = player->GetComponent<devezer::BedroomWalk>();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->view, &scene.Find("Main Camera")->GetTransform());
    EXPECT_FALSE(walk->Enabled()) << "the walk waits until he stands up";
    EXPECT_EQ(p->model.Get(), &scene.Find("Bed body")->GetTransform());
    EXPECT_EQ(p->bedCup.Get(), scene.Find("NetilahCup"));
    EXPECT_EQ(p->basin.Get(), scene.Find("WashBasin"));
    EXPECT_EQ(p->sinkCup.Get(), scene.Find("WashingCup"));
    EXPECT_EQ(p->bag.Get(), scene.Find("TowelBag"));
    EXPECT_EQ(p->shoes.Get(), scene.Find("Shoes"));
    EXPECT_EQ(p->duvet.Get(), scene.Find("Bedroom/Duvet"));
    EXPECT_EQ(p->topThrow.Get(), scene.Find("Bedroom/Throw"));
    // The rig the controller finds at creation.
    EXPECT_EQ(p->spine.Get(), &scene.Find("RuzuvodRig/Spine")->GetTransform());
    EXPECT_EQ(p->covers.Get(), &scene.Find("RuzuvodRig/FootHem")->GetTransform());
    EXPECT_TRUE(p->head && p->right && p->left && p->awakeEyes && p->sleepingEyes);
    const Vector3 eye = p->initialPosition;
    EXPECT_NEAR(eye.x, -0.15f - 1.159f, 1e-4f);
    EXPECT_NEAR(eye.y, 0.68f + 0.98f, 1e-4f);
    EXPECT_NEAR(eye.z, -0.683f + 0.74f, 1e-4f);
}

TEST(GameScene, CloningTheSleepersSpineCarriesItsHandsBonesIntoTheCopy) {
    // The walking body clones the bed spine with its skinned hands once he stands up.
    const assetgen::Outputs files = assetgen::GenerateAll();
    Scene scene;
    SceneLoader::LoadBytes(scene, files.at(assetgen::SceneFile), "Apartment");
    SceneObject* spine = scene.Find("RuzuvodRig/Spine");
    ASSERT_NE(spine, nullptr);
    SceneObject* walking = scene.CreateObject("Hips");
    SceneObject* copy = scene.Instantiate(*spine, &walking->GetTransform(), false);
    Transform* fore = copy->GetTransform().Find("RightArm/RightForearm");
    ASSERT_NE(fore, nullptr);
    auto* hand = fore->Find("HandRight")->Owner().GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(hand, nullptr);
    ASSERT_EQ(hand->Bones().size(), 1u);
    EXPECT_EQ(hand->Bones()[0], fore) << "the copy's hand follows the copy's forearm";
    EXPECT_EQ(hand->SharedMesh()->GetBlendShapeIndex("Palms"), 33);
    // The copy keeps the hand's mesh alive on its own.
    scene.DestroyImmediate(scene.Find("Bed body"));
    EXPECT_NE(hand->SharedMesh(), nullptr);
}
