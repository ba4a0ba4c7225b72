#include "app/Game.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLayer.h"
#include "platform/audio/AudioSource.h"
#include "character/BedroomWalk.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/gui/GuiLayer.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/render/PostProcess.h"
#include "platform/render/RenderLayer.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneLoader.h"

namespace devezer {

namespace {
// A short two-note chime when the stand-in opens, so a person can hear that sound works.
void AddStandInTone(platform::SceneObject& camera) {
    constexpr int rate = 32000;
    std::vector<float> tone(rate * 3 / 4);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const float hz = t < 0.25f ? 523.25f : 784.0f;
        const float fade = std::min(1.0f, static_cast<float>(i) / 160) * std::exp(-4 * std::fmod(t, 0.25f));
        tone[i] = 0.3f * fade * std::sin(2 * std::numbers::pi_v<float> * hz * t);
    }
    auto clip = platform::AudioClip::Create("Stand-in tone", static_cast<int>(tone.size()), 1, rate);
    clip->SetData(tone);
    auto* source = camera.AddComponent<platform::AudioSource>();
    source->SetClip(clip);
    source->Play();
}

}  // namespace

void AddPlatformLayers(platform::Engine& engine) {
    engine.AddLayer(std::make_unique<platform::RenderLayer>());
    engine.AddLayer(std::make_unique<platform::GuiLayer>());
    engine.AddLayer(std::make_unique<platform::AudioLayer>());
}

void RegisterSceneComponents() {
    using platform::ComponentSettings;
    using platform::SceneObject;
    platform::ComponentRegistry::Register("RuzuvodPlayer", [](SceneObject& o, const ComponentSettings& s) {
        auto* p = o.AddComponent<RuzuvodPlayer>();
        p->model = s.Transform("model");
        p->duvet = s.Object("duvet");
        p->topThrow = s.Object("topThrow");
        p->bedCup = s.Object("bedCup");
        p->basin = s.Object("basin");
        p->shoes = s.Object("shoes");
        p->sinkCup = s.Object("sinkCup");
        p->bag = s.Object("bag");
        return p;
    });
    // A global post volume holding the effects the scene names (their values come later).
    platform::ComponentRegistry::Register("PostProcessVolume", [](SceneObject& o, const ComponentSettings& s) {
        auto* v = o.AddComponent<platform::PostProcessVolume>();
        if (s.Bool("bloom")) v->profile.bloom.emplace();
        if (s.Bool("colorAdjustments")) v->profile.colorAdjustments.emplace();
        if (s.Bool("vignette")) v->profile.vignette.emplace();
        return v;
    });
    platform::ComponentRegistry::Register("BedroomWalk", [](SceneObject& o, const ComponentSettings& s) {
        auto* w = o.AddComponent<BedroomWalk>();
        w->view = s.Transform("view");
        return w;
    });
}

namespace {
std::string ScenePath() {
    const std::string& path = platform::Application::ScenePath();
    return path.empty() ? std::string(SceneResource) : path;
}
}  // namespace

void ReadGameAhead() {
    // The models the controller's creation loads, in the order it loads them (some are
    // optional and may be absent).
    static constexpr const char* models[] = {
        "BedroomDetails", "RuzuvodVessels", "BedroomFinish", "Cabinet",         "Retreat",
        "RoomsFinish",    "WalkingOutfit",  "RuzuvodHandPoses", "RuzuvodPortrait", "BedTable",
    };
    platform::SceneLoader::ReadAhead(ScenePath());
    for (const char* model : models) platform::SceneLoader::ReadAhead(model);
}

void CheckResourceFolders(const std::filesystem::path& assets, const std::filesystem::path& generated) {
    struct Folder {
        const char* what;
        const std::filesystem::path& path;
        const char* marker;  // a file the folder always holds
        const char* holds;
    };
    const Folder folders[] = {
        {"assets", assets, "Siddur/Prayers.txt",
         "the game's hand-made resources: the assets folder of its source, with Siddur, Study, Character and "
         "Interiors in it"},
        {"generated", generated, "Apartment.glb",
         "the resources the build generates: the assets folder of a build (build/<preset>/assets), with the "
         "apartment scene Apartment.glb in it"},
    };
    for (const Folder& f : folders) {
        if (f.path.empty()) continue;
        std::error_code ec;
        const std::string named = "The " + std::string(f.what) + " folder \"" + f.path.string() + "\"";
        const std::string should = ": --" + std::string(f.what) + " should name " + f.holds + ".";
        if (!std::filesystem::is_directory(f.path, ec))
            throw platform::InvalidDataError(named + " is not a folder" + should);
        if (!std::filesystem::is_regular_file(f.path / f.marker, ec))
            throw platform::InvalidDataError(named + " does not hold the game's files (it has no " +
                                             std::string(f.marker) + ")" + should);
    }
}

void BuildGame(platform::Scene& scene) {
    // What was read ahead and not taken goes once the game is built, or failed to be.
    struct Drop {
        ~Drop() { platform::SceneLoader::DropReadAhead(); }
    } drop;
    RegisterSceneComponents();
    platform::SceneLoader::Load(scene, ScenePath());
    platform::SceneObject* camera = scene.Find("Main Camera");
    platform::SceneObject* body = scene.Find("Player");
    if (!camera || !body) throw platform::InvalidDataError("The apartment scene has no Main Camera or Player");
    AddStandInTone(*camera);
}

}  // namespace devezer
