#pragma once
// A small apartment for the bathroom set: the objects the set looks up where the generated
// apartment has them (the leaves authored on their boxes, without colliders), a floor, and the
// walking capsule standing in the hall on the passage line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/io/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "rendering/BathSuite.h"

namespace devezer::testing {

using platform::Vector3;

class SuiteFixture : public ::testing::Test {
protected:
    // Names of looked-up objects this scene leaves out.
    virtual std::vector<std::string> Leave() const { return {}; }

    void SetUp() override {
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
        platform::Time::Use(&clock);
        clock.maximumDelta = 10;
        platform::Log::Clear();
        const std::vector<std::string> leave = Leave();
        auto has = [&](const std::string& n) {
            return std::find(leave.begin(), leave.end(), n) == leave.end();
        };

        platform::SceneObject* root = scene.CreateObject("Devezer apartment");
        platform::Transform& r = root->GetTransform();
        if (has("Walls and furniture")) {
            platform::SceneObject* walls = scene.CreateObject("Walls and furniture", &r);
            platform::SceneObject* old = scene.CreateObject("Private bathroom", &walls->GetTransform());
            // The stand-in's own wall where the bath door is: the set's leaves replace it.
            scene.CreateObject("Old door line", &old->GetTransform())
                ->AddComponent<platform::BoxCollider>(Vector3{-3.58f, 1, -1.015f}, Vector3{1, 2, 0.1f});
        }
        if (has("PrivateBath")) scene.CreateObject("PrivateBath", &r);
        if (has("BathScreen"))
            scene.CreateObject("BathScreen", &r)->GetTransform().SetPosition({-4.52f, 0, -1.6f});
        for (const char* leaf : {"BathDoor", "BathDoorRight", "WCDoor", "WCDoorRight"})
            if (has(leaf)) {
                const std::string name = leaf;
                const float x = name.ends_with("Right") ? -3.345f : -3.815f;
                const float z = name.starts_with("Bath") ? -1.015f : -2.09f;
                scene.CreateObject(name, &r)->GetTransform().SetPosition({x, 0, z});
            }
        if (has("ShowerGlass")) {
            platform::SceneObject* glass = scene.CreateObject("ShowerGlass", &r);
            glass->AddComponent<platform::MeshFilter>()->SetMesh(quad.get());
            glass->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(pane.get());
        }
        scene.CreateObject("Floor")->AddComponent<platform::BoxCollider>(Vector3{-4, -0.5f, -1},
                                                                         Vector3{12, 1, 12});

        platform::SceneObject* player = scene.CreateObject("Player");
        player->SetLayer(platform::Physics::IgnoreRaycastLayer);
        player->GetTransform().SetPosition({-3.58f, 0.02f, -0.39f});
        body = player->AddComponent<platform::CharacterController>();
        body->SetHeight(1.77f);
        body->SetCenter({0, 0.885f, 0});
        body->SetRadius(0.29f);
        body->SetSkinWidth(0.02f);
        body->SetStepOffset(0.09f);
        body->SetMinMoveDistance(0);

        suite = BathSuite::Install(scene);
    }
    void TearDown() override {
        scene.Clear();
        platform::Time::Use(nullptr);
        platform::Log::Clear();
    }

    // One frame of dt seconds.
    void Frame(float dt = 1.0f / 60) {
        clock.Advance(dt);
        scene.RunPhase(platform::Phase::Update);
        scene.RunPhase(platform::Phase::LateUpdate);
        scene.EndFrame();
    }
    // Walks the capsule along the passage line toward -z in 60 Hz steps at 1 m/s for up to
    // distance metres; where it got to.
    Vector3 WalkIn(float distance) {
        const float step = 1.0f / 60;
        for (float done = 0; done < distance; done += step) body->Move({0, -0.02f, -step});
        return body->GetTransform().Position();
    }
    platform::SceneObject* Find(const char* name) const { return scene.Find(name); }

    platform::Clock clock;
    std::unique_ptr<platform::Mesh> quad = platform::Primitives::Quad();
    std::unique_ptr<platform::Material> pane = platform::Material::Create("Engine/Unlit", "Scene glass");
    platform::Scene scene;
    platform::CharacterController* body = nullptr;
    BathSuite* suite = nullptr;
};

}  // namespace devezer::testing
