#pragma once
// The 2D overlay drawn after the 3D frame: triangles in screen pixels (origin top left, y down)
// with a texture, a tint per vertex and scissor rectangles. The interface layer fills it every
// frame; the rendering backend draws it with alpha blending, in order, on top of the frame.
#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/Vector.h"

namespace platform {

class Texture;

struct OverlayVertex {
    Vector2 position{};  // pixels, top-left origin
    Vector2 uv{};        // texture coordinates: v = 0 is the texture's first (bottom) row
    Color32 color{};     // multiplies the texture (straight alpha)
};

struct OverlayCommand {
    const Texture* texture = nullptr;  // nullptr: plain colour (white texel)
    bool alphaOnly = false;            // the texture's red channel is coverage (glyph atlases)
    RectInt clip{};                    // scissor in pixels, top-left origin; width 0: none
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct OverlayBatch {
    std::vector<OverlayVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<OverlayCommand> commands;
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

}  // namespace platform
