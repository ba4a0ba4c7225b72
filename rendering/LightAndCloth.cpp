// The furnishing, fabric and window materials.
//
// Sections: install; re-dressing by name; the woven-cloth factory, socks and clothes; the
// outdoor views and the picture; the window shafts; teardown.
#include "rendering/LightAndCloth.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Random.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "rendering/BedroomFinish.h"
#include "rendering/Hillside.h"
#include "rendering/RenderingNames.h"

namespace devezer {

using platform::Color;
using platform::Vector3;

namespace {

LightAndCloth* current = nullptr;

bool Is(const std::string& s, std::initializer_list<const char*> list) {
    for (const char* x : list)
        if (s == x) return true;
    return false;
}

Color FromRgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }
std::uint32_t Packed(int r, int g, int b) { return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b); }

// The textures of the woven cloth, loaded once for the process: the factory serves callers made
// before and after the interiors.
platform::Texture* ClothTexture(const std::string& path, bool linear) {
    static std::map<std::string, std::shared_ptr<platform::Texture2D>> cache;
    auto it = cache.find(path);
    if (it == cache.end()) it = cache.emplace(path, platform::Texture2D::Shared(path, linear)).first;
    return it->second.get();
}

bool UnderHead(const platform::Renderer& r, const platform::Transform* neck) {
    if (!neck) return false;
    for (const platform::Transform* t = &r.GetTransform(); t; t = t->Parent())
        if (t == neck) return true;
    return false;
}

bool InFurnishings(const platform::Renderer& r) {
    for (const platform::SceneObject* o = r.Owner().Parent(); o; o = o->Parent())
        if (o->GetComponent<BedroomFinish>()) return true;
    return false;
}

// The final colour of a named surface, when it has one.
std::optional<std::uint32_t> NamedColour(const std::string& label) {
    struct Named {
        const char* label;
        int r, g, b;
    };
    static const Named table[] = {
        {"pine", 25, 56, 58},     {"BlueVelvet", 24, 32, 57}, {"Twilight", 31, 41, 67}, {"Indigo", 32, 43, 68},
        {"brass", 200, 142, 72},  {"teal", 42, 84, 85},       {"wall", 229, 213, 188},  {"Lapis", 38, 51, 75},
        {"Cotton", 224, 227, 229}, {"Trouser", 44, 48, 64},   {"gold", 220, 168, 76},
    };
    for (const Named& n : table)
        if (label == n.label) return Packed(n.r, n.g, n.b);
    return std::nullopt;
}

Color Unpack(std::uint32_t c) { return FromRgb(int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)); }

}  // namespace

// --- Install -------------------------------------------------------------------------------------------

LightAndCloth* LightAndCloth::Current() { return current; }

LightAndCloth* LightAndCloth::Install(platform::Scene& scene, platform::Transform* spine) {
    LightAndCloth* self = scene.CreateObject(ObjectName)->AddComponent<LightAndCloth>();
    current = self;
    self->walnut = self->Texture("RevuWalnut");
    self->twill = self->Texture("RevuTwill");
    const platform::Transform* neck = spine ? spine->Find("Neck") : nullptr;
    for (platform::Renderer* r : scene.FindComponents<platform::Renderer>(true)) {
        if (UnderHead(*r, neck) || InFurnishings(*r)) continue;
        const std::string& name = r->Owner().Name();
        if (Is(name, {"Horizon", "KitchenView", "BayView"})) {
            r->SetEnabled(false);
            continue;
        }
        if (Is(name, {"Bed", "Pillows", "BackWall", "Bookshelf", "Chair", "Wardrobe", "Window", "Duvet", "FittedDuvet",
                      "FittedThrow", "Throw", "WashingCup", "NetilahCup", "WashBasin"}))
            continue;
        if (dynamic_cast<platform::MeshRenderer*>(r) || dynamic_cast<platform::SkinnedMeshRenderer*>(r)) self->Paint(*r);
    }
    self->Pictures();
    self->Window("East window", {0.59f, 1.38f, -0.28f}, 0, 0.096f);
    self->Window("Bay window", {-4.61f, 1.39f, 1.23f}, -90, 0.037f);
    self->Window("Kitchen light", {-7.53f, 1.4f, -1.36f}, 90, 0.028f);
    return self;
}

platform::Texture* LightAndCloth::Texture(const std::string& path, bool linear) {
    if (const auto it = textures.find(path); it != textures.end()) return it->second;
    std::shared_ptr<platform::Texture2D> t = platform::Texture2D::Shared(path, linear);
    if (t) loaded.push_back(t);
    textures[path] = t.get();
    return t.get();
}

