// The bathroom set.
//   install   - the scene's private bath replaced: colliders, doors, lamps, tap line, glass
//   doors     - targets, direct driving, the per-frame slide, the leaves and their handles
//   shots     - the fixed camera shots inside the suite
#include "rendering/BathSuite.h"

#include <algorithm>
#include <string>
#include <vector>

#include "character/BedroomWalk.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "rendering/MirrorFinish.h"
#include "rendering/RenderingNames.h"

namespace devezer {

using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

namespace {

// A world-space range along one axis.
struct Span {
    float lo, hi;
    float Middle() const { return (lo + hi) * 0.5f; }
    float Size() const { return hi - lo; }
};

struct Solid {
    const char* label;
    Span x, z, y;
};

// The suite's walls and fittings.
constexpr Solid fittings[] = {
    {"Bath wall", {-5.95f, -5.82f}, {-3.3f, -1.08f}, {0, 2.78f}},
    {"Shower return", {-4.61f, -4.51f}, {-3.3f, -2.03f}, {0, 2.78f}},
    {"Glazed shower", {-5.82f, -4.61f}, {-3.3f, -2.065f}, {0, 2.22f}},
    {"Basin", {-5.82f, -5.326f}, {-2.03f, -1.13f}, {0, 1.19f}},
    {"Mirror", {-5.82f, -5.68f}, {-2.03f, -1.13f}, {1.19f, 2.08f}},
    {"Lavatory", {-3.26f, -2.57f}, {-2.93f, -2.49f}, {0, 0.91f}},
    {"Linen shelf", {-2.87f, -2.57f}, {-3.16f, -2.26f}, {1.27f, 1.67f}},
};

// The two door walls: the bath door in the suite's north wall, the WC door inside.
struct DoorWall {
    const char* name;
    float west, z;
};
constexpr DoorWall bathDoorWall{"BathDoor", -5.95f, -1.015f};
constexpr DoorWall wcDoorWall{"WCDoor", -4.61f, -2.09f};
constexpr float openingWest = -4.04f, openingEast = -3.12f;  // the passage between the wall pieces
constexpr float wallEastEnd = -2.57f;
constexpr float wallHalf = 0.093f, lintelHalf = 0.094f;
constexpr float wallTop = 2.78f, lintelBottom = 2.108f;
constexpr Span leftLeaf{-4.05f, -3.58f}, rightLeaf{-3.58f, -3.11f};
constexpr float leafHalf = 0.036f, leafTop = 2.14f;

struct Lamp {
    const char* name;
    Vector3 position;
    float intensity, range;
    platform::Color color;
};
constexpr Lamp lamps[] = {
    {"Vanity globes", {-5.21f, 2.08f, -1.62f}, 1.07f, 2.33f, {1, 0.89f, 0.71f, 1}},
    {"Lavatory light", {-3.52f, 2.29f, -2.71f}, 1.13f, 2.48f, {1, 0.89f, 0.72f, 1}},
    {"Shower light", {-5.11f, 2.28f, -2.75f}, 0.83f, 1.95f, {0.77f, 0.91f, 1, 1}},
};

constexpr Vector3 faucetTop{-5.511f, 1.087f, -1.58f}, faucetBottom{-5.511f, 0.899f, -1.58f};
constexpr float faucetTopWidth = 0.014f, faucetBottomWidth = 0.01f;
constexpr Vector3 vanityGlassAt{-5.7325f, 1.666f, -1.58f};
constexpr float vanityGlassRadius = 0.309f;
constexpr float screenLift = 0.024f;
constexpr platform::Color clearPane{0.72f, 0.94f, 1, 0.076f};

// The fixed shots: the camera at eye looking at target, showing at least the horizontal field.
constexpr float minimumVerticalDeg = 57;
constexpr Vector3 screenEye{-3.98f, 1.647f, -1.532f}, screenTarget{-5.14f, 1.472f, -1.179f};
constexpr float screenDeg = 81, basinDeg = 95, doorDeg = 97;

// A box collider on a new child of parent named label, centred on the ranges.
platform::BoxCollider* AddSolid(Transform& parent, const char* label, Span x, Span z, Span y) {
    platform::SceneObject* o = parent.GetScene().CreateObject(label, &parent);
    o->GetTransform().SetPositionAndRotation({x.Middle(), y.Middle(), z.Middle()}, Quaternion::Identity());
    return o->AddComponent<platform::BoxCollider>(Vector3{}, Vector3{x.Size(), y.Size(), z.Size()});
}

// Remembers what the scene lacks, for the one warning at the end.
struct Missing {
    std::vector<std::string> names;
    void Note(std::string_view name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    }
    std::string Text() const {
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "\"" : ", \"") + n + "\"";
        return "The bathroom suite is missing " + list + "; the parts that need them are left out.";
    }
};

// A child of the model root; without a root, the root alone is reported.
Transform* ChildOf(platform::SceneObject* root, std::string_view name, Missing& missing) {
    Transform* t = root ? root->GetTransform().Find(name) : nullptr;
    if (root && !t) missing.Note(name);
    return t;
}

// The walls either side of one doorway, its lintel, and the leaves' colliders carried by the
// leaves themselves so that they slide with them.
BathSuite::PocketDoor Passage(Transform& suite, platform::SceneObject* root, const DoorWall& wall,
                              Missing& missing) {
    const std::string name = wall.name;
    const Span z{wall.z - wallHalf, wall.z + wallHalf}, full{0, wallTop};
    AddSolid(suite, (name + " west").c_str(), {wall.west, openingWest}, z, full);
    AddSolid(suite, (name + " east").c_str(), {openingEast, wallEastEnd}, z, full);
    AddSolid(suite, (name + " lintel").c_str(), {openingWest, openingEast},
             {wall.z - lintelHalf, wall.z + lintelHalf}, {lintelBottom, wallTop});
    Transform* left = ChildOf(root, name, missing);
    Transform* right = ChildOf(root, name + "Right", missing);
    const Span leafZ{wall.z - leafHalf, wall.z + leafHalf}, leafY{0, leafTop};
    // A leaf the scene lacks gets no collider: an unseen door would stop the walk for good.
    if (left)
        AddSolid(suite, (name + " L").c_str(), leftLeaf, leafZ, leafY)->GetTransform().SetParent(left, true);
    if (right)
        AddSolid(suite, (name + " R").c_str(), rightLeaf, leafZ, leafY)
            ->GetTransform()
            .SetParent(right, true);
    return BathSuite::PocketDoor(wall.z, left, right);
}

}  // namespace

