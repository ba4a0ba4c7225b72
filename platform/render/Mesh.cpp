// The mesh's CPU data.
//   construction, copy, clear
//   channels            - setters, getters and counts
//   layout and streams  - the effective layout, encoding and decoding of raw vertex bytes
//   indices, sub-meshes - the index buffer in sub-mesh order, validation, ranges
//   bounds, normals, tangents
//   device copy, blend shapes, skinning data
#include "platform/render/Mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/render/Backend.h"
#include "platform/render/Graphics.h"

namespace platform {

namespace {

// The lowest and the highest of n indices (INT_MAX and -1 for none), in one pass; made for wide
// vector units too, so that a mesh rebuilt every frame reads its thousands of indices quickly
// where the processor has them.
[[gnu::target_clones("avx2", "default")]] void IndexRange(const int* values, std::size_t n, int& lowest,
                                                           int& highest) {
    // Starting at the opposite ends means an empty list returns lowest INT_MAX and highest -1, so
    // a caller must test for emptiness before using them. Because highest starts at -1, a list
    // holding only -5 gives -5 and -1; a negative index therefore shows up in lowest, not in
    // highest.
    int lo = std::numeric_limits<int>::max(), hi = -1;
    for (std::size_t i = 0; i < n; ++i) {
        lo = std::min(lo, values[i]);
        hi = std::max(hi, values[i]);
    }
    lowest = lo;
    highest = hi;
}

// Makes room for n values in a channel that is about to be rewritten: a channel that grows takes
// half as much again as it needs, so that a mesh rebuilt every frame with a few more vertices or
// indices each time (a pour's water) stops finding new storage after a few frames instead of
// allocating, and faulting in, a fresh buffer in every frame that it grows.
template <class T>
void Fit(std::vector<T>& channel, std::size_t n) {
    // With a capacity of 100, asking for 101 reserves 150, and asking for 400 reserves exactly
    // 400. An empty channel gets exactly what it asks for, and a channel that already has the room
    // is left alone. Only the capacity changes here; the caller still assigns or resizes the
    // values.
    if (n > channel.capacity()) channel.reserve(std::max(n, channel.capacity() + channel.capacity() / 2));
}

// Bytes of one component, not of the whole attribute. Formats not listed fall to the default of
// one byte, so a new wider format needs its own case here as well as in WriteComponent and
// ReadComponent, or strides and offsets come out too small.
int ComponentSize(VertexAttributeFormat f) {
    switch (f) {
        case VertexAttributeFormat::Float32:
        case VertexAttributeFormat::UInt32:
            return 4;
        case VertexAttributeFormat::Float16:
        case VertexAttributeFormat::UNorm16:
        case VertexAttributeFormat::SNorm16:
        case VertexAttributeFormat::UInt16:
            return 2;
        default:
            return 1;
    }
}

// Relies on the eight TexCoord values following each other in the enum. Any other attribute gives
// -1, which must not be used to index uvs.
int UvSetOf(VertexAttribute a) {
    const int i = static_cast<int>(a) - static_cast<int>(VertexAttribute::TexCoord0);
    return i >= 0 && i < 8 ? i : -1;
}

// Converts one float to the stored format at p. The multi-byte formats go through memcpy because p
// points into a byte buffer and need not be aligned for the type. ReadComponent is the inverse, up
// to the rounding of the format.
void WriteComponent(std::uint8_t* p, VertexAttributeFormat f, float v) {
    switch (f) {
        case VertexAttributeFormat::Float32:
            std::memcpy(p, &v, 4);
            break;
        case VertexAttributeFormat::Float16: {
            const std::uint16_t h = FloatToHalf(v);
            std::memcpy(p, &h, 2);
            break;
        }
        // Clamped first, then rounded to the nearest step: 0.5 becomes 127.5 and is stored as 128,
        // which reads back as about 0.502.
        case VertexAttributeFormat::UNorm8:
            *p = static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f));
            break;
        // The scale is 127 on both sides, so -1 is stored as -127 and zero stays exact; the byte
        // -128 is not produced here.
        case VertexAttributeFormat::SNorm8:
            *p = static_cast<std::uint8_t>(
                static_cast<std::int8_t>(std::lround(Clamp(v, -1.0f, 1.0f) * 127.0f)));
            break;
        case VertexAttributeFormat::UNorm16: {
            const auto u = static_cast<std::uint16_t>(std::lround(Clamp01(v) * 65535.0f));
            std::memcpy(p, &u, 2);
            break;
        }
        case VertexAttributeFormat::SNorm16: {
            const auto s = static_cast<std::int16_t>(std::lround(Clamp(v, -1.0f, 1.0f) * 32767.0f));
            std::memcpy(p, &s, 2);
            break;
        }
        // The unsigned integer formats hold plain numbers, not fractions of a range: a negative
        // value becomes 0 and the fraction is dropped, so 2.7 is stored as 2.
        case VertexAttributeFormat::UInt8:
            *p = static_cast<std::uint8_t>(std::max(0.0f, v));
            break;
        case VertexAttributeFormat::UInt16: {
            const auto u = static_cast<std::uint16_t>(std::max(0.0f, v));
            std::memcpy(p, &u, 2);
            break;
        }
        case VertexAttributeFormat::UInt32: {
            const auto u = static_cast<std::uint32_t>(std::max(0.0f, v));
            std::memcpy(p, &u, 4);
            break;
        }
    }
}

// Gives the component as a float whatever its format: normalized formats come back in 0..1 or
// -1..1, integer formats as the plain number. A UInt32 above 2^24 may lose its low bits in the
// float.
float ReadComponent(const std::uint8_t* p, VertexAttributeFormat f) {
    switch (f) {
        case VertexAttributeFormat::Float32: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case VertexAttributeFormat::Float16: {
            std::uint16_t h;
            std::memcpy(&h, p, 2);
            return HalfToFloat(h);
        }
        case VertexAttributeFormat::UNorm8:
            return *p / 255.0f;
        case VertexAttributeFormat::SNorm8:
            // Outside data may contain -128, which would give about -1.008; the limit brings it to
            // -1, the same value as -127.
            return std::max(static_cast<std::int8_t>(*p) / 127.0f, -1.0f);
        case VertexAttributeFormat::UNorm16: {
            std::uint16_t u;
            std::memcpy(&u, p, 2);
            return u / 65535.0f;
        }
        case VertexAttributeFormat::SNorm16: {
            std::int16_t s;
            std::memcpy(&s, p, 2);
            // The same limit for -32768, which would otherwise fall just below -1.
            return std::max(s / 32767.0f, -1.0f);
        }
        case VertexAttributeFormat::UInt8:
            return *p;
        case VertexAttributeFormat::UInt16: {
            std::uint16_t u;
            std::memcpy(&u, p, 2);
            return u;
        }
        case VertexAttributeFormat::UInt32: {
            std::uint32_t u;
            std::memcpy(&u, p, 4);
            return static_cast<float>(u);
        }
    }
    return 0;
}

std::string Str(int v) { return std::to_string(v); }

}  // namespace

// For example, UNorm8 with 4 values takes 4 bytes and Float32 with 3 values takes 12. Strides,
// offsets and the encoder all add up this size, which is what keeps them in agreement.
int AttributeSize(VertexAttributeFormat f, int dimension) { return ComponentSize(f) * dimension; }

// ---- Construction

Mesh::Mesh() = default;
Mesh::Mesh(std::string n) { SetName(std::move(n)); }
Mesh::~Mesh() = default;

// Throws when the CPU data has been let go, since there would be nothing to copy. The channels are
// copied by value, while the blend shape frames share their deltas with the source; whoever
// changes deltas must therefore replace them and not edit them, as ResizeBlendShapes does.
std::unique_ptr<Mesh> Mesh::Copy() const {
    RequireReadable();
    auto m = std::make_unique<Mesh>(GetName());
    m->vertexCount = vertexCount;
    m->positions = positions;
    m->normals = normals;
    m->tangents = tangents;
    m->colors = colors;
    m->colorsAre8Bit = colorsAre8Bit;
    m->uvs = uvs;
    m->uvDims = uvDims;
    m->boneWeights = boneWeights;
    m->bindposes = bindposes;
    m->explicitLayout = explicitLayout;
    m->indexFormat = indexFormat;
    m->indices = indices;
    m->subMeshes = subMeshes;
    m->subMeshMax = subMeshMax;
    m->bounds = bounds;
    m->shapes = shapes;
    m->dynamic = dynamic;
    return m;
}

