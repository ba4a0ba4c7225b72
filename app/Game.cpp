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
#include "content/VisualLine.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/gui/Font.h"
#include "platform/gui/Gui.h"
#include "platform/gui/GuiLayer.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/io/Device.h"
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

// A parchment card with a line in each of the interface's scripts, so a person can see that
// text works until the study interface draws its own.
class StandInCard final : public platform::Component {
public:
    void Awake() override {
        title = platform::Font::Load("Study/BayitTitle");
        text = platform::Font::Load("Study/BayitText");
        russian = platform::Font::Load("Study/BayitRuText");
    }
    void OnGui() override {
        using platform::Gui;
        if (!Gui::IsRepaint() || !title || !text || !russian) return;
        const float scale = std::max(0.5f, static_cast<float>(platform::Device::ScreenHeight()) / 720.0f);
        platform::MatrixScope keep;
        Gui::Scale({scale, scale});
        const platform::Color parchment{1, 0.974f, 0.912f, 1}, print{0.067f, 0.164f, 0.174f, 1};
        Gui::DrawRect({21, 30, 336, 152}, {0.008f, 0.035f, 0.06f, 0.23f}, 15);
        Gui::DrawRect({24, 24, 330, 150}, parchment, 12);
        Gui::DrawRect({39, 24, 300, 3}, {0.977f, 0.795f, 0.509f, 1}, 1);
        Gui::Label({44, 36, 290, 40}, "A weekday morning",
                   {.font = title.get(), .fontSize = 25, .alignment = platform::TextAlign::MiddleLeft,
                    .textColor = {0.568f, 0.289f, 0.102f, 1}});
        Gui::Label({44, 80, 290, 36}, VisualLine("בוקר של יום חול"),
                   {.font = title.get(), .fontSize = 24, .alignment = platform::TextAlign::MiddleRight, .textColor = print});
        Gui::Label({44, 122, 290, 36}, "Утро буднего дня",
                   {.font = russian.get(), .fontSize = 20, .alignment = platform::TextAlign::MiddleLeft, .textColor = print});
    }

private:
    std::unique_ptr<platform::Font> title, text, russian;
};

// The current step's task card and the action's progress, so a person can follow the morning
// at the keyboard until the study interface draws its action bar.
class StandInMorning final : public platform::Component {
public:
    void Awake() override {
        player = Owner().GetComponent<RuzuvodPlayer>();
        text = platform::Font::Load("Study/BayitText");
        bold = platform::Font::Load("Study/BayitBold");
    }
    void OnGui() override {
        using platform::Gui;
        if (!Gui::IsRepaint() || !player || !text || !bold) return;
        const RuzuvodPlayer& p = *player;
        const float scale = std::max(0.5f, static_cast<float>(platform::Device::ScreenHeight()) / 720.0f);
        platform::MatrixScope keep;
        Gui::Scale({scale, scale});
        const platform::Color ink{0.067f, 0.164f, 0.174f, 1}, brass{0.977f, 0.795f, 0.509f, 1};
        const bool dressing = p.stage == Stage::Dress && !p.WardrobeOpen();
        const Page card = p.TaskPage(p.stage, dressing ? -1 : p.count, p.bathroomRoute);
        Gui::DrawRect({24, 560, 520, 128}, {1, 0.974f, 0.912f, 0.94f}, 12);
        Gui::Label({44, 568, 480, 36}, card.action, {.font = bold.get(), .fontSize = 22, .textColor = ink});
        Gui::Label({44, 602, 480, 40}, card.hint,
                   {.font = text.get(), .fontSize = 15, .wordWrap = true, .textColor = ink});
        Gui::DrawRect({44, 646, 480, 6}, {0.8f, 0.78f, 0.72f, 1}, 3);
        Gui::DrawRect({44, 646, 480 * p.Progress(), 6}, brass, 3);
        Gui::Label({44, 656, 480, 26}, p.retry > 0 ? Refusal(p) : "E act   Q left   Space walk there   .  step",
                   {.font = text.get(), .fontSize = 14, .textColor = ink});
    }

private:
    static std::string Refusal(const RuzuvodPlayer& p) {
        if (!p.Nearby()) return "Move closer to interact.";
        const std::string side = p.RightNext() ? "right" : "left";
        if (p.stage == Stage::Footwear) return "Try the " + side + " shoe. Right on first, left tied first.";
        if (p.WardrobeOpen()) return "Try the " + side + " side. Look for the gold highlight.";
        return "Try the " + side + " hand. Alternate after each pour.";
    }

    RuzuvodPlayer* player = nullptr;
    std::unique_ptr<platform::Font> text, bold;
};
}  // namespace

void AddPlatformLayers(platform::Engine& engine) {
    engine.AddLayer(std::make_unique<platform::RenderLayer>());
    engine.AddLayer(std::make_unique<platform::GuiLayer>());
    engine.AddLayer(std::make_unique<platform::AudioLayer>());
}

void PlaceBedsideChair(platform::Scene& scene) {
    if (scene.Find("Bedside chair")) return;
    platform::SceneObject* spine = scene.Find("RuzuvodRig/Spine");
    const std::shared_ptr<platform::Model> table = platform::Model::Load("BedTable");
    if (!spine || !table) return;
    platform::SceneObject* station = scene.CreateObject("Bedside chair");
    station->GetTransform().SetPosition(spine->GetTransform().Position() + platform::Vector3{1.031f, -0.68f, 0.057f});
    for (platform::MeshFilter* filter : table->Root().GetComponentsInChildren<platform::MeshFilter>(true)) {
        const bool rack = filter->Owner().Name() == "Rack";
        platform::SceneObject* piece = scene.Instantiate(filter->Owner(), &station->GetTransform(), false);
        piece->SetName(rack ? "Table Rack" : "Chair " + filter->Owner().Name());
        piece->GetTransform().SetLocalPositionAndRotation({}, platform::Quaternion::Euler(-90, 0, 0));
        if (rack) piece->GetTransform().SetPosition({-5.615f, 0.704f, -0.298f});
    }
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
    platform::ComponentRegistry::Register("BedroomWalk", [](SceneObject& o, const ComponentSettings& s) {
        auto* w = o.AddComponent<BedroomWalk>();
        w->view = s.Transform("view");
        return w;
    });
}

void BuildGame(platform::Scene& scene) {
    RegisterSceneComponents();
    const std::string& path = platform::Application::ScenePath();
    platform::SceneLoader::Load(scene, path.empty() ? std::string(SceneResource) : path);
    platform::SceneObject* camera = scene.Find("Main Camera");
    platform::SceneObject* body = scene.Find("Player");
    if (!camera || !body) throw platform::InvalidDataError("The apartment scene has no Main Camera or Player");
    AddStandInTone(*camera);
    camera->AddComponent<StandInCard>();
    body->AddComponent<StandInMorning>();
    PlaceBedsideChair(scene);
}

}  // namespace devezer
