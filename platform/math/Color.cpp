#include "platform/math/Color.h"

#include <cmath>

namespace platform {

namespace {
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float ToGamma(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); }
}  // namespace

Color Color::Linear() const { return {ToLinear(r), ToLinear(g), ToLinear(b), a}; }
Color Color::Gamma() const { return {ToGamma(r), ToGamma(g), ToGamma(b), a}; }
Color32 Color32::From(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

}  // namespace platform
