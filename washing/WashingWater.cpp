// The water component's lifetime, its registry and queries, publication, the stream reset and
// the film history.
#include "washing/WashingWater.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "washing/PoolMotion.h"
#include "washing/WaterSection.h"

namespace devezer {

using platform::Vector2;
using platform::Vector3;

namespace {

// Every initialised component, in the order it was initialised.
std::vector<platform::Handle<WashingWater>>& Streams() {
    // Built on the first call, so a component can register whatever order static objects are
    // initialised in.
    static std::vector<platform::Handle<WashingWater>> streams;
    return streams;
}

// A stream that skips more than this between rebuilds (seconds) starts again.
constexpr float longestStep = 0.151f;

}  // namespace

// ---- Lifetime ----------------------------------------------------------------------------------

WashingWater::WashingWater() {
    // With the full room reserved here, clearing and refilling the lists moves no memory until a
    // rebuild passes Room vertices.
    points.reserve(Room);
    normals.reserve(Room);
    kind.reserve(Room);
    indices.reserve(static_cast<std::size_t>(Room) * 6);
}

WashingWater::~WashingWater() { OnDestroy(); }

// The destructor calls this too, so it has to tolerate a second run: registered guards the
// registry, and the reset pointers are null by then.
void WashingWater::OnDestroy() {
    if (registered) {
        auto& streams = Streams();
        // Entries whose component has already gone are dropped in the same sweep.
        std::erase_if(streams, [this](const platform::Handle<WashingWater>& h) { return !h || h.Get() == this; });
        registered = false;
    }
    if (waves) waves->Dispose();
    waves.reset();
    cup.reset();
    basinSection.reset();
    mesh.reset();
    water.reset();
}

platform::Material* WashingWater::Initialize(platform::Material* fallback) {
    for (int i = 0; i < Sides; ++i) circle[i] = {std::cos(2 * platform::Pi * i / Sides), std::sin(2 * platform::Pi * i / Sides)};
    platform::Shader* clear = platform::Shader::Find("ClearWater");
    if (clear && clear->IsSupported()) {
        water = std::make_unique<platform::Material>(clear, "Clear water");
    } else if (fallback) {
        // Renaming a copy leaves the fallback, which may be a vessel's own still water, under its
        // old name.
        water = fallback->Copy();
        water->SetName("Clear water");
    }
    // Without the shader and without a fallback, water is null here and is passed on as such.
    WaterSection::BindGlaze(water.get());
    mesh = std::make_unique<platform::Mesh>("Pour and splash");
    mesh->MarkDynamic();
    Owner().AddComponent<platform::MeshFilter>()->SetMesh(mesh.get());
    platform::MeshRenderer* r = Owner().AddComponent<platform::MeshRenderer>();
    r->SetSharedMaterial(water.get());
    r->SetShadowCasting(platform::ShadowCastingMode::Off);
    surface = r;
    Hide();
    if (!registered) {
        Streams().push_back(this);
        registered = true;
    }
    return water.get();
}

void WashingWater::Hide() {
    if (platform::MeshRenderer* r = surface.Get()) r->SetEnabled(false);
}

platform::MeshRenderer* WashingWater::Surface() const { return surface.Get(); }

bool WashingWater::Flowing() const {
    const platform::MeshRenderer* r = surface.Get();
    return r && r->Enabled();
}

// The counter prepared selects one part per call. The parts depend on their order: the last one
// sets indices on the vertices that the first gave the mesh, then empties the mesh.
bool WashingWater::PrepareRoom() {
    constexpr int Parts = 5;
    if (prepared >= Parts || !mesh) return false;
    if (published || !points.empty() || !indices.empty()) {
        // Jumping to the end makes later calls return at the first test, so a live mesh is never
        // overwritten with blank values.
        prepared = Parts;
        return false;
    }
    const auto n = static_cast<std::size_t>(Filled);
    // Each part writes about 300 KiB: a list's values and the mesh channel copied from it.
    switch (prepared++) {
        case 0:
            points.resize(n);
            mesh->SetVertices(points);
            // Clearing keeps the capacity just written. It is also needed for the next call, which
            // gives up if points or indices hold anything.
            points.clear();
            break;
        case 1:
            normals.resize(n);
            mesh->SetNormals(normals);
            normals.clear();
            break;
        case 2:
            kind.resize(n);
            mesh->SetUVs(3, std::span<const Vector2>(kind));
            kind.clear();
            break;
        case 3:
            // Indices take two parts because 13,312 × 6 = 79,872 of them, at four bytes each,
            // already make about 312 KiB for the list alone.
            indices.resize(n * 6);
            indices.clear();
            break;
        default:
            indices.resize(n * 6);
            mesh->SetTriangles(indices, 0, false);
            indices.clear();
            mesh->Clear(false);
            break;
    }
    return true;
}

// An empty rebuild leaves both the previous mesh and its visibility as they were; making the water
// disappear takes Hide.
void WashingWater::Publish() {
    if (points.empty() || !mesh) return;
    published = true;
    // Emptied first, so the previous rebuild's indices never refer to a shorter new vertex list.
    mesh->Clear(false);
    mesh->SetVertices(points);
    mesh->SetNormals(normals);
    mesh->SetUVs(3, std::span<const Vector2>(kind));
    // The mesh's bounds come from its vertices (SetVertices); the indices are valid by
    // construction, so the sub-mesh's own bounds are not gathered index by index.
    mesh->SetTriangles(indices, 0, false);
    if (platform::MeshRenderer* r = surface.Get()) r->SetEnabled(true);
}

bool WashingWater::StartJet(int step, float seconds) {
    // With 1.000 s as the previous time, 1.100 s carries on but 1.200 s starts again, being past
    // 1.151 s. Repeating the same time also carries on. The initial current of -2 matches no step,
    // so the first call resets.
    if (seconds <= 0 || seconds < previousTime || seconds > previousTime + longestStep || step != current) {
        count = 0;
        collected = 0;
        leftWave = rightWave = Landing{};
        lip = {};
        port.Clear();
        starboard.Clear();
    }
    previousTime = seconds;
    current = step;
    if (seconds <= 0) return false;
    points.clear();
    normals.clear();
    kind.clear();
    indices.clear();
    return true;
}

PoolMotion& WashingWater::Waves() {
    if (!waves) waves = std::make_unique<PoolMotion>();
    return *waves;
}

// Waves already in use win; the set passed in is then destroyed on return.
void WashingWater::TakeWaves(std::unique_ptr<PoolMotion> made) {
    if (!waves) waves = std::move(made);
}

WaterSection& WashingWater::Section(bool bowl, std::unique_ptr<WaterSection> made) {
    std::unique_ptr<WaterSection>& section = bowl ? basinSection : cup;
    // A section made ahead for the other kind is discarded and a fresh one built. The returned
    // reference holds until OnDestroy.
    if (!section) section = made && made->Bowl() == bowl ? std::move(made) : std::make_unique<WaterSection>(bowl);
    return *section;
}

bool WashingWater::HasJet() {
    for (const platform::Handle<WashingWater>& h : Streams()) {
        const WashingWater* w = h.Get();
        // The lists outlive Hide, so visibility has to be tested as well as their contents.
        if (!w || !w->IsActiveAndEnabled() || !w->Flowing() || w->kind.empty()) continue;
        if (w->kind[0].x == 1) return true;
    }
    return false;
}

platform::Material* WashingWater::VesselWater(const platform::SceneObject* vessel) {
    const platform::Renderer* r = vessel ? vessel->GetComponentInChildren<platform::Renderer>(true) : nullptr;
    if (!r || r->MaterialCount() == 0) return nullptr;
    for (platform::Material* m : r->SharedMaterials())
        if (m && m->GetName() == "wave") return m;
    return r->SharedMaterial(0);
}

// All three vertex lists grow together because Count reads only points. The new entries must be
// filled by the caller, starting at the returned index.
int WashingWater::Grow(int n) {
    const int start = Count();
    const auto size = static_cast<std::size_t>(start + n);
    points.resize(size);
    normals.resize(size);
    kind.resize(size);
    return start;
}

// ---- Shape functions ---------------------------------------------------------------------------

float WashingWater::Ease(float a, float b, float t) { return platform::Smooth01(platform::InverseLerp(a, b, t)); }

// A parabola that is zero at both ends and beyond them, peaking at 1.5 / span halfway. For a span
// of 2 s it gives 0.75 at 1 s and 0.5625 at 0.5 s. The span must not be zero.
float WashingWater::Flow(float seconds, float span) {
    const float x = platform::Clamp01(seconds / span);
    return 6 * x * (1 - x) / span;
}

// ---- Film history ------------------------------------------------------------------------------

void WashingWater::FilmHistory::Mark(float t, Vector3 point, float volume) {
    // Clear resets only length, so after it this still measures from an old sample; the length
    // test below then makes the new sample the first.
    const float gap = t - samples[head].time;
    if (gap < 0 || gap > 0.16f) {
        head = (head + 1) % Size;
        length = 1;
    } else if (gap >= 0.0036f || length == 0) {
        head = (head + 1) % Size;
        length = std::min(length + 1, Size);
    }
    // When neither branch ran, this replaces the newest sample, time included, so the next gap is
    // measured from the replacement.
    samples[head] = {t, volume, point};
}

// Walks from the newest sample to older ones, with source holding the newer neighbour. For samples
// at 1.00 s (strength 2) and 1.10 s (strength 4), t = 1.025 gives f = 0.25 and strength 2.5. A t
// past the newest sample yields that sample unchanged.
bool WashingWater::FilmHistory::Trace(float t, FilmPoint& source) const {
    if (length == 0) return false;
    source = samples[head];
    for (int k = 0; k < length; ++k) {
        // Adding Size keeps the index from going negative: head 1 and k 3 give 70.
        const FilmPoint& s = samples[(head - k + Size) % Size];
        if (s.time <= t) {
            const float f = platform::InverseLerp(s.time, source.time, t);
            // Only strength and origin are interpolated; source.time stays that of the newer
            // neighbour.
            source.strength = s.strength + (source.strength - s.strength) * f;
            source.origin = Vector3::LerpUnclamped(s.origin, source.origin, f);
            return true;
        }
        source = s;
    }
    // By now source has been overwritten with the oldest sample, so callers must go by the result.
    return false;
}

}  // namespace devezer