// --- Re-dressing by name ---------------------------------------------------------------------------

void LightAndCloth::Paint(platform::Renderer& renderer) {
    std::vector<platform::Material*> list = renderer.SharedMaterials();
    bool changed = false;
    for (platform::Material*& slot : list) {
        if (!slot) continue;
        if (const auto it = finishes.find(slot); it != finishes.end()) {
            changed = changed || it->second != slot;
            slot = it->second;
            continue;
        }
        const std::string label = slot->GetName();
        const bool wood = label.starts_with("walnut") || label.starts_with("honey") || label.starts_with("ashwood") ||
                          label.starts_with("oak") || label.starts_with("board") || label.starts_with("dark");
        const bool fabric = Is(label, {"Twilight", "BlueVelvet", "Lapis", "Trouser", "Cotton", "Indigo", "denim", "navy"});
        if (!wood && !fabric && !Is(label, {"teal", "pine", "wall", "brass", "gold"})) continue;
        const std::optional<std::uint32_t> colour = NamedColour(label);
        platform::Material* made = nullptr;
        if (fabric && colour) {
            const float nap = label == "Cotton" ? 0.24f : (label == "Trouser" ? 0.34f : 0.54f);
            made = Keep(Fabric(label, *colour, nap, 0.16f, 0));
        }
        if (!made) {
            auto copy = slot->Copy();
            copy->SetName(label);
            if (colour) copy->SetColor(names::baseColor, Unpack(*colour));
            if (wood || (fabric && !colour)) {
                if (platform::Texture* grain = wood ? walnut : twill) {
                    copy->SetTexture(names::baseMap, grain);
                    copy->SetTextureScale(names::baseMap, wood ? platform::Vector2{0.85f, 1.74f} : platform::Vector2{3.35f, 3.35f});
                }
                copy->SetFloat(names::smoothness, wood ? 0.424f : 0.235f);
                if (copy->HasProperty(names::detailNormalMapScale))
                    copy->SetFloat(names::detailNormalMapScale, wood ? 0.39f : 0.54f);
            } else if (label == "brass" || label == "gold") {
                copy->SetFloat(names::metallic, 0.74f);
                copy->SetFloat(names::smoothness, 0.62f);
            }
            made = Keep(std::move(copy));
        }
        finishes[slot] = made;
        slot = made;
        changed = true;
    }
    if (changed) renderer.SetSharedMaterials(list);
}

// --- The woven-cloth factory, socks and clothes ----------------------------------------------------------

std::unique_ptr<platform::Material> LightAndCloth::Fabric(const std::string& label, std::uint32_t colour, float nap,
                                                          float scale, float pattern) {
    auto cloth = platform::Material::Create(names::wovenShader, label);
    if (!cloth) return nullptr;
    if (platform::Texture* fibre = ClothTexture("CottonFiber", false)) cloth->SetTexture(names::baseMap, fibre);
    cloth->SetColor(names::baseColor, Unpack(colour));
    cloth->SetFloat(names::length, scale);
    cloth->SetFloat(names::sheen, nap);
    cloth->SetFloat(names::check, pattern);
    const bool terry = Is(label, {"Warm cotton", "Bottle green", "Wheat"});
    const bool woven = Is(label, {"Twilight", "Cotton", "EyeWhite", "BlueVelvet", "Lapis", "Trouser", "Indigo"});
    if (!terry && !woven && pattern <= 0.5f) return cloth;
    platform::Vector4 yarn;
    if (terry) yarn = {2.849f, 0.07326f, 1.32f, 2.34f};
    else if (pattern > 0.5f) yarn = {2.627f, 0.40025f, 1.56f, 2.39f};
    else yarn = {4.02f, 0.40025f, 0.885f, 1.41f};
    cloth->SetVector(names::scale, yarn);
    const std::string family = terry ? "Terry" : "Linen";
    if (platform::Texture* weft = ClothTexture("Interiors/" + family + "Color", false)) cloth->SetTexture(names::weft, weft);
    if (platform::Texture* loop = ClothTexture("Interiors/" + family + "Slope", true)) cloth->SetTexture(names::loop, loop);
    return cloth;
}

std::vector<platform::Material*> LightAndCloth::Hosiery(bool day,
                                                       std::vector<std::unique_ptr<platform::Material>>& orphans) {
    const std::uint32_t colours[2] = {day ? Packed(32, 39, 56) : Packed(153, 153, 149),
                                      day ? Packed(41, 47, 66) : Packed(170, 169, 154)};
    std::vector<platform::Material*> out;
    for (std::uint32_t c : colours) {
        auto sock = Fabric("Rib knit", c, 0.27f, 0.105f, -1);
        out.push_back(sock.get());
        if (!sock) continue;
        if (current) current->Keep(std::move(sock));
        else orphans.push_back(std::move(sock));
    }
    return out;
}