// Empties all channels, indices, sub-meshes, bind poses and shapes. With keepVertexLayout only the
// explicit layout survives, so VertexLayout() still reports its attributes for zero vertices. The
// index format is kept in both cases.
void Mesh::Clear(bool keepVertexLayout) {
    RequireReadable();
    vertexCount = 0;
    positions.clear();
    normals.clear();
    tangents.clear();
    colors.clear();
    for (auto& u : uvs) u.clear();
    uvDims.fill(0);
    boneWeights.clear();
    bindposes.clear();
    if (!keepVertexLayout) explicitLayout.clear();
    indices.clear();
    subMeshes.clear();
    subMeshMax.clear();
    bounds = {};
    shapes.clear();
    // A new index version makes the vertex lists and flags remembered by RecalculateBounds and
    // RecalculateNormals out of date.
    ++indexVersion;
    LayoutChanged();
}

// The guard at the head of the methods that read or change CPU data. After LetCpuCopyGo the
// channels are empty although vertexCount is not, so going on without it would index into empty
// vectors.
void Mesh::RequireReadable() const {
    if (!readable) throw std::logic_error("The mesh \"" + GetName() + "\" is not readable");
}

// Returns the set it was given so that the check can stand inside an index expression, as in UVs2.
int Mesh::CheckSet(int set) {
    if (set < 0 || set > 7) throw std::out_of_range("Texture-coordinate set " + Str(set) + " is not 0..7");
    return set;
}

// ---- Channels

template <class T>
void Mesh::CheckCount(std::span<const T> values, const char* channel) const {
    // An empty span passes for every vertex count: that is how a caller removes a channel.
    // Anything else must have exactly one value per vertex.
    if (!values.empty() && static_cast<int>(values.size()) != vertexCount)
        throw std::invalid_argument(std::string("Mesh \"") + GetName() + "\" " + channel + ": " +
                                    Str(static_cast<int>(values.size())) + " values for " + Str(vertexCount) +
                                    " vertices");
}

// Brings the channels that are present to the new count, keeping the values of the vertices that
// remain and giving added ones a neutral value. Absent channels stay absent; filling them would
// add attributes to the layout that nobody set.
void Mesh::ResizeChannels(int count) {
    if (!normals.empty()) normals.resize(count, Vector3{0, 0, 1});
    if (!tangents.empty()) tangents.resize(count, Vector4{1, 0, 0, 1});
    if (!colors.empty()) colors.resize(count, Color::White());
    for (auto& u : uvs)
        if (!u.empty()) u.resize(count);
    if (!boneWeights.empty()) boneWeights.resize(count);
    ResizeBlendShapes(count);
}

// Works on the frames' deltas, which a mesh made by Copy() shares with its source. A frame that
// loses vertices therefore gets its own shortened copy, and the other mesh keeps its shape.
// Growing again later does not bring cut deltas back.
void Mesh::ResizeBlendShapes(int count) {
    // Vertices added are moved by no frame; those cut go from the frames that move them.
    const auto n = static_cast<std::uint32_t>(std::max(count, 0));
    for (BlendShape& s : shapes)
        for (BlendFrame& f : s.frames) {
            const BlendShapeDeltas& d = *f.deltas;
            // The moved indices rise, so the last one is the highest. If it is still below n,
            // nothing is lost and the shared deltas can stay.
            if (d.moved.empty() || d.moved.back() < n) continue;
            // For moved vertices 2, 5, 9 and a new count of 6, the first entry not below 6 is at
            // position 2, so two entries are kept.
            const auto kept = static_cast<std::size_t>(std::lower_bound(d.moved.begin(), d.moved.end(), n) - d.moved.begin());
            auto cut = std::make_shared<BlendShapeDeltas>(d);
            cut->moved.resize(kept);
            cut->vertices.resize(kept);
            // The normal and tangent deltas run parallel to moved when the frame has them. Without
            // them the arrays are empty and must stay so, because emptiness is what
            // GetBlendShapeFrameVertices tests.
            if (cut->hasNormals) cut->normals.resize(kept);
            if (cut->hasTangents) cut->tangents.resize(kept);
            f.deltas = std::move(cut);
        }
}

// Sets the vertex count as well as the positions, so it comes before the other channel setters,
// which check against that count. The mesh bounds are renewed here; the bounds of the sub-meshes
// are not, and need RecalculateBounds.
void Mesh::SetVertices(std::span<const Vector3> p) {
    RequireReadable();
    const int count = static_cast<int>(p.size());
    // The highest vertex drawn by any sub-mesh, -1 when none draws. The new count must stay above
    // it, or a draw would read past the vertices: indices up to 99 need at least 100 positions. To
    // shrink further, replace or clear the indices first.
    int referenced = -1;
    for (int m : subMeshMax) referenced = std::max(referenced, m);
    if (referenced >= count)
        throw std::invalid_argument("Mesh \"" + GetName() + "\": " + Str(count) +
                                    " vertices, but the indices refer to vertex " + Str(referenced));
    const bool sizeChanged = count != vertexCount;
    // Presence can change while the count does not: after SetVertexBufferParams with a layout
    // without positions, the mesh has vertices but an empty position channel.
    const bool presenceChanged = positions.empty() != p.empty();
    Fit(positions, p.size());
    positions.assign(p.begin(), p.end());
    vertexCount = count;
    // Keeps the rule that a channel is either empty or has vertexCount entries, which the encoder
    // and the Recalculate methods rely on.
    if (sizeChanged) ResizeChannels(count);
    bounds = Bounds::Of(positions);
    // A changed count or a new attribute alters the layout. Otherwise only the values differ, and
    // marking the vertices is enough, which leaves the layout version as it was.
    if (sizeChanged || presenceChanged)
        LayoutChanged();
    else
        MarkVertices(0, count);
}

void Mesh::SetNormals(std::span<const Vector3> n) {
    RequireReadable();
    CheckCount(n, "normals");
    // Compared before the assignment, since afterwards the old state is gone. Gaining or losing
    // the channel alters the stride; new values in an existing channel do not.
    const bool presence = normals.empty() != n.empty();
    Fit(normals, n.size());
    normals.assign(n.begin(), n.end());
    presence ? LayoutChanged() : MarkVertices(0, vertexCount);
}

void Mesh::SetTangents(std::span<const Vector4> t) {
    RequireReadable();
    CheckCount(t, "tangents");
    const bool presence = tangents.empty() != t.empty();
    tangents.assign(t.begin(), t.end());
    presence ? LayoutChanged() : MarkVertices(0, vertexCount);
}

void Mesh::SetColors(std::span<const Color> c) {
    RequireReadable();
    CheckCount(c, "colours");
    // Going from 8-bit to float colours counts as a layout change even with the same number of
    // vertices: in a generated layout the attribute grows from 4 to 16 bytes.
    const bool presence = colors.empty() != c.empty() || colorsAre8Bit;
    colors.assign(c.begin(), c.end());
    colorsAre8Bit = false;
    presence ? LayoutChanged() : MarkVertices(0, vertexCount);
}

// The colours are held as float Color values like those of SetColors; the flag alone decides that
// a generated layout stores them as UNorm8. Setting 8-bit colours over float ones is therefore a
// layout change too.
void Mesh::SetColors32(std::span<const Color32> c) {
    RequireReadable();
    CheckCount(c, "colours");
    const bool presence = colors.empty() != c.empty() || !colorsAre8Bit;
    colors.clear();
    for (const Color32& v : c) colors.push_back(v.ToColor());
    colorsAre8Bit = true;
    presence ? LayoutChanged() : MarkVertices(0, vertexCount);
}

// Converts whatever is held, so it also works for colours set as floats, at 8-bit precision.
std::vector<Color32> Mesh::Colors32() const {
    RequireReadable();
    std::vector<Color32> out;
    out.reserve(colors.size());
    for (const Color& c : colors) out.push_back(Color32::From(c));
    return out;
}

void Mesh::SetUVs(int set, std::span<const Vector2> v) {
    CheckSet(set);
    CheckCount(std::span<const Vector2>(v), "texture coordinates");
    RequireReadable();
    // A set holds Vector4 whatever it was given, and uvDims says how many of the values are real.
    // Going from 3 values to 2 keeps the channel present but shrinks the attribute from 12 to 8
    // bytes, so the dimension is compared as well as the presence.
    const bool change = (uvs[set].empty() != v.empty()) || uvDims[set] != (v.empty() ? 0 : 2);
    // Written in place, so a set rewritten every frame keeps its storage.
    std::vector<Vector4>& wide = uvs[set];
    Fit(wide, v.size());
    wide.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vector2 a = v[i];
        wide[i] = {a.x, a.y, 0, 0};
    }
    uvDims[set] = v.empty() ? 0 : 2;
    change ? LayoutChanged() : MarkVertices(0, vertexCount);
}

