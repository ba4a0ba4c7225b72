#include "clothing/Curtains.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneLoader.h"
#include "rendering/RoomLight.h"

namespace devezer {

using platform::Vector2;
using platform::Vector4;

namespace {

constexpr const char* RailModel = "Interiors/CurtainRail";
constexpr const char* Shader = "RevuVoile";
constexpr const char* Panels[4] = {"VoileWest", "VoileEast", "CottonWest", "CottonEast"};
constexpr float Damping = 1.0140834f;
constexpr float Coupling = 5.63f;

int NodesId() {
    static const int id = platform::Shader::PropertyToID("_CurtainNodes");
    return id;
}

int DynamicsId() {
    static const int id = platform::Shader::PropertyToID("_CurtainDynamics");
    return id;
}

}  // namespace

Curtains::Curtains() = default;
Curtains::~Curtains() = default;

Curtains* Curtains::Install(platform::Transform& host, std::function<float()> clock) {
    platform::Scene& scene = host.Owner().GetScene();
    const std::shared_ptr<platform::Model> rail = platform::Model::Load(RailModel);
    platform::Shader* shader = platform::Shader::Find(Shader);
    platform::SceneObject* window = scene.Find("SittingRoomWindow");
    platform::SceneObject* voile = scene.Find("Voile");
    if (!rail || !shader || !shader->IsSupported() || !window || !voile) return nullptr;
    auto* windowMesh = window->GetComponent<platform::MeshFilter>();
    auto* windowRenderer = window->GetComponent<platform::MeshRenderer>();
    if (!windowMesh || !windowMesh->GetMesh() || !windowRenderer) return nullptr;

    platform::SceneObject* instance = rail->Instantiate(scene, &host);
    instance->GetTransform().SetPositionAndRotation({}, platform::Quaternion::Identity());
    platform::Transform* joinery = instance->GetTransform().Find("BayJoinery");
    auto* joineryMesh = joinery ? joinery->Owner().GetComponent<platform::MeshFilter>() : nullptr;
    auto* joineryRenderer = joinery ? joinery->Owner().GetComponent<platform::MeshRenderer>() : nullptr;
    if (!joineryMesh || !joineryMesh->GetMesh() || !joineryRenderer) {
        scene.Destroy(instance);
        return nullptr;
    }
    const platform::Vector3 apart = joineryRenderer->WorldBounds().center - windowRenderer->WorldBounds().center;
    if (apart.SqrMagnitude() > 0.04f) {
        platform::Log::Warning("Curtain rail and bay window have different origins.");
        scene.Destroy(instance);
        return nullptr;
    }

    windowMesh->SetMesh(joineryMesh->GetMesh());
    windowRenderer->SetSharedMaterials(joineryRenderer->SharedMaterials());
    RoomLight::Attach(windowRenderer);
    joinery->Owner().SetActive(false);
    if (auto* plain = voile->GetComponent<platform::Renderer>()) plain->SetEnabled(false);

    Curtains* curtains = instance->AddComponent<Curtains>();
    curtains->clock = std::move(clock);
    curtains->fibre = platform::Texture2D::Shared("Interiors/LinenColor");
    curtains->relief = platform::Texture2D::Shared("Interiors/LinenSlope", true);
    for (int p = 0; p < 4; ++p) {
        auto material = std::make_unique<platform::Material>(shader, "Window linen");
        material->SetFloat("_Panel", static_cast<float>(p));
        material->SetTexture("_Fibre", curtains->fibre.get());
        material->SetTexture("_Relief", curtains->relief.get());
        if (platform::Transform* panel = instance->GetTransform().Find(Panels[p]))
            if (auto* r = panel->Owner().GetComponent<platform::MeshRenderer>()) {
                r->SetSharedMaterial(material.get());
                r->SetShadowCasting(platform::ShadowCastingMode::Off);
                r->SetRenderingLayerMask(r->RenderingLayerMask() | RoomLight::RoomSurfaces);
            }
        curtains->linen[p] = std::move(material);
    }
    // 2.2 s of breeze, so the curtains are already moving at the first frame.
    for (int i = 0; i < 264; ++i) curtains->Tick();
    curtains->Upload();
    return curtains;
}

void Curtains::Tick() {
    constexpr float h = Step;
    phase += h;
    for (int i = 0; i < Edges; ++i) {
        const float t = phase - 0.63f * static_cast<float>(i / 2) - 0.157f * static_cast<float>(i % 2);
        const float gust = Cotton(i) ? 0.69f : (i % 2 ? 1.0f : 0.55f);
        const Vector2 wind = Vector2{0.058f + 0.063f * std::sin(1.491f * t) + 0.042f * std::sin(2.018f * t + 0.48f) +
                                         0.021f * std::sin(4.56f * t - 0.57f),
                                     0.026f * std::cos(1.52f * t + 0.52f) + 0.017f * std::cos(3.37f * t)} *
                             gust;
        const float tension = Cotton(i) ? 130.60651f : 100.50085f;
        const Vector2* chain = &offset[i * Rows];
        const Vector2* partner = &offset[(i ^ 1) * Rows];
        for (int n = 1; n <= Sections; ++n) {
            if (Cotton(i) && n == TieBack) continue;
            const Vector2 o = chain[n];
            const float m = static_cast<float>(Sections - n);
            Vector2 spring = (chain[n - 1] - o) * (m + 1.83f);
            if (n < Sections) spring += (chain[n + 1] - o) * (m + 0.83f);
            const Vector2 coupling = (partner[n] - o) * Coupling;
            Vector2& v = velocity[i * Rows + n];
            v = (v + (wind + spring * tension + coupling) * h) / Damping;
        }
    }
    for (int k = 0; k < Nodes; ++k) offset[k] += velocity[k] * h;
}

void Curtains::Upload() {
    for (int i = 0; i < Edges; ++i) {
        const bool cotton = Cotton(i);
        const float limit = cotton ? 0.011f : 0.019f, c = cotton ? 6.656805f : 5.122368f;
        displacement[i * Rows] = {};
        float sum = 0, lastA = 0, lastB = 0;
        for (int n = 1; n <= Sections; ++n) {
            const Vector2 o = offset[i * Rows + n];
            const float y = o.y / (1 + std::abs(o.y) / 0.014f);
            const float p = std::max(o.x, 0.0f), q = std::min(o.x, 0.0f);
            const float x = -(p / (1 + p / limit) + q / (1 + std::abs(q) / 0.006f));
            float w = 1;
            if (cotton) {
                w = platform::Smooth01(0.42f * (static_cast<float>(std::abs(n - TieBack)) - 1));
                if (n > TieBack) w *= 0.504f;
            }
            const float a = (cotton ? y : x) * w, b = (cotton ? x : y) * w;
            if (cotton && n == TieBack) sum = 0;
            else sum += c * ((a - lastA) * (a - lastA) + (b - lastB) * (b - lastB));
            displacement[i * Rows + n] = {a, w * sum, b, 0};
            lastA = a;
            lastB = b;
        }
    }
    platform::Shader::Globals().SetVectorArray(NodesId(), displacement);
    platform::Shader::SetGlobalFloat(DynamicsId(), 1);
}

int Curtains::Advance(float frameTime) {
    remaining += std::min(frameTime, CatchUp);
    int steps = 0;
    while (remaining >= Step) {
        Tick();
        remaining -= Step;
        ++steps;
    }
    if (steps > 0) Upload();
    return steps;
}

void Curtains::LateUpdate() { Advance(clock ? clock() : platform::Time::Delta()); }

void Curtains::OnDestroy() {
    platform::Shader::SetGlobalFloat(DynamicsId(), 0);
    for (auto& m : linen) m.reset();
    fibre.reset();
    relief.reset();
}

}  // namespace devezer
