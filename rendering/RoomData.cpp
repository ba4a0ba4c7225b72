#include "rendering/RoomData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Errors.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"

namespace devezer {

RoomVolume ReadRoomVolume(std::span<const std::uint8_t> bytes, const std::string& name) {
    constexpr std::size_t header = 28;
    if (bytes.size() < header) throw platform::InvalidDataError("Incomplete room bake " + name);
    platform::BinaryReader r(bytes);
    RoomVolume v;
    v.width = r.ReadI32();
    v.height = r.ReadI32();
    v.depth = r.ReadI32();
    v.corner.x = r.ReadF32();
    v.corner.y = r.ReadF32();
    v.corner.z = r.ReadF32();
    v.cell = r.ReadF32();
    for (std::int32_t n : {v.width, v.height, v.depth})
        if (n < 0 || n > MaxVolumeCellsPerAxis) throw platform::InvalidDataError("Invalid room bake size " + name);
    const std::uint64_t cells = std::uint64_t(v.width) * std::uint64_t(v.height) * std::uint64_t(v.depth);
    if (cells > MaxVolumeCells) throw platform::InvalidDataError("Invalid room bake size " + name);
    if (!std::isfinite(v.corner.x) || !std::isfinite(v.corner.y) || !std::isfinite(v.corner.z) ||
        !std::isfinite(v.cell) || !(v.cell > 0) || !std::isfinite(1 / (v.cell * float(std::max(v.width, 1)))))
        throw platform::InvalidDataError("Invalid room bake grid " + name);
    // A stream too short to inflate to the texels is refused before room is made for them.
    const std::span<const std::uint8_t> stream = bytes.subspan(header);
    if (cells * 4 > platform::MostInflated(stream.size())) throw platform::InvalidDataError("Incomplete room bake " + name);
    v.rgba.resize(static_cast<std::size_t>(cells * 4));
    if (platform::InflateInto(stream, v.rgba) < v.rgba.size())
        throw platform::InvalidDataError("Incomplete room bake " + name);
    return v;
}

BoardMesh ReadBoardMesh(std::span<const std::uint8_t> bytes, const std::string& name) {
    const std::string invalid = "Invalid board mesh " + name;
    if (bytes.size() < 8) throw platform::InvalidDataError(invalid);
    platform::BinaryReader r(bytes);
    BoardMesh m;
    m.vertexCount = r.ReadI32();
    m.indexCount = r.ReadI32();
    if (m.vertexCount < 0 || m.vertexCount > 65536 || m.indexCount < 0 || m.indexCount % 3 != 0)
        throw platform::InvalidDataError(invalid);
    const std::uint64_t need = 8 + std::uint64_t(m.vertexCount) * BoardVertexBytes + std::uint64_t(m.indexCount) * 2;
    if (bytes.size() < need) throw platform::InvalidDataError(invalid);
    m.vertices = bytes.subspan(8, std::size_t(m.vertexCount) * BoardVertexBytes);
    for (std::int32_t v = 0; v < m.vertexCount; ++v) {
        float p[3];
        std::memcpy(p, m.vertices.data() + std::size_t(v) * BoardVertexBytes, sizeof p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) throw platform::InvalidDataError(invalid);
    }
    r.Seek(8 + m.vertices.size());
    m.indices.resize(std::size_t(m.indexCount));
    for (std::uint16_t& i : m.indices) {
        i = r.ReadU16();
        if (i >= m.vertexCount) throw platform::InvalidDataError(invalid);
    }
    return m;
}

}  // namespace devezer