void Mesh::SetUVs(int set, std::span<const Vector3> v) {
    CheckSet(set);
    CheckCount(std::span<const Vector3>(v), "texture coordinates");
    RequireReadable();
    // The dimension recorded below is 3 for this overload, so replacing a set of two or four
    // values by one of three is a layout change.
    const bool change = (uvs[set].empty() != v.empty()) || uvDims[set] != (v.empty() ? 0 : 3);
    // Written in place, so a set rewritten every frame keeps its storage.
    std::vector<Vector4>& wide = uvs[set];
    Fit(wide, v.size());
    wide.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vector3 a = v[i];
        wide[i] = {a.x, a.y, a.z, 0};
    }
    uvDims[set] = v.empty() ? 0 : 3;
    change ? LayoutChanged() : MarkVertices(0, vertexCount);
}

void Mesh::SetUVs(int set, std::span<const Vector4> v) {
    CheckSet(set);
    CheckCount(v, "texture coordinates");
    RequireReadable();
    const bool change = (uvs[set].empty() != v.empty()) || uvDims[set] != (v.empty() ? 0 : 4);
    Fit(uvs[set], v.size());
    // The values already have the held type and can be assigned directly, with no widening loop.
    uvs[set].assign(v.begin(), v.end());
    uvDims[set] = v.empty() ? 0 : 4;
    change ? LayoutChanged() : MarkVertices(0, vertexCount);
}

// Only x and y are returned, even if the set was given three or four values; an absent set gives
// an empty list.
std::vector<Vector2> Mesh::UVs2(int set) const {
    RequireReadable();
    std::vector<Vector2> out;
    for (const Vector4& v : uvs[CheckSet(set)]) out.push_back({v.x, v.y});
    return out;
}

// Once the CPU copy is gone the empty channels say nothing any more, so the answer comes from the
// layout saved at that moment. For a readable mesh the channels decide, and the explicit layout is
// not consulted.
bool Mesh::HasAttribute(VertexAttribute a) const {
    if (!readable)
        return std::any_of(heldLayout.begin(), heldLayout.end(), [a](const auto& d) { return d.attribute == a; });
    switch (a) {
        case VertexAttribute::Position:
            return !positions.empty();
        case VertexAttribute::Normal:
            return !normals.empty();
        case VertexAttribute::Tangent:
            return !tangents.empty();
        case VertexAttribute::Color:
            return !colors.empty();
        case VertexAttribute::BlendWeight:
        case VertexAttribute::BlendIndices:
            return !boneWeights.empty();
        default:
            return !uvs[UvSetOf(a)].empty();
    }
}

// Widens the one range of vertices waiting to be sent. It is a single half-open range, so marking
// 0..10 and then 90..100 gives 0..100, including the untouched vertices between.
void Mesh::MarkVertices(int first, int count) {
    Touch();
    // An empty write still counts as a touch but must not move the range: merging a zero-length
    // range at vertex 50 into 0..10 would stretch it to 50.
    if (count <= 0) return;
    // A last that is not above first means nothing is pending. The new range then replaces the old
    // numbers, which would otherwise drag the range towards them.
    if (dirtyLast <= dirtyFirst) {
        dirtyFirst = first;
        dirtyLast = first + count;
    } else {
        dirtyFirst = std::min(dirtyFirst, first);
        dirtyLast = std::max(dirtyLast, first + count);
    }
}

// With another layout the bytes of every vertex may move, so the pending range becomes the whole
// mesh instead of being merged.
void Mesh::LayoutChanged() {
    ++layoutVersion;
    dirtyFirst = 0;
    dirtyLast = vertexCount;
    Touch();
}

// ---- Layout and streams

VertexLayoutList Mesh::VertexLayout() const {
    // The channels below are empty in an unreadable mesh and would yield a wrong layout; the saved
    // one is used.
    if (!readable) return heldLayout;
    VertexLayoutList layout;
    // The explicit layout names each attribute once (SetVertexBufferParams checks it).
    for (const auto& d : explicitLayout) layout.items[static_cast<std::size_t>(layout.count++)] = d;
    // Looks at the layout as built so far, so an attribute named by the explicit layout keeps its
    // format and stream and is not added a second time.
    auto has = [&](VertexAttribute a) {
        return std::any_of(layout.begin(), layout.end(), [a](const auto& d) { return d.attribute == a; });
    };
    // Attributes from channels set without being declared go to stream 0, behind those already
    // there.
    auto add = [&](VertexAttribute a, VertexAttributeFormat f, int dim) {
        if (!has(a)) layout.items[static_cast<std::size_t>(layout.count++)] = {a, f, dim, 0};
    };
    // Without an explicit layout positions are listed even for an empty mesh, so a generated
    // layout has at least one attribute. With an explicit layout that leaves positions out, they
    // are added only once positions have been set.
    if (!positions.empty() || explicitLayout.empty())
        add(VertexAttribute::Position, VertexAttributeFormat::Float32, 3);
    // The order of these additions is the byte order in stream 0. Positions, normals and two-value
    // texture coordinates, for instance, lie at 0, 12 and 24 with a stride of 32. Bone weights are
    // not added here: they are in the layout only when the explicit layout names them.
    if (!normals.empty()) add(VertexAttribute::Normal, VertexAttributeFormat::Float32, 3);
    if (!tangents.empty()) add(VertexAttribute::Tangent, VertexAttributeFormat::Float32, 4);
    if (!colors.empty())
        add(VertexAttribute::Color,
            colorsAre8Bit ? VertexAttributeFormat::UNorm8 : VertexAttributeFormat::Float32, 4);
    for (int s = 0; s < 8; ++s)
        if (!uvs[s].empty())
            add(static_cast<VertexAttribute>(static_cast<int>(VertexAttribute::TexCoord0) + s),
                VertexAttributeFormat::Float32, uvDims[s]);
    return layout;
}

// The highest stream number plus one, not the number of streams in use: attributes in streams 0
// and 2 give 3, and stream 1 then has a stride of 0.
int Mesh::StreamCount() const {
    int n = 0;
    for (const auto& d : VertexLayout()) n = std::max(n, d.stream + 1);
    return n;
}

// Attributes are packed without gaps, so the stride is the plain sum of their sizes. A result of 0
// means the layout has nothing in that stream, which SetVertexBufferData uses as its test.
int Mesh::StreamStride(int stream) const {
    int stride = 0;
    for (const auto& d : VertexLayout())
        if (d.stream == stream) stride += AttributeSize(d.format, d.dimension);
    return stride;
}

// Keeps a running offset per stream and returns the one reached when the attribute comes up.
// Interleaving streams in the list is fine: position in stream 0, colour in stream 1, normal in
// stream 0 puts the normal at 12. The result is -1 when the layout lacks the attribute.
int Mesh::AttributeOffset(VertexAttribute a) const {
    int offsets[4] = {0, 0, 0, 0};
    for (const auto& d : VertexLayout()) {
        if (d.attribute == a) return offsets[d.stream];
        offsets[d.stream] += AttributeSize(d.format, d.dimension);
    }
    return -1;
}

