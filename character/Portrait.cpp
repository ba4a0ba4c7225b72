// The portrait: building it (the body pass, the clone, the head pass and its material table),
// the materials, binding the face, driving it, attending a point, wetting it, settling the
// companions and disposing.
#include "character/Portrait.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "character/PortraitNeck.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneLoader.h"

namespace devezer {

using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

namespace {
// The clone's place on the neck.
constexpr Vector3 clonePosition{0, -0.0092f, -0.019f};
constexpr Vector3 cloneScale{0.925f, 0.899f, 0.901f};
// The eye point in the neck's space, from which attended points are seen.
constexpr Vector3 eyePoint{0, -0.104f, 0.113f};
// The three windows that light the pupils, and where the hall's shade holds them still.
constexpr Vector3 bayWindow{2.38f, 1.731f, -0.129f}, studyWindow{-4.7f, 1.726f, 3.21f}, entryWindow{-7.61f, 1.807f, -3.24f};

struct Ids {
    int chestFrame = platform::Shader::PropertyToID("_RuzuvodSpine");
    int tearFilm = platform::Shader::PropertyToID("_Water");
    int gaze = platform::Shader::PropertyToID("_Gaze");
    int baseColor = platform::Shader::PropertyToID("_BaseColor");
    int finish = platform::Shader::PropertyToID("_Finish");
    int loose = platform::Shader::PropertyToID("_Loose");
};
const Ids& Id() {
    static const Ids ids;
    return ids;
}

float S(float x) { return platform::Smooth01(x); }
float Ease(float value, float target, float rate, float dt) { return platform::ApproachRate(value, target, rate, dt); }

bool Under(const platform::Transform& t, const platform::Transform& ancestor) {
    for (const platform::Transform* p = &t; p; p = p->Parent())
        if (p == &ancestor) return true;
    return false;
}

std::string Hex(int colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%06x", colour & 0xffffff);
    return text;
}
}  // namespace

platform::Color Portrait::Tint(int x) {
    return {static_cast<float>((x >> 16) & 0xff) / 255, static_cast<float>((x >> 8) & 0xff) / 255,
            static_cast<float>(x & 0xff) / 255, 1};
}

// --- Building ------------------------------------------------------------------------------------

Portrait::Portrait(platform::Transform& spine) {
    const std::shared_ptr<platform::Model> model = platform::Model::Load("RuzuvodPortrait");
    if (!model) throw platform::InvalidDataError("Missing portrait model RuzuvodPortrait");
    platform::SceneObject* library = model->Find("PortraitLibrary");
    if (!library) throw platform::InvalidDataError("The portrait model RuzuvodPortrait has no PortraitLibrary");
    platform::Transform* neck = spine.Find("Neck");
    if (!neck) throw platform::InvalidDataError("The rig has no Neck for the portrait");
    if (!neck->Find("OpenEyes")) throw platform::InvalidDataError("The rig's Neck has no OpenEyes for the portrait");
    shader = platform::Shader::Find("Character/Portrait");
    epidermis = platform::Shader::Find("Character/PortraitSkin");
    if (!shader) throw platform::InvalidDataError("Missing shader Character/Portrait");
    if (!epidermis) throw platform::InvalidDataError("Missing shader Character/PortraitSkin");
    // Without the hair shaders the hair is drawn still, on the portrait shader.
    moving = platform::Shader::Find("Character/MovingHair");
    strand = platform::Shader::Find("Character/Strand");
    if (!moving) moving = shader;
    if (!strand) strand = moving;

    // The body: the rig's own head parts give way to the portrait; the skin takes the portrait's.
    for (platform::Renderer* r : spine.Owner().GetComponentsInChildren<platform::Renderer>(true)) {
        if (Under(r->GetTransform(), *neck)) {
            r->SetEnabled(false);
            continue;
        }
        const bool hand = r->Owner().Name() == "HandLeft" || r->Owner().Name() == "HandRight";
        std::vector<platform::Material*> slots = r->SharedMaterials();
        bool changed = false;
        for (platform::Material*& m : slots) {
            if (!m) continue;
            const std::string& name = m->GetName();
            platform::Material* made = nullptr;
            if (name == "Skin") made = hand ? Finish("Skin", 3, 0xE2DBD6) : Finish("Skin", 4, 0xC28563);
            else if (name == "WarmSkin") made = Lit(*m, 0xAE6B51, 0.28f);
            else if (name == "Nail") made = Lit(*m, 0xD2A596, 0.42f);
            else if (name == "NailTip") made = Lit(*m, 0xE6CDBE, 0.34f);
            if (made) m = made, changed = true;
        }
        if (changed) r->SetSharedMaterials(slots);
    }

    platform::SceneObject* clone = spine.GetScene().Instantiate(*library, neck, false);
    clone->SetName("Portrait");
    platform::Transform& head = clone->GetTransform();
    head.SetLocalPosition(clonePosition);
    head.SetLocalRotation(platform::Quaternion::Identity());
    head.SetLocalScale(cloneScale);

    groom.Mount(head);
    lidHair.Mount(head, groom.Fine("Flyaways"));

    // The head: the face re-skinned onto the chest, shadows where they belong, and every
    // material slot by the renderer's name.
    const bool shadowLocks = head.Find("ShadowLocks") != nullptr;
    for (platform::Renderer* r : clone->GetComponentsInChildren<platform::Renderer>(true)) {
        const std::string name = r->Owner().Name();
        if (auto* skinned = dynamic_cast<platform::SkinnedMeshRenderer*>(r)) {
            if (name == "Skin" && !faceSkin) faceSkin = PortraitNeck::Bind(*skinned, spine);
            if (const platform::Mesh* mesh = skinned->SharedMesh()) {
                platform::Bounds b = mesh->GetBounds();
                b.Expand(0.042f);
                skinned->SetLocalBounds(b);
            }
        }
        static const char* const unshadowed[] = {"Whiskers", "Filaments", "Sideburns", "Curls", "Moustache", "Flyaways",
                                                 "Lashes",   "Waterline", "Brows",     "EyeL",  "EyeR",      "Ivory"};
        if (name == "ShadowLocks") r->SetShadowCasting(platform::ShadowCastingMode::ShadowsOnly);
        else if (std::find(std::begin(unshadowed), std::end(unshadowed), name) != std::end(unshadowed) ||
                 (name == "Waves" && shadowLocks))
            r->SetShadowCasting(platform::ShadowCastingMode::Off);

        std::vector<platform::Material*> slots = r->SharedMaterials();
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            platform::Material*& m = slots[slot];
            const bool beard = name == "Curls" || name == "Moustache" || name == "Sideburns" || name == "Whiskers" ||
                               name == "Filaments";
            if (name == "Ivory") {
                m = Finish("Enamel", 6, 0xD5BFAC);
            } else if (name == "Tongue") {
                m = Finish("Tongue", 7, 0x9E4D45);
            } else if (name == "Skin") {
                if (slot == 1) {
                    if (m) m = Lit(*m, 0x5C2722, 0.18f, "Oral cavity");
                } else {
                    m = Finish("Skin", 0, 0xFFFFFF);
                    if (slot == 0) complexion = m;
                }
            } else if (name == "Crown") {
                if (slot == 0) m = Velvet();
                else if (m) m = Lit(*m, slot == 1 ? 0x314368 : 0xB7A68D, slot == 1 ? 0.242f : 0.337f, slot == 1 ? "Piping" : "Stitch");
            } else if (name == "EyeL" || name == "EyeR") {
                m = Finish("Eyes", 2, 0xFFFFFF);
                eyes = m;
            } else if (name == "Waterline") {
                m = Finish("Moist margin", 5, 0xFFFFFF);
                margin = m;
            } else if (name == "Brows" || name == "Lashes") {
                m = Finish("Sable", 1, 0x34241F, lidHair.Available(), lidHair.Available());
                brows = m;
            } else if (name != "Flyaways" && groom.Fine(name)) {
                m = Finish("Beard tips", 1, 0x43342A, true, true);
                hair.Fine = m;
            } else if (name == "Flyaways") {
                m = Finish("Flyaway silk", 1, 0x392C22, true, groom.Fine("Flyaways"));
                hair.Forelock = m;
            } else if (beard) {
                m = Finish("Beard", 1, 0x43342A, true);
                hair.Beard = m;
            } else if (name == "Shade" || name == "Roots") {
                m = Finish("Hair root", 1, 0x32251E);
            } else {
                m = Finish("Hair", 1, 0x32251E);
            }
        }
        r->SetSharedMaterials(slots);
    }
    if (lidHair.Available() && brows) brows->SetFloat(Id().loose, 2);
    if (platform::Material* forelock = hair.Forelock.Get()) forelock->SetFloat(Id().loose, 1);

