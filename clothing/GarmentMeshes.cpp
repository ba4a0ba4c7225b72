#include "clothing/GarmentMeshes.h"

#include <cmath>
#include <string>

#include "platform/core/Errors.h"
#include "platform/io/BinaryReader.h"

namespace devezer {

namespace {
bool Finite(platform::Vector4 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
}  // namespace

std::array<GarmentMesh, GarmentCount> ReadGarmentMeshes(std::span<const std::uint8_t> bytes, std::string_view name) {
    platform::BinaryReader r(bytes);
    if (bytes.size() < 4 || r.ReadU32() != platform::FourCC("WOOL"))
        throw platform::InvalidDataError("Missing garment study meshes.");
    std::array<GarmentMesh, GarmentCount> out;
    for (int g = 0; g < GarmentCount; ++g) {
        auto fail = [&](const std::string& why) {
            return platform::InvalidDataError(std::string(name) + ": garment " + std::to_string(g) + " " + why);
        };
        if (r.Remaining() < 8) throw fail("is cut short");
        const std::int32_t vertices = r.ReadI32();
        const std::int32_t indices = r.ReadI32();
        if (vertices < 0 || indices < 0) throw fail("has a negative count");
        // Every count against the bytes there are, in 64 bits, before anything is made.
        const std::uint64_t need = static_cast<std::uint64_t>(vertices) * GarmentVertexBytes +
                                   static_cast<std::uint64_t>(indices) * 2;
        if (need > r.Remaining()) throw fail("is cut short");
        if (vertices > 65536) throw fail("has more vertices than 16-bit indices reach");
        if (indices % 3 != 0) throw fail("has an index list that is not whole triangles");
        GarmentMesh& m = out[static_cast<std::size_t>(g)];
        m.vertices.resize(static_cast<std::size_t>(vertices));
        for (GarmentVertex& v : m.vertices) {
            v.position = {r.ReadF32(), r.ReadF32(), r.ReadF32()};
            v.normal = {r.ReadF32(), r.ReadF32(), r.ReadF32()};
            v.color = {r.ReadU8(), r.ReadU8(), r.ReadU8(), r.ReadU8()};
            v.uv0 = {r.ReadF32(), r.ReadF32()};
            v.uv1 = {r.ReadF32(), r.ReadF32(), r.ReadF32(), r.ReadF32()};
            if (!Finite({v.position.x, v.position.y, v.position.z, v.uv0.x}) ||
                !Finite({v.normal.x, v.normal.y, v.normal.z, v.uv0.y}) || !Finite(v.uv1))
                throw fail("has a value that is not a finite number");
        }
        m.indices.resize(static_cast<std::size_t>(indices));
        for (std::uint16_t& i : m.indices) {
            i = r.ReadU16();
            if (i >= vertices) throw fail("has an index past its vertices");
        }
    }
    return out;
}

}  // namespace devezer
