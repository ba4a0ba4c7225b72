// Rounded rectangles and textured quads: outlines built in the matrix's units, carried to the
// screen by the matrix, and filled with a one-pixel soft edge so rotated and fractional
// shapes stay smooth.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/gui/GuiPainter.h"

namespace platform {

namespace {
// Screen pixels per unit of the drawing matrix (the square root of its area scale).
float PixelsPerUnit(const Matrix4x4& m) {
    return std::sqrt(std::fabs(m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)));
}

Vector2 Apply(const Matrix4x4& m, Vector2 p) { return m.MultiplyPoint3x4(Vector3(p, 0)).XY(); }

// Segments per quarter circle for a corner of r screen pixels: dense enough that the chord
// never strays a visible fraction of a pixel from the arc.
constexpr int MaxCornerSegments = 24;
int CornerSegments(float r) {
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(r) * 2.0f)), 1, MaxCornerSegments);
}

// The points of a quarter circle of radius 1 from angle 0 to 90 degrees in `segments` equal
// steps (segments + 1 points), for every count CornerSegments gives: worked out once, as the
// interface draws hundreds of rounded shapes a frame.
std::span<const Vector2> QuarterArc(int segments) {
    static const std::array<std::vector<Vector2>, MaxCornerSegments + 1> arcs = [] {
        std::array<std::vector<Vector2>, MaxCornerSegments + 1> made;
        for (int n = 1; n <= MaxCornerSegments; ++n)
            for (int k = 0; k <= n; ++k) {
                const float a = 90.0f * static_cast<float>(k) / static_cast<float>(n) * Deg2Rad;
                made[static_cast<std::size_t>(n)].push_back({std::cos(a), std::sin(a)});
            }
        return made;
    }();
    return arcs[static_cast<std::size_t>(std::clamp(segments, 1, MaxCornerSegments))];
}
}  // namespace

OverlayCommand* GuiPainter::CommandFor(GuiContext& c, const Texture* texture, bool alphaOnly) {
    if (c.rehearsing) return nullptr;
    RectInt clip{};
    if (!c.clips.empty()) {
        if (c.clips.back().empty) return nullptr;
        clip = c.clips.back().pixels;
    }
    auto& commands = c.batch.commands;
    const auto indexEnd = static_cast<std::uint32_t>(c.batch.indices.size());
    if (!commands.empty()) {
        OverlayCommand& last = commands.back();
        if (last.texture == texture && last.alphaOnly == alphaOnly && last.clip == clip &&
            last.firstIndex + last.indexCount == indexEnd)
            return &last;
    }
    OverlayCommand command;
    command.texture = texture;
    command.alphaOnly = alphaOnly;
    command.clip = clip;
    command.firstIndex = indexEnd;
    commands.push_back(command);
    return &commands.back();
}

void GuiPainter::ConvexPolygon(GuiContext& c, OverlayCommand& command, std::span<const Vector2> input,
                               std::span<const Vector2> inputUv, Color32 color) {
    // Scratch kept from call to call (the shapes of a frame are drawn on one thread).
    thread_local std::vector<Vector2> p, uv, normal;
    p.clear();
    uv.clear();
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (!std::isfinite(input[i].x) || !std::isfinite(input[i].y)) return;
        if (!p.empty() && (input[i] - p.back()).SqrMagnitude() < 1e-8f) continue;
        p.push_back(input[i]);
        uv.push_back(inputUv[i]);
    }
    while (p.size() > 1 && (p.front() - p.back()).SqrMagnitude() < 1e-8f) p.pop_back(), uv.pop_back();
    const std::size_t n = p.size();
    if (n < 3) return;

    float area2 = 0, perimeter = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 a = p[i], b = p[(i + 1) % n];
        area2 += a.x * b.y - b.x * a.y;
        perimeter += (b - a).Magnitude();
    }
    if (std::fabs(area2) < 1e-6f) return;
    // Shapes thinner than about a pixel get hard edges: a fringe would eat them.
    const bool soft = std::fabs(area2) / perimeter >= 1.0f;

    auto& vertices = c.batch.vertices;
    auto& indices = c.batch.indices;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    const auto m = static_cast<std::uint32_t>(n);
    // Written in place: the inner ring (the polygon itself), then with a soft edge the outer.
    std::size_t index = indices.size();
    indices.resize(index + 3 * (n - 2) + (soft ? 6 * n : 0));
    if (!soft) {
        vertices.resize(vertices.size() + n);
        for (std::size_t i = 0; i < n; ++i) vertices[base + i] = {p[i], uv[i], color};
    } else {
        const float side = area2 > 0 ? 1.0f : -1.0f;
        normal.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Vector2 d = (p[i + 1 < n ? i + 1 : 0] - p[i]).Normalized();
            normal[i] = Vector2{d.y, -d.x} * side;
        }
        Color32 clear = color;
        clear.a = 0;
        vertices.resize(vertices.size() + 2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            const Vector2 a = normal[i ? i - 1 : n - 1], b = normal[i];
            Vector2 v = (a + b).Normalized();
            if (v == Vector2{}) v = b;
            const float miter = 0.5f / std::max(Vector2::Dot(v, b), 0.3f);
            vertices[base + i] = {p[i] - v * miter, uv[i], color};
            vertices[base + n + i] = {p[i] + v * miter, uv[i], clear};
        }
        for (std::uint32_t i = 0; i < m; ++i) {
            const std::uint32_t j = i + 1 < m ? i + 1 : 0;
            for (std::uint32_t k : {base + i, base + m + i, base + m + j, base + i, base + m + j, base + j})
                indices[index++] = k;
        }
        command.indexCount += 6 * m;
    }
    for (std::uint32_t i = 1; i + 1 < m; ++i) {
        indices[index++] = base;
        indices[index++] = base + i;
        indices[index++] = base + i + 1;
    }
    command.indexCount += 3 * (m - 2);
}

