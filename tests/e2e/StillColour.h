#pragma once
// The colour of a still's pixels, for the played mornings' region checks.
#include <cstddef>
#include <cstdint>

#include "platform/io/Png.h"
#include "platform/math/Vector.h"

namespace devezer::e2e {

struct Rgb {
    float r = 0, g = 0, b = 0;
    float Brightness() const { return (r + g + b) / 3; }
};

// The mean colour of the pixels within half pixels of centre (those outside the image left out).
inline Rgb Mean(const platform::Image& image, platform::Vector2 centre, int half) {
    Rgb sum;
    int n = 0;
    for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y)
        for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            const std::uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            sum.r += px[0] / 255.0f;
            sum.g += px[1] / 255.0f;
            sum.b += px[2] / 255.0f;
            ++n;
        }
    if (n > 0) sum = {sum.r / n, sum.g / n, sum.b / n};
    return sum;
}

}  // namespace devezer::e2e
