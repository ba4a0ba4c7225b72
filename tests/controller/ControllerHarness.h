#pragma once
// A headless morning: the player object with the controller, a walking component that
// arrives at once (or walks at its own pace), and recording stand-ins for the sound, the doors,
// the washing rigs and the towel. Frames run through the scene's phases on a test clock; while a
// prayer is recited the audio output moves with it, as it does in a headless run, so the voice
// plays on (the rest of the time nothing here listens to it, and mixing the room's sound every
// frame would cost the tests more than all they check).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <filesystem>
#include <vector>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "choreography/OutfitShelf.h"
#include "clothing/Linen.h"
#include "controller/ObjectGlow.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/io/Resources.h"
#include "rendering/BathSuite.h"
#include "washing/WashingPose.h"

namespace devezer::testing {

using Cue = RuzuvodAudio::Cue;
using Flow = RuzuvodAudio::Flow;

class RecordingAudio : public RuzuvodAudio {
public:
    void Awake() override {}  // it only records: no sources, no clips to make
    void Play(Cue sound, float gain) override {
        played.emplace_back(sound, gain);
        if (clock) playedAt.push_back(*clock);
    }
    void Water(Flow f, float a, float full) override {
        flow = f;
        amount = a;
        fullness = full;
        ++waterCalls;
        if (clock) waters.push_back({*clock, f, a, full});
    }
    int Count(Cue cue) const {
        return static_cast<int>(std::count_if(played.begin(), played.end(), [&](auto& p) { return p.first == cue; }));
    }
    std::vector<std::pair<Cue, float>> played;
    Flow flow = Flow::Quiet;
    float amount = 0, fullness = 0;
    int waterCalls = 0;
    // When set, every call also records the action clock it was made at.
    const float* clock = nullptr;
    std::vector<float> playedAt;
    struct WaterCall {
        float at;
        Flow flow;
        float amount, fullness;
    };
    std::vector<WaterCall> waters;
};

// A picking pass that draws nothing and shows object `id` everywhere while `ready`.
class ShownPick : public ActiveObjects {
public:
    explicit ShownPick(RuzuvodPlayer& p) : ActiveObjects(p, Inert{}) {}
    bool Ready(int) const override { return ready; }
    int Read(platform::Vector2) override { return id; }
    bool ready = true;
    int id = 1;
};

// Gives p a ShownPick in place of its picking pass.
inline ShownPick& ShowPick(RuzuvodPlayer& p) {
    auto pick = std::make_unique<ShownPick>(p);
    ShownPick& shown = *pick;
    p.activeObjects = std::move(pick);
    return shown;
}

// Walks a guided walk in one frame: arrives on the stand point facing the look direction.
class ArrivingWalk : public BedroomWalk {
public:
    void Guide(platform::Vector3 destination, platform::Vector3 look) override {
        BedroomWalk::Guide(destination, look);
        ++guides;
    }
    void Face(platform::Vector3 forward, float dt) override {
        BedroomWalk::Face(forward, dt);
        lastFace = forward;
    }
    void RestoreOrbit(float heading, float tilt, float high, float length) override { ++orbits; }
    void LookAround(platform::Vector2 delta) override { looked += delta; }
    void Update() override {
        if (!guiding || paused) return;
        const platform::Vector3 at = GetTransform().Position();
        GetTransform().SetPosition({goal.x, at.y, goal.z});
        Face(arriveLooking, 1);
        Stop();
    }
    int guides = 0;
    int orbits = 0;
    platform::Vector3 lastFace{};
    platform::Vector2 looked{};  // the look drags, summed
};

class RecordingSuite : public BathSuite {
public:
    void SetDoors(bool bathOpen, bool wcOpen) override {
        BathSuite::SetDoors(bathOpen, wcOpen);
        doors.emplace_back(bathOpen, wcOpen);
    }
    void Sample(float outer, float inner) override {
        BathSuite::Sample(outer, inner);
        samples.emplace_back(outer, inner);
    }
    std::vector<std::pair<bool, bool>> doors;
    std::vector<std::pair<float, float>> samples;
};

class RecordingRig : public WashingPose {
public:
    RecordingRig() : WashingPose(nullptr, nullptr, nullptr, nullptr) {}
    void Hide() override { ++hides; }
    void StoreBasin(platform::Transform&) override { ++stores; }
    void BeginPlaybackWater() override { ++playbacks; }
    void ResumeWater() override { ++resumes; }
    int hides = 0, stores = 0, playbacks = 0, resumes = 0;
};

class RecordingTowel : public Linen {
public:
    void Hang(bool force) override { ++hangs; }
    int hangs = 0;
};

class RecordingAvatar : public WalkingAvatar {
public:
    void SetOutfit(bool d, int step, bool p) override {
        WalkingAvatar::SetOutfit(d, step, p);
        outfits.push_back({d, step, p});
    }
    struct Outfit {
        bool dressed;
        int shoeStep;
        bool packed;
    };
    std::vector<Outfit> outfits;
};

// The scene objects a controller must be given before it wakes: the rig model lying in bed with
// its named children, and the seven props, each named as the scene names it.
struct BedReferences {
    platform::SceneObject *model = nullptr, *spine = nullptr, *neck = nullptr;
    platform::SceneObject *duvet = nullptr, *topThrow = nullptr, *bedCup = nullptr, *basin = nullptr,
                          *shoes = nullptr, *sinkCup = nullptr, *bag = nullptr;