void GuiPainter::Quad(GuiContext& c, OverlayCommand& command, const Vector2 (&corners)[4], Rect uv, Color32 color) {
    auto& vertices = c.batch.vertices;
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({corners[0], {uv.x, uv.y}, color});
    vertices.push_back({corners[1], {uv.XMax(), uv.y}, color});
    vertices.push_back({corners[2], {uv.XMax(), uv.YMax()}, color});
    vertices.push_back({corners[3], {uv.x, uv.YMax()}, color});
    c.batch.indices.insert(c.batch.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    command.indexCount += 6;
}

bool KeptTriangles::Keep(Rings& rings, const OverlayBatch& batch, std::size_t firstVertex, std::size_t firstIndex) {
    const std::size_t vertexCount = batch.vertices.size() - firstVertex, indexCount = batch.indices.size() - firstIndex;
    OverlayVertex* v = rings.vertices.Take(vertexCount, vertices);
    std::uint32_t* i = v ? rings.indices.Take(indexCount, indices) : nullptr;
    if (!i) return false;
    std::copy_n(batch.vertices.begin() + static_cast<std::ptrdiff_t>(firstVertex), vertexCount, v);
    const auto base = static_cast<std::uint32_t>(firstVertex);
    for (std::size_t k = 0; k < indexCount; ++k) i[k] = batch.indices[firstIndex + k] - base;
    return true;
}

void KeptTriangles::AppendTo(const Rings& rings, OverlayBatch& batch, OverlayCommand& command, std::size_t firstIndex,
                             std::size_t indexCount, std::size_t firstVertex, std::size_t vertexCount) const {
    const auto shift = static_cast<std::uint32_t>(batch.vertices.size() - firstVertex);
    const std::span<const OverlayVertex> from = rings.vertices.At(vertices).subspan(firstVertex, vertexCount);
    batch.vertices.insert(batch.vertices.end(), from.begin(), from.end());
    const std::span<const std::uint32_t> kept = rings.indices.At(indices).subspan(firstIndex, indexCount);
    const std::size_t at = batch.indices.size();
    batch.indices.resize(at + indexCount);
    for (std::size_t k = 0; k < indexCount; ++k) batch.indices[at + k] = kept[k] + shift;
    command.indexCount += static_cast<std::uint32_t>(indexCount);
}

void GuiPainter::Record(GuiContext& c, GuiRecord record) {
    if (c.recorder) c.recorder->records.push_back(std::move(record));
}

namespace {

// Everything a fill's triangles follow from, bit for bit: its rect and corner radius, the
// matrix's turn, scale and offset, its uv and its colour.
struct FillKey {
    std::array<std::uint32_t, 16> bits{};

    static FillKey Of(Rect r, float radius, const Matrix4x4& m, Rect uv, Color32 color) {
        const float values[15] = {r.x,     r.y,     r.width, r.height, radius,   m(0, 0), m(0, 1), m(0, 3),
                                  m(1, 0), m(1, 1), m(1, 3), uv.x,     uv.y,     uv.width, uv.height};
        FillKey k;
        std::memcpy(k.bits.data(), values, sizeof values);
        std::memcpy(&k.bits[15], &color, sizeof color);
        return k;
    }
    std::size_t Hash() const { return GuiPainter::HashBits(bits, 0); }
    bool operator==(const FillKey&) const = default;
};

// The triangles of the fills drawn lately, so that a fill drawn again unchanged (most of the
// interface holds still from frame to frame) is copied instead of outlined and fringed anew.
class FillCache {
public:
    struct Slot {
        FillKey key;
        bool held = false;
        KeptTriangles triangles;
    };

    // The slot holding the key's triangles, else the one to keep them in.
    KeptDrawings<Slot, 256>::Found At(const FillKey& k) {
        return kept.At(k.Hash(), [&](const Slot& s) { return s.held && s.key == k && s.triangles.HeldIn(rings); });
    }
    // The triangles the batch took from firstVertex and firstIndex on, for the key.
    void Keep(Slot& s, const FillKey& k, const OverlayBatch& batch, std::size_t firstVertex, std::size_t firstIndex) {
        s.key = k;
        s.held = s.triangles.Keep(rings, batch, firstVertex, firstIndex);
    }
    void AppendTo(const Slot& s, OverlayBatch& batch, OverlayCommand& command) const {
        s.triangles.AppendTo(rings, batch, command);
    }

private:
    KeptDrawings<Slot, 256> kept;
    KeptTriangles::Rings rings{KeptRing<OverlayVertex>(keptFillVertices), KeptRing<std::uint32_t>(keptFillIndices)};
};

// The outline of a rounded rect in the matrix's units, clockwise on screen from the top-left
// corner's arc, with the uv of every point (v up: the rect's top gets uv.y + uv.height).
void RoundedOutline(Rect r, float radius, float pixelsPerUnit, Rect uv, std::vector<Vector2>& points,
                    std::vector<Vector2>& uvs) {
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    const int segments = radius * pixelsPerUnit < 0.5f ? 0 : CornerSegments(radius * pixelsPerUnit);
    const Vector2 centres[4] = {{r.x + radius, r.y + radius},
                                {r.XMax() - radius, r.y + radius},
                                {r.XMax() - radius, r.YMax() - radius},
                                {r.x + radius, r.YMax() - radius}};
    // The corners' arcs start at 180, 270, 0 and 90 degrees: the quarter arc turned by those.
    const std::span<const Vector2> arc = QuarterArc(segments);
    for (int corner = 0; corner < 4; ++corner) {
        for (int k = 0; k <= segments; ++k) {
            Vector2 q;
            if (segments) {
                const Vector2 a = arc[static_cast<std::size_t>(k)];
                const Vector2 turned = corner == 0   ? Vector2{-a.x, -a.y}
                                       : corner == 1 ? Vector2{a.y, -a.x}
                                       : corner == 2 ? a
                                                     : Vector2{-a.y, a.x};
                q = centres[corner] + turned * radius;
            } else {
                q = {corner == 0 || corner == 3 ? r.x : r.XMax(), corner < 2 ? r.y : r.YMax()};
            }
            points.push_back(q);
            const float u = (q.x - r.x) / r.width, down = (q.y - r.y) / r.height;
            uvs.push_back({uv.x + u * uv.width, uv.y + (1.0f - down) * uv.height});
            if (!segments) break;
        }
    }
}

void FillRounded(Rect rect, float radius, const Texture* texture, Rect uv, Color color, GuiRecord::Kind kind) {
    GuiContext* c = GuiContext::Current();
    if (!c || !Gui::IsRepaint()) return;
    const Color tinted = color * Gui::GetColor();
    if (c->Recorder()) {
        GuiRecord record;
        record.kind = kind;
        record.rect = rect;
        record.matrix = Gui::Matrix();
        record.color = tinted;
        record.radius = radius;
        record.texture = texture;
        record.uv = uv;
        GuiPainter::Record(*c, std::move(record));
    }
    if (!(rect.width > 0) || !(rect.height > 0) || tinted.a <= 0) return;
    if (kind == GuiRecord::Kind::Texture && !texture) return;

    OverlayCommand* command = GuiPainter::CommandFor(*c, texture, false);
    if (!command) return;
    const Matrix4x4& m = Gui::Matrix();
    const Color32 ink = Color32::From(tinted);
    const FillKey key = FillKey::Of(rect, radius, m, uv, ink);
    FillCache& cache = PerThread<FillCache>();
    const auto [kept, held] = cache.At(key);
    if (held) {
        cache.AppendTo(kept, GuiPainter::Batch(*c), *command);
        return;
    }
    OverlayBatch& batch = GuiPainter::Batch(*c);
    const std::size_t firstVertex = batch.vertices.size(), firstIndex = batch.indices.size();
    thread_local std::vector<Vector2> points, uvs;  // scratch, as in ConvexPolygon
    points.clear();
    uvs.clear();
    RoundedOutline(rect, radius, PixelsPerUnit(m), uv, points, uvs);
    for (Vector2& q : points) q = Apply(m, q);
    GuiPainter::ConvexPolygon(*c, *command, points, uvs, ink);
    cache.Keep(kept, key, batch, firstVertex, firstIndex);
}

}  // namespace

void Gui::DrawRect(Rect rect, Color color, float radius) {
    FillRounded(rect, radius, nullptr, {0, 0, 1, 1}, color, GuiRecord::Kind::Fill);
}

void Gui::DrawTexture(Rect rect, const Texture* texture, Rect uv, Color tint, float radius) {
    FillRounded(rect, radius, texture, uv, tint, GuiRecord::Kind::Texture);
}

}  // namespace platform