// Declares the layout and count before raw bytes are written. All checks come before the first
// change, so a refused call leaves the mesh as it was. Existing values of attributes that stay are
// kept and the others are dropped; the bounds are not renewed here.
void Mesh::SetVertexBufferParams(int count, std::span<const VertexAttributeDescriptor> layout) {
    RequireReadable();
    if (count < 0) throw std::invalid_argument("A mesh cannot have a negative vertex count");
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const auto& d = layout[i];
        if (d.dimension < 1 || d.dimension > 4 || d.stream < 0 || d.stream > 3)
            throw std::invalid_argument("Mesh \"" + GetName() +
                                        "\": a vertex attribute needs 1..4 values in stream 0..3");
        // Three Float16 values take 6 bytes and are refused; four UNorm8 values take 4 and pass.
        // This keeps every offset and stride a multiple of 4.
        if (AttributeSize(d.format, d.dimension) % 4 != 0)
            throw std::invalid_argument("Mesh \"" + GetName() +
                                        "\": every vertex attribute must take a multiple of 4 bytes");
        if (d.attribute == VertexAttribute::Position && d.dimension < 2)
            throw std::invalid_argument("Mesh \"" + GetName() + "\": positions need at least 2 values");
        // VertexLayout copies the explicit list without looking for repeats, so a repeated
        // attribute has to be refused here.
        for (std::size_t j = 0; j < i; ++j)
            if (layout[j].attribute == d.attribute)
                throw std::invalid_argument("Mesh \"" + GetName() + "\": a vertex attribute appears twice");
    }
    // The same rule as in SetVertices: the count may not fall to or below a vertex that a sub-mesh
    // still draws.
    int referenced = -1;
    for (int m : subMeshMax) referenced = std::max(referenced, m);
    if (referenced >= count)
        throw std::invalid_argument("Mesh \"" + GetName() + "\": " + Str(count) +
                                    " vertices, but the indices refer to vertex " + Str(referenced));
    explicitLayout.assign(layout.begin(), layout.end());
    auto in = [&](VertexAttribute a) {
        return std::any_of(layout.begin(), layout.end(), [a](const auto& d) { return d.attribute == a; });
    };
    // Makes the channels match the declared layout: an attribute left out loses its values, and
    // one named gets exactly count entries, with fill for the new ones. DecodeStream writes by
    // index and needs this room to exist.
    auto keep = [&](auto& channel, VertexAttribute a, auto fill) {
        if (!in(a))
            channel.clear();
        else
            channel.resize(count, fill);
    };
    vertexCount = count;
    keep(positions, VertexAttribute::Position, Vector3{});
    keep(normals, VertexAttribute::Normal, Vector3{0, 0, 1});
    keep(tangents, VertexAttribute::Tangent, Vector4{1, 0, 0, 1});
    keep(colors, VertexAttribute::Color, Color::White());
    for (int s = 0; s < 8; ++s) {
        const auto a = static_cast<VertexAttribute>(static_cast<int>(VertexAttribute::TexCoord0) + s);
        keep(uvs[s], a, Vector4{});
        // Zero for a set the layout does not name, else the declared number of values, so that a
        // later SetUVs can tell whether the dimension changes.
        uvDims[s] = 0;
        for (const auto& d : layout)
            if (d.attribute == a) uvDims[s] = d.dimension;
    }
    // Keeps the flag in step with the declared format, so that SetColors and SetColors32 recognise
    // a switch between the two kinds of colour.
    for (const auto& d : layout)
        if (d.attribute == VertexAttribute::Color) colorsAre8Bit = d.format == VertexAttributeFormat::UNorm8;
    // Weights and indices live in the same structure, so either attribute alone is enough to need
    // the array.
    if (in(VertexAttribute::BlendWeight) || in(VertexAttribute::BlendIndices))
        boneWeights.resize(count);
    else
        boneWeights.clear();
    ResizeBlendShapes(count);
    LayoutChanged();
}

// Convenience form that returns a new buffer; the other overload reuses the caller's.
std::vector<std::uint8_t> Mesh::EncodeStream(int stream, int first, int count) const {
    std::vector<std::uint8_t> out;
    EncodeStream(stream, first, count, out);
    return out;
}

// Builds the interleaved bytes of one stream for a range of vertices, one attribute at a time:
// each pass fills its own columns, stride bytes apart. The offsets follow the layout order, as in
// AttributeOffset, so the two must be changed together.
void Mesh::EncodeStream(int stream, int first, int count, std::vector<std::uint8_t>& out) const {
    RequireReadable();
    const auto layout = VertexLayout();
    const int stride = StreamStride(stream);
    // The range is cut to the mesh instead of being refused: for 100 vertices, a request for 20
    // from 90 yields 10. The start has to be limited first because the count is limited against
    // it.
    first = std::clamp(first, 0, vertexCount);
    count = std::clamp(count, 0, vertexCount - first);
    // Assigning reuses the storage of out when it is large enough, so a caller that keeps the
    // buffer avoids allocating on each call.
    out.assign(static_cast<std::size_t>(stride) * count, 0);
    int offset = 0;
    for (const auto& d : layout) {
        if (d.stream != stream) continue;
        const int csize = ComponentSize(d.format);
        for (int v = 0; v < count; ++v) {
            const int i = first + v;
            // Starts at zero for each vertex, so components the channel does not have, such as the
            // fourth value of a position, and attributes whose channel is empty are written as 0.
            float c[4] = {0, 0, 0, 0};
            switch (d.attribute) {
                case VertexAttribute::Position:
                    if (i < static_cast<int>(positions.size()))
                        c[0] = positions[i].x, c[1] = positions[i].y, c[2] = positions[i].z;
                    break;
                case VertexAttribute::Normal:
                    if (i < static_cast<int>(normals.size()))
                        c[0] = normals[i].x, c[1] = normals[i].y, c[2] = normals[i].z;
                    break;
                case VertexAttribute::Tangent:
                    if (i < static_cast<int>(tangents.size()))
                        c[0] = tangents[i].x, c[1] = tangents[i].y, c[2] = tangents[i].z,
                        c[3] = tangents[i].w;
                    break;
                case VertexAttribute::Color:
                    if (i < static_cast<int>(colors.size()))
                        c[0] = colors[i].r, c[1] = colors[i].g, c[2] = colors[i].b, c[3] = colors[i].a;
                    break;
                case VertexAttribute::BlendWeight:
                    if (i < static_cast<int>(boneWeights.size()))
                        for (int k = 0; k < 4; ++k) c[k] = boneWeights[i].weight[k];
                    break;
                case VertexAttribute::BlendIndices:
                    if (i < static_cast<int>(boneWeights.size()))
                        for (int k = 0; k < 4; ++k) c[k] = static_cast<float>(boneWeights[i].boneIndex[k]);
                    break;
                default: {
                    // Every attribute not named above is taken to be a texture-coordinate set.
                    const int s = UvSetOf(d.attribute);
                    if (i < static_cast<int>(uvs[s].size()))
                        c[0] = uvs[s][i].x, c[1] = uvs[s][i].y, c[2] = uvs[s][i].z, c[3] = uvs[s][i].w;
                    break;
                }
            }
            // Vertex v begins at v times the stride, counted from the start of out and not from
            // the start of the mesh, since out holds only the requested range.
            std::uint8_t* p = out.data() + static_cast<std::size_t>(v) * stride + offset;
            for (int k = 0; k < d.dimension; ++k) WriteComponent(p + k * csize, d.format, c[k]);
        }
        offset += AttributeSize(d.format, d.dimension);
    }
}

// The reverse of EncodeStream: spreads interleaved bytes over the channels. It checks nothing
// itself; SetVertexBufferData has already made sure that the stream exists, the range lies in the
// mesh and there are enough bytes.
void Mesh::DecodeStream(std::span<const std::uint8_t> bytes, int meshStart, int count, int stream) {
    const auto layout = VertexLayout();
    const int stride = StreamStride(stream);
    int offset = 0;
    for (const auto& d : layout) {
        if (d.stream != stream) continue;
        const int csize = ComponentSize(d.format);
        for (int v = 0; v < count; ++v) {
            const int i = meshStart + v;
            const std::uint8_t* p = bytes.data() + static_cast<std::size_t>(v) * stride + offset;
            // Values the attribute does not store stay 0, so a two-value position ends up with z =
            // 0.
            float c[4] = {0, 0, 0, 0};
            for (int k = 0; k < d.dimension; ++k) c[k] = ReadComponent(p + k * csize, d.format);
            switch (d.attribute) {
                case VertexAttribute::Position:
                    positions[i] = {c[0], c[1], c[2]};
                    break;
                case VertexAttribute::Normal:
                    normals[i] = {c[0], c[1], c[2]};
                    break;
                case VertexAttribute::Tangent:
                    // A tangent without a fourth value gets handedness 1; leaving it 0 would wipe
                    // out a bitangent multiplied by it. Colours below get alpha 1 in the same way
                    // and stay opaque.
                    tangents[i] = {c[0], c[1], c[2], d.dimension < 4 ? 1.0f : c[3]};
                    break;
                case VertexAttribute::Color:
                    colors[i] = {c[0], c[1], c[2], d.dimension < 4 ? 1.0f : c[3]};
                    break;
                case VertexAttribute::BlendWeight:
                    // Components not supplied are set to 0 explicitly, so weights left from
                    // earlier data do not linger.
                    for (int k = 0; k < 4; ++k) boneWeights[i].weight[k] = k < d.dimension ? c[k] : 0.0f;
                    break;
                case VertexAttribute::BlendIndices:
                    for (int k = 0; k < 4; ++k)
                        boneWeights[i].boneIndex[k] = k < d.dimension ? static_cast<int>(c[k]) : 0;
                    break;
                default:
                    uvs[UvSetOf(d.attribute)][i] = {c[0], c[1], c[2], c[3]};
                    break;
            }
        }
        offset += AttributeSize(d.format, d.dimension);
    }
}

