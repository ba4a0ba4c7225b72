#include "character/CameraRoom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Errors.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "platform/io/Resources.h"

namespace devezer {

using platform::Vector3;

namespace {
constexpr std::size_t headerBytes = 32;
constexpr int traceSteps = 48;
constexpr float traceStride = 0.91f;  // of the free room, so a step never reaches a surface
constexpr float traceStop = 0.002f;   // m of room left at which a trace stops

std::unique_ptr<CameraRoom>& Slot() {
    static std::unique_ptr<CameraRoom> field;
    return field;
}

bool FinitePositive(float v) { return std::isfinite(v) && v > 0 && std::isfinite(1 / v); }

// The floor of v as a node index; infinities and NaN count as the smallest integer, outside any
// grid.
std::int64_t Floor(float v) {
    if (!(v < 9.0e18f) || !(v > -9.0e18f)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::floor(v));
}
}  // namespace

CameraRoom::CameraRoom(std::span<const std::uint8_t> source, std::string_view name) {
    const std::string prefix = name.empty() ? std::string() : std::string(name) + ": ";
    auto fail = [&](const char* message) { throw platform::InvalidDataError(prefix + message); };
    if (source.size() < headerBytes) fail("Incomplete apartment camera field");
    platform::BinaryReader in(source);
    const std::int64_t w = in.ReadI32(), h = in.ReadI32(), d = in.ReadI32();
    corner = {in.ReadF32(), in.ReadF32(), in.ReadF32()};
    const float cell = in.ReadF32();
    unit = in.ReadF32();
    // Sizes in 64 bits, checked before anything is allocated: each factor is below 2^31, so the
    // product of two cannot overflow, and the third is held to the limit by division.
    if (w < 0 || h < 0 || d < 0 || w * h > MaxNodes || (w * h > 0 && d > MaxNodes / (w * h)))
        fail("Invalid apartment camera field size");
    if (!FinitePositive(cell) || !FinitePositive(unit) || !std::isfinite(corner.x) || !std::isfinite(corner.y) ||
        !std::isfinite(corner.z))
        fail("Invalid apartment camera field scale");
    const std::uint64_t nodes = static_cast<std::uint64_t>(w * h * d);
    const std::span<const std::uint8_t> stream = source.subspan(headerBytes);
    // A stream too short to inflate to the distances is refused before room is made for them.
    if (nodes > platform::MostInflated(stream.size())) fail("Incomplete apartment camera field");
    samples.resize(static_cast<std::size_t>(nodes));
    if (platform::InflateInto(stream, samples) < samples.size()) fail("Incomplete apartment camera field");
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    depth = static_cast<int>(d);
    layer = static_cast<std::size_t>(w * h);
    scale = 1 / cell;
}

std::unique_ptr<CameraRoom> CameraRoom::Load(std::string_view path) {
    const auto bytes = platform::Resources::LoadBytes(path);
    if (!bytes) throw platform::InvalidDataError("Missing " + std::string(path));
    return std::make_unique<CameraRoom>(*bytes, path);
}

const CameraRoom* CameraRoom::Current() { return Slot().get(); }

void CameraRoom::SetCurrent(std::unique_ptr<CameraRoom> field) { Slot() = std::move(field); }

float CameraRoom::Slice(std::size_t i, float x, float y) const {
    const std::size_t w = static_cast<std::size_t>(width);
    const float s0 = samples[i], s1 = samples[i + 1], s2 = samples[i + w], s3 = samples[i + w + 1];
    const float a = s0 + x * (s1 - s0);
    const float b = s2 + x * (s3 - s2);
    return a + y * (b - a);
}

float CameraRoom::Distance(Vector3 p) const {
    const float u = (p.x - corner.x) * scale, v = (p.y - corner.y) * scale, q = (p.z - corner.z) * scale;
    const std::int64_t i = Floor(u), j = Floor(v), k = Floor(q);
    if (i < 0 || i >= width - 1 || j < 0 || j >= height - 1 || k < 0 || k >= depth - 1) return 0;
    const std::size_t n = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(k) * layer;
    const float x = u - static_cast<float>(i), y = v - static_cast<float>(j);
    const float a = Slice(n, x, y), b = Slice(n + layer, x, y);
    return unit * (a + (q - static_cast<float>(k)) * (b - a));
}

float CameraRoom::Trace(Vector3 from, Vector3 direction, float length, float keep) const {
    float s = 0;
    for (int steps = 0; s < length && steps < traceSteps; ++steps) {
        const float d = Distance(from + direction * s);
        if (d - keep < traceStop) break;
        s += traceStride * (d - keep);
    }
    return std::max(std::min(length, s), 0.01f);
}

}  // namespace devezer
