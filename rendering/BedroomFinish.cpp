// The bedroom's furnishing models.
//
// Sections: install and dress; the pieces; colouring by name; teardown.
#include "rendering/BedroomFinish.h"

#include <initializer_list>
#include <optional>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneLoader.h"
#include "rendering/LightAndCloth.h"
#include "rendering/RenderingNames.h"

namespace devezer {

using platform::Color;

namespace {

bool Is(const std::string& s, std::initializer_list<const char*> list) {
    for (const char* x : list)
        if (s == x) return true;
    return false;
}

constexpr std::uint32_t Rgb(int r, int g, int b) {
    return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}
Color Unpack(std::uint32_t c) { return {(c >> 16 & 255) / 255.0f, (c >> 8 & 255) / 255.0f, (c & 255) / 255.0f, 1}; }

void SwitchOff(platform::SceneObject* object) {
    if (!object) return;
    if (auto* r = object->GetComponent<platform::Renderer>()) r->SetEnabled(false);
}

// A descendant of root by name, root included, inactive ones too.
platform::SceneObject* Descendant(platform::SceneObject& root, const std::string& name) {
    if (root.Name() == name) return &root;
    for (const auto& child : root.Children())
        if (platform::SceneObject* found = Descendant(*child, name)) return found;
    return nullptr;
}

bool IsWood(const std::string& label) {
    return label.starts_with("walnut") || label.starts_with("honey") || label.starts_with("oak") ||
           label.starts_with("dark") || label.starts_with("ashwood");
}

std::uint32_t WoodColour(const std::string& label, const std::string& target) {
    if (target == "Bookshelf") return label.starts_with("walnut") ? Rgb(103, 65, 44) : Rgb(147, 96, 65);
    if (label.starts_with("dark")) return Rgb(105, 62, 39);
    if (label.starts_with("walnut")) return Rgb(153, 92, 54);
    if (label.starts_with("honey")) return Rgb(159, 98, 57);
    return Rgb(179, 124, 80);
}

// The colour a label takes on a target, when the table has one.
std::optional<std::uint32_t> NamedColour(const std::string& target, const std::string& label) {
    if (target == "IvorySham") return label == "linen" ? Rgb(243, 231, 212) : Rgb(213, 185, 142);
    if (Is(target, {"Chair", "BackWall"})) {
        if (label == "teal") return Rgb(51, 79, 80);
        if (label == "pine") return Rgb(35, 59, 64);
    }
    if (target == "Folded socks") return label == "ink" ? Rgb(32, 39, 56) : Rgb(48, 56, 74);
    if (target == "Folded trousers") return label == "denim" ? Rgb(69, 72, 88) : Rgb(44, 48, 64);
    if (target == "Folded shirt") {
        if (label == "paper") return Rgb(212, 210, 207);
        if (label == "linen") return Rgb(165, 166, 167);
        if (label == "milk") return Rgb(236, 232, 226);
    }
    if (Is(target, {"Throw", "FittedThrow"})) {
        if (label == "pot") return Rgb(188, 130, 59);
        if (label == "saffron") return Rgb(178, 126, 60);
        if (label == "paper") return Rgb(128, 81, 44);
        if (label == "linen") return Rgb(196, 150, 83);
    }
    if (target == "OakBolster" && label == "saffron") return Rgb(197, 138, 64);
    if (target == "TurnedBed" && label == "linen") return Rgb(233, 220, 198);
    if (Is(target, {"BathLinen", "BathTextile", "HallScarf"})) {
        if (label == "sea") return Rgb(45, 82, 84);
        if (label == "denim") return Rgb(57, 75, 101);
        if (label == "navy") return Rgb(39, 59, 82);
        if (label == "saffron") return Rgb(199, 149, 86);
        if (label == "linen") return Rgb(234, 213, 173);
    }
    if (Is(target, {"ShowerHerbs", "CascadingIvy", "LibraryIvy"})) {
        if (label == "leaf") return Rgb(66, 83, 43);
        if (label == "grass") return Rgb(113, 133, 72);
        if (label == "moss") return Rgb(118, 128, 67);
        if (label == "pine") return Rgb(52, 70, 41);
    }
    if (Is(target, {"WovenStorage", "BoundVolumes"}) && Is(label, {"brass", "gold"})) return Rgb(189, 147, 90);
    if (Is(target, {"Duvet", "FittedDuvet"})) {
        if (label == "sea") return Rgb(46, 64, 94);
        if (label == "wave") return Rgb(56, 71, 104);
        if (label == "paper") return Rgb(225, 206, 173);
    }
    return std::nullopt;
}

}  // namespace

// --- Install and dress ----------------------------------------------------------------------------------

BedroomFinish* BedroomFinish::Install(platform::Scene& scene) {
    const std::shared_ptr<platform::Model> model = platform::Model::Load("BedroomFinish");
    if (!model || scene.Find(ObjectName)) return nullptr;
    platform::SceneObject* placed = model->Instantiate(scene);
    placed->GetTransform().SetPositionAndRotation({}, platform::Quaternion::Identity());
    placed->SetName(ObjectName);
    BedroomFinish* finish = placed->AddComponent<BedroomFinish>();
    finish->Dress();
    return finish;
}

void BedroomFinish::Dress() {
    platform::Scene& scene = GetScene();
    for (auto [path, into, linear] : {std::tuple{"RevuWalnut", &walnut, false}, std::tuple{"RevuTwill", &twill, false}})
        if (auto texture = platform::Texture2D::Shared(path, linear)) {
            *into = texture.get();
            textures.push_back(std::move(texture));
        }
    if (platform::Shader* shader = platform::Shader::Find(names::voileShader); shader && shader->IsSupported())
        voile = std::make_unique<platform::Material>(shader, "Window linen");

    for (const char* old : {"Bed", "BedBrasswork", "Pillows", "CurtainL", "CurtainR", "AlarmClock", "DeskAccessories"})
        SwitchOff(scene.Find(old));
    if (platform::SceneObject* cap = scene.Find("Bedroom/Kippah"); cap && cap->GetTransform().Position().y > 1.6f)
        cap->GetTransform().SetPosition({1.91f, 1.755f, -1.646f});
    PlaceCabinet(scene);
    PlaceNook(scene);
    PlaceBathTextiles(scene);
    PrintPrayerBook(scene);

    for (platform::Renderer* r : Owner().GetComponentsInChildren<platform::Renderer>()) {
        if (r->Owner().Name() == "Voile") {
            if (voile) r->SetSharedMaterial(voile.get());
            r->SetShadowCasting(platform::ShadowCastingMode::Off);
            continue;
        }
        Finish(*r);
    }
    for (platform::MeshRenderer* r : scene.FindComponents<platform::MeshRenderer>(true))
        if (Is(r->Owner().Name(), {"Duvet", "FittedDuvet", "Throw", "FittedThrow", "Bookshelf", "WovenStorage",
                                   "BoundVolumes", "BackWall", "Chair", "Wardrobe", "Hooks", "Window", "BookcasePlants"}))
            Finish(*r);
}

// --- The pieces ------------------------------------------------------------------------------------------

void BedroomFinish::PlaceCabinet(platform::Scene& scene) {
    platform::SceneObject* wardrobe = scene.Find("Wardrobe");
    if (!wardrobe) return;
    const std::shared_ptr<platform::Model> cabinet = platform::Model::Load("Cabinet");
    if (!cabinet) return;
    platform::SceneObject* placed = cabinet->Instantiate(scene, &GetTransform());
    placed->GetTransform().SetLocalPositionAndRotation({}, platform::Quaternion::Identity());
    placed->SetName("Haberdashery");
    SwitchOff(scene.Find("Chair"));
    SwitchOff(wardrobe);
}

void BedroomFinish::PlaceNook(platform::Scene& scene) {
    if (!scene.Find("SouthWall")) return;
    const std::shared_ptr<platform::Model> retreat = platform::Model::Load("Retreat");
    if (!retreat) return;
    platform::SceneObject* nook = retreat->Instantiate(scene, &GetTransform());
    nook->SetName("Reading nook");
    const std::pair<const char*, const char*> replaced[] = {{"Reading bench", "Bench"}, {"Hanging rail", "Hooks"},
                                                            {"Saddlebag", "Bag"},       {"Calamondin", "FloorPlant"},
                                                            {"Green shade", "DeskLamp"}, {"Soumak", "Kilim"}};
    for (const auto& [piece, old] : replaced)
        if (Descendant(*nook, piece)) SwitchOff(scene.Find(old));
}

void BedroomFinish::PlaceBathTextiles(platform::Scene& scene) {
    platform::SceneObject* bath = scene.Find("PrivateBath");
    if (!bath) return;
    const std::shared_ptr<platform::Model> rooms = platform::Model::Load("RoomsFinish");
    if (!rooms) return;
    platform::SceneObject* placed = rooms->Instantiate(scene, &GetTransform());
    platform::SceneObject* screen = nullptr;
    if (platform::SceneObject* parent = bath->Parent()) {
        for (const auto& sibling : parent->Children())
            if (sibling->Name() == "BathScreen") screen = sibling.get();
    } else {
        for (const auto& root : scene.Roots())
            if (root->Name() == "BathScreen") screen = root.get();
    }
    platform::SceneObject* textile = Descendant(*placed, "BathTextile");
    platform::Renderer* screenRenderer = screen ? screen->GetComponent<platform::Renderer>() : nullptr;
    if (textile && screenRenderer) {
        if (auto* r = textile->GetComponent<platform::Renderer>()) Finish(*r);
        textile->GetTransform().SetParent(&screen->GetTransform(), true);
        screenRenderer->SetEnabled(false);
    } else if (textile) {
        textile->SetActive(false);
    }
}

void BedroomFinish::PrintPrayerBook(platform::Scene& scene) {
    platform::SceneObject* sheets = Descendant(Owner(), "SiddurPages");
    // The printed book on the desk takes these sheets over where it can, so the print is read
    // from its file only if it is drawn.
    std::unique_ptr<platform::Texture2D> print = platform::Texture2D::LoadUnread("RevuPages");
    auto* renderer = sheets ? sheets->GetComponent<platform::Renderer>() : nullptr;
    if (renderer && print && renderer->SharedMaterial(0)) {
        pages = renderer->SharedMaterial(0)->Copy();
        pages->SetName("Printed siddur");
        pages->SetTexture(names::baseMap, print.get());
        pages->SetTextureScale(names::baseMap, {1, 1});
        pages->SetTextureOffset(names::baseMap, {0, 0});
        pages->SetColor(names::baseColor, Color::White());
        pages->SetFloat(names::smoothness, 0.152f);
        textures.push_back(std::move(print));
        renderer->SetSharedMaterial(pages.get());
        SwitchOff(scene.Find("SiddurOpen"));
        return;
    }
    if (sheets) sheets->SetActive(false);
    if (platform::SceneObject* binding = Descendant(Owner(), "LeatherSiddur")) binding->SetActive(false);
}

// --- Colouring by name ----------------------------------------------------------------------------------

void BedroomFinish::Finish(platform::Renderer& renderer) {
    const std::string& target = renderer.Owner().Name();
    const bool clothTarget = Is(target, {"Duvet", "FittedDuvet", "Throw", "FittedThrow", "OakBolster", "IvorySham",
                                         "HallScarf", "BathTextile", "BathLinen"});
    const bool duvet = Is(target, {"Duvet", "FittedDuvet"});
    std::vector<platform::Material*> list = renderer.SharedMaterials();
    for (platform::Material*& slot : list) {
        if (!slot) continue;
        const std::string label = slot->GetName();
        const bool wood = IsWood(label);
        std::optional<std::uint32_t> colour = wood ? WoodColour(label, target) : NamedColour(target, label);
        if (!colour) continue;
        auto& made = finishes[{slot, *colour}];
        if (!made) {
            if (!wood && clothTarget) {
                made = duvet ? LightAndCloth::Fabric(label, *colour, 0.63f, 0.26f, label == "sea" ? 2.0f : 0.0f)
                             : LightAndCloth::Fabric(label, *colour, 0.51f, 0.21f, 0);
            }
            if (!made) {
                made = slot->Copy();
                made->SetName(label);
                made->SetColor(names::baseColor, Unpack(*colour));
                if (wood && walnut) {
                    made->SetTexture(names::baseMap, walnut);
                    made->SetTextureScale(names::baseMap, {0.94f, 2.04f});
                    made->SetFloat(names::smoothness, 0.425f);
                } else if (!wood && (target == "TurnedBed" || clothTarget) && twill) {
                    made->SetTexture(names::baseMap, twill);
                    made->SetTextureScale(names::baseMap, {2.46f, 2.46f});
                    made->SetFloat(names::smoothness, 0.225f);
                }
            }
        }
        slot = made.get();
    }
    renderer.SetSharedMaterials(list);
    if (target != "FittedDuvet") return;
    for (int i = 0; i < renderer.MaterialCount(); ++i) {
        const platform::Material* m = renderer.SharedMaterial(i);
        if (!m || !Is(m->GetName(), {"sea", "wave"})) continue;
        platform::MaterialPropertyBlock check;
        renderer.GetPropertyBlock(check, i);
        check.SetFloat(names::check, 3);
        renderer.SetPropertyBlock(check, i);
    }
}

// --- Teardown -------------------------------------------------------------------------------------------

void BedroomFinish::OnDestroy() {
    finishes.clear();
    voile.reset();
    pages.reset();
    textures.clear();
}

}  // namespace devezer
