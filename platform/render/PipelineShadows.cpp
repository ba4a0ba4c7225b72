// Shadow maps: the main light's cascades in one atlas, and up to four spot lights in another.
// A shadow coordinate is the tile's scale and offset applied to the light's clip position, so a
// shader compares (u, v, depth) in 0..1 directly. Each atlas is kept from frame to frame, and
// only what moved is drawn again (see KeptAtlas).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Graphics.h"
#include "platform/render/PipelineInternal.h"
#include "platform/render/RenderSettings.h"

namespace platform::pipeline {

namespace {

// Casters behind the camera's view still throw shadows into it: the light's box reaches this
// far back (metres) beyond the view's bounding sphere.
constexpr float casterReachM = 40.0f;
// A caster that changed within this many of an atlas's frames is drawn every frame into the
// kept map of the others, and taken out of it again, instead of kept there.
constexpr int settleFrames = 30;

// Clip space of a tile to 0..1 shadow coordinates.
Matrix4x4 TileMatrix(int tileX, int tileY, int tiles) {
    const float s = 1.0f / tiles;
    Matrix4x4 m = Matrix4x4::Zero();
    m(0, 0) = 0.5f * s;
    m(1, 1) = 0.5f * s;
    m(2, 2) = 0.5f;
    m(0, 3) = 0.5f * s + tileX * s;
    m(1, 3) = 0.5f * s + tileY * s;
    m(2, 3) = 0.5f;
    m(3, 3) = 1;
    return m;
}

std::unique_ptr<RenderTexture>& EmptyShadowMap() {
    static std::unique_ptr<RenderTexture> empty;
    return empty;
}

// A 1 x 1 shadow map at the far plane: every comparison with it passes (lit).
RenderTexture* Empty() {
    auto& e = EmptyShadowMap();
    if (!e) {
        e = std::make_unique<RenderTexture>(1, 1, 24, TextureFormat::Depth);
        e->SetName("No shadows");
        e->SetFilterMode(FilterMode::Bilinear);
        SetTarget(nullptr, e.get());
        Graphics::Current().Clear(false, true, Color::Clear(), 1);
    }
    return e.get();
}

// One view of a light, drawn into a tile of its atlas.
struct Tile {
    Matrix4x4 view{}, projection{};
    Vector3 eye{};
    RectInt viewport{};
    float nearPlane = 0, farPlane = 0;
    bool operator==(const Tile& o) const {
        return view == o.view && projection == o.projection && viewport == o.viewport;
    }
};

// A caster as one tile draws it: the renderer, and a digest of everything its depth there
// follows (mesh and its data, placement, materials and their values, the sheets, the mode).
struct Caster {
    Renderer* renderer = nullptr;
    std::uint64_t digest = 0;
    bool operator==(const Caster&) const = default;
};

class Digest {
public:
    template <class T>
    void Add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
    }
    std::uint64_t Value() const { return hash; }

private:
    std::uint64_t hash = 1469598103934665603ull;
};

std::uint64_t CasterDigest(const Renderer& r, const Mesh& mesh) {
    Digest d;
    d.Add(&mesh);
    d.Add(mesh.Version());
    d.Add(r.DrawMatrix());
    d.Add(r.ShadowCasting());
    auto sheet = [&d](const PropertySheet* s) {
        d.Add(s);
        if (s) d.Add(s->Version());
    };
    sheet(r.RendererSheet());
    for (int slot = 0; slot < r.MaterialCount(); ++slot) {
        const Material* m = r.SharedMaterial(slot);
        d.Add(m);
        if (m) {
            d.Add(m->GetShader());
            d.Add(m->Values().Version());
            d.Add(m->EnabledKeywords().size());
        }
        sheet(r.SlotSheet(slot));
    }
    return d.Value();
}

// The casters a light's view sees, in the order they are drawn.
std::vector<Caster> Collect(const std::vector<Renderer*>& casters, const Light& light, const Matrix4x4& vp) {
    const Frustum frustum = FrustumOf(vp);
    std::vector<Caster> seen;
    for (Renderer* r : casters) {
        if (!(light.CullingMask() & (1u << r->Owner().Layer()))) continue;
        if (!frustum.Intersects(r->WorldBounds())) continue;
        const Mesh* mesh = r->DrawnMesh();
        if (!mesh || mesh->SubMeshCount() == 0) continue;
        seen.push_back({r, CasterDigest(*r, *mesh)});
    }
    return seen;
}

void DrawCaster(Renderer& r) {
    const Shader* fallback = BuiltinShader("Engine/ShadowCaster");
    const Mesh* mesh = r.DrawnMesh();
    for (int slot = 0; slot < r.MaterialCount(); ++slot) {
        const Material* m = r.SharedMaterial(slot);
        if (!m || !m->GetShader()) continue;
        const int own = m->GetShader()->FindPassByLightMode("ShadowCaster");
        DrawInput in;
        in.mesh = mesh;
        in.subMesh = std::min(slot, mesh->SubMeshCount() - 1);
        in.material = own >= 0 ? m : nullptr;
        in.shader = own >= 0 ? nullptr : fallback;
        in.pass = own >= 0 ? own : 0;
        in.matrix = r.DrawMatrix();
        in.slot = r.SlotSheet(slot);
        in.renderer = r.RendererSheet();
        in.twoSided = r.ShadowCasting() == ShadowCastingMode::TwoSided;
        in.shadowCaster = true;
        Submit(in);
    }
}

// Draws into the bound atlas the casters of each tile that pass (all when no filter).
template <class Filter>
void DrawTiles(Backend& be, std::span<const Tile> tiles, std::span<const std::vector<Caster>> casters,
               Filter take) {
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const Tile& tile = tiles[t];
        be.SetViewport(tile.viewport);
        SetViewGlobals(tile.view, tile.projection, tile.eye, tile.viewport.width, tile.viewport.height,
                       tile.nearPlane, tile.farPlane);
        for (const Caster& c : casters[t])
            if (take(c)) DrawCaster(*c.renderer);
    }
}

