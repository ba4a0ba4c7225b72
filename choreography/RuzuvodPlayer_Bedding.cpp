// The bedding: the fitted duvet and the knitted throw over the lying body, fitted once at
// creation (hem allowances, edge widening, small wrinkles, the woven texture coordinates) and
// pressed in bed as he sits up, rolls to his side or leans toward the bedside chair.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "choreography/Bedding.h"
#include "clothing/Bedclothes.h"
#include "clothing/ClothHistory.h"
#include "clothing/SeatPadding.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/io/Jobs.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace devezer {

using platform::Vector3;

namespace {
// How far an input may move before the bedding is pressed again.
constexpr float foldStep = 0.0005f, slideStep = 0.0004f, reachStep = 0.0005f, sideStep = 0.0003f;
constexpr float throwWidening = 0.0149f;  // m at the throw's long edges

// The mesh instance of a cover object of its own, marked dynamic, put on its filter.
std::unique_ptr<platform::Mesh> OwnMesh(platform::SceneObject& cover) {
    platform::MeshFilter* filter = cover.GetComponent<platform::MeshFilter>();
    if (!filter || !filter->GetMesh() || !filter->GetMesh()->IsReadable()) return nullptr;
    std::unique_ptr<platform::Mesh> mesh = filter->GetMesh()->Copy();
    mesh->MarkDynamic();
    filter->SetMesh(mesh.get());
    return mesh;
}

}  // namespace

float RuzuvodPlayer::HemAllowance(Vector3 p) {
    return platform::Sign(p.x) * 0.046f * Ease(0.561f, 0.63f, std::fabs(p.x)) * (1 - Ease(0.451f, 0.625f, p.z));
}

void RuzuvodPlayer::FitBedding() {
    pillow = std::make_unique<Pillow>(GetScene());
    mattress = std::make_unique<SeatPadding>(GetScene(), model ? model->Position() : Vector3{});
    if (!covers) return;

    if (platform::Transform* duvetObject = covers->Find("FittedDuvet")) {
        fabric = duvetObject;
        paddedCover = OwnMesh(duvetObject->Owner());
        if (paddedCover) quiltMotion = ClothHistory::Watch(duvetObject->Owner(), *paddedCover);
    }
    if (platform::Transform* throwObject = covers->Find("FittedThrow")) {
        knittedThrow = OwnMesh(throwObject->Owner());
        if (knittedThrow) {
            throwRest = knittedThrow->Vertices();
            for (Vector3& p : throwRest) {
                const float x = p.x;
                p.x += platform::Sign(x) * throwWidening * Ease(0.573f, 0.671f, std::fabs(x)) + HemAllowance(p);
            }
            knittedThrow->SetVertices(throwRest);
            knittedThrow->RecalculateNormals();
            knittedThrow->RecalculateBounds();
            throwShape.resize(throwRest.size());
            throwScratch.resize(throwRest.size());
            woolMotion = ClothHistory::Watch(throwObject->Owner(), *knittedThrow);
        }
    }
    if (!paddedCover) return;
    freeFold = paddedCover->Vertices();
    for (Vector3& p : freeFold) {
        const Vector3 q = p;
        const float e = q.y + 0.031f * std::sin(14 * q.x) + q.x * (0.36f - 0.49f * std::sin(6 * q.y));
        p.z += (0.009f * std::sin(39 * e) + 0.005f * std::cos(12 * q.x + 68 * e) + 0.003f * std::sin(53 * q.x - 6 * q.y) +
                0.002f * std::sin(84 * e - 12 * q.x)) *
               Ease(0.55f, 0.82f, q.y) * Ease(0.48f, 0.755f, q.z);
        p.x += HemAllowance(q);
    }
    QuiltWeave();
    nightCover = std::make_unique<Duvet>(freeFold);
    quiltLight = std::make_unique<QuiltLight>(fabric ? fabric->Owner().GetComponent<platform::MeshRenderer>() : nullptr);
    pressedFold.resize(freeFold.size());
    duvetScratch.resize(freeFold.size());
}

void RuzuvodPlayer::QuiltWeave() {
    if (!paddedCover) return;
    std::vector<platform::Vector2> uv(freeFold.size());
    for (std::size_t i = 0; i < freeFold.size(); ++i) {
        const Vector3 p = freeFold[i];
        const float ax = std::fabs(p.x);
        uv[i] = {p.x + platform::Sign(p.x) * std::max(0.744f - p.z, 0.0f) * Ease(0.531f, 0.701f, ax),
                 p.y + platform::LerpUnclamped(0.034f * (p.z - 0.715f), 0.0132f * std::cos(8.91f * p.x - 0.74f),
                                               Ease(0.73f, 1.23f, p.y))};
    }
    paddedCover->SetUVs(0, uv);
    // The duvet's hidden "paper" part: its triangles go.
    const platform::MeshRenderer* renderer = fabric ? fabric->Owner().GetComponent<platform::MeshRenderer>() : nullptr;
    if (!renderer) return;
    for (int slot = 0; slot < renderer->MaterialCount(); ++slot) {
        const platform::Material* m = renderer->SharedMaterial(slot);
        if (!m || m->GetName() != "paper") continue;
        if (slot < paddedCover->SubMeshCount()) paddedCover->SetTriangles(std::span<const int>{}, slot);
        break;
    }
}

bool RuzuvodPlayer::RestOnQuilt(float t, float side) {
    if (beddingOff || !paddedCover || pressedFold.size() != freeFold.size()) return false;
    try {
        if (pillow) pillow->Press(t, false, side);
        float reach = 0;
        if (stage == Stage::BedCup && Busy()) {
            const float p = platform::Clamp01(elapsed / duration);
            reach = std::min(0.806f * p, 0.074f) * (1 - Ease(0.121f, 0.225f, p));
        }
        if (std::fabs(lastFold - t) < foldStep && std::fabs(lastSlide - byChair) < slideStep &&
            std::fabs(lastReach - reach) < reachStep && std::fabs(lastSide - side) < sideStep)
            return false;
        const bool push = byChair > 0 || lastSlide > 0;
        lastSide = side;
        lastFold = t;
        lastSlide = byChair;
        lastReach = reach;

        if (nightCover) nightCover->Fit(freeFold, pressedFold, t, reach, side);
        if (quiltLight) quiltLight->Show(t, side);
        if (push && knittedThrow && throwScratch.size() == throwRest.size()) {
            std::copy(pressedFold.begin(), pressedFold.end(), duvetScratch.begin());
            std::copy(throwRest.begin(), throwRest.end(), throwScratch.begin());
            Approach job{byChair, chairOffset, duvetScratch, throwScratch};
            // A failed job leaves the covers as they were: nothing is copied back.
            platform::JobSystem::Run([&job] { job.Execute(); });
            std::copy(throwScratch.begin(), throwScratch.end(), throwShape.begin());
            std::copy(duvetScratch.begin(), duvetScratch.end(), pressedFold.begin());
            ClothHistory::Shape(woolMotion.Get(), throwShape);
            knittedThrow->RecalculateNormals();
            knittedThrow->RecalculateBounds();
        }
        if (mattress && rig) {
            if (byChair > 0) mattress->Rest(rig->Position() + chairOffset, 0);
            else if (t > 0.99f && legs && stage == Stage::Rise) mattress->Rest(rig->Position(), 0);
        }
        ClothHistory::Shape(quiltMotion.Get(), pressedFold);
        paddedCover->RecalculateNormals();
        paddedCover->RecalculateBounds();
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("The bedding could not be pressed: ") + e.what());
        beddingOff = true;
    }
    return true;
}

}  // namespace devezer