void Mesh::SetVertexBufferData(std::span<const std::uint8_t> bytes, int meshStart, int count, int stream,
                               unsigned flags) {
    // The checks run in this order for a reason: the stride must be known to be non-zero before
    // the byte count means anything, and all of them pass before the first vertex is changed.
    // Surplus bytes are ignored.
    RequireReadable();
    const int stride = StreamStride(stream);
    if (stride == 0)
        throw std::invalid_argument("Mesh \"" + GetName() + "\" has no vertex stream " + Str(stream));
    if (meshStart < 0 || count < 0 || meshStart + count > vertexCount)
        throw std::invalid_argument("Mesh \"" + GetName() + "\": vertices " + Str(meshStart) + ".." +
                                    Str(meshStart + count) + " leave the " + Str(vertexCount) + " vertices");
    if (bytes.size() < static_cast<std::size_t>(stride) * count)
        throw std::invalid_argument("Mesh \"" + GetName() + "\": " + Str(static_cast<int>(bytes.size())) +
                                    " bytes for " + Str(count) + " vertices of " + Str(stride));
    DecodeStream(bytes, meshStart, count, stream);
    // The bounds are taken over all positions, not just the written part, as the old bounds may
    // rest on a vertex that has just moved. A caller writing in several pieces can pass
    // DontRecalculateBounds for all but the last.
    if (!(flags & DontRecalculateBounds) && !positions.empty()) bounds = Bounds::Of(positions);
    MarkVertices(meshStart, count);
}

// ---- Indices and sub-meshes

void Mesh::SetIndexFormat(IndexFormat f) {
    RequireReadable();
    // Indices are held as 32-bit values whatever the format, so nothing is converted here; a
    // switch to 16 bits is refused if a held value would not fit.
    if (f == IndexFormat::UInt16)
        for (std::uint32_t i : indices)
            if (i > 65535) throw std::invalid_argument("Mesh \"" + GetName() + "\" has indices above 65535");
    indexFormat = f;
    ++indexVersion;
    Touch();
}

void Mesh::SetIndexBufferParams(int count, IndexFormat f) {
    RequireReadable();
    if (count < 0) throw std::invalid_argument("A mesh cannot have a negative index count");
    indexFormat = f;
    // Existing indices are kept as far as they fit, and new places hold 0.
    indices.resize(count, 0);
    // A sub-mesh that no longer fits is emptied whole, not shortened: with 300 indices left, one
    // over 200..350 becomes empty while one over 0..200 stays. Its drawing limit goes to -1 with
    // it, so it no longer holds back the vertex count.
    for (std::size_t s = 0; s < subMeshes.size(); ++s)
        if (subMeshes[s].indexStart + subMeshes[s].indexCount > count) {
            subMeshes[s] = {};
            subMeshMax[s] = -1;
        }
    ++indexVersion;
    Touch();
}

void Mesh::SetIndexBufferData(std::span<const std::uint8_t> bytes, int meshStart, int count, unsigned flags) {
    // The bytes are read in the current index format, so SetIndexBufferParams or SetIndexFormat
    // must have set it beforehand.
    const int size = indexFormat == IndexFormat::UInt16 ? 2 : 4;
    if (bytes.size() < static_cast<std::size_t>(count) * size)
        throw std::invalid_argument("Mesh \"" + GetName() + "\": too few index bytes");
    // Widened to 32 bits and passed to the other overload, which does the remaining checks and the
    // bookkeeping once for both forms.
    std::vector<std::uint32_t> values(count);
    for (int i = 0; i < count; ++i) {
        if (size == 2) {
            std::uint16_t v;
            std::memcpy(&v, bytes.data() + i * 2, 2);
            values[i] = v;
        } else {
            std::memcpy(&values[i], bytes.data() + i * 4, 4);
        }
    }
    SetIndexBufferData(std::span<const std::uint32_t>(values), meshStart, flags);
}

void Mesh::SetIndexBufferData(std::span<const std::uint32_t> values, int meshStart, unsigned flags) {
    RequireReadable();
    const int count = static_cast<int>(values.size());
    // The buffer is not grown here; the written range must lie inside the size given by
    // SetIndexBufferParams.
    if (meshStart < 0 || meshStart + count > IndexCount())
        throw std::invalid_argument("Mesh \"" + GetName() + "\": indices " + Str(meshStart) + ".." +
                                    Str(meshStart + count) + " leave the index buffer of " +
                                    Str(IndexCount()));
    if (indexFormat == IndexFormat::UInt16)
        for (std::uint32_t v : values)
            if (v > 65535)
                throw std::invalid_argument("Mesh \"" + GetName() + "\": a 16-bit index above 65535");
    std::copy(values.begin(), values.end(), indices.begin() + meshStart);
    // Keep the drawing limits of the sub-meshes over the written range true.
    for (std::size_t s = 0; s < subMeshes.size(); ++s) {
        const auto& d = subMeshes[s];
        // Two half-open ranges overlap when each begins before the other ends: writing 10..20
        // affects a sub-mesh over 15..30 but not one over 20..30.
        if (d.indexStart < meshStart + count && meshStart < d.indexStart + d.indexCount) {
            // The range is worked out on a copy because only the drawing limit is wanted here; the
            // stored descriptor keeps its values. RecalculateBounds renews the stored range when
            // it sees the new index version.
            SubMeshDescriptor copy = d;
            UpdateSubMeshRange(copy, false);
            subMeshMax[s] = copy.indexCount > 0 ? copy.firstVertex + copy.vertexCount - 1 : -1;
        }
    }
    ++indexVersion;
    Touch();
}

// Removing sub-meshes leaves their indices in the buffer. Added ones are empty, with a limit of
// -1, until they are described.
void Mesh::SetSubMeshCount(int count) {
    RequireReadable();
    if (count < 0) throw std::invalid_argument("A mesh cannot have a negative sub-mesh count");
    subMeshes.resize(count);
    subMeshMax.resize(count, -1);
    ++indexVersion;
    Touch();
}

const SubMeshDescriptor& Mesh::GetSubMesh(int index) const {
    if (index < 0 || index >= SubMeshCount())
        throw std::out_of_range("Mesh \"" + GetName() + "\" has no sub-mesh " + Str(index));
    return subMeshes[index];
}

// Checks the place in the index buffer first, since the loop reads through it, then each index
// with its base vertex added.
void Mesh::ValidateSubMesh(const SubMeshDescriptor& d) const {
    if (d.indexStart < 0 || d.indexCount < 0 || d.indexStart + d.indexCount > IndexCount())
        throw std::invalid_argument("Mesh \"" + GetName() + "\": a sub-mesh over indices " +
                                    Str(d.indexStart) + ".." + Str(d.indexStart + d.indexCount) +
                                    " leaves the index buffer of " + Str(IndexCount()));
    for (int i = 0; i < d.indexCount; ++i) {
        // Added in 64 bits, so that neither a large index nor a negative base wraps round: index 3
        // with base -5 gives -2 and is refused.
        const long long v = static_cast<long long>(indices[d.indexStart + i]) + d.baseVertex;
        if (v < 0 || v >= vertexCount)
            throw std::invalid_argument("Mesh \"" + GetName() + "\": an index refers to vertex " +
                                        std::to_string(v) + " of " + Str(vertexCount));
    }
}

// Derives firstVertex and vertexCount from the indices, and the bounds when asked; without that,
// d.bounds is left as it is. The index range of d must already lie inside the buffer. The vertices
// themselves may lie outside the mesh, as happens when a caller skips validation.
void Mesh::UpdateSubMeshRange(SubMeshDescriptor& d, bool withBounds) const {
    if (d.indexCount <= 0) {
        d.firstVertex = d.vertexCount = 0;
        if (withBounds) d.bounds = {};
        return;
    }
    // The range first, in a pass without branches; the bounds gather the positions only where
    // the range may leave them is each index checked.
    const std::uint32_t* first = indices.data() + d.indexStart;
    std::uint32_t low = first[0], high = first[0];
    for (int i = 1; i < d.indexCount; ++i) {
        low = std::min(low, first[i]);
        high = std::max(high, first[i]);
    }
    // Indices 4, 7, 5 with base 10 cover vertices 14 to 17: firstVertex is 14 and vertexCount is
    // 4. The count is the span, including vertices in it that no index uses, here 16.
    const long long lo = static_cast<long long>(low) + d.baseVertex, hi = static_cast<long long>(high) + d.baseVertex;
    d.firstVertex = static_cast<int>(lo);
    d.vertexCount = static_cast<int>(hi - lo + 1);
    if (!withBounds) return;
    const auto size = static_cast<long long>(positions.size());
    // If the lowest and highest vertex exist, so do all between them, and the loop needs no test
    // per index.
    if (lo >= 0 && hi < size) {
        const Vector3* at = positions.data();
        const long long base = d.baseVertex;
        Vector3 mn = at[first[0] + base], mx = mn;
        for (int i = 1; i < d.indexCount; ++i) {
            const Vector3 p = at[first[i] + base];
            mn = Vector3::Min(mn, p);
            mx = Vector3::Max(mx, p);
        }
        d.bounds = Bounds::MinMax(mn, mx);
        return;
    }
    // Some vertices lie outside the positions: only those that exist count. The first one found
    // starts the box, so the origin does not creep in, and with none the bounds are empty.
    Vector3 mn{}, mx{};
    bool any = false;
    for (int i = 0; i < d.indexCount; ++i) {
        const long long v = static_cast<long long>(first[i]) + d.baseVertex;
        if (v >= 0 && v < size) {
            const Vector3 p = positions[static_cast<std::size_t>(v)];
            mn = any ? Vector3::Min(mn, p) : p;
            mx = any ? Vector3::Max(mx, p) : p;
            any = true;
        }
    }
    d.bounds = any ? Bounds::MinMax(mn, mx) : Bounds{};
}