// A shadow atlas kept from frame to frame. While its views hold still, the casters that held
// still (the rooms and their furniture) are drawn once into a map of their own; a frame uses
// that map as it is when nothing else casts, or draws into it only the casters that moved
// lately (the man, what he carries). Before they are drawn, the rectangles of the map they can
// reach are set aside in a small map, and the draws are held inside them; the next frame puts
// them back before anything reads the map, so it holds the still casters alone again. A depth
// map keeps the nearest depth of all its draws in whatever order they come, so the result is
// the map drawing every caster gives. Views that move (a walking camera's cascades) are drawn
// whole, as each frame needs, into the same map.
class KeptAtlas {
public:
    RenderTexture* Draw(Backend& be, int resolution, const char* name, const std::vector<Tile>& tiles,
                        const std::vector<std::vector<Caster>>& casters) {
        ++frame;
        Track(casters);
        const bool steady = tiles == lastTiles;
        lastTiles = tiles;
        PutBack(be);
        if (!Holds(resolution, tiles, casters)) {
            if (!steady) {
                // Drawn whole, with nothing of it to keep.
                Make(resolution, name);
                keptTiles.clear();
                SetTarget(nullptr, kept.get());
                be.Clear(false, true, Color::Clear(), 1);
                DrawTiles(be, tiles, casters, [](const Caster&) { return true; });
                return kept.get();
            }
            Keep(be, resolution, name, tiles, casters);
        }
        bool moving = false;
        for (const auto& list : casters)
            for (const Caster& c : list) moving = moving || live.contains(c.renderer);
        if (!moving) return kept.get();
        const bool aside = SetAside(be, resolution, name, tiles, casters);
        SetTarget(nullptr, kept.get());
        for (std::size_t t = 0; t < tiles.size(); ++t) {
            if (aside && reach[t].width <= 0) continue;
            if (aside) be.SetScissor(reach[t]);
            DrawTiles(be, std::span(&tiles[t], 1), std::span(&casters[t], 1),
                      [this](const Caster& c) { return live.contains(c.renderer); });
        }
        be.SetScissor(std::nullopt);
        // Moving casters too large to set aside stay in the map, which is drawn again next time.
        if (!aside) keptTiles.clear();
        return kept.get();
    }

    void Release() { *this = KeptAtlas(); }

private:
    struct Seen {
        std::uint64_t digest;
        int changed, seen;  // the frames it last changed and was last seen
    };

