#include "platform/scene/GltfFrame.h"

#include <utility>

namespace platform::gltf {

Matrix4x4 MirrorMatrix(const Matrix4x4& m) {
    // (S M S)(r, c) = s[r] * M(r, c) * s[c] with s = (1, 1, -1, 1): the entries with exactly
    // one index equal to 2 change sign.
    Matrix4x4 out = m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if ((r == 2) != (c == 2)) out(r, c) = -m(r, c);
    return out;
}

void MirrorTriangles(std::span<std::uint32_t> indices) {
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
}

}  // namespace platform::gltf
