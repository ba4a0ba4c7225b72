#include "clothing/LaceBooks.h"

#include <cmath>
#include <string>

#include "platform/core/Errors.h"
#include "platform/io/BinaryReader.h"

namespace devezer {

using platform::BinaryReader;
using platform::Vector3;

namespace {

Vector3 ReadPoint(BinaryReader& r) {
    const float x = r.ReadI16() * 1e-5f;
    const float y = r.ReadI16() * 1e-5f;
    const float z = r.ReadI16() * 1e-5f;
    return {x, y - 0.075f, z};
}

Vector3 ReadNormal(BinaryReader& r) {
    const float x = r.ReadI16() * 1e-5f;
    const float y = r.ReadI16() * 1e-5f;
    const float z = r.ReadI16() * 1e-5f;
    return Vector3{x, y, z}.Normalized();
}

}  // namespace

LacingBook ReadLacingBook(std::span<const std::uint8_t> bytes, std::string_view name) {
    auto fail = [&](const std::string& why) { return platform::InvalidDataError(std::string(name) + ": " + why); };
    BinaryReader r(bytes);
    if (bytes.size() < 8) throw fail("the lacing book is cut short");
    const std::int32_t frames = r.ReadI32();
    LacingBook b;
    b.pointsPerLace = r.ReadI32();
    if (frames < LacingLeastFrames || frames > LacingMost || b.pointsPerLace < LacingLeastPoints ||
        b.pointsPerLace > LacingMost)
        throw fail("a lacing book of " + std::to_string(frames) + " frames of " + std::to_string(b.pointsPerLace) +
                   " points a lace, out of range");
    const std::size_t n = static_cast<std::size_t>(b.pointsPerLace);
    if (bytes.size() != LacingBookBytes(static_cast<std::size_t>(frames), n))
        throw fail("the lacing book's length does not match its sizes");
    const std::size_t points = 2 * n;
    b.loose.resize(points);
    for (Vector3& p : b.loose) p = ReadPoint(r);
    b.frames.resize(static_cast<std::size_t>(frames));
    for (LacingFrame& f : b.frames) {
        f.points.resize(points);
        for (Vector3& p : f.points) p = ReadPoint(r);
        for (int lace = 0; lace < 2; ++lace) {
            f.pad[static_cast<std::size_t>(lace)] = ReadPoint(r);
            f.normal[static_cast<std::size_t>(lace)] = ReadNormal(r);
        }
    }
    b.heel.assign(LacingHeelFrames, std::vector<Vector3>(points));
    for (auto& frame : b.heel)
        for (Vector3& p : frame) p = ReadPoint(r);
    return b;
}

HandTracks ReadHandTracks(std::span<const std::uint8_t> bytes, std::string_view name) {
    BinaryReader r(bytes);
    HandTracks t;
    for (HandTrack* track : {&t.knot, &t.bow}) {
        const char* which = track == &t.knot ? "the knot's hand track " : "the bow's hand track ";
        auto fail = [&](const std::string& why) {
            return platform::InvalidDataError(std::string(name) + ": " + which + why);
        };
        if (r.Remaining() < 8) throw fail("is cut short");
        track->first = r.ReadI32();
        track->count = r.ReadI32();
        if (track->first < 0 || track->count < 2) throw fail("has a first frame or a count out of range");
        // 2 count entries of 32 bytes, in 64 bits, against the bytes there are.
        if (static_cast<std::uint64_t>(track->count) * 64 > r.Remaining()) throw fail("is cut short");
        track->entries.resize(2 * static_cast<std::size_t>(track->count));
        for (HandContact& c : track->entries) {
            float v[8];
            for (float& x : v) {
                x = r.ReadF32();
                if (!std::isfinite(x)) throw fail("has a value that is not a finite number");
            }
            c.position = {v[0], v[1], v[2]};
            c.rotation = {v[3], v[4], v[5], v[6]};
            c.squeeze = v[7];
        }
    }
    return t;
}

}  // namespace devezer