    // Notes which casters changed since the frame before.
    void Track(const std::vector<std::vector<Caster>>& casters) {
        for (const auto& list : casters)
            for (const Caster& c : list) {
                auto [at, fresh] = seen.try_emplace(c.renderer, Seen{c.digest, INT_MIN / 2, frame});
                if (!fresh && at->second.digest != c.digest)
                    at->second.digest = c.digest, at->second.changed = frame;
                at->second.seen = frame;
            }
        std::erase_if(seen, [this](const auto& e) { return e.second.seen < frame - settleFrames; });
    }

    // Whether the kept map holds this frame's still casters in these views.
    bool Holds(int resolution, const std::vector<Tile>& tiles,
               const std::vector<std::vector<Caster>>& casters) const {
        if (!kept || kept->Width() != resolution || tiles != keptTiles) return false;
        for (std::size_t t = 0; t < tiles.size(); ++t) {
            std::size_t k = 0;
            for (const Caster& c : casters[t]) {
                if (live.contains(c.renderer)) continue;
                if (k >= keptCasters[t].size() || !(keptCasters[t][k] == c)) return false;
                ++k;
            }
            if (k != keptCasters[t].size()) return false;
        }
        return true;
    }

    // Makes the kept map at this size, unless it has it.
    void Make(int resolution, const char* name) {
        if (kept && kept->Width() == resolution) return;
        kept = std::make_unique<RenderTexture>(resolution, resolution, 24, TextureFormat::Depth);
        kept->SetName(std::string(name) + " (kept)");
        kept->SetFilterMode(FilterMode::Bilinear);
        kept->SetWrapMode(WrapMode::Clamp);
        aside.reset();
    }

    // Draws the casters that held still of late into the kept map; the others are drawn live.
    void Keep(Backend& be, int resolution, const char* name, const std::vector<Tile>& tiles,
              const std::vector<std::vector<Caster>>& casters) {
        Make(resolution, name);
        live.clear();
        keptTiles = tiles;
        keptCasters.assign(tiles.size(), {});
        for (std::size_t t = 0; t < tiles.size(); ++t)
            for (const Caster& c : casters[t]) {
                if (seen.at(c.renderer).changed > frame - settleFrames)
                    live.insert(c.renderer);
                else
                    keptCasters[t].push_back(c);
            }
        SetTarget(nullptr, kept.get());
        be.Clear(false, true, Color::Clear(), 1);
        DrawTiles(be, tiles, casters, [this](const Caster& c) { return !live.contains(c.renderer); });
    }

    // The rectangle of a tile, in the atlas's pixels, that the live casters drawn there can
    // cover: their meshes' bounds as drawn, seen from the light, with a margin; empty when none.
    RectInt Reach(const Tile& tile, const std::vector<Caster>& list) const {
        const Matrix4x4 toClip = tile.projection * tile.view;
        float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
        bool any = false;
        for (const Caster& c : list) {
            if (!live.contains(c.renderer)) continue;
            const Bounds b = c.renderer->DrawnMesh()->GetBounds();
            const Vector3 lo = b.Min(), hi = b.Max();
            const Matrix4x4 m = toClip * c.renderer->DrawMatrix();
            for (int k = 0; k < 8; ++k) {
                const Vector4 p = m * Vector4{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z, 1};
                if (!(p.w > 1e-6f)) return tile.viewport;  // reaching behind the light
                const float x = p.x / p.w, y = p.y / p.w;
                if (!any) x0 = x1 = x, y0 = y1 = y;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                any = true;
            }
        }
        if (!any || x1 < -1 || y1 < -1 || x0 > 1 || y0 > 1) return {};
        const RectInt& v = tile.viewport;
        auto pixel = [](float ndc, int origin, int size) { return origin + (ndc * 0.5f + 0.5f) * size; };
        const int left = std::max(v.x, static_cast<int>(std::floor(pixel(std::max(x0, -1.0f), v.x, v.width))) - reachMargin);
        const int bottom =
            std::max(v.y, static_cast<int>(std::floor(pixel(std::max(y0, -1.0f), v.y, v.height))) - reachMargin);
        const int right = std::min(v.x + v.width, static_cast<int>(std::ceil(pixel(std::min(x1, 1.0f), v.x, v.width))) + reachMargin);
        const int top =
            std::min(v.y + v.height, static_cast<int>(std::ceil(pixel(std::min(y1, 1.0f), v.y, v.height))) + reachMargin);
        if (right <= left || top <= bottom) return {};
        return {left, bottom, right - left, top - bottom};
    }