BathSuite::BathSuite() = default;
BathSuite::~BathSuite() = default;

// ---- Install ---------------------------------------------------------------------------------

BathSuite* BathSuite::Install(platform::Scene& scene) {
    Missing missing;
    platform::SceneObject* bath = scene.Find(names::privateBath);
    if (!bath) missing.Note(names::privateBath);
    platform::SceneObject* root = bath ? bath->Parent() : nullptr;
    if (bath && !root) missing.Note("the parent of \"PrivateBath\"");
    platform::SceneObject* walls = scene.Find(names::wallsAndFurniture);
    if (walls) {
        if (Transform* old = walls->GetTransform().Find(names::privateBathroom))
            old->Owner().SetActive(false);
    } else {
        missing.Note(names::wallsAndFurniture);
    }

    platform::SceneObject* object =
        scene.CreateObject(names::bathSuite, walls ? &walls->GetTransform() : nullptr);
    object->GetTransform().SetLocalPositionAndRotation({}, Quaternion::Identity());
    Transform& suite = object->GetTransform();
    BathSuite* self = object->AddComponent<BathSuite>();

    if (Transform* screen = ChildOf(root, names::bathScreen, missing)) {
        screen->SetPosition(screen->Position() + Vector3{0, screenLift, 0});
        screen->Owner().SetActive(false);
        self->screen = &screen->Owner();
    }

    for (const Solid& s : fittings) AddSolid(suite, s.label, s.x, s.z, s.y);
    self->bath = Passage(suite, root, bathDoorWall, missing);
    self->wc = Passage(suite, root, wcDoorWall, missing);

    for (const Lamp& l : lamps) {
        platform::SceneObject* o = scene.CreateObject(l.name, &suite);
        o->GetTransform().SetPosition(l.position);
        auto* light = o->AddComponent<platform::Light>();
        light->SetType(platform::LightType::Point);
        light->SetIntensity(l.intensity);
        light->SetRange(l.range);
        light->SetColor(l.color);
    }

    Transform* panes = ChildOf(root, names::showerGlass, missing);
    platform::Renderer* glazing = panes ? panes->Owner().GetComponent<platform::Renderer>() : nullptr;
    if (panes && !glazing) missing.Note("the renderer of \"ShowerGlass\"");

    // The tap's water line, drawn with the panes' material until the washing water's is given.
    platform::SceneObject* faucet = scene.CreateObject(names::bathFaucet, &suite);
    auto* line = faucet->AddComponent<platform::LineRenderer>();
    const Vector3 points[] = {faucetTop, faucetBottom};
    line->SetPositions(points);
    line->SetWidth(faucetTopWidth, faucetBottomWidth);
    if (glazing) line->SetSharedMaterial(glazing->SharedMaterial());
    line->SetEnabled(false);
    self->water = line;

    if (glazing) {
        glazing->SetShadowCasting(platform::ShadowCastingMode::Off);
        glazing->SetReceiveShadows(false);
        platform::Shader* crystal = platform::Shader::Find(names::crystalShader);
        if (crystal && crystal->IsSupported()) {
            self->glass = std::make_unique<platform::Material>(crystal, "Eight-millimetre glass");
            glazing->SetSharedMaterial(0, self->glass.get());
            self->silver = std::make_unique<platform::Material>(crystal, "Vanity silver");
            self->silver->SetFloat(names::silverProperty, 1);
            self->mirror = MirrorFinish::MakeDisc(vanityGlassRadius);
            platform::SceneObject* vanity = scene.CreateObject(names::vanityGlass, &suite);
            vanity->GetTransform().SetPositionAndRotation(vanityGlassAt, Quaternion::Euler(0, 90, 0));
            vanity->AddComponent<platform::MeshFilter>()->SetMesh(self->mirror.get());
            auto* r = vanity->AddComponent<platform::MeshRenderer>();
            r->SetSharedMaterial(self->silver.get());
            r->SetShadowCasting(platform::ShadowCastingMode::Off);
            r->SetReceiveShadows(false);
        } else if (auto pane = platform::Material::Create("Engine/Unlit", "Clear pane")) {
            // The see-through fallback: one faint tint, blended over what lies behind.
            pane->SetColor("_BaseColor", clearPane);
            pane->SetFloat("_SrcBlend", static_cast<float>(platform::BlendFactor::SrcAlpha));
            pane->SetFloat("_DstBlend", static_cast<float>(platform::BlendFactor::OneMinusSrcAlpha));
            pane->SetFloat("_ZWrite", 0);
            pane->SetFloat("_Cull", 0);
            pane->SetRenderQueue(platform::RenderQueue::Transparent);
            self->glass = std::move(pane);
            glazing->SetSharedMaterial(0, self->glass.get());
        }
    }

    if (!missing.names.empty()) platform::Log::Warning(missing.Text());
    return self;
}