void LightAndCloth::Outfit(platform::Renderer* renderer) {
    if (!renderer || !current) return;
    current->Paint(*renderer);
    if (renderer->Owner().Name() != "DayShirt") return;
    std::vector<platform::Material*> list = renderer->SharedMaterials();
    for (platform::Material*& slot : list)
        if (slot && slot->GetName() == "EyeWhite")
            slot = current->Keep(Fabric("EyeWhite", Packed(230, 231, 229), 0.235f, 0.116f, 0));
    renderer->SetSharedMaterials(list);
}

// --- The outdoor views and the picture -----------------------------------------------------------------

platform::SceneObject* LightAndCloth::Panel(const std::string& title, Vector3 centre, float yaw, float width,
                                            float height, platform::Material* material) {
    platform::SceneObject* panel = GetScene().CreateObject(title, &GetTransform());
    panel->GetTransform().SetPositionAndRotation(centre, platform::Quaternion::Euler(0, yaw, 0));
    panel->GetTransform().SetLocalScale({width, height, 1});
    if (!panelQuad) {
        auto made = platform::Primitives::Quad();
        made->SetName("Panel quad");
        panelQuad = Keep(std::move(made));
    }
    panel->AddComponent<platform::MeshFilter>()->SetMesh(panelQuad);
    auto* renderer = panel->AddComponent<platform::MeshRenderer>();
    renderer->SetShadowCasting(platform::ShadowCastingMode::Off);
    renderer->SetSharedMaterial(material);
    return panel;
}

void LightAndCloth::Horizon(platform::Shader* shader, platform::Texture* hills) {
    constexpr int columns = 193;
    std::vector<Vector3> points;
    std::vector<platform::Vector2> uv;
    for (int a = 0; a < columns; ++a) {
        const float angle = (2.0f * a / (columns - 1) - 1) * 3.14159265f;
        const float x = 29.3f * std::cos(angle) - 3.24f, z = -29.3f * std::sin(angle);
        const float u = 0.511f * angle + 0.5f;
        points.push_back({x, -16, z});
        uv.push_back({u, -0.020322561f});
        points.push_back({x, 79, z});
        uv.push_back({u, 3.0441937f});
    }
    std::vector<int> indices;
    for (int a = 0; a < columns - 1; ++a)
        indices.insert(indices.end(), {2 * a, 2 * a + 1, 2 * a + 2, 2 * a + 2, 2 * a + 1, 2 * a + 3});
    auto mesh = std::make_unique<platform::Mesh>("Horizon");
    mesh->SetVertices(points);
    mesh->SetUVs(0, uv);
    mesh->SetTriangles(indices);
    mesh->RecalculateBounds();
    auto material = std::make_unique<platform::Material>(shader, "Hills at revu");
    material->SetTexture(names::mainTex, hills);
    material->SetFloat(names::panorama, 1);
    platform::SceneObject* band = GetScene().CreateObject("Horizon", &GetTransform());
    band->AddComponent<platform::MeshFilter>()->SetMesh(Keep(std::move(mesh)));
    auto* renderer = band->AddComponent<platform::MeshRenderer>();
    renderer->SetShadowCasting(platform::ShadowCastingMode::Off);
    renderer->SetSharedMaterial(Keep(std::move(material)));
}

void LightAndCloth::Pictures() {
    platform::Shader* daybreak = platform::Shader::Find(names::daybreakViewShader);
    platform::Texture* hills = Texture("Hills");
    if (daybreak && hills) {
        if (Hillside::Create(GetTransform())) {
            Horizon(daybreak, hills);
        } else {
            struct HillPanel {
                const char* title;
                Vector3 centre;
                float yaw, width, height, flip;
            };
            const HillPanel panels[] = {
                {"East hills", {6.4f, 1.08f, -0.1f}, 90, 19.8f, 8.8f, 0},
                {"Sitting room hills", {-8.55f, 1.17f, 7.1f}, 0, 23.4f, 10.4f, 1},
                {"Kitchen hills", {-4.1f, 1.14f, -7.1f}, 180, 21.6f, 9.6f, 0},
            };
            for (const HillPanel& p : panels) {
                auto m = std::make_unique<platform::Material>(daybreak, p.title);
                m->SetTexture(names::mainTex, hills);
                m->SetFloat(names::flip, p.flip);
                Panel(p.title, p.centre, p.yaw, p.width, p.height, Keep(std::move(m)));
            }
        }
    }
    // The print over the bed: its renderer's fourth material is the picture's.
    platform::SceneObject* print = GetScene().Find("SunrisePrint");
    platform::Texture* sunrise = Texture("Sunrise");
    const auto* frame = print ? print->GetComponent<platform::Renderer>() : nullptr;
    if (!frame || !sunrise || frame->MaterialCount() < 4 || !frame->SharedMaterial(3)) return;
    auto canvas = frame->SharedMaterial(3)->Copy();
    canvas->SetTexture(names::baseMap, sunrise);
    canvas->SetTextureScale(names::baseMap, {1, 1});
    canvas->SetColor(names::baseColor, Color::White());
    canvas->SetFloat(names::smoothness, 0.2f);
    Panel("Devezer oil on canvas", {0.167f, 1.763f, -1.81f}, 180, 1.096f, 0.618f, Keep(std::move(canvas)));
}