    platform::Shader::SetGlobalMatrix(Id().chestFrame, spine.WorldToLocalMatrix());
    Bind(spine);
    Drive(spine, {}, 0, 0.4f, 0, 0, 0, true, {}, 0, 0);
}

Portrait::~Portrait() { Dispose(); }

void Portrait::FitHands(platform::Transform& spine) { fingers.Fit(spine); }

// --- Materials -----------------------------------------------------------------------------------

platform::Texture2D* Portrait::Texture(const std::string& path, bool linear) {
    auto at = textures.find(path);
    if (at == textures.end()) at = textures.emplace(path, platform::Texture2D::Shared(path, linear)).first;
    return at->second.get();
}

platform::Material* Portrait::Keep(std::unique_ptr<platform::Material> material, const std::string& key) {
    platform::Material* m = material.get();
    paints.push_back(std::move(material));
    if (!key.empty()) palette[key] = m;
    return m;
}

platform::Material* Portrait::Finish(const std::string& name, int layer, int colour, bool flexible, bool fine) {
    platform::Shader* on = flexible ? (fine ? strand : moving) : (layer == 0 || layer == 3 || layer == 4 ? epidermis : shader);
    // One material per name, layer, colour and shader: the same name asked for in another colour
    // or on another shader is another material.
    const std::string key = "portrait/" + name + std::to_string(layer) + "/" + Hex(colour) + "/" + on->Path();
    if (const auto at = palette.find(key); at != palette.end()) return at->second;
    auto m = std::make_unique<platform::Material>(on, name);
    m->SetColor(Id().baseColor, Tint(colour));
    m->SetFloat(Id().finish, static_cast<float>(layer));
    if (layer == 0 || layer == 4) {
        m->SetTexture("_BaseMap", Texture("Character/Complexion"));
        m->SetTexture("_Dermis", Texture("Character/Dermis", true));
        m->SetTexture("_RuzuvodThroat", Texture("Character/CollarGrain", true));
    } else if (layer == 2) {
        m->SetTexture("_BaseMap", Texture("Character/Stroma"));
    } else if (layer == 3) {
        m->SetTexture("_BaseMap", Texture("Character/HandSkin"));
        m->SetTexture("_Dermis", Texture("Character/HandGrain", true));
    }
    return Keep(std::move(m), key);
}

