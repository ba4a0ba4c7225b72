#pragma once
// The apartment camera field: a baked 3-D grid of the free distance from every node to the
// nearest surface, in steps of a fixed unit, read from "Interiors/Lens". It answers distance
// queries by trilinear interpolation and marches rays through the free space by sphere tracing,
// so the follow camera stays in the rooms and keeps sight of the character without many physics
// queries. The outside of the grid counts as solid. Read once at start-up, never changed; main
// thread only. Metres; y up.
//
// The file (little-endian, no magic): int32 width, height, depth (nodes along x, y, z); float32
// corner x, y, z (world position of node (0, 0, 0)); float32 cell (metres); float32 unit (metres
// per step); then a raw deflate stream that inflates to width x height x depth uint8 distances,
// x fastest, then y, then z. Anything after the distances is ignored.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math/Vector.h"

namespace devezer {

class CameraRoom {
public:
    // The largest grid read: 64 Mi nodes, far above the apartment's field of about 2 Mi.
    static constexpr std::int64_t MaxNodes = std::int64_t{1} << 26;

    // Reads a field from its bytes; `source` names the resource in errors. Throws
    // InvalidDataError with the message, after the source's name and ": ",
    // "Incomplete apartment camera field" when the header or the distances stop short,
    // "Invalid apartment camera field size" for a negative size or more than MaxNodes nodes, and
    // "Invalid apartment camera field scale" for a cell or unit that is not a finite positive
    // length or a corner that is not finite. Sizes are checked before anything is allocated.
    explicit CameraRoom(std::span<const std::uint8_t> source, std::string_view name = "");
    // Reads the field resource at `path`; a missing one is "Missing " + path.
    static std::unique_ptr<CameraRoom> Load(std::string_view path);

    // The apartment's field, installed at start-up by the room light; nullptr before that and
    // after it is cleared. The follow camera reads it on every clearance test.
    static const CameraRoom* Current();
    // Installs a field (nullptr clears the slot); the slot owns it.
    static void SetCurrent(std::unique_ptr<CameraRoom> field);

    int Width() const { return width; }
    int Height() const { return height; }
    int Depth() const { return depth; }
    platform::Vector3 Corner() const { return corner; }
    float Scale() const { return scale; }  // nodes per metre
    float Unit() const { return unit; }    // metres per step
    const std::vector<std::uint8_t>& Samples() const { return samples; }

    // Bilinear value in steps within the z slice of flat node index i, at fractions x and y
    // (0..1) toward the next node along x and y; i + width + 1 must be a node.
    float Slice(std::size_t i, float x, float y) const;
    // Free distance in metres at a world point; 0 outside the grid's interior (a point on the
    // last node plane of an axis is outside, as is any point that is not finite).
    float Distance(platform::Vector3 point) const;
    // How far a sphere of radius `keep` can travel from `from` along the unit `direction`: at
    // most `length`, at least 0.01 m, after at most 48 tracing steps.
    float Trace(platform::Vector3 from, platform::Vector3 direction, float length, float keep) const;

private:
    std::vector<std::uint8_t> samples;
    int width = 0, height = 0, depth = 0;
    std::size_t layer = 0;  // width x height, the stride of one z slice
    float scale = 0, unit = 0;
    platform::Vector3 corner{};
};

}  // namespace devezer