    // Finds each tile's reach and copies those rectangles of the kept map, side by side, into
    // the map set aside (made larger when they need it); false when they would take more than
    // its largest size, half the kept map (nothing is then copied).
    bool SetAside(Backend& be, int resolution, const char* name, const std::vector<Tile>& tiles,
                  const std::vector<std::vector<Caster>>& casters) {
        const int widest = resolution, highest = resolution / 2;
        int x = 0, y = 0, row = 0, width = 0;
        for (std::size_t t = 0; t < tiles.size(); ++t) {
            reach[t] = Reach(tiles[t], casters[t]);
            const RectInt& r = reach[t];
            if (r.width <= 0) continue;
            if (r.width > widest) return false;
            if (x + r.width > widest) x = 0, y += row, row = 0;
            if (y + r.height > highest) return false;
            at[t] = {x, y};
            x += r.width;
            row = std::max(row, r.height);
            width = std::max(width, x);
        }
        const int height = y + row;
        if (width == 0) return true;
        if (!aside || aside->Width() < width || aside->Height() < height) {
            // Whole steps, so a mover growing a little at a time makes it again only now and then.
            auto step = [](int need, int now, int most) {
                return std::min(most, std::max(now, (need + asideStep - 1) / asideStep * asideStep));
            };
            const int w = step(width, aside ? aside->Width() : 0, widest);
            const int h = step(height, aside ? aside->Height() : 0, highest);
            aside = std::make_unique<RenderTexture>(w, h, 24, TextureFormat::Depth);
            aside->SetName(std::string(name) + " (set aside)");
        }
        for (std::size_t t = 0; t < tiles.size(); ++t)
            if (reach[t].width > 0) be.CopyRect(*kept, reach[t], *aside, at[t].x, at[t].y);
        reached = tiles.size();
        return true;
    }

    // Puts back what was set aside, so the kept map holds the still casters alone again.
    void PutBack(Backend& be) {
        for (std::size_t t = 0; t < reached; ++t)
            if (reach[t].width > 0)
                be.CopyRect(*aside, {at[t].x, at[t].y, reach[t].width, reach[t].height}, *kept, reach[t].x,
                            reach[t].y);
        reached = 0;
    }

    // The map set aside grows by steps of this many texels.
    static constexpr int asideStep = 128;
    // Texels of room about what the live casters can cover.
    static constexpr int reachMargin = 2;

    std::unique_ptr<RenderTexture> kept, aside;
    std::vector<Tile> keptTiles, lastTiles;
    std::vector<std::vector<Caster>> keptCasters;  // per tile, what the kept map holds
    std::unordered_set<const Renderer*> live;      // drawn over it every frame
    std::unordered_map<const Renderer*, Seen> seen;
    RectInt reach[4] = {};     // per tile, the rectangle set aside (atlas pixels)
    Vector2Int at[4] = {};     // and where it lies in the map set aside
    std::size_t reached = 0;   // the tiles whose rectangles wait to be put back
    int frame = 0;
};

KeptAtlas& MainAtlas() {
    static KeptAtlas atlas;
    return atlas;
}

KeptAtlas& SpotAtlas() {
    static KeptAtlas atlas;
    return atlas;
}

// The corners of the camera's view between two distances, in world space.
void SliceCorners(const Camera& cam, float nearZ, float farZ, Vector3 out[8]) {
    const Matrix4x4 toWorld = cam.CameraToWorldMatrix();
    int k = 0;
    for (float z : {nearZ, farZ}) {
        float hw, hh;
        if (cam.Orthographic()) {
            hh = cam.OrthographicSize();
            hw = hh * cam.Aspect();
        } else {
            hh = z * std::tan(cam.FieldOfView() * 0.5f * Deg2Rad);
            hw = hh * cam.Aspect();
        }
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) out[k++] = toWorld.MultiplyPoint3x4({sx * hw, sy * hh, z});
    }
}

}  // namespace