void Mesh::SetSubMesh(int index, const SubMeshDescriptor& desc, unsigned flags) {
    RequireReadable();
    if (index < 0) throw std::out_of_range("A sub-mesh index cannot be negative");
    // Done before the sub-mesh list grows, so a refused descriptor leaves the mesh unchanged.
    if (!(flags & DontValidateIndices)) ValidateSubMesh(desc);
    // Setting sub-mesh 3 of a mesh with one creates empty sub-meshes 1 and 2 on the way.
    if (index >= SubMeshCount()) SetSubMeshCount(index + 1);
    SubMeshDescriptor d = desc;
    const bool withBounds = !(flags & DontRecalculateBounds);
    // The firstVertex and vertexCount given by the caller are replaced by those found from the
    // indices, even when the index check is skipped.
    UpdateSubMeshRange(d, withBounds);
    if (!withBounds) d.bounds = desc.bounds;
    subMeshes[index] = d;
    // The last vertex drawn, kept apart from the descriptor; SetVertices and SetVertexBufferParams
    // compare their count with it.
    subMeshMax[index] = d.indexCount > 0 ? d.firstVertex + d.vertexCount - 1 : -1;
    if (withBounds && !positions.empty()) bounds = Bounds::Of(positions);
    ++indexVersion;
    Touch();
}

void Mesh::RebuildIndexBufferFrom(int subMesh, std::span<const int> values, MeshTopology topology,
                                  int baseVertex, bool calculateBounds) {
    // One pass for the range of the new indices; the offending index is looked for only when
    // the range leaves the vertices.
    int lowest = 0, highest = 0;
    IndexRange(values.data(), values.size(), lowest, highest);
    // The base counts: with 100 vertices and base 90, a highest index of 12 reaches vertex 102 and
    // is refused, though 12 alone would fit. The sum is made in 64 bits so that it cannot
    // overflow.
    if (!values.empty() && (lowest < 0 || static_cast<long long>(highest) + baseVertex >= vertexCount))
        for (int v : values) {
            const long long at = static_cast<long long>(v) + baseVertex;
            if (v < 0 || at >= vertexCount)
                throw std::invalid_argument("Mesh \"" + GetName() + "\": an index refers to vertex " +
                                            std::to_string(at) + " of " + Str(vertexCount));
        }
    if (topology == MeshTopology::Triangles && values.size() % 3 != 0)
        throw std::invalid_argument("Mesh \"" + GetName() +
                                    "\": a triangle list needs a multiple of 3 indices");
    if (topology == MeshTopology::Lines && values.size() % 2 != 0)
        throw std::invalid_argument("Mesh \"" + GetName() + "\": a line list needs a multiple of 2 indices");
    if (subMesh < 0) throw std::out_of_range("A sub-mesh index cannot be negative");
    // Writing past the last sub-mesh extends the list; those between stay empty. The argument
    // checks above all come before this point, so a refused call changes nothing.
    const int count = std::max(SubMeshCount(), subMesh + 1);
    if (count == 1) {
        // The one sub-mesh is the whole buffer: rewritten in place, so a mesh rebuilt every
        // frame keeps its storage.
        subMeshes.resize(1);
        subMeshMax.resize(1, -1);
        Fit(indices, values.size());
        indices.assign(values.begin(), values.end());
        subMeshes[0].indexStart = 0;
        subMeshes[0].indexCount = static_cast<int>(values.size());
    } else {
        // The index buffer holds the sub-meshes back to back, in order.
        std::vector<std::vector<std::uint32_t>> parts(count);
        // The parts are copied out before the buffer is emptied, since they live in it. Sub-meshes
        // that shared indices get their own copies, and indices belonging to no sub-mesh are
        // dropped.
        for (int s = 0; s < SubMeshCount(); ++s) {
            const auto& d = subMeshes[s];
            parts[s].assign(indices.begin() + d.indexStart, indices.begin() + d.indexStart + d.indexCount);
        }
        parts[subMesh].assign(values.begin(), values.end());
        subMeshes.resize(count);
        subMeshMax.resize(count, -1);
        indices.clear();
        // Each start is the size reached so far: parts of 6, 0 and 3 indices begin at 0, 6 and 6.
        // The indices of other sub-meshes keep their values and order, so their vertex ranges and
        // limits remain valid.
        for (int s = 0; s < count; ++s) {
            subMeshes[s].indexStart = static_cast<int>(indices.size());
            subMeshes[s].indexCount = static_cast<int>(parts[s].size());
            indices.insert(indices.end(), parts[s].begin(), parts[s].end());
        }
    }
    subMeshes[subMesh].topology = topology;
    subMeshes[subMesh].baseVertex = baseVertex;
    if (indexFormat == IndexFormat::UInt16) {
        // The format only widens here and does not return to 16 bits when the indices become small
        // again. For a single sub-mesh the highest index is already known; otherwise the whole
        // buffer is searched. The base vertex plays no part, as it is not added to the stored
        // indices.
        if (count == 1) {
            if (highest > 65535) indexFormat = IndexFormat::UInt32;
        } else {
            for (std::uint32_t v : indices)
                if (v > 65535) {
                    indexFormat = IndexFormat::UInt32;
                    break;
                }
        }
    }
    SubMeshDescriptor& d = subMeshes[subMesh];
    if (!calculateBounds && d.indexCount > 0) {
        // The range is known from the pass above.
        d.firstVertex = lowest + baseVertex;
        // The base cancels out of the difference: indices 4 to 7 with base 10 start at vertex 14
        // and span 4.
        d.vertexCount = highest - lowest + 1;
    } else {
        // Also taken for an empty list, where lowest and highest are INT_MAX and -1 and would give
        // a meaningless range.
        UpdateSubMeshRange(d, calculateBounds);
    }
    subMeshMax[subMesh] = subMeshes[subMesh].indexCount > 0
                              ? subMeshes[subMesh].firstVertex + subMeshes[subMesh].vertexCount - 1
                              : -1;
    if (calculateBounds && !positions.empty()) bounds = Bounds::Of(positions);
    ++indexVersion;
    Touch();
}

void Mesh::SetTriangles(std::span<const int> triangles, int subMesh, bool calculateBounds, int baseVertex) {
    RequireReadable();
    RebuildIndexBufferFrom(subMesh, triangles, MeshTopology::Triangles, baseVertex, calculateBounds);
}

void Mesh::SetIndices(std::span<const int> values, MeshTopology topology, int subMesh, bool calculateBounds,
                      int baseVertex) {
    RequireReadable();
    RebuildIndexBufferFrom(subMesh, values, topology, baseVertex, calculateBounds);
}

// Returns the indices as stored, without the base vertex added; a caller looking up vertices has
// to add it.
std::vector<int> Mesh::GetIndices(int subMesh) const {
    const auto& d = GetSubMesh(subMesh);
    RequireReadable();
    std::vector<int> out;
    out.reserve(d.indexCount);
    for (int i = 0; i < d.indexCount; ++i) out.push_back(static_cast<int>(indices[d.indexStart + i]));
    return out;
}

// Gives -1 both for an empty sub-mesh and for an index out of range, instead of throwing like
// GetSubMesh.
int Mesh::MaxVertexOf(int subMesh) const {
    return subMesh >= 0 && subMesh < static_cast<int>(subMeshMax.size()) ? subMeshMax[subMesh] : -1;
}

// ---- Bounds, normals, tangents

