#include "tools/bake/Readback.h"

#include <zlib.h>

#include <cmath>

#include "platform/core/Errors.h"
#include "platform/io/BinaryReader.h"

namespace bake {

using platform::BinaryReader;
using platform::InvalidDataError;

Bytes InflateFull(ByteSpan compressed, std::size_t need, const std::string& shortMessage) {
    Bytes out(need);
    if (need == 0) return out;
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) throw InvalidDataError("Corrupt deflate stream");
    zs.next_in = const_cast<Bytef*>(compressed.data());
    zs.avail_in = static_cast<uInt>(compressed.size());
    std::size_t filled = 0;
    // Ask for the bytes still missing until the buffer is full; a read that brings nothing
    // before then means the stream ended early.
    while (filled < need) {
        zs.next_out = out.data() + filled;
        zs.avail_out = static_cast<uInt>(need - filled);
        const int status = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = (need - filled) - zs.avail_out;
        filled += produced;
        if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR) {
            inflateEnd(&zs);
            throw InvalidDataError("Corrupt deflate stream");
        }
        if (filled < need && (status == Z_STREAM_END || produced == 0)) {
            inflateEnd(&zs);
            throw InvalidDataError(shortMessage);
        }
    }
    inflateEnd(&zs);
    return out;
}

namespace {

Vector3 ReadVector3(BinaryReader& r) {
    const float x = r.ReadF32();
    const float y = r.ReadF32();
    const float z = r.ReadF32();
    return {x, y, z};
}

Vector4 ReadVector4(BinaryReader& r) {
    const float x = r.ReadF32();
    const float y = r.ReadF32();
    const float z = r.ReadF32();
    const float w = r.ReadF32();
    return {x, y, z, w};
}

}  // namespace

ArmholeRings ReadArmholes(ByteSpan bytes) {
    BinaryReader r(bytes);
    const std::int32_t n = r.ReadI32();
    if (n < 0) throw InvalidDataError("Negative armhole ring size");
    ArmholeRings rings;
    for (auto* ring : {&rings.right, &rings.left})
        for (std::int32_t i = 0; i < n; ++i) ring->push_back(ReadVector3(r));
    return rings;
}

BeadHands ReadSkinBeads(ByteSpan bytes) {
    BinaryReader r(bytes);
    if (r.ReadI32() != BeadSamples) throw InvalidDataError("Unexpected number of skin samples");
    BeadHands hands;
    for (BeadHand* hand : {&hands.right, &hands.left}) {
        const std::int32_t poses = r.ReadI32();
        if (poses < 0) throw InvalidDataError("Resample the hand poses with CollectMoisture");
        for (int i = 0; i < BeadSamples; ++i) {
            hand->centres.push_back(ReadVector4(r));
            hand->normals.push_back(ReadVector4(r));
        }
        for (std::int32_t p = 0; p < poses; ++p) {
            BeadPose pose;
            pose.name = r.ReadString();
            for (int i = 0; i < BeadSamples; ++i) {
                pose.motion.push_back(ReadVector3(r));
                pose.angle.push_back(ReadVector3(r));
            }
            hand->poses.push_back(std::move(pose));
        }
    }
    return hands;
}

void CheckBeadPoses(const BeadHand& hand, const std::vector<std::string>& shapeNames) {
    if (hand.poses.size() != shapeNames.size()) throw InvalidDataError("Resample the hand poses with CollectMoisture");
    for (std::size_t i = 0; i < shapeNames.size(); ++i)
        if (hand.poses[i].name != shapeNames[i]) throw InvalidDataError("Finger poses have changed order");
}

PalmHollow ReadPalmHollow(ByteSpan bytes) {
    BinaryReader r(bytes);
    PalmHollow h;
    for (float& v : h.store) v = r.ReadF32();
    for (std::int16_t& v : h.floor) v = r.ReadI16();
    for (std::int16_t& v : h.top) v = r.ReadI16();
    return h;
}

}  // namespace bake