platform::Material* Portrait::Lit(const platform::Material& model, int colour, float gloss, std::string key) {
    if (key.empty()) key = model.GetName();
    const platform::Shader* on = model.GetShader();
    const std::string cached = "lit/" + key + "/" + Hex(colour) + "/" + (on ? on->Path() : std::string());
    if (const auto at = palette.find(cached); at != palette.end()) return at->second;
    std::unique_ptr<platform::Material> m = model.Copy();
    m->SetName(key);
    m->SetTexture("_BaseMap", nullptr);
    m->SetColor(Id().baseColor, Tint(colour));
    m->SetFloat("_Metallic", 0);
    m->SetFloat("_Smoothness", gloss);
    return Keep(std::move(m), cached);
}

platform::Material* Portrait::Velvet() {
    std::unique_ptr<platform::Material> m = platform::Material::Create("Woven", "Velvet");
    if (m) {
        m->SetTexture("_BaseMap", Texture("CottonFiber"));
        m->SetFloat("_Length", 0.061f);
        m->SetFloat("_Sheen", 0.412f);
        m->SetFloat("_Check", 0);
        m->SetVector("_Scale", {6.232f, 0.11938f, 0.782f, 2.01f});
        m->SetTexture("_Weft", Texture("Interiors/VelvetColor"));
        m->SetTexture("_Loop", Texture("Interiors/VelvetSlope", true));
    } else {
        // Without the woven-cloth shader the cap is drawn as short dense hair, which velvet is.
        m = std::make_unique<platform::Material>(shader, "Velvet");
        m->SetFloat(Id().finish, 1);
    }
    m->SetColor(Id().baseColor, Tint(0x182643));
    return Keep(std::move(m), "");
}