void Mesh::RecalculateBounds() {
    RequireReadable();
    bounds = Bounds::Of(positions);
    // Cloth reshaped every frame keeps its indices: the vertices each sub-mesh uses are listed
    // once per index change, and its bounds then read each of them once (or the range, or the
    // whole mesh's bounds, when it uses every vertex there) instead of going through the indices.
    if (usedVersion != indexVersion) {
        subMeshUse.resize(subMeshes.size());
        std::vector<std::uint8_t> used;
        for (std::size_t s = 0; s < subMeshes.size(); ++s) {
            SubMeshDescriptor& d = subMeshes[s];
            UsedVertices& use = subMeshUse[s];
            use.dense = false;
            use.list.clear();
            // Renews the stored range first, since the list below is built relative to
            // firstVertex.
            UpdateSubMeshRange(d, false);
            // A sub-mesh that is empty or leaves the positions gets neither a list nor the dense
            // mark. That combination sends it to UpdateSubMeshRange below, which tests each index.
            if (d.indexCount <= 0 || d.firstVertex < 0 ||
                static_cast<std::size_t>(d.firstVertex) + static_cast<std::size_t>(d.vertexCount) > positions.size())
                continue;
            // One flag per vertex of the span, counted from firstVertex, so a small sub-mesh at
            // the end of a large mesh costs only its own size.
            used.assign(static_cast<std::size_t>(d.vertexCount), 0);
            for (int i = 0; i < d.indexCount; ++i)
                used[static_cast<std::size_t>(static_cast<long long>(indices[d.indexStart + i]) + d.baseVertex -
                                              d.firstVertex)] = 1;
            // Dense means that no vertex in the span is unused, so the range alone describes the
            // set and no list is needed. Indices 4, 5, 7 leave 6 unused and get a list of three.
            use.dense = std::find(used.begin(), used.end(), 0) == used.end();
            if (use.dense) continue;
            for (std::size_t v = 0; v < used.size(); ++v)
                if (used[v]) use.list.push_back(static_cast<std::uint32_t>(d.firstVertex + static_cast<int>(v)));
        }
        usedVersion = indexVersion;
    }
    const auto size = static_cast<long long>(positions.size());
    for (std::size_t s = 0; s < subMeshes.size(); ++s) {
        SubMeshDescriptor& d = subMeshes[s];
        const UsedVertices& use = subMeshUse[s];
        const long long end = static_cast<long long>(d.firstVertex) + d.vertexCount;
        // Compared with the present positions on every call, because the lists depend only on the
        // indices and the number of vertices may have changed since they were made.
        if (d.indexCount <= 0 || d.firstVertex < 0 || end > size || (!use.dense && use.list.empty())) {
            UpdateSubMeshRange(d, true);
        } else if (use.dense && d.firstVertex == 0 && end == size) {
            // The sub-mesh uses every vertex, so its box is the one just computed for the whole
            // mesh.
            d.bounds = bounds;
        } else if (use.dense) {
            const Vector3* at = positions.data() + d.firstVertex;
            Vector3 mn = at[0], mx = at[0];
            for (int i = 1; i < d.vertexCount; ++i) {
                mn = Vector3::Min(mn, at[i]);
                mx = Vector3::Max(mx, at[i]);
            }
            d.bounds = Bounds::MinMax(mn, mx);
        } else {
            Vector3 mn = positions[use.list[0]], mx = mn;
            for (const std::uint32_t v : use.list) {
                mn = Vector3::Min(mn, positions[v]);
                mx = Vector3::Max(mx, positions[v]);
            }
            d.bounds = Bounds::MinMax(mn, mx);
        }
    }
}

void Mesh::RecalculateNormals() {
    RequireReadable();
    // The sums live in the mesh between calls, so that a mesh reshaped every frame allocates
    // nothing here once it has been computed at its size.
    const std::size_t count = static_cast<std::size_t>(vertexCount);
    // Fills the existing storage with zeros; the sums must start from nothing on each call.
    normalSum.assign(count, Vector3{});
    // Which vertices a triangle touches, and whether every index names a vertex, change only
    // with the indices: worked out once for a mesh reshaped every frame.
    if (touchedVersion != indexVersion || touchedCount != vertexCount) {
        normalTouched.assign(count, 0);
        touchedInRange = true;
        for (const auto& d : subMeshes) {
            if (d.topology != MeshTopology::Triangles) continue;
            // The test t + 2 < indexCount leaves out one or two indices at the end that do not
            // form a triangle, which SetSubMesh does not refuse.
            for (int t = 0; t + 2 < d.indexCount; t += 3) {
                const int a = static_cast<int>(indices[d.indexStart + t]) + d.baseVertex;
                const int b = static_cast<int>(indices[d.indexStart + t + 1]) + d.baseVertex;
                const int c = static_cast<int>(indices[d.indexStart + t + 2]) + d.baseVertex;
                if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) {
                    // One triangle outside the vertices is enough to turn on the per-triangle test
                    // in the summing loop below. When all are inside, that loop does without it.
                    touchedInRange = false;
                    continue;
                }
                normalTouched[a] = normalTouched[b] = normalTouched[c] = 1;
            }
        }
        // The vertex count is remembered along with the index version because it decides the size
        // of the flags and which indices are in range.
        touchedVersion = indexVersion;
        touchedCount = vertexCount;
    }
    Vector3* sum = normalSum.data();
    const Vector3* at = positions.data();
    for (const auto& d : subMeshes) {
        if (d.topology != MeshTopology::Triangles) continue;
        const std::uint32_t* triangle = indices.data() + d.indexStart;
        for (int t = 0; t + 2 < d.indexCount; t += 3) {
            const int a = static_cast<int>(triangle[t]) + d.baseVertex;
            const int b = static_cast<int>(triangle[t + 1]) + d.baseVertex;
            const int c = static_cast<int>(triangle[t + 2]) + d.baseVertex;
            if (!touchedInRange && (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount))
                continue;
            // Clockwise front faces: (b - a) x (c - a) points out of the front side.
            const Vector3 n = Vector3::Cross(at[b] - at[a], at[c] - at[a]);
            // The cross product is not normalized before adding: its length is twice the
            // triangle's area, so larger triangles pull the shared normal more. Edges (0,1,0) and
            // (1,0,0) add (0,0,-1) to each corner.
            sum[a] += n;
            sum[b] += n;
            sum[c] += n;
        }
    }
    // Vertices in no triangle, such as those used only by lines, keep the normal they had, or get
    // zero when there was none.
    for (std::size_t v = 0; v < count; ++v)
        if (!normalTouched[v]) normalSum[v] = v < normals.size() ? normals[v] : Vector3{};
        else normalSum[v] = normalSum[v].Normalized();
    // Goes through the setter so that a mesh gaining normals for the first time is treated as a
    // layout change.
    SetNormals(normalSum);
}

void Mesh::RecalculateTangents() {
    RequireReadable();
    // Tangents need both a normal and the first texture-coordinate set. Without either, every
    // vertex gets the x axis with handedness 1, so the channel is present all the same.
    if (normals.empty() || uvs[0].empty()) {
        std::vector<Vector4> flat(vertexCount, Vector4{1, 0, 0, 1});
        SetTangents(flat);
        return;
    }
    // Sums, per vertex, of the directions in which u and v grow across the adjoining triangles.
    std::vector<Vector3> tan(vertexCount), bit(vertexCount);
    for (const auto& d : subMeshes) {
        if (d.topology != MeshTopology::Triangles) continue;
        for (int t = 0; t + 2 < d.indexCount; t += 3) {
            const int i[3] = {static_cast<int>(indices[d.indexStart + t]) + d.baseVertex,
                              static_cast<int>(indices[d.indexStart + t + 1]) + d.baseVertex,
                              static_cast<int>(indices[d.indexStart + t + 2]) + d.baseVertex};
            if (i[0] >= vertexCount || i[1] >= vertexCount || i[2] >= vertexCount) continue;
            const Vector3 e1 = positions[i[1]] - positions[i[0]], e2 = positions[i[2]] - positions[i[0]];
            const float du1 = uvs[0][i[1]].x - uvs[0][i[0]].x, dv1 = uvs[0][i[1]].y - uvs[0][i[0]].y;
            const float du2 = uvs[0][i[2]].x - uvs[0][i[0]].x, dv2 = uvs[0][i[2]].y - uvs[0][i[0]].y;
            const float det = du1 * dv2 - du2 * dv1;
            // A zero determinant means that the texture coordinates of the triangle lie on a line
            // or a point, giving no direction; dividing by it would spread infinities to the
            // neighbours through the sums.
            if (std::fabs(det) < 1e-12f) continue;
            const float r = 1.0f / det;
            // Solves the edges for the u and v directions. With e1 = (1,0,0) at uv step (1,0) and
            // e2 = (0,1,0) at step (0,1), det is 1, sdir is (1,0,0) and tdir is (0,1,0).
            const Vector3 sdir = (e1 * dv2 - e2 * dv1) * r;
            const Vector3 tdir = (e2 * du1 - e1 * du2) * r;
            for (int k : i) {
                tan[k] += sdir;
                bit[k] += tdir;
            }
        }
    }
    std::vector<Vector4> out(vertexCount);
    for (int v = 0; v < vertexCount; ++v) {
        const Vector3 n = normals[v];
        // Takes out the part of the sum along the normal, leaving a tangent at right angles to it;
        // this presumes normals of unit length.
        Vector3 t = (tan[v] - n * Vector3::Dot(n, tan[v])).Normalized();
        // Zero arises for a vertex in no usable triangle, or when opposite directions cancel. The
        // axis crossed with the normal is switched near the vertical, where up and the normal
        // would be nearly parallel and their product close to zero.
        if (t.SqrMagnitude() == 0) {
            // Any direction across the normal will do where the coordinates give none.
            t = Vector3::Cross(std::fabs(n.y) < 0.99f ? Vector3::Up() : Vector3::Right(), n).Normalized();
        }
        // The sign tells whether the texture is mirrored. For t = (1,0,0) and v growing along
        // (0,1,0), the normal (0,0,1) gives cross product (0,1,0) and w = 1, while the normal
        // (0,0,-1) gives w = -1.
        const float w = Vector3::Dot(Vector3::Cross(n, t), bit[v]) < 0 ? -1.0f : 1.0f;
        out[v] = {t, w};
    }
    SetTangents(out);
}