// --- The window shafts -------------------------------------------------------------------------------

void LightAndCloth::Window(const std::string& name, Vector3 centre, float yaw, float density) {
    platform::Shader* air = platform::Shader::Find(names::sunlitAirShader);
    platform::Shader* pollen = platform::Shader::Find(names::pollenShader);
    if (!air || !pollen) return;
    const Vector3 size{3.68f, 2.76f, 3.16f};
    const platform::Quaternion turn = platform::Quaternion::Euler(0, yaw, 0);

    platform::SceneObject* shaft = GetScene().CreateObject(name, &GetTransform());
    shaft->GetTransform().SetPositionAndRotation(centre, turn);
    shaft->GetTransform().SetLocalScale(size);
    auto box = platform::Primitives::Box();
    box->SetName(name + " air");
    shaft->AddComponent<platform::MeshFilter>()->SetMesh(Keep(std::move(box)));
    auto glow = std::make_unique<platform::Material>(air, name);
    glow->SetFloat(names::density, density);
    if (yaw != 0) glow->SetColor(names::tint, {0.85f, 0.905f, 1, 1});
    auto* renderer = shaft->AddComponent<platform::MeshRenderer>();
    renderer->SetShadowCasting(platform::ShadowCastingMode::Off);
    renderer->SetSharedMaterial(Keep(std::move(glow)));

    // The dust: one quad per mote, all four corners at the mote's place; the shader opens them.
    const int motes = yaw == 0 ? 1430 : 475;
    const platform::Vector2 slant = yaw == 0 ? platform::Vector2{0.319f, 0.507f} : platform::Vector2{0.291f, 0.16f};
    platform::Random random(901);
    std::vector<Vector3> points;
    std::vector<platform::Vector2> corner, phase;
    std::vector<int> indices;
    const platform::Vector2 corners[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < motes; ++i) {
        const float r1 = random.Value(), r2 = random.Value(), r3 = random.Value(), r4 = random.Value(),
                    r5 = random.Value();
        const float x = 2.37f * r1 - 0.61f;
        const Vector3 p{x, slant.x * (x - 1.75f) + 1.29f * r2 - 0.32f, slant.y * (x - 1.75f) + 2.26f * r3 - 1.2f};
        for (const platform::Vector2& c : corners) {
            points.push_back(p);
            corner.push_back(c);
            phase.push_back({170 * r4, 0.68f * r5 + 0.29f});
        }
        const int v = 4 * i;
        indices.insert(indices.end(), {v, v + 1, v + 2, v + 2, v + 1, v + 3});
    }
    auto dust = std::make_unique<platform::Mesh>("Dust motes");
    dust->SetVertices(points);
    dust->SetUVs(0, corner);
    dust->SetUVs(1, phase);
    dust->SetTriangles(indices, 0, false);
    dust->SetBounds(platform::Bounds({0, 0, 0}, size));
    platform::SceneObject* motesObject = GetScene().CreateObject("Dust", &GetTransform());
    motesObject->GetTransform().SetPositionAndRotation(centre, turn);
    motesObject->AddComponent<platform::MeshFilter>()->SetMesh(Keep(std::move(dust)));
    auto* specks = motesObject->AddComponent<platform::MeshRenderer>();
    specks->SetShadowCasting(platform::ShadowCastingMode::Off);
    specks->SetSharedMaterial(Keep(std::make_unique<platform::Material>(pollen, name + " dust")));
}

// --- Teardown ------------------------------------------------------------------------------------------

void LightAndCloth::OnDestroy() {
    if (current == this) current = nullptr;
    finishes.clear();
    textures.clear();
    loaded.clear();
    panelQuad = nullptr;
    owned.Clear();
}

}  // namespace devezer