// --- Binding and driving -----------------------------------------------------------------------

void Portrait::Bind(platform::Transform& root) {
    following = &root;
    platform::Transform* neck = root.Find("Neck");
    if (!neck) throw platform::InvalidDataError("The rig has no Neck for the portrait");
    platform::Transform* open = neck->Find("OpenEyes");
    platform::Transform* head = neck->Find("Portrait");
    if (!open || !head) throw platform::InvalidDataError("The rig's Neck has no OpenEyes or Portrait");
    skull = neck;
    eyelid = &open->Owner();
    drivers.clear();
    for (platform::SkinnedMeshRenderer* r : head->Owner().GetComponentsInChildren<platform::SkinnedMeshRenderer>(true)) {
        const platform::Mesh* mesh = r->SharedMesh();
        if (!mesh || r->ShadowCasting() == platform::ShadowCastingMode::ShadowsOnly) continue;
        for (int shape = 0; shape < mesh->BlendShapeCount(); ++shape)
            for (std::size_t c = 0; c < Channels.size(); ++c)
                if (mesh->GetBlendShapeName(shape) == Channels[c]) drivers.push_back({r, shape, static_cast<int>(c)});
    }
}

void Portrait::Drive(platform::Transform& root, Vector3 speech, float seconds, float attentive, float downward,
                     float brow, float dt, bool shut, Vector3 consonants, float gratitude, float drowsy) {
    if (following.Get() != &root) Bind(root);

    // Eyelids: shut quickly; open slowly, and less so when drowsy.
    const platform::SceneObject* lid = eyelid.Get();
    float lidTarget = 1, lidRate = 12.7f;
    if (!shut && lid && lid->ActiveSelf()) {
        lidTarget = 0.247f * drowsy;
        lidRate = drowsy < 0 ? 7.86f : 7.86f - 5.14f * std::min(drowsy, 1.0f);
    }
    closure = platform::MoveTowards(closure, lidTarget, lidRate * dt);
    focus = Ease(focus, attentive + 0.28f * drowsy, 8, dt);

    // The smile gives way to speech.
    const float f = speech.y + speech.z + 0.4f * speech.x;
    const float smileTarget = gratitude * (f < 0 ? 1 : 1 - 0.437f * std::min(f, 1.0f));
    smile = Ease(smile, smileTarget, smile < smileTarget ? 5.27f : 4.03f, dt);
    const float browTarget = 0.093f + 0.223f * smile + 0.054f * std::sin(1.62f * seconds) +
                             0.026f * std::sin(3.17f * seconds + 0.38f) + 0.14f * drowsy + brow;
    eyebrow = Ease(eyebrow, browTarget, 7.5f, dt);
    hair.Speech = {speech.x, speech.y, speech.z, smile};

    // Saccades every second and a half or so; the gaze follows an attended point when there is one.
    if (seconds > glanceTime) {
        ++glanceIndex;
        glanceTime = seconds + 1.55f + 0.66f * std::sin(1.97f * static_cast<float>(glanceIndex));
    }
    const float i = static_cast<float>(glanceIndex);
    const Vector2 g{0.024f * std::sin(4.51f * i), 0.009f * std::sin(2.64f * i) - downward};
    Vector2 gazeTarget;
    float gazeRate;
    if (followingTarget) {
        gazeTarget = Vector2{0.137f * g.x, 0.114f * g.y} + desired;
        gazeRate = 20.8f;
    } else {
        gazeTarget = g;
        gazeRate = 27.3f;
        convergence = platform::MoveTowards(convergence, 0, 0.164f * dt);
    }
    glance = {Ease(glance.x, gazeTarget.x, gazeRate, dt), Ease(glance.y, gazeTarget.y, gazeRate, dt)};

    const float down = std::clamp((-0.014f - glance.y) / 0.149f, 0.0f, 1.0f);
    const float shutNow = S(closure);
    const float resting = 0.041f + 0.557f * down;
    values = {speech.x,
              speech.y,
              speech.z,
              resting + (1 - resting) * shutNow,
              std::clamp(eyebrow, 0.0f, 1.0f) * (1 - 0.507f * closure),
              (1 - closure) * std::clamp(focus + 0.123f * smile + 0.036f * std::sin(2.32f * seconds), 0.0f, 1.0f),
              consonants.x,
              consonants.y,
              consonants.z,
              smile,
              (1 - shutNow) * S(down)};
    for (const Driver& d : drivers)
        if (platform::SkinnedMeshRenderer* r = d.renderer.Get())
            r->SetBlendShapeWeight(d.shape, 100 * values[static_cast<std::size_t>(d.channel)]);

    // The pupils narrow in the light of the nearest window and when the eyes converge.
    if (const platform::Transform* s = skull.Get()) {
        const Vector3 h = s->Position();
        const bool bay = h.x > -2.51f;
        const Vector3 window = bay ? bayWindow : h.z > 0.19f ? studyWindow : entryWindow;
        const Vector3 d = window - h;
        const float p = d.SqrMagnitude();
        const Vector3 n = d.Normalized();
        float light = std::clamp(0.49f - 0.71f * Vector3::Dot(s->Up(), n), 0.0f, 1.0f) / (1 + (bay ? 0.125f : 0.243f) * p) * 0.174f;
        if (h.x > -6.34f && h.x <= -2.51f && h.z < -0.9f) light = 0.01044f;
        const float target = 0.413f - (1 - closure) * light - 0.802f * convergence;
        aperture = Ease(aperture, target, target < aperture ? 3.29f : 0.873f, dt);
    }

    const float closeValue = values[Close];
    if (platform::Material* m = eyes.Get()) {
        m->SetVector(Id().tearFilm, {aperture, values[LookDown], 0, 0});
        m->SetVector(Id().gaze, {glance.x, glance.y, convergence, closeValue});
    }
    if (platform::Material* m = margin.Get()) m->SetVector(Id().gaze, {glance.x, glance.y, convergence, closeValue});
    if (platform::Material* m = complexion.Get()) m->SetVector(Id().gaze, {values[Brow], smile, values[Focus], closeValue});
    followingTarget = false;
}