    void Build(platform::Scene& scene, platform::Vector3 bedAt = {}) {
        auto child = [&](platform::SceneObject* parent, const char* name) {
            return scene.CreateObject(name, &parent->GetTransform());
        };
        model = scene.CreateObject("Bed model");
        model->GetTransform().SetPosition(bedAt);
        platform::SceneObject* rig = child(model, "RuzuvodRig");
        spine = child(rig, "Spine");
        child(rig, "FootHem");
        neck = child(spine, "Neck");
        child(neck, "OpenEyes");
        child(neck, "ClosedEyes");
        for (const char* side : {"Right", "Left"}) {
            platform::SceneObject* arm = child(spine, (std::string(side) + "Arm").c_str());
            arm->GetTransform().SetLocalPosition({side[0] == 'R' ? 0.19f : -0.19f, 0, 0.46f});
            child(arm, (std::string(side) + "Forearm").c_str())->GetTransform().SetLocalPosition({0, 0, -0.29f});
        }
        child(spine, "Nightshirt");
        duvet = scene.CreateObject("Duvet");
        topThrow = scene.CreateObject("Throw");
        bedCup = scene.CreateObject("Bed cup");
        basin = scene.CreateObject("Basin");
        shoes = scene.CreateObject("Shoes");
        sinkCup = scene.CreateObject("Sink cup");
        bag = scene.CreateObject("Bag");
    }
    void Give(RuzuvodPlayer& p) const {
        p.model = model ? &model->GetTransform() : nullptr;
        p.duvet = duvet;
        p.topThrow = topThrow;
        p.bedCup = bedCup;
        p.basin = basin;
        p.shoes = shoes;
        p.sinkCup = sinkCup;
        p.bag = bag;
    }
};

// Walk: ArrivingWalk, or BedroomWalk itself to walk at its own pace (straight lines: the test
// scene has no colliders).
template <class Player = RuzuvodPlayer, class Walk = ArrivingWalk>
class Morning {
public:
    // roots: the resource folders, when not the game's own.
    explicit Morning(bool withShelf = false, std::vector<std::filesystem::path> roots = {}) {
        platform::Time::Use(&clock);
        platform::Input::Use(&input);
        if (roots.empty()) roots = {DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR};  // the game's own tables
        platform::Resources::SetRoots(std::move(roots));
        clock.maximumDelta = 10;
        if (withShelf) {
            platform::SceneObject* furnishings = scene.CreateObject("Revu furnishings");
            scene.CreateObject("Haberdashery", &furnishings->GetTransform());
        }
        references.Build(scene);
        shoes = references.shoes;
        bedCup = references.bedCup;
        basin = references.basin;
        sinkCup = references.sinkCup;
        platform::SceneObject* body = scene.CreateObject("Player");
        // Where the apartment's player object stands: the spot he gets up to beside the bed.
        body->GetTransform().SetPosition({-0.866f, 0.02f, -0.542f});
        body->SetActive(false);  // the references are set before the controller wakes
        walk = body->AddComponent<Walk>();
        avatar = scene.CreateObject("Avatar", &body->GetTransform())->AddComponent<RecordingAvatar>();
        walk->SetAvatar(avatar);
        player = body->AddComponent<Player>();
        references.Give(*player);
        body->SetActive(true);
        audio = body->AddComponent<RecordingAudio>();
        player->sounds = audio;
        suite = scene.CreateObject("Doors")->AddComponent<RecordingSuite>();
        player->suite = suite;
        auto rig = std::make_unique<RecordingRig>();
        bedside = rig.get();
        player->bedside = std::move(rig);
        rig = std::make_unique<RecordingRig>();
        washstand = rig.get();
        player->washstand = std::move(rig);
        // The recording towel takes the place of the real one, whose cloth goes at once.
        if (player->towel && player->towel->Drape()) scene.DestroyImmediate(player->towel->Drape());
        auto linen = std::make_unique<RecordingTowel>();
        towel = linen.get();
        player->towel = std::move(linen);
    }
    ~Morning() {
        scene.Clear();
        platform::Time::Use(nullptr);
        platform::Input::Use(nullptr);
    }

    void Frame(float dt = 1.0f / 60) {
        clock.Advance(dt);
        input.BeginFrame();
        if (player && player->Reciting()) output.Step(platform::Time::UnscaledDelta());
        scene.RunPhase(platform::Phase::Update);
        scene.RunPhase(platform::Phase::LateUpdate);
        scene.EndFrame();
        platform::Audio::Current().Refresh();
    }
    void Send(Command cmd, float dt = 1.0f / 60) {
        player->pending = cmd;
        Frame(dt);
    }
    // Runs frames while the condition holds, at most limit of them; false when it still holds.
    bool RunWhile(const std::function<bool()>& condition, int limit = 100000, float dt = 1.0f / 60) {
        for (int i = 0; i < limit; ++i) {
            if (!condition()) return true;
            Frame(dt);
        }
        return !condition();
    }
    void Place(platform::Vector3 at) { player->GetTransform().SetPosition(at); }
    // Turns the body to face `look` at the walk's own turning rate, a second at a time.
    void Turn(platform::Vector3 look) {
        for (int i = 0; i < 8 && !walk->Aligned(look); ++i) walk->Face(look, 1);
    }

    platform::Clock clock;
    platform::InputState input;
    platform::NullAudio output{platform::Audio::Current()};
    platform::Scene scene;
    Player* player = nullptr;
    Walk* walk = nullptr;
    RecordingAvatar* avatar = nullptr;
    RecordingAudio* audio = nullptr;
    RecordingSuite* suite = nullptr;
    RecordingRig* bedside = nullptr;
    RecordingRig* washstand = nullptr;
    RecordingTowel* towel = nullptr;
    BedReferences references;
    platform::SceneObject *shoes = nullptr, *bedCup = nullptr, *basin = nullptr, *sinkCup = nullptr;
};

}  // namespace devezer::testing
