#include "clothing/BeddingFiles.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/core/Errors.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"

namespace devezer {

using platform::BinaryReader;
using platform::InvalidDataError;
using platform::Vector3;

namespace {

constexpr std::uint64_t mostRemainder = 0x7fffffffu;  // 2^31 - 1

void CheckRemainder(const BinaryReader& r) {
    if (r.Remaining() > mostRemainder) throw std::overflow_error("The data after the header is too long");
}

void ExpectMagic(BinaryReader& r, const char* magic, const char* message) {
    if (r.Remaining() < 4) throw InvalidDataError(message);
    const std::span<const std::uint8_t> m = r.ReadBytes(4);
    if (std::memcmp(m.data(), magic, 4) != 0) throw InvalidDataError(message);
}

// Inflates the rest of the reader's bytes into exactly `need` bytes: a stream that ends early is
// an end of data, one that holds a byte more "Check the number of lighting samples.".
std::vector<std::uint8_t> InflateExactly(BinaryReader& r, std::size_t need) {
    std::vector<std::uint8_t> out(need + 1);
    const std::size_t got = platform::InflateInto(r.ReadBytes(r.Remaining()), out);
    if (got < need) throw platform::EndOfDataError("The lighting samples end early");
    if (got > need) throw InvalidDataError("Check the number of lighting samples.");
    out.resize(need);
    return out;
}

}  // namespace

std::vector<float> ReadFaceCloth(FileBytes bytes) {
    if (bytes.size() != FaceClothBytes)
        throw InvalidDataError("The face cloth relief must hold 3,840 values (15,360 bytes).");
    BinaryReader r(bytes);
    std::vector<float> v(FaceClothRows * FaceClothColumns);
    for (float& x : v) x = r.ReadF32();
    return v;
}

RestingField ReadRestingField(FileBytes bytes) {
    const char* rebuild = "Rebuild the pillow contact field.";
    if (bytes.size() < RestingHeaderBytes) throw InvalidDataError(rebuild);
    BinaryReader r(bytes);
    RestingField f;
    f.frames = r.ReadI32();
    f.width = r.ReadI32();
    f.height = r.ReadI32();
    f.x0 = r.ReadF32();
    f.s0 = r.ReadF32();
    f.cell = r.ReadF32();
    f.ny = r.ReadF32();
    f.nz = r.ReadF32();
    f.step = r.ReadF32();
    f.bias = r.ReadF32();
    f.gain = r.ReadF32();
    CheckRemainder(r);
    // The bolster reads every cell with its right and upper neighbours and blends two slices.
    if (f.frames < 2 || f.width < 2 || f.height < 2) throw InvalidDataError(rebuild);
    const std::uint64_t slice = 2ull * static_cast<std::uint64_t>(f.width) * static_cast<std::uint64_t>(f.height);
    if (r.Remaining() % slice != 0 || r.Remaining() / slice < static_cast<std::uint64_t>(f.frames))
        throw InvalidDataError(rebuild);
    f.slices = static_cast<std::int32_t>(r.Remaining() / slice);
    f.levels.resize(r.Remaining() / 2);
    for (std::uint16_t& level : f.levels) level = r.ReadU16();
    return f;
}

QuiltMap ReadQuiltMap(FileBytes bytes, std::span<const Vector3> rest) {
    const char* mesh = "Rebuild the quilt contact map for this mesh.";
    const char* field = "Rebuild the quilt contact field.";
    BinaryReader r(bytes);
    if (bytes.size() < 20) throw InvalidDataError(mesh);
    QuiltMap m;
    m.vertexCount = r.ReadI32();
    if (m.vertexCount < 0 || static_cast<std::size_t>(m.vertexCount) != rest.size()) throw InvalidDataError(mesh);
    const std::int32_t n = r.ReadI32();
    m.sit = r.ReadI32();
    m.last = r.ReadI32();
    m.unit = r.ReadF32();
    CheckRemainder(r);
    // Each listed vertex takes 16 bytes before the frames: checked before anything is allocated.
    if (n <= 0 || static_cast<std::uint64_t>(n) * 16 > r.Remaining()) throw InvalidDataError(field);
    const std::size_t count = static_cast<std::size_t>(n);
    m.index.resize(count);
    for (std::int32_t& i : m.index) {
        i = r.ReadI32();
        if (i < 0 || i >= m.vertexCount) throw InvalidDataError(mesh);
    }
    m.rest.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const float x = r.ReadF32(), y = r.ReadF32(), z = r.ReadF32();
        m.rest[k] = {x, y, z};
        const float d = (m.rest[k] - rest[static_cast<std::size_t>(m.index[k])]).SqrMagnitude();
        if (!(d <= 1e-8f))
            throw InvalidDataError("The rest shape of the quilt has changed. Run CaptureCover and CoverMap again.");
    }
    // Fit blends frame c and c + 1 with c at most last - 1, from a position that starts at
    // sit: the seated frame must lie in 0..last and last must be at least 1.
    const std::size_t frameBytes = 4 * count;
    if (r.Remaining() % frameBytes != 0 || m.last < 1 || m.sit < 0 || m.sit > m.last ||
        r.Remaining() / frameBytes < static_cast<std::size_t>(m.last) + 1)
        throw InvalidDataError(field);
    m.frames.resize(r.Remaining() / frameBytes);
    for (auto& frame : m.frames) {
        frame.resize(count);
        for (auto& offset : frame) {
            offset[0] = r.ReadI16();
            offset[1] = r.ReadI16();
        }
    }
    return m;
}