void Portrait::Attend(const platform::Transform& neck, Vector3 point) {
    const Vector3 e = neck.TransformPoint(eyePoint);
    const Vector3 d = point - e;
    const float a = d.Magnitude();
    const Vector3 l = neck.InverseTransformDirection(d.Normalized());
    if (l.y > -0.13f) return;
    desired = {std::clamp(-0.402f * l.x, -0.169f, 0.169f), std::clamp(0.391f * l.z, -0.133f, 0.091f)};
    followingTarget = true;
    convergence = std::min(0.0132f / std::max(a, 0.18f), 0.041f);
}

void Portrait::Freshen(float lips, float cheeks, float time, float dry) {
    const bool wet = std::max(lips, cheeks) > 0;
    if (!wet && !damp) return;
    damp = wet;
    const Vector4 water{lips, cheeks, time, dry};
    for (platform::Material* m : {complexion.Get(), brows.Get(), hair.Beard.Get(), hair.Fine.Get()})
        if (m) m->SetVector(Id().tearFilm, water);
}

void Portrait::Settle(float dt, const platform::Camera* camera, int quality) {
    platform::Transform* root = following.Get();
    platform::Transform* s = skull.Get();
    if (!root || !s) return;
    platform::Shader::SetGlobalMatrix(Id().chestFrame, root->WorldToLocalMatrix());
    hair.Apply(*s, dt);
    fingers.Apply(*root);
    groom.Focus(camera, *s, quality);
}

void Portrait::Dispose() {
    paints.clear();
    palette.clear();
    groom.Dispose();
    lidHair.Dispose();
    fingers.Dispose();
    faceSkin.reset();
    textures.clear();
    drivers.clear();
}

}  // namespace devezer
