#include "character/CarryRoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Errors.h"
#include "platform/core/Transform.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "platform/io/Resources.h"
#include "platform/physics/CharacterController.h"

namespace devezer {

using platform::Vector3;

namespace {
constexpr float outsideM = -0.26f;  // the clearance read outside the grid: deep overlap
constexpr float probeM = 0.011f;    // Away's finite differences

// The floor of v as an integer; infinities and NaN count as the smallest integer, outside any grid.
std::int64_t Floor(float v) {
    if (!(v < 9.0e18f) || !(v > -9.0e18f)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::floor(v));
}
}  // namespace

CarryRoom::CarryRoom(std::span<const std::uint8_t> bytes, bool atSide, std::string_view source) : sideCase(atSide) {
    const std::string prefix = source.empty() ? std::string() : std::string(source) + ": ";
    auto fail = [&](const char* message) { throw platform::InvalidDataError(prefix + message); };
    platform::BinaryReader in(bytes);
    if (in.Remaining() < 4 || in.ReadU32() != platform::FourCC("BAS1")) fail("Expected BAS1");
    if (in.Remaining() < 20) fail("Incomplete basin clearance field");
    const std::int64_t w = in.ReadI32(), h = in.ReadI32();
    left = in.ReadF32();
    bottom = in.ReadF32();
    const float cell = in.ReadF32();
    // Sizes in 64 bits, checked before anything is allocated.
    if (w < 0 || h < 0 || w * h > MaxNodes) fail("Invalid basin clearance field size");
    if (!std::isfinite(cell) || !(cell > 0) || !std::isfinite(1 / cell)) fail("Invalid basin clearance field cell");
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    scale = 1 / cell;
    const std::uint64_t need = static_cast<std::uint64_t>(w * h) * 2;
    const std::span<const std::uint8_t> stream = bytes.subspan(in.Position());
    // A stream too short to inflate to the values can be refused before reserving room for them.
    if (need > platform::MostInflated(stream.size())) fail("Incomplete basin clearance field");
    std::vector<std::uint8_t> raw(need);
    if (platform::InflateInto(stream, raw) < need) fail("Incomplete basin clearance field");
    free.resize(static_cast<std::size_t>(w * h));
    for (std::size_t i = 0; i < free.size(); ++i)
        free[i] = static_cast<std::int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
}

CarryRoom CarryRoom::Load(std::string_view path, bool atSide) {
    const auto bytes = platform::Resources::LoadBytes(path);
    if (!bytes) throw platform::InvalidDataError("Missing " + std::string(path));
    return CarryRoom(*bytes, atSide, path);
}

float CarryRoom::Sample(Vector3 p) const {
    const float u = (p.x - left) * scale, w = (p.z - bottom) * scale;
    const std::int64_t i = Floor(u), j = Floor(w);
    if (i < 0 || i >= width - 1 || j < 0 || j >= height - 1) return outsideM;
    const std::size_t n = static_cast<std::size_t>(i + static_cast<std::int64_t>(width) * j);
    const float fu = u - static_cast<float>(i), fw = w - static_cast<float>(j);
    const float a = free[n] + fu * (free[n + 1] - free[n]);
    const float b = free[n + width] + fu * (free[n + width + 1] - free[n + width]);
    return (a + fw * (b - a)) * 0.001f;
}

Vector3 CarryRoom::Axis(float angle) {
    const float r = angle * 3.14159265358979f / 180;
    return {std::sin(r), 0, std::cos(r)};
}

float CarryRoom::Gap(Vector3 p, Vector3 facing) const {
    if (!sideCase) return std::min(Sample(p + facing * 0.379f), Sample(p + facing * 0.191f) + 0.021f);
    // The bag hangs 0.431 m to the left and 0.02 m ahead; its front and back ends 0.125 m either way.
    const Vector3 q = p + Vector3{-facing.z, 0, facing.x} * 0.431f + facing * 0.02f;
    return std::min({Sample(q), Sample(q + facing * 0.125f), Sample(q - facing * 0.125f)}) - 0.077f;
}

Vector3 CarryRoom::Away(Vector3 p, Vector3 facing) const {
    const Vector3 dx{probeM, 0, 0}, dz{0, 0, probeM};
    return Vector3{Gap(p + dx, facing) - Gap(p - dx, facing), 0, Gap(p + dz, facing) - Gap(p - dz, facing)}.Normalized();
}

Vector3 CarryRoom::Approach(Vector3 p, Vector3 facing, Vector3 v, float dt) const {
    const float d = Gap(p, facing);
    if (d > 0.39f) return v;
    // The speed from which 2.18 m/s^2 stops the object 9 mm short of contact, with half a step of
    // reaction.
    const float c = 1.09f * dt;
    const float s = std::sqrt(c * c + 4.36f * std::max(d - 0.009f, 0.0f)) - c;
    if (v.Magnitude() <= s) return v;
    const Vector3 n = Away(p, facing);
    const float e = s + Vector3::Dot(v, n);
    if (e < 0) v = v - n * e;
    const float m = std::min(d, 0.006f);
    const Vector3 ahead = p + v * dt;
    const float g = Gap(ahead, facing);
    if (g < m) {
        v = v + Away(ahead, facing) * ((m - g) / dt);
        if (Gap(p + v * dt, facing) < m - 0.0005f) return {};
    }
    return v;
}

float CarryRoom::Pivot(platform::CharacterController& body, float from, float turn, float dt) const {
    Vector3 p = body.GetTransform().Position();
    const Vector3 turned = Axis(from + turn);
    const float g1 = Gap(p, turned);
    if (g1 >= 0.009f) return turn;
    const float limit = std::min(Gap(p, Axis(from)), 0.009f);
    if (g1 >= limit) return turn;  // the turn makes nothing worse
    // Step aside, then see how far the turn may go.
    const Vector3 away = Away(p, turned);
    body.Move(away * std::min(0.777f * dt, limit - g1 + 0.00025f));
    p = body.GetTransform().Position();
    if (Gap(p, turned) >= limit - 0.0002f) return turn;
    float lo = 0, hi = 1;
    for (int i = 0; i < 9; ++i) {
        const float mid = (lo + hi) / 2;
        if (Gap(p, Axis(from + mid * turn)) >= limit) lo = mid;
        else hi = mid;
    }
    return lo * turn;
}

}  // namespace devezer