QuiltLightField ReadQuiltLight(FileBytes bytes) {
    BinaryReader r(bytes);
    ExpectMagic(r, "LOFT", "Unexpected quilt lighting.");
    const char* dimensions = "Check the exposure dimensions.";
    if (r.Remaining() < 32) throw InvalidDataError(dimensions);
    const std::int32_t width = r.ReadI32(), height = r.ReadI32(), c = r.ReadI32(), d = r.ReadI32();
    if (width != QuiltLightWidth || height != QuiltLightHeight || c <= 1 || d <= 1 || c > QuiltLightMostKeys ||
        d > QuiltLightMostKeys - c)
        throw InvalidDataError(dimensions);
    QuiltLightField f;
    const float b0 = r.ReadF32(), b1 = r.ReadF32(), b2 = r.ReadF32(), b3 = r.ReadF32();
    f.bounds = {b0, b1, b2, b3};
    f.seated.resize(static_cast<std::size_t>(c));
    for (float& key : f.seated) key = r.ReadF32();
    f.side.resize(static_cast<std::size_t>(d));
    for (float& key : f.side) key = r.ReadF32();
    f.texels = InflateExactly(r, static_cast<std::size_t>(c + d) * QuiltLightWidth * QuiltLightHeight);
    return f;
}

std::vector<std::uint8_t> ReadQuiltShade(FileBytes bytes, const QuiltLightField& light) {
    const char* dimensions = "Check the hand visibility dimensions.";
    BinaryReader r(bytes);
    ExpectMagic(r, "BED1", dimensions);
    if (r.Remaining() < 12) throw InvalidDataError(dimensions);
    const std::int32_t width = r.ReadI32(), height = r.ReadI32(), keys = r.ReadI32();
    const std::size_t count = light.seated.size() + light.side.size();
    if (width != QuiltShadeWidth || height != QuiltShadeHeight || keys < 0 || static_cast<std::size_t>(keys) != count)
        throw InvalidDataError(dimensions);
    for (std::size_t k = 0; k < count; ++k) {
        const float expected = k < light.seated.size() ? light.seated[k] : light.side[k - light.seated.size()];
        if (!(std::fabs(r.ReadF32() - expected) <= 0.00001f))
            throw InvalidDataError("Bedding motion changed. Rebuild both light fields.");
    }
    return InflateExactly(r, count * QuiltShadeWidth * QuiltShadeHeight * 2);
}

}  // namespace devezer