// ---- Doors -----------------------------------------------------------------------------------

BathSuite::PocketDoor::PocketDoor(float wallZ, Transform* l, Transform* r) : left(l), right(r), wallZ(wallZ) {
    if (l) leftStart = l->Position();
    if (r) rightStart = r->Position();
}

void BathSuite::PocketDoor::Sample(float fraction) {
    slide = platform::Clamp01(fraction);
    open = fraction >= 0.5f;
    Apply();
}

void BathSuite::PocketDoor::Step(float step) {
    const float goal = open ? 1.0f : 0.0f;
    if (slide == goal) return;
    slide = platform::MoveTowards(slide, goal, step);
    Apply();
}

float BathSuite::PocketDoor::Offset() const {
    const float s = platform::Clamp01(slide);
    return Travel * (3 * s * s - 2 * s * s * s);
}

void BathSuite::PocketDoor::Apply() {
    // Colliders follow their leaves at the next query, so casts see the door where it is drawn.
    const float offset = Offset();
    if (Transform* l = left.Get()) l->SetPosition(leftStart - Vector3::Right() * offset);
    if (Transform* r = right.Get()) r->SetPosition(rightStart + Vector3::Right() * offset);
}

Vector3 BathSuite::PocketDoor::HandlePoint(bool onRight, float side) const {
    // The leaves meet on the passage line when shut; each handle sits just off its leaf's
    // meeting edge, on the chosen face.
    const float edge = onRight ? rightLeaf.lo + Offset() + HandleInset : leftLeaf.hi - Offset() - HandleInset;
    return {edge, HandleHeight, wallZ + platform::Sign(side) * leafHalf};
}

