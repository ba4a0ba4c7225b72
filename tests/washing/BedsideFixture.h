#pragma once
// The bedside washing as the game sets it up, without the controller: the generated apartment
// with the man in bed, the vessels in their finishes, the chair with the basin and the cup, and
// the seated rig; the body sits turned to the chair as it does through the six pours. Frames run
// on a clock of their own at a fixed step. Null graphics device; main thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/Shader.h"
#include "platform/render/null/NullBackend.h"
#include "platform/scene/SceneLoader.h"
#include "washing/VesselFinish.h"
#include "washing/WashChair.h"
#include "washing/WashingPose.h"

namespace devezer::fixture {

class Bedside {
public:
    // wrists: give the forearms their wrist joints first, as the praying wrists do at start-up;
    // device: the graphics device to draw on (the null one without).
    explicit Bedside(bool wrists = true, std::unique_ptr<platform::Backend> device = nullptr) {
        platform::Graphics::Start(device ? std::move(device) : std::make_unique<platform::NullBackend>());
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        platform::Shader::ClearCache();
        platform::Time::Use(&clock);
        clock.captureDelta = 1.0f / 60;
        platform::SceneLoader::Load(scene, "Apartment");
        spine = &scene.Find("RuzuvodRig/Spine")->GetTransform();
        rig = spine->Parent();
        if (wrists)
            for (const char* fore : {"RightForearm", "LeftForearm"})
                if (platform::Transform* f = spine->FindDeep(fore))
                    scene.CreateObject("Wrist", f)->GetTransform().SetLocalPosition({0, 0, -0.245f});
        cup = scene.Find("NetilahCup");
        basin = scene.Find("WashBasin");
        VesselFinish::Install(cup, basin, scene.Find("WashingCup"));
        chair = std::make_unique<WashChair>(*spine, cup->GetTransform(), basin->GetTransform());
        pose = std::make_unique<WashingPose>(spine, &cup->GetTransform(), &basin->GetTransform(), nullptr);
        // Taken up: the rig's copies stand in for the scene's vessels.
        VesselFinish::PickUp(cup);
        basin->SetActive(false);
        Sit();
    }
    ~Bedside() {
        pose.reset();
        chair.reset();
        scene.Clear();
        platform::Time::Use(nullptr);
        platform::Graphics::Stop();
    }
    Bedside(const Bedside&) = delete;
    Bedside& operator=(const Bedside&) = delete;

    // Upright and turned to the chair, slid toward it and leaning 19.8 degrees over the basin.
    void Sit() {
        spine->SetLocalPositionAndRotation({}, platform::Quaternion::Identity());
        spine->SetPosition(rig->Position() + WashChair::Lean);
        spine->SetRotation(WashChair::Facing * platform::Quaternion::AngleAxis(19.8f - 90, {1, 0, 0}));
        pose->Turn = WashChair::Facing;
    }
    // One frame of step seconds of pour index at progress t.
    void Pour(int index, float t, float step) {
        clock.captureDelta = step;
        clock.Advance(step);
        pose->Delta = step;
        Sit();
        pose->Show(index, t);
        platform::Graphics::RunDeferred();  // the device work the frame's end runs
    }

    platform::Clock clock;
    platform::Scene scene;
    platform::Transform* spine = nullptr;
    platform::Transform* rig = nullptr;
    platform::SceneObject* cup = nullptr;
    platform::SceneObject* basin = nullptr;
    std::unique_ptr<WashChair> chair;
    std::unique_ptr<WashingPose> pose;
};

// The washstand rig on the bed rig's body stood up before the washstand: the sink cup, and the
// basin as the carried basin.
struct Standing {
    // device: the graphics device to draw on (the null one without).
    explicit Standing(std::unique_ptr<platform::Backend> device = nullptr) : bedside(true, std::move(device)) {
        // The walking body's frames: the spine's parent is the facing pitched -90 degrees about x,
        // so that the spine's local identity stands upright.
        const platform::Quaternion facing = platform::Quaternion::AngleAxis(180, {0, 1, 0});
        bedside.rig->SetPositionAndRotation({-5.1f, 1.0f, 0.1f}, facing * platform::Quaternion::AngleAxis(-90, {1, 0, 0}));
        bedside.spine->SetLocalPositionAndRotation({}, platform::Quaternion::Identity());
        sink = bedside.scene.Find("WashingCup");
        rig = std::make_unique<WashingPose>(bedside.spine, &sink->GetTransform(), nullptr, &bedside.basin->GetTransform());
    }
    ~Standing() { rig.reset(); }
    // Advances the clock and the rig's step by step seconds.
    void Step(float step) {
        bedside.clock.Advance(step);
        rig->Delta = step;
    }
    Bedside bedside;
    platform::SceneObject* sink = nullptr;
    std::unique_ptr<WashingPose> rig;
};

// Expects got within tolerance (metres) of want, naming what was placed.
inline void ExpectNear(platform::Vector3 got, platform::Vector3 want, float tolerance, const char* what) {
    EXPECT_LT(platform::Vector3::Distance(got, want), tolerance)
        << what << ": (" << got.x << ", " << got.y << ", " << got.z << ")";
}

// FNV-1a over the bits of floats.
struct Hash {
    std::uint64_t value = 1469598103934665603ull;
    void Add(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) value = (value ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
    }
    void Add(platform::Vector3 v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    void Add(platform::Quaternion q) {
        Add(q.x);
        Add(q.y);
        Add(q.z);
        Add(q.w);
    }
};

}  // namespace devezer::fixture