void ReleaseShadowResources() {
    EmptyShadowMap().reset();
    MainAtlas().Release();
    SpotAtlas().Release();
}

void RenderShadows(CameraFrame& f) {
    const Ids& id = Id();
    PropertySheet& g = Shader::Globals();
    const PipelineSettings& settings = RenderSettings::Pipeline();
    Backend& be = Graphics::Current();
    RenderTexture* empty = Empty();
    g.SetVector(id.mainLightShadowParams, {0, 0, 0, 0});
    g.SetTexture(id.mainLightShadowmap, empty);
    g.SetTexture(id.extraShadowmap, empty);
    Vector4 spotParams[MaxShadowedSpots] = {};
    Matrix4x4 spotMatrices[MaxShadowedSpots] = {};
    g.SetVectorArray(id.extraShadowParams, spotParams);
    g.SetMatrixArray(id.extraShadowMatrices, spotMatrices);

    std::vector<Renderer*> casters;
    for (Renderer* r : Renderer::All())
        if (r->IsActiveAndEnabled() && !r->ForceRenderingOff() &&
            r->ShadowCasting() != ShadowCastingMode::Off) {
            r->PrepareForDraw();
            if (r->DrawnMesh()) casters.push_back(r);
        }

    // ---- Main light
    const Camera& cam = *f.camera;
    const float distance = std::min(settings.shadowDistance, cam.FarClipPlane());
    if (f.hasMain && f.main.light->Shadows() != LightShadows::None && distance > cam.NearClipPlane()) {
        const Light& light = *f.main.light;
        const int cascades = std::clamp(settings.shadowCascadeCount, 1, 4);
        float splits[4] = {1, 1, 1, 1};
        if (cascades == 2) splits[0] = settings.cascade2Split;
        if (cascades == 3) splits[0] = settings.cascade3Split.x, splits[1] = settings.cascade3Split.y;
        if (cascades == 4)
            splits[0] = settings.cascade4Split.x, splits[1] = settings.cascade4Split.y,
            splits[2] = settings.cascade4Split.z;
        const int resolution = std::clamp(settings.mainLightShadowResolution, 64, 8192);
        const int tiles = cascades > 1 ? 2 : 1;
        const int tile = resolution / tiles;
        std::vector<Tile> views(cascades);
        std::vector<std::vector<Caster>> seen(cascades);
        const Quaternion rot = light.GetTransform().Rotation();
        const Vector3 forward = f.main.forward;
        Matrix4x4 toShadow[4];
        Vector4 bias[4];
        Vector4 far{};
        float nearZ = cam.NearClipPlane();
        for (int c = 0; c < cascades; ++c) {
            const float farZ = distance * Clamp01(splits[c]);
            Vector3 corners[8];
            SliceCorners(cam, nearZ, std::max(farZ, nearZ + 0.01f), corners);
            Vector3 centre{};
            for (const Vector3& p : corners) centre += p / 8.0f;
            float radius = 0;
            for (const Vector3& p : corners) radius = std::max(radius, Vector3::Distance(p, centre));
            radius = std::ceil(radius * 16.0f) / 16.0f;
            // Whole texels in light space, so the map does not shimmer as the camera moves.
            const float texel = 2 * radius / tile;
            Vector3 local = Quaternion::Inverse(rot) * centre;
            local.x = std::floor(local.x / texel) * texel;
            local.y = std::floor(local.y / texel) * texel;
            centre = rot * local;
            const Vector3 eye = centre - forward * (radius + casterReachM);
            const Matrix4x4 view = Matrix4x4::TRS(eye, rot, Vector3::One()).Inverse();
            const Matrix4x4 proj =
                Matrix4x4::Ortho(-radius, radius, -radius, radius, 0, 2 * radius + casterReachM);
            const int tx = c % tiles, ty = c / tiles;
            views[c] = {view, proj, eye, {tx * tile, ty * tile, tile, tile}, 0, 2 * radius + casterReachM};
            seen[c] = Collect(casters, light, proj * view);
            toShadow[c] = TileMatrix(tx, ty, tiles) * proj * view;
            bias[c] = {light.ShadowBias() * texel, light.ShadowNormalBias() * texel, 0, 0};
            far[c] = farZ;
            nearZ = farZ;
        }
        RenderTexture* atlas = MainAtlas().Draw(be, resolution, "Main light shadows", views, seen);
        for (int c = cascades; c < 4; ++c) toShadow[c] = toShadow[cascades - 1], bias[c] = bias[cascades - 1];
        g.SetMatrixArray(id.mainLightWorldToShadow, toShadow);
        g.SetVectorArray(id.mainLightShadowBias, bias);
        g.SetVector(id.cascadeSplits, far);
        g.SetVector(id.mainLightShadowParams,
                    {light.ShadowStrength(), light.Shadows() == LightShadows::Soft ? 1.0f : 0.0f, 1,
                     static_cast<float>(cascades)});
        g.SetVector(id.shadowmapTexel,
                    {1.0f / resolution, 1.0f / resolution, static_cast<float>(resolution), distance});
        g.SetTexture(id.mainLightShadowmap, atlas);
        f.data->mainShadow = {atlas};
    }

    // ---- Spot lights
    Note("Spot shadows");
    std::vector<int> spots;
    for (int i = 0; i < static_cast<int>(f.lights.size()); ++i) {
        const Light& l = *f.lights[i].light;
        if (l.Type() == LightType::Spot && l.Shadows() != LightShadows::None) spots.push_back(i);
    }
    if (spots.empty()) return;
    std::stable_sort(spots.begin(), spots.end(), [&](int a, int b) {
        auto score = [&](int i) {
            const LightInfo& l = f.lights[i];
            return l.light->Intensity() / (1 + (l.position - f.position).SqrMagnitude());
        };
        return score(a) > score(b);
    });
    const std::size_t shadowed = static_cast<std::size_t>(std::clamp(settings.shadowedSpotLightLimit, 0, MaxShadowedSpots));
    if (spots.size() > shadowed) spots.resize(shadowed);
    if (spots.empty()) return;
    const int resolution = std::clamp(settings.additionalLightShadowResolution, 64, 8192);
    const int tiles = spots.size() > 1 ? 2 : 1;
    const int tile = resolution / tiles;
    std::vector<Tile> views(spots.size());
    std::vector<std::vector<Caster>> seen(spots.size());
    for (int slot = 0; slot < static_cast<int>(spots.size()); ++slot) {
        LightInfo& info = f.lights[spots[slot]];
        const Light& light = *info.light;
        const float nearPlane = std::max(light.ShadowNearPlane(), 0.01f);
        const float range = std::max(light.Range(), nearPlane + 0.01f);
        const Matrix4x4 view =
            Matrix4x4::TRS(info.position, light.GetTransform().Rotation(), Vector3::One()).Inverse();
        const Matrix4x4 proj =
            Matrix4x4::Perspective(std::clamp(light.SpotAngle(), 1.0f, 179.0f), 1, nearPlane, range);
        const int tx = slot % tiles, ty = slot / tiles;
        views[slot] = {view, proj, info.position, {tx * tile, ty * tile, tile, tile}, nearPlane, range};
        seen[slot] = Collect(casters, light, proj * view);
        spotMatrices[slot] = TileMatrix(tx, ty, tiles) * proj * view;
        // World size of a texel one metre from the light; shaders scale it by the distance.
        const float texelPerMetre =
            2 * std::tan(std::clamp(light.SpotAngle(), 1.0f, 179.0f) * 0.5f * Deg2Rad) / tile;
        spotParams[slot] = {light.ShadowStrength(), light.Shadows() == LightShadows::Soft ? 1.0f : 0.0f,
                            light.ShadowBias() * texelPerMetre, light.ShadowNormalBias() * texelPerMetre};
        info.shadowSlot = slot;
    }
    RenderTexture* atlas = SpotAtlas().Draw(be, resolution, "Spot light shadows", views, seen);
    g.SetVectorArray(id.extraShadowParams, spotParams);
    g.SetMatrixArray(id.extraShadowMatrices, spotMatrices);
    g.SetTexture(id.extraShadowmap, atlas);
    f.data->extraShadow = {atlas};
}

}  // namespace platform::pipeline
