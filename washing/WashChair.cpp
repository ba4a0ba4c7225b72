/*
 * Builds the bedside chair and the washstand rack out of one table model, and works out the fixed
 * places of the washing. The places derive from a few constants when the program starts, each from
 * those defined above it. The constructor colours the pieces with copies of a cup material, one
 * for each sub-material name, then turns and seats the cup and the basin. It notes the rotation
 * for the later set-down before it turns the cup, and Return uses that together with the chair's
 * own position. Dispose takes down what was built and leaves the cup and the basin in the scene.
 */
#include "washing/WashChair.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneLoader.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;

namespace {

constexpr Vector3 up{0, 1, 0};

Quaternion FacingBasin() {
    // The difference is (0.532, -0.0566, 0.19). Dropping its height leaves a pure turn about up:
    // atan(0.532 / 0.19) = 70.346 degrees.
    const Vector3 d = WashChair::Bowl - WashChair::Lean;
    return Quaternion::LookRotation({d.x, 0, d.z}, up);
}

// The chair's finishes by sub-material name: colour (red in the high byte), smoothness, metallic.
struct ChairFinish {
    std::string_view name;
    std::uint32_t rgb;
    float smoothness, metallic;
};
constexpr ChairFinish chairFinishes[] = {
    {"Walnut", 0x794732, 0.48f, 0},   {"Felt", 0x21504D, 0.14f, 0},     {"Antique", 0xB0793F, 0.57f, 0.76f},
    {"Reed", 0x517174, 0.17f, 0},     {"Braid", 0xF0C889, 0.68f, 0.82f}, {"Maize", 0xD89C53, 0.19f, 0},
    {"Ocean", 0x0F4245, 0.21f, 0},    {"Canvas", 0xEEE0CA, 0.18f, 0},    {"Honey", 0xB77947, 0.36f, 0},
    {"Thread", 0xCAAF8E, 0.21f, 0},
};
// Used for names the table lacks, including the empty name that stands for an empty slot.
constexpr ChairFinish otherFinish{"", 0x31252A, 0.46f, 0.36f};

bool Woven(std::string_view name) {
    for (std::string_view w : {"Canvas", "Felt", "Thread", "Reed", "Ocean", "Maize"})
        if (name == w) return true;
    return false;
}

// The solid boxes of the chair, in its own frame: centre, size and rake about the local z axis.
struct Solid {
    Vector3 centre, size;
    float rake;
};

}  // namespace

// These constants are initialised in the order written here, so Facing must stay first and Waiting
// must come before Ready. Static initialisers in other source files must not read them, as the
// order between files is not fixed.
const Quaternion WashChair::Facing = FacingBasin();
// In the facing frame the basin lies straight ahead: about (0, -0.0566, 0.565).
const Vector3 WashChair::Water = Quaternion::Inverse(Facing) * (Bowl - Lean);
const Vector3 WashChair::Waiting = Bowl + Facing * Vector3{-0.047f, 0.03590605f, 0.065f};
// Equals Water plus the offset used for Waiting, about (-0.047, -0.0207, 0.630).
const Vector3 WashChair::Ready = Quaternion::Inverse(Facing) * (Waiting - Lean);
const Vector3 WashChair::Rest = Quaternion::Inverse(Facing) * (Natlah - Lean);
// Both turns are about up, so they simply subtract: 116 - 70.346 = 45.654 degrees.
const Quaternion WashChair::Grip = Quaternion::Inverse(Facing) * Quaternion::AngleAxis(CupAngle, up);
const Quaternion WashChair::Racked = Quaternion::Euler(0, 180, 0) * Quaternion::Euler(94, 0, 0);

Vector3 WashChair::BoundsCentre(const platform::Transform& t) {
    const auto* filter = t.Owner().GetComponent<platform::MeshFilter>();
    if (!filter || !filter->GetMesh()) return t.Position();
    return t.TransformPoint(filter->GetMesh()->GetBounds().center);
}

// A shift moves the centre by the same amount, but a rotation moves it too, so callers set the
// rotation before they seat.
void WashChair::Seat(platform::Transform& t, Vector3 at) { t.SetPosition(t.Position() + (at - BoundsCentre(t))); }

