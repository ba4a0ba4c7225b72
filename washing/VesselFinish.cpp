// The vessel finishes: the five glazes and metals, the towel fabrics of the sink cup, the model
// meshes put on the scene's vessels, and the still water in the cups.
#include "washing/VesselFinish.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/scene/AssetHold.h"
#include "platform/scene/SceneLoader.h"
#include "rendering/LightAndCloth.h"
#include "rendering/RoomLight.h"
#include "washing/CupShape.h"
#include "washing/CupTowels.h"
#include "washing/WashChair.h"
#include "washing/WaterSection.h"

namespace devezer {

using platform::Vector3;
using platform::Vector4;

namespace {

// Apply adds these to get the sub-mesh count it demands: 5 for a plain vessel, 5 + 3 = 8 for the
// one with the towel.
constexpr int finishCount = 5, towelCount = 3;

// One finish of the palette, in sub-mesh order.
struct Glaze {
    const char* label;
    platform::Color colour;
    float metal, polish;
    bool enamel;
};
// The order is fixed by the model meshes, since entry i paints sub-mesh i. The last entry doubles
// as the still water's material when the clear water shader is missing, and its label matters
// beyond this file: WashChair and WashingPose search a vessel's materials for "wave".
constexpr Glaze glazes[finishCount] = {
    {"Peacock glaze", {0.068f, 0.371f, 0.424f, 1}, 0.102f, 0.643f, true},
    {"Chased brass", {0.892f, 0.647f, 0.305f, 1}, 0.76f, 0.592f, false},
    {"Celadon slip", {0.434f, 0.762f, 0.67f, 1}, 0.056f, 0.558f, true},
    {"Pomegranate", {0.849f, 0.248f, 0.118f, 1}, 0.133f, 0.726f, false},
    {"wave", {0.294f, 0.653f, 0.767f, 1}, 0.092f, 0.875f, false},
};

// The towel wrapped round the sink cup: label, colour (red in the high byte), nap, scale.
struct Towel {
    const char* label;
    std::uint32_t rgb;
    float nap, scale;
};
constexpr Towel towels[towelCount] = {
    {"Warm cotton", 0xEFE7CF, 0.58f, 0.107f},
    {"Bottle green", 0x225157, 0.48f, 0.105f},
    {"Wheat", 0xD79D51, 0.55f, 0.125f},
};

// The shared mesh of the model's first mesh filter named id, inactive ones included.
platform::MeshFilter* Shape(const platform::Model& model, std::string_view id) {
    for (platform::MeshFilter* f : model.Root().GetComponentsInChildren<platform::MeshFilter>(true))
        if (f->Owner().Name() == id) return f;
    return nullptr;
}

// Keeps what a model's object draws with alive for as long as the object it was given to.
void HoldAssets(const platform::SceneObject& from, platform::SceneObject& to) {
    const auto* held = from.GetComponent<platform::AssetHold>();
    if (!held) return;
    // A vessel that already has a hold keeps it and gains the new assets; nothing it held before
    // is let go.
    auto* hold = to.GetComponent<platform::AssetHold>();
    if (!hold) hold = to.AddComponent<platform::AssetHold>();
    for (const auto& asset : held->Held()) hold->Hold(asset);
}

}  // namespace

// Defined here and not in the header because the header only declares WaterSection, and the
// unique_ptr to it needs the complete type.
VesselFinish::VesselFinish() = default;
VesselFinish::~VesselFinish() = default;

platform::MeshRenderer* VesselFinish::RestingWater() const { return restingWater.Get(); }

void VesselFinish::Install(platform::SceneObject* bedCup, platform::SceneObject* basin, platform::SceneObject* sinkCup) {
    if (!bedCup || !basin || !sinkCup || bedCup->GetComponent<VesselFinish>()) return;
    const std::shared_ptr<platform::Model> models = platform::Model::Load("RuzuvodVessels");
    if (!models) return;
    // The search comes before the component is added, so a bed cup without this material is left
    // untouched and does not count as already installed.
    const platform::Material* wave = nullptr;
    if (const auto* r = bedCup->GetComponent<platform::Renderer>())
        for (platform::Material* m : r->SharedMaterials())
            if (m && m->GetName() == "wave") {
                wave = m;
                break;
            }
    if (!wave) return;

    auto* finish = bedCup->AddComponent<VesselFinish>();
    // Paint must run before the first Apply, which does nothing until the palette has all its
    // finishes.
    finish->Paint(*wave);
    auto apply = [&](platform::SceneObject& vessel, std::string_view id, bool hasWater, bool towel) {
        platform::MeshFilter* shape = Shape(*models, id);
        if (!shape || !shape->GetMesh()) return;
        // The model pointer is local to Install and is gone at its end, so the vessel takes over
        // the model's assets before it is given the mesh.
        HoldAssets(shape->Owner(), vessel);
        finish->Apply(vessel, shape->GetMesh(), hasWater, towel);
    };
    apply(*bedCup, "BedCup", true, false);
    apply(*basin, "Basin", false, false);
    apply(*sinkCup, "SinkCup", true, true);

    platform::Transform& sink = sinkCup->GetTransform();
    // This reads the bed cup's rotation as the scene has it. The WashChair constructor turns that
    // cup, so Install after the chair would give the sink cup a different turn.
    sink.SetRotation(CupShape::AtSink * bedCup->GetTransform().Rotation());
    // Seat comes after the new mesh and the rotation, because both move the centre of the bounds
    // that it places.
    WashChair::Seat(sink, WashChair::CleanCup);
    if (const auto* r = sinkCup->GetComponent<platform::Renderer>()) {
        // Read after Apply, so the towel corners get the slots the cup now draws with: finishes
        // first, then the towel fabrics.
        const std::vector<platform::Material*> paints = r->SharedMaterials();
        CupTowels::Place(sink, paints, WashChair::CleanCup, CupShape::AtSink);
    }
}

platform::Texture* VesselFinish::Texture(const char* path, bool linear) {
    std::shared_ptr<platform::Texture2D> t = platform::Texture2D::Shared(path, linear);
    if (!t) return nullptr;
    // The glazes share their maps: each is held once.
    if (std::find(maps.begin(), maps.end(), t) == maps.end()) maps.push_back(t);
    // The raw pointer stays good because maps holds the texture until OnDestroy.
    return t.get();
}

void VesselFinish::Paint(const platform::Material& wave) {
    if (platform::Shader* clear = platform::Shader::Find("ClearWater"); clear && clear->IsSupported())
        water = std::make_unique<platform::Material>(clear, "Clear water");
    WaterSection::BindGlaze(water.get());
    platform::Shader* surface = platform::Shader::Find("Interiors/Surface");
    const bool finishing = surface && surface->IsSupported();
    palette.clear();
    for (const Glaze& g : glazes) {
        // Only the brass, at 0.76, passes this threshold; the next highest is the pomegranate at
        // 0.133.
        const bool copper = g.metal > 0.5f;
        // Peacock, brass and celadon take the surface shader when it is supported. Pomegranate and
        // "wave" are neither metal nor enamel and keep the shader of the scene's material, as all
        // five do without surface support.
        const bool finished = (copper || g.enamel) && finishing;
        auto m = std::make_unique<platform::Material>(finished ? surface : wave.GetShader(), g.label);
        m->SetColor("_BaseColor", g.colour);
        if (!finished) {
            m->SetFloat("_Metallic", g.metal);
            m->SetFloat("_Smoothness", g.polish);
        } else {
            const std::string prefix = copper ? "Interiors/Copper" : "Interiors/Glaze";
            // A map that is missing leaves the shader's own default in its slot. The colour maps
            // are sRGB; the relief and finish maps are data, read linear as the room's are.
            auto map = [&](const char* property, const std::string& path, bool linear) {
                if (platform::Texture* t = Texture(path.c_str(), linear)) m->SetTexture(property, t);
            };
            map("_BaseMap", prefix + "Color", false);
            map("_Relief", prefix + "Slope", true);
            map("_Finish", prefix + "Finish", true);
            m->SetVector("_Pattern", {1, copper ? 6.94f : 5.13f, 0.235f, copper ? 0.686f : 1.13f});
            m->SetVector("_Lustre", {g.polish, copper ? 0.287f : 0.317f, g.metal, copper ? 0.67f : 0.39f});
            if (std::string_view(g.label) == "Peacock glaze") m->SetFloat("_Dyed", -1);
            if (std::string_view(g.label) == "Celadon slip") {
                map("_Inlay", "Interiors/BowlPainting", false);
                m->SetFloat("_Dyed", 3);
            }
            RoomLight::SetSurfaceKeywords(*m);
        }
        palette.push_back(std::move(m));
    }
}

void VesselFinish::Apply(platform::SceneObject& source, platform::Mesh* body, bool hasWater, bool towel) {
    // The count is checked before anything changes, so a mesh that does not fit leaves the vessel
    // as the scene made it. A towelled cup with only 5 sub-meshes is refused, and so is a plain
    // one with 8.
    if (!body || body->SubMeshCount() != finishCount + (towel ? towelCount : 0)) return;
    auto* filter = source.GetComponent<platform::MeshFilter>();
    auto* renderer = source.GetComponent<platform::MeshRenderer>();
    if (!filter || !renderer || palette.size() != finishCount) return;
    filter->SetMesh(body);
    std::vector<platform::Material*> slots;
    // Slots follow the sub-meshes: 0 to 4 are the finishes, 5 to 7 the towel fabrics.
    for (const auto& m : palette) slots.push_back(m.get());
    if (towel) {
        if (wrap.empty())
            for (const Towel& t : towels) wrap.push_back(LightAndCloth::Fabric(t.label, t.rgb, t.nap, t.scale, 0));
        for (const auto& m : wrap) slots.push_back(m.get());
    }
    renderer->SetSharedMaterials(slots);
    if (!hasWater) return;

    // PickUp and ResetPickup look for the component on the cup they are given, so each cup with
    // water needs its own. A second component holds just its section and water renderer; the
    // materials stay with the component that ran Paint, which has to outlive their use on the
    // other vessels.
    VesselFinish* keeper = &source == &Owner() ? this : source.AddComponent<VesselFinish>();
    keeper->standing = std::make_unique<WaterSection>(false);
    keeper->standing->BindLining(&source.GetTransform());
    platform::SceneObject* still = source.GetScene().CreateObject("Still water", &source.GetTransform());
    still->AddComponent<platform::MeshFilter>()->SetMesh(&keeper->standing->GetMesh());
    auto* r = still->AddComponent<platform::MeshRenderer>();
    r->SetSharedMaterial(water ? water.get() : palette[finishCount - 1].get());
    r->SetShadowCasting(platform::ShadowCastingMode::Off);
    keeper->restingWater = r;
    // The towelled cup starts dry and its water stays hidden until SetLevel; the other starts
    // full.
    if (towel)
        r->SetEnabled(false);
    else
        keeper->SetLevel(FullLitres);
}

void VesselFinish::SetLevel(float amount) {
    platform::MeshRenderer* r = restingWater.Get();
    if (!r || !standing) return;
    const float height = standing->Upright(amount);
    // The water object is a child of the cup, so its pose is set in world space to cancel the
    // cup's own rotation. A later turn of the cup about the vertical, like the one WashChair gives
    // it, carries the water along and leaves it level; a tilt would need another SetLevel.
    r->GetTransform().SetPositionAndRotation(WashChair::BoundsCentre(GetTransform()) + Vector3{0, height, 0},
                                            platform::Quaternion::Identity());
    r->SetEnabled(true);
}

void VesselFinish::PickUp(platform::SceneObject* cup) {
    if (!cup) return;
    cup->SetActive(false);
    // The level is set while the cup is hidden. SetLevel switches the water's renderer on, but
    // nothing shows until the cup is active again.
    if (auto* finish = cup->GetComponent<VesselFinish>(); finish && finish->RestingWater()) finish->SetLevel(LeftLitres);
}

void VesselFinish::ResetPickup(platform::SceneObject* cup, bool full) {
    if (!cup) return;
    if (auto* finish = cup->GetComponent<VesselFinish>(); finish && finish->RestingWater()) {
        if (full)
            finish->SetLevel(FullLitres);
        else
            finish->RestingWater()->SetEnabled(false);
    }
    // Last, so that the cup reappears with its water already right.
    cup->SetActive(true);
}

void VesselFinish::OnDestroy() {
    // The mesh belongs to the section destroyed below, so the filter must let go of it first. The
    // water object may already be gone, as it is the cup's child.
    if (platform::MeshRenderer* r = restingWater.Get())
        if (auto* filter = r->Owner().GetComponent<platform::MeshFilter>()) filter->SetMesh(nullptr);
    standing.reset();
    palette.clear();
    wrap.clear();
    water.reset();
    // The textures go after the materials that refer to them.
    maps.clear();
}

}  // namespace devezer