void BathSuite::Awake() { walk = GetScene().FindComponent<BedroomWalk>(true); }

void BathSuite::SetDoors(bool bathOpen, bool wcOpen) {
    bath.SetOpen(bathOpen);
    wc.SetOpen(wcOpen);
    sampled = false;
}

void BathSuite::Sample(float outer, float inner) {
    bath.Sample(outer);
    wc.Sample(inner);
    sampled = true;
}

void BathSuite::Update() {
    if (sampled || (walk && walk->Paused())) return;
    const float step = platform::Time::Delta() / SlideSeconds;
    bath.Step(step);
    wc.Step(step);
}

void BathSuite::Privacy(bool shown) {
    if (platform::SceneObject* s = screen.Get()) s->SetActive(shown);
}

void BathSuite::SetTap(bool running) {
    if (platform::LineRenderer* line = water.Get()) line->SetEnabled(running);
}

void BathSuite::SetWater(platform::Material* material) {
    if (platform::LineRenderer* line = water.Get()) line->SetSharedMaterial(material);
}

// ---- Shots -----------------------------------------------------------------------------------

void BathSuite::Frame(platform::Camera& camera, Vector3 p) const {
    Vector3 eye, target;
    float horizontalDeg = 0;
    if (screen && screen->ActiveSelf()) {
        eye = screenEye;
        target = screenTarget;
        horizontalDeg = screenDeg;
    } else if (p.z > -2.01f && p.z < -1.2f && p.x > -5.4f && p.x < -4.23f) {
        // Along the vanity: the eye slides west with the player over the basin zone's width.
        const float u = platform::Clamp01((p.x + 4.23f) / -0.75999975f);
        eye = {-3.07f - 0.72f * u, 2.21f, -1.28f};
        target = {p.x - 0.125f, 1.18f, -1.7f};
        horizontalDeg = basinDeg;
    } else if (bath.Open() && p.x > -4.27f && p.x < -2.7f && p.z > -2.03f && p.z < -0.52f) {
        eye = {-3.02f, 2.29f, -1.855f};
        target = {-3.93f, 1.17f, std::max(p.z + 0.1f, -1.23f)};
        horizontalDeg = doorDeg;
    } else {
        return;
    }
    Transform& t = camera.GetTransform();
    t.SetPosition(eye);
    t.LookAt(target);
    camera.SetFieldOfView(std::max(minimumVerticalDeg, platform::Camera::HorizontalToVerticalFieldOfView(
                                                           horizontalDeg, camera.Aspect())));
}

}  // namespace devezer