WashChair::WashChair(platform::Transform& spine, platform::Transform& cup, platform::Transform& basin) {
    platform::Scene& scene = spine.Owner().GetScene();
    const Vector3 origin = spine.Position();
    platform::SceneObject* chair = scene.CreateObject("Bedside chair");
    station = &chair->GetTransform();
    station->SetPosition(origin + Offset);

    // The chair's materials are copies of the cup's water-coloured glaze, else of its first one.
    const platform::Material* pattern = nullptr;
    if (const auto* r = cup.Owner().GetComponent<platform::Renderer>()) {
        for (platform::Material* m : r->SharedMaterials())
            if (m && m->GetName() == "wave") {
                pattern = m;
                break;
            }
        if (!pattern) pattern = r->SharedMaterial(0);
    }
    if (!pattern) platform::Log::Warning("The bed cup has no material to finish the bedside chair from");
    // Loaded before the pieces, because Finish puts these maps on the materials it makes.
    walnut = platform::Texture2D::Shared("RevuWalnut");
    weave = platform::Texture2D::Shared("RevuTwill");

    const std::shared_ptr<platform::Model> table = platform::Model::Load("BedTable");
    if (!table) platform::Log::Warning("The bedside table model \"BedTable\" is missing: the chair has no pieces");
    // Slots of the same name share one material across the pieces. The pointers stay valid while
    // palette grows, since it holds the materials by unique_ptr.
    std::map<std::string, platform::Material*, std::less<>> finishes;
    if (table)
        for (platform::MeshFilter* filter : table->Root().GetComponentsInChildren<platform::MeshFilter>(true)) {
            const bool rack = filter->Owner().Name() == "Rack";
            // A copy keeps the model's meshes alive for as long as it exists.
            platform::SceneObject* piece = scene.Instantiate(filter->Owner(), station.Get(), false);
            piece->SetName(rack ? "Table Rack" : "Chair " + filter->Owner().Name());
            // Turns the model's z axis up.
            piece->GetTransform().SetLocalPositionAndRotation({}, Quaternion::Euler(-90, 0, 0));
            if (auto* r = piece->GetComponent<platform::Renderer>(); r && pattern) {
                std::vector<platform::Material*> slots = r->SharedMaterials();
                for (platform::Material*& slot : slots) {
                    const std::string name = slot ? slot->GetName() : std::string();
                    auto it = finishes.find(name);
                    if (it == finishes.end()) it = finishes.emplace(name, Finish(*pattern, name)).first;
                    slot = it->second;
                }
                r->SetSharedMaterials(slots);
            }
            // The rack stands at the washstand in world space but is still a child of the chair,
            // so Dispose removes it too.
            if (rack) piece->GetTransform().SetPosition(Bracket);
        }

    // Must precede the next line, which overwrites the rotation it starts from.
    placed = Quaternion::AngleAxis(CupAngle, up) * cup.Rotation();
    cup.SetRotation(Facing * cup.Rotation());
    Seat(cup, origin + Waiting);
    Seat(basin, origin + Bowl);

    // The first box is the seat: its top is at 0.501 + 0.049 = 0.55 m. The legs reach from 0 to
    // 0.456 m before their rake and so run 4 mm into the seat's underside at 0.452 m.
    const Solid solids[] = {
        {{-0.003f, 0.501f, 0}, {0.518f, 0.098f, 0.752f}, 0},
        {{0.255f, 0.821f, 0}, {0.071f, 0.604f, 0.682f}, -9},
        {{-0.213f, 0.228f, -0.311f}, {0.051f, 0.456f, 0.057f}, -2.5f},
        {{-0.213f, 0.228f, 0.311f}, {0.051f, 0.456f, 0.057f}, -2.5f},
        {{0.213f, 0.228f, -0.311f}, {0.051f, 0.456f, 0.057f}, 2.5f},
        {{0.213f, 0.228f, 0.311f}, {0.051f, 0.456f, 0.057f}, 2.5f},
    };
    for (const Solid& s : solids) {
        platform::SceneObject* box = scene.CreateObject("Chair contact", station.Get());
        box->GetTransform().SetLocalPositionAndRotation(s.centre, Quaternion::AngleAxis(s.rake, {0, 0, 1}));
        box->AddComponent<platform::BoxCollider>(Vector3{}, s.size);
    }
}

WashChair::~WashChair() { Dispose(); }

platform::Material* WashChair::Finish(const platform::Material& from, const std::string& name) {
    ChairFinish f = otherFinish;
    for (const ChairFinish& c : chairFinishes)
        if (c.name == name) f = c;
    std::unique_ptr<platform::Material> m = from.Copy();
    m->SetName("Table " + name);
    platform::Color colour = platform::Color::FromRgb(f.rgb);
    colour.a = 1;
    m->SetColor("_BaseColor", colour);
    m->SetFloat("_Smoothness", f.smoothness);
    m->SetFloat("_Metallic", f.metallic);
    // The copy may carry a base map from the cup's material; metallic finishes drop it and show
    // their plain colour.
    if (f.metallic != 0) {
        m->SetTexture("_BaseMap", nullptr);
    } else if (Woven(name)) {
        m->SetTexture("_BaseMap", weave.get());
        m->SetTextureScale("_BaseMap", {4, 4});
    } else {
        m->SetTexture("_BaseMap", walnut.get());
        m->SetTextureScale("_BaseMap", {1.64f, 2.32f});
    }
    palette.push_back(std::move(m));
    return palette.back().get();
}

void WashChair::Return(platform::Transform& cup) const {
    cup.SetRotation(placed);
    // Subtracting Offset from the chair's position gives back the origin of construction. After
    // Dispose there is no chair, and the cup is only turned.
    if (station) Seat(cup, station->Position() - Offset + Natlah);
}

void WashChair::Dispose() {
    palette.clear();
    // A second call finds the handle empty and destroys nothing.
    if (station) station->Owner().GetScene().Destroy(&station->Owner());
    station.Reset();
    walnut.reset();
    weave.reset();
}

}  // namespace devezer
