#include "tools/bake/Boards.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace bake {

namespace {

float Hashed(int a, int b, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(a) * 374761393u + static_cast<std::uint32_t>(b) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / float(0xffffff);
}

Vector4 Wear(float x, float z) { return {(x - WearLeft) / WearWidth, (z - WearBottom) / WearDepth, 0, 0}; }

// One board from x0 to x1 and z0 to z1: its face inset by the bevel, the bevel sloping down to
// the edges, 8 vertices and 10 triangles.
void Board(BoardMeshData& m, float x0, float x1, float z0, float z1, int id) {
    if (m.vertices.size() + 8 > 65536) throw std::runtime_error("the floor has too many boards for 16-bit indices");
    const float tone = 0.86f + 0.26f * Hashed(id, 1, 601);
    const float grain = 37 * Hashed(id, 2, 602);  // where along the grain this board was cut
    const float warm = 0.97f + 0.06f * Hashed(id, 3, 603);
    auto colour = [&](float shade) {
        const auto c = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
        return Color32{c(tone * shade * warm), c(tone * shade), c(tone * shade / warm), 255};
    };
    const std::uint16_t base = static_cast<std::uint16_t>(m.vertices.size());
    const float b = BoardBevel;
    const float xs[4] = {x0, x0 + b, x1 - b, x1}, zs[4] = {z0, z0 + b, z1 - b, z1};
    // Edge corners (sunk) then face corners, each in the order (x0, z0), (x1, z0), (x1, z1), (x0, z1).
    const int corners[4][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    const int inner[4][2] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    for (int ring = 0; ring < 2; ++ring)
        for (int k = 0; k < 4; ++k) {
            const int* at = ring == 0 ? corners[k] : inner[k];
            const float x = xs[at[0]], z = zs[at[1]];
            BoardVertex v;
            v.position = {x, ring == 0 ? -BoardSink : 0.0f, z};
            // The edges lean outward: the face's light falls off across the bevel.
            const float nx = ring == 0 ? (at[0] == 0 ? -0.35f : 0.35f) : 0, nz = ring == 0 ? (at[1] == 0 ? -0.35f : 0.35f) : 0;
            const float len = std::sqrt(nx * nx + 1 + nz * nz);
            v.normal = {nx / len, 1 / len, nz / len};
            v.colour = colour(ring == 0 ? 0.62f : 1.0f);
            v.uv0 = {x + grain, (z - z0) + 0.37f * Hashed(id, 4, 604)};
            v.uv1 = {float(id), Hashed(id, 5, 605)};
            v.uv2 = Wear(x, z);
            m.vertices.push_back(v);
        }
    auto quad = [&](int a, int b2, int c, int d) {
        // Faces up: (a, b, c) counter-clockwise seen from above in a left-handed frame is
        // clockwise, so the winding follows the scene's meshes (cross(b - a, c - a) up).
        for (int i : {a, c, b2, a, d, c}) m.indices.push_back(static_cast<std::uint16_t>(base + i));
    };
    quad(4, 5, 6, 7);  // face
    quad(0, 1, 5, 4);  // bevels: low z, high x, high z, low x
    quad(1, 2, 6, 5);
    quad(2, 3, 7, 6);
    quad(3, 0, 4, 7);
}

}  // namespace

BoardMeshData LayBoards(const std::vector<assetgen::plan::FloorRect>& floors) {
    BoardMeshData m;
    int id = 0;
    for (std::size_t f = 0; f < floors.size(); ++f) {
        const auto& r = floors[f];
        int row = 0;
        for (float z = r.z0; z < r.z1 - 1e-4f; z += BoardWidth, ++row) {
            const float z1 = std::min(z + BoardWidth, r.z1);
            float x = r.x0 - 1.4f * Hashed(int(f), row, 611);
            while (x < r.x1 - 1e-4f) {
                const float length = 0.7f + 1.1f * Hashed(int(f), row * 97 + id, 612);
                const float x0 = std::max(x, r.x0), x1 = std::min(x + length, r.x1);
                if (x1 - x0 > 0.01f) Board(m, x0, x1, z, z1, id++);
                x += length;
            }
        }
    }
    return m;
}

}  // namespace bake
