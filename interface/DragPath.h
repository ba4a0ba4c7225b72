#pragma once
// A drag path of 32 segments (33 points) that a pin is pulled along: the point of the path
// nearest a pointer, as the squared distance to it and the fraction 0..1 of the path where it
// lies (the first segment wins a tie).
#include <algorithm>
#include <array>

#include "platform/math/Vector.h"

namespace devezer {

struct PathNearest {
    float distance = 0;  // squared
    float fraction = 0;
};

// floor keeps a segment of no length from dividing by zero.
inline PathNearest NearestOnPath(const std::array<platform::Vector2, 33>& path, platform::Vector2 p, float floor) {
    PathNearest best;
    for (int i = 0; i < 32; ++i) {
        const platform::Vector2 a = path[static_cast<std::size_t>(i)], b = path[static_cast<std::size_t>(i + 1)];
        const platform::Vector2 ab = b - a;
        const float t = std::clamp(platform::Vector2::Dot(p - a, ab) / std::max(ab.SqrMagnitude(), floor), 0.0f, 1.0f);
        const float d = (p - (a + ab * t)).SqrMagnitude();
        if (i == 0 || d < best.distance) best = {d, (static_cast<float>(i) + t) / 32};
    }
    return best;
}

}  // namespace devezer