// ---- Device copy

void Mesh::UploadMeshData(bool markNoLongerReadable) {
    // The upload comes first because it needs the channels that the next step may empty.
    Graphics::Current().Upload(*this);
    if (markNoLongerReadable && readable) LetCpuCopyGo();
}

// Drops the CPU data without uploading it first; a second call does nothing. The flag records that
// Native() gave nothing at that moment.
void Mesh::DiscardCpuCopy() {
    if (!readable) return;
    LetCpuCopyGo();
    discarded = !Native();
}

void Mesh::LetCpuCopyGo() {
    // Must be taken before the channels are emptied and while the mesh still counts as readable,
    // because VertexLayout derives it from them. From then on layout, stride and HasAttribute
    // questions are answered from it.
    heldLayout = VertexLayout();
    positions = {};
    normals = {};
    tangents = {};
    colors = {};
    for (auto& u : uvs) u = {};
    boneWeights = {};
    indices = {};
    normalSum = {};
    normalTouched = {};
    subMeshUse = {};
    // Names, frame counts and weights stay available. The deltas are replaced by an empty set and
    // not by null, and the old ones live on in any copy that shares them.
    for (BlendShape& s : shapes)
        for (BlendFrame& f : s.frames) f = {f.weight, std::make_shared<const BlendShapeDeltas>()};
    // Set last. The vertex count, sub-meshes, drawing limits, bounds and bind poses are kept.
    readable = false;
}

// ---- Blend shapes

void Mesh::AddBlendShapeFrame(std::string_view shapeName, float frameWeight, std::span<const Vector3> dv,
                              std::span<const Vector3> dn, std::span<const Vector3> dt) {
    RequireReadable();
    // Position deltas are required for every vertex; normal and tangent deltas may be left out
    // altogether but not given in part.
    if (static_cast<int>(dv.size()) != vertexCount ||
        (!dn.empty() && static_cast<int>(dn.size()) != vertexCount) ||
        (!dt.empty() && static_cast<int>(dt.size()) != vertexCount))
        throw std::invalid_argument("Mesh \"" + GetName() + "\": blend shape \"" + std::string(shapeName) +
                                    "\" needs deltas for all " + Str(vertexCount) + " vertices");
    BlendShape* shape = nullptr;
    for (BlendShape& s : shapes)
        if (s.name == shapeName) shape = &s;
    // Each frame must be strictly heavier than the one before: after a frame of weight 50, another
    // of 50 or less is refused. Frames therefore have to be added in order, and the list stays
    // sorted.
    if (shape && !shape->frames.empty() && frameWeight <= shape->frames.back().weight)
        throw std::invalid_argument("Mesh \"" + GetName() + "\": the frames of blend shape \"" +
                                    std::string(shapeName) + "\" must have rising weights");
    if (!shape) {
        shapes.push_back({std::string(shapeName), {}});
        // Taken after the push, since growing the list may move the shapes.
        shape = &shapes.back();
    }
    // Only the vertices the frame moves are kept: of the hands' many shapes each bends a part.
    auto bits = [](const Vector3& d) {
        // Joins the bits of the three values, so the result is 0 only if each is exactly +0. A
        // negative zero counts as movement, which costs an entry but loses nothing.
        return std::bit_cast<std::uint32_t>(d.x) | std::bit_cast<std::uint32_t>(d.y) | std::bit_cast<std::uint32_t>(d.z);
    };
    auto deltas = std::make_shared<BlendShapeDeltas>();
    // Counted first so that the arrays are reserved at their exact size. The same test must be
    // used in both loops.
    std::size_t moved = 0;
    for (int v = 0; v < vertexCount; ++v)
        if (bits(dv[v]) | (dn.empty() ? 0 : bits(dn[v])) | (dt.empty() ? 0 : bits(dt[v]))) ++moved;
    deltas->moved.reserve(moved);
    deltas->vertices.reserve(moved);
    deltas->hasNormals = !dn.empty();
    deltas->hasTangents = !dt.empty();
    if (deltas->hasNormals) deltas->normals.reserve(moved);
    if (deltas->hasTangents) deltas->tangents.reserve(moved);
    for (int v = 0; v < vertexCount; ++v) {
        if (!(bits(dv[v]) | (dn.empty() ? 0 : bits(dn[v])) | (dt.empty() ? 0 : bits(dt[v])))) continue;
        // Vertices are visited in rising order, so moved is sorted, as the binary search in
        // ResizeBlendShapes requires. Deltas for vertices 3 and 8 only are kept as moved {3, 8}
        // with two entries in each parallel array.
        deltas->moved.push_back(static_cast<std::uint32_t>(v));
        deltas->vertices.push_back(dv[v]);
        if (!dn.empty()) deltas->normals.push_back(dn[v]);
        if (!dt.empty()) deltas->tangents.push_back(dt[v]);
    }
    shape->frames.push_back({frameWeight, std::move(deltas)});
    Touch();
}

// Names are compared exactly; -1 means there is no such shape. Names are unique, as adding a frame
// to a known name extends that shape.
int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

const std::string& Mesh::GetBlendShapeName(int shape) const {
    if (shape < 0 || shape >= BlendShapeCount())
        throw std::out_of_range("Mesh \"" + GetName() + "\" has no blend shape " + Str(shape));
    return shapes[shape].name;
}

int Mesh::GetBlendShapeFrameCount(int shape) const {
    // Called for its range check alone; it throws for a shape that does not exist.
    GetBlendShapeName(shape);
    return static_cast<int>(shapes[shape].frames.size());
}

float Mesh::GetBlendShapeFrameWeight(int shape, int frame) const {
    // The shape is checked through GetBlendShapeFrameCount, but a negative frame is reported
    // before that happens.
    if (frame < 0 || frame >= GetBlendShapeFrameCount(shape))
        throw std::out_of_range("Blend shape " + Str(shape) + " has no frame " + Str(frame));
    return shapes[shape].frames[frame].weight;
}

void Mesh::GetBlendShapeFrameVertices(int shape, int frame, std::vector<Vector3>* dv,
                                      std::vector<Vector3>* dn, std::vector<Vector3>* dt) const {
    // Called for its checks of shape and frame, before either is used as an index.
    GetBlendShapeFrameWeight(shape, frame);
    RequireReadable();
    const BlendShapeDeltas& f = *shapes[shape].frames[frame].deltas;
    // Turns the compact form back into one delta per vertex. Null outputs are skipped; for moved
    // {3, 8} in a mesh of 10, entries 3 and 8 are filled and the other eight are zero.
    const auto spread = [&](std::vector<Vector3>* out, const std::vector<Vector3>& held) {
        if (!out) return;
        out->assign(static_cast<std::size_t>(vertexCount), Vector3{});
        // A frame added without normals or tangents has none to spread, and the output stays all
        // zero.
        if (held.empty()) return;
        for (std::size_t i = 0; i < f.moved.size(); ++i) (*out)[f.moved[i]] = held[i];
    };
    spread(dv, f.vertices);
    spread(dn, f.normals);
    spread(dt, f.tangents);
}

void Mesh::ClearBlendShapes() {
    RequireReadable();
    shapes.clear();
    Touch();
}

// ---- Skinning data

void Mesh::SetBindposes(std::span<const Matrix4x4> poses) {
    RequireReadable();
    bindposes.assign(poses.begin(), poses.end());
    Touch();
}

void Mesh::SetBoneWeights(std::span<const BoneWeight> weights) {
    RequireReadable();
    // An empty span is accepted and removes the weights; otherwise each vertex needs one entry.
    CheckCount(weights, "bone weights");
    // All four indices are checked, including those whose weight is 0. There is no upper check
    // against the bind poses, which may be set before or after the weights.
    for (const BoneWeight& w : weights)
        for (int b : w.boneIndex)
            if (b < 0) throw std::invalid_argument("Mesh \"" + GetName() + "\": a negative bone index");
    boneWeights.assign(weights.begin(), weights.end());
    Touch();
}

}  // namespace platform
