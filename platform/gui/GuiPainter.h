#pragma once
// Inside the interface layer: appending shapes and glyphs to the context's overlay.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gui/Gui.h"

namespace platform {

// Drawings kept by key for the interface's caches, two ways per set: a key is looked for in both
// slots of its set, and one not held takes the slot of the two used longer ago, so that two
// drawings of a frame whose keys share a set do not keep putting each other out.
template <class Slot, std::size_t Sets>
class KeptDrawings {
public:
    static_assert((Sets & (Sets - 1)) == 0, "a power of two");
    struct Found {
        Slot& slot;
        bool held;  // the slot holds what was looked for; else it is the one to keep it in
    };
    // The slot holding what holds(slot) looks for, else the one to keep it in.
    template <class Holds>
    Found At(std::size_t hash, Holds&& holds) {
        const std::size_t first = (hash & (Sets - 1)) * 2;
        for (std::size_t k = first; k < first + 2; ++k)
            if (holds(slots[k])) {
                used[k] = ++clock;
                return {slots[k], true};
            }
        const std::size_t pick = used[first] <= used[first + 1] ? first : first + 1;
        used[pick] = ++clock;
        return {slots[pick], false};
    }

private:
    std::array<Slot, 2 * Sets> slots{};
    std::array<std::uint64_t, 2 * Sets> used{};
    std::uint64_t clock = 0;
};

// The interface's thread's own T (a cache), made on its first use. Held by pointer: a
// thread-local object of a cache's size would be laid out, and its pages touched, in every
// thread of the process, the graphics driver's included.
template <class T>
T& PerThread() {
    thread_local std::unique_ptr<T> kept;
    if (!kept) kept = std::make_unique<T>();
    return *kept;
}

// A cache's store of kept drawings, of a fixed size and written round and round: each run put
// in is written after the one before, or from the start again when it does not fit before the
// end, and a run written over is no longer held. Its room is taken once, so keeping allocates
// nothing and the cache's memory does not grow with the drawings it has seen.
template <class T>
class KeptRing {
public:
    // Where a run was written, counted along every lap the ring has made.
    struct Place {
        std::uint64_t at = 0;
        std::uint32_t count = 0;
    };

    explicit KeptRing(std::size_t room) : items(std::make_unique_for_overwrite<T[]>(room)), room(room) {}

    // Room for count items after the last run, noted in place; nullptr when count is more than
    // the whole ring.
    T* Take(std::size_t count, Place& place) {
        if (count > room) return nullptr;
        if (head % room + count > room) head += room - head % room;  // on from the start
        place = {head, static_cast<std::uint32_t>(count)};
        head += count;
        return items.get() + place.at % room;
    }
    // Whether nothing has been written over the place since it was taken.
    bool Holds(Place place) const { return head - place.at <= room; }
    std::span<const T> At(Place place) const { return {items.get() + place.at % room, place.count}; }

private:
    std::unique_ptr<T[]> items;
    std::size_t room;
    std::uint64_t head = 0;
};

// Triangles taken out of the overlay to be put back into a later frame's, kept in their
// cache's rings: their vertices, and their indices counted from the first of those.
struct KeptTriangles {
    struct Rings {
        KeptRing<OverlayVertex> vertices;
        KeptRing<std::uint32_t> indices;
    };
    KeptRing<OverlayVertex>::Place vertices;
    KeptRing<std::uint32_t>::Place indices;

    bool HeldIn(const Rings& rings) const { return rings.vertices.Holds(vertices) && rings.indices.Holds(indices); }
    // What the batch took from firstVertex and firstIndex on; false when that is more than the
    // rings hold.
    bool Keep(Rings& rings, const OverlayBatch& batch, std::size_t firstVertex, std::size_t firstIndex);
    // indexCount of the kept indices from firstIndex on, with the vertexCount vertices from
    // firstVertex on that they use, appended to the batch under command.
    void AppendTo(const Rings& rings, OverlayBatch& batch, OverlayCommand& command, std::size_t firstIndex,
                  std::size_t indexCount, std::size_t firstVertex, std::size_t vertexCount) const;
    void AppendTo(const Rings& rings, OverlayBatch& batch, OverlayCommand& command) const {
        AppendTo(rings, batch, command, 0, indices.count, 0, vertices.count);
    }
};

// The rings' sizes: a few times the most a frame of the morning draws (about 5,300 vertices and
// 15,000 indices in all), so that what holds still stays kept while a fading card is drawn anew
// every frame.
inline constexpr std::size_t keptFillVertices = 1 << 15, keptFillIndices = 1 << 17;
inline constexpr std::size_t keptLabelVertices = 1 << 15, keptLabelIndices = 3 << 14, keptLabelChars = 1 << 16;

struct GuiPainter {
    // The command that the next triangles join (a new one when the texture, the kind or the
    // clip changes), or nullptr when the current clip is empty and nothing may be drawn.
    static OverlayCommand* CommandFor(GuiContext& c, const Texture* texture, bool alphaOnly);
    // A convex polygon (device pixels, in order around it) with a soft edge of one pixel.
    // uv and the colour per point; the fringe keeps each point's uv and fades to alpha 0.
    static void ConvexPolygon(GuiContext& c, OverlayCommand& command, std::span<const Vector2> points,
                              std::span<const Vector2> uvs, Color32 color);
    // A quad with corners a (top left), b (top right), c (bottom right), d (bottom left).
    static void Quad(GuiContext& c, OverlayCommand& command, const Vector2 (&corners)[4], Rect uv, Color32 color);
    static void Record(GuiContext& c, GuiRecord record);
    // A hash of the bits of what a drawing follows from, for the caches of drawn shapes and
    // text, from seed (0, or a hash of what else the key holds).
    static std::size_t HashBits(std::span<const std::uint32_t> bits, std::uint64_t seed) {
        std::uint64_t h = seed ^ 0x9E3779B97F4A7C15ull;
        for (std::uint32_t b : bits) h = (h ^ b) * 0xFF51AFD7ED558CCDull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    // The overlay the frame's shapes and glyphs go into.
    static OverlayBatch& Batch(GuiContext& c) { return c.batch; }
};

}  // namespace platform
