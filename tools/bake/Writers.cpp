#include "tools/bake/Writers.h"

#include <cmath>
#include <span>
#include <stdexcept>

#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"

namespace bake {

using platform::BinaryWriter;

namespace {

void WriteVector(BinaryWriter& w, Vector3 v) {
    w.WriteF32(v.x);
    w.WriteF32(v.y);
    w.WriteF32(v.z);
}

void WriteVector(BinaryWriter& w, Vector4 v) {
    w.WriteF32(v.x);
    w.WriteF32(v.y);
    w.WriteF32(v.z);
    w.WriteF32(v.w);
}

// Appends `payload` compressed as one raw deflate stream.
void WriteDeflated(BinaryWriter& w, std::span<const std::uint8_t> payload) {
    const Bytes packed = platform::DeflateRaw(payload, 9);
    w.WriteBytes(packed);
}

std::int32_t Count(std::size_t n) {
    if (n > 0x7fffffff) throw std::length_error("too many entries for an int32 count");
    return static_cast<std::int32_t>(n);
}

}  // namespace

Bytes WriteCarryField(const CarryField& field) {
    BinaryWriter w;
    w.WriteU32(platform::FourCC("BAS1"));
    w.WriteI32(field.width);
    w.WriteI32(field.height);
    w.WriteF32(field.left);
    w.WriteF32(field.bottom);
    w.WriteF32(field.cell);
    BinaryWriter values;
    for (std::int16_t v : field.free) values.WriteI16(v);
    WriteDeflated(w, values.Bytes());
    return w.Take();
}

Bytes WriteCameraField(const CameraField& field) {
    BinaryWriter w;
    w.WriteI32(field.width);
    w.WriteI32(field.height);
    w.WriteI32(field.depth);
    WriteVector(w, field.corner);
    w.WriteF32(field.cell);
    w.WriteF32(field.unit);
    WriteDeflated(w, field.samples);
    return w.Take();
}

Bytes WriteLightVolume(const LightVolume& volume) {
    BinaryWriter w;
    w.WriteI32(volume.width);
    w.WriteI32(volume.height);
    w.WriteI32(volume.depth);
    WriteVector(w, volume.corner);
    w.WriteF32(volume.cell);
    WriteDeflated(w, volume.rgba);
    return w.Take();
}

Bytes WriteBoardMesh(const BoardMeshData& mesh, std::optional<std::int32_t> vertexCount,
                     std::optional<std::int32_t> indexCount) {
    BinaryWriter w;
    w.WriteI32(vertexCount.value_or(static_cast<std::int32_t>(mesh.vertices.size())));
    w.WriteI32(indexCount.value_or(static_cast<std::int32_t>(mesh.indices.size())));
    for (const BoardVertex& v : mesh.vertices) {
        WriteVector(w, v.position);
        WriteVector(w, v.normal);
        for (std::uint8_t c : {v.colour.r, v.colour.g, v.colour.b, v.colour.a}) w.WriteU8(c);
        for (float f : {v.uv0.x, v.uv0.y, v.uv1.x, v.uv1.y, v.uv2.x, v.uv2.y, v.uv2.z, v.uv2.w}) w.WriteF32(f);
    }
    for (std::uint16_t i : mesh.indices) w.WriteU16(i);
    return w.Take();
}

Bytes WriteHillside(const std::vector<HillsideSection>& sections, std::int32_t version, std::int32_t sectionCount) {
    BinaryWriter w;
    w.WriteI32(version);
    w.WriteI32(sectionCount >= 0 ? sectionCount : static_cast<std::int32_t>(sections.size()));
    for (const HillsideSection& s : sections) {
        w.WriteString(s.name);
        w.WriteI32(s.vertexCount >= 0 ? s.vertexCount : static_cast<std::int32_t>(s.vertices.size()));
        w.WriteI32(s.indexCount >= 0 ? s.indexCount : static_cast<std::int32_t>(s.indices.size()));
        for (const HillsideVertex& v : s.vertices) {
            WriteVector(w, v.point);
            for (std::int8_t n : v.normal) w.WriteI8(n);
            for (std::uint8_t c : {v.tint.r, v.tint.g, v.tint.b, v.tint.a}) w.WriteU8(c);
            w.WriteF32(v.uv.x);
            w.WriteF32(v.uv.y);
            for (std::uint8_t c : {v.light.r, v.light.g, v.light.b, v.light.a}) w.WriteU8(c);
        }
        for (std::int32_t i : s.indices) w.WriteI32(i);
    }
    return platform::DeflateRaw(w.Bytes());
}

Bytes WriteArmholes(const std::vector<Vector3>& right, const std::vector<Vector3>& left) {
    BinaryWriter w;
    w.WriteI32(Count(right.size()));
    for (Vector3 p : right) WriteVector(w, p);
    for (Vector3 p : left) WriteVector(w, p);
    return w.Take();
}

Bytes WriteQuiltMap(const QuiltMap& map) {
    BinaryWriter w;
    w.WriteI32(map.vertexCount);
    w.WriteI32(Count(map.index.size()));
    w.WriteI32(map.sit);
    w.WriteI32(map.last);
    w.WriteF32(map.unit);
    for (std::int32_t i : map.index) w.WriteI32(i);
    for (Vector3 p : map.rest) WriteVector(w, p);
    for (const auto& frame : map.frames)
        for (const auto& offset : frame) {
            w.WriteI16(offset[0]);
            w.WriteI16(offset[1]);
        }
    return w.Take();
}

Bytes WriteRestingField(const RestingField& field) {
    BinaryWriter w;
    for (std::int32_t v : {field.frames, field.width, field.height}) w.WriteI32(v);
    for (float v : {field.x0, field.s0, field.cell, field.ny, field.nz, field.step, field.bias, field.gain})
        w.WriteF32(v);
    for (std::uint16_t level : field.levels) w.WriteU16(level);
    return w.Take();
}

Bytes WriteFaceCloth(const std::vector<float>& millimetres) {
    BinaryWriter w;
    for (float v : millimetres) w.WriteF32(v);
    return w.Take();
}

Bytes WriteArticulation(std::int32_t poseRate, const std::vector<MouthCurve>& curves) {
    BinaryWriter w;
    w.WriteI32(poseRate);
    w.WriteI32(Count(curves.size()));
    for (const MouthCurve& c : curves) {
        w.WriteString(c.key);
        w.WriteI32(c.frameCount);
        w.WriteBytes(c.frames);
    }
    return w.Take();
}

Bytes WritePhrasing(std::int32_t poseRate, const std::vector<MouthCurve>& curves) {
    return WriteArticulation(poseRate, curves);  // the same layout with three bytes a frame
}

Bytes WriteWordCues(const std::vector<WordCue>& cues) {
    BinaryWriter w;
    w.WriteI32(Count(cues.size()));
    for (const WordCue& c : cues) {
        w.WriteString(c.key);
        w.WriteU8(static_cast<std::uint8_t>(c.times.size()));
        w.WriteU8(static_cast<std::uint8_t>(c.groups.size()));
        for (std::uint16_t t : c.times) w.WriteU16(t);
        for (const auto& g : c.groups) {
            w.WriteU8(g[0]);
            w.WriteU8(g[1]);
        }
    }
    return w.Take();
}

Bytes WriteVoicePack(const VoicePackFile& pack) {
    BinaryWriter w;
    w.WriteString(pack.magic);
    w.WriteU8(pack.locale);
    w.WriteU8(pack.poseRate);
    w.WriteU16(pack.count);
    for (const VoiceTakeRecord& t : pack.takes) {
        w.WriteString(t.key);
        w.WriteU8(static_cast<std::uint8_t>(t.times.size()));
        for (std::uint16_t ms : t.times) w.WriteU16(ms);
        w.WriteU16(t.frameCount);
        w.WriteBytes(t.mouth);
        w.WriteBytes(t.breathing);
    }
    return w.Take();
}

Bytes WriteSkinBeads(const BeadHand& right, const BeadHand& left, std::int32_t sampleCount) {
    BinaryWriter w;
    w.WriteI32(sampleCount);
    for (const BeadHand* hand : {&right, &left}) {
        w.WriteI32(Count(hand->poses.size()));
        if (hand->centres.size() != hand->normals.size())
            throw std::invalid_argument("bead centres and normals differ in number");
        for (std::size_t i = 0; i < hand->centres.size(); ++i) {
            WriteVector(w, hand->centres[i]);
            WriteVector(w, hand->normals[i]);
        }
        for (const BeadPose& pose : hand->poses) {
            if (pose.motion.size() != pose.angle.size())
                throw std::invalid_argument("bead pose motion and normal changes differ in number");
            w.WriteString(pose.name);
            for (std::size_t i = 0; i < pose.motion.size(); ++i) {
                WriteVector(w, pose.motion[i]);
                WriteVector(w, pose.angle[i]);
            }
        }
    }
    return w.Take();
}

Bytes WriteFingerLight(const FingerLightBlock& left, const FingerLightBlock& right) {
    BinaryWriter w;
    w.WriteU32(platform::FourCC("PAL1"));
    for (const FingerLightBlock* hand : {&left, &right}) {
        w.WriteString(hand->label);
        w.WriteI32(hand->first);
        w.WriteI32(hand->vertices);
        w.WriteI32(Count(hand->poses.size()));
        for (const std::string& name : hand->poses) w.WriteString(name);
        w.WriteBytes(hand->rows);
    }
    w.WriteString("");
    return w.Take();
}

Bytes WriteHandFibre(const FibreBlock& left, const FibreBlock& right) {
    BinaryWriter w;
    w.WriteU32(platform::FourCC("OVF1"));
    for (const FibreBlock* hand : {&left, &right}) {
        w.WriteString(hand->label);
        w.WriteI32(hand->vertices);
        w.WriteI32(Count(hand->fibres.size()));
        w.WriteI32(Count(hand->poses.size()));
        for (const auto& fibre : hand->fibres)
            for (float v : fibre) w.WriteF32(v);
        for (const auto& [name, entries] : hand->poses) {
            w.WriteString(name);
            for (Vector3 e : entries) WriteVector(w, e);
        }
    }
    return platform::DeflateRaw(w.Take(), 9);
}

Bytes WritePalmHollow(const PalmHollow& hollow) {
    BinaryWriter w;
    for (float v : hollow.store) w.WriteF32(v);
    for (std::int16_t v : hollow.floor) w.WriteI16(v);
    for (std::int16_t v : hollow.top) w.WriteI16(v);
    return w.Take();
}

std::int16_t LacingUnits(float value) {
    const double units = std::round(static_cast<double>(value) * 1e5);
    if (!(units >= -32768.0 && units <= 32767.0))
        throw std::out_of_range("a lacing coordinate lies beyond +-0.327 m of the last");
    return static_cast<std::int16_t>(units);
}

namespace {

void WriteLacePoint(BinaryWriter& w, Vector3 p) {
    w.WriteI16(LacingUnits(p.x));
    w.WriteI16(LacingUnits(p.y + 0.075f));
    w.WriteI16(LacingUnits(p.z));
}

void WriteLaceNormal(BinaryWriter& w, Vector3 n) {
    w.WriteI16(LacingUnits(n.x));
    w.WriteI16(LacingUnits(n.y));
    w.WriteI16(LacingUnits(n.z));
}

}  // namespace

Bytes WriteLacingBook(const LacingBook& book) {
    BinaryWriter w;
    w.WriteI32(Count(book.frames.size()));
    w.WriteI32(book.pointsPerLace);
    for (Vector3 p : book.loose) WriteLacePoint(w, p);
    for (const LacingFrame& f : book.frames) {
        for (Vector3 p : f.points) WriteLacePoint(w, p);
        for (int lace = 0; lace < 2; ++lace) {
            WriteLacePoint(w, f.pad[lace]);
            // A unit normal of 1e-5 steps would overflow at exactly 1; the reader normalises,
            // so the direction is stored at a length just under one.
            WriteLaceNormal(w, f.normal[lace].Normalized() * 0.32767f);
        }
    }
    for (const auto& frame : book.heel)
        for (Vector3 p : frame) WriteLacePoint(w, p);
    return w.Take();
}

Bytes WriteHandTracks(const HandTrack& knot, const HandTrack& bow) {
    BinaryWriter w;
    for (const HandTrack* t : {&knot, &bow}) {
        w.WriteI32(t->first);
        w.WriteI32(t->count);
        for (const HandContact& e : t->entries) {
            WriteVector(w, e.position);
            w.WriteF32(e.rotation.x);
            w.WriteF32(e.rotation.y);
            w.WriteF32(e.rotation.z);
            w.WriteF32(e.rotation.w);
            w.WriteF32(e.squeeze);
        }
    }
    return w.Take();
}

Bytes WriteStride(const StrideTable& samples) {
    BinaryWriter w;
    w.WriteU32(platform::FourCC("OML1"));
    w.WriteI32(StrideRows);
    w.WriteI32(StrideComponents);
    for (float v : samples) w.WriteF32(v);
    return w.Take();
}

Bytes WriteGarmentMeshes(const std::array<GarmentMesh, GarmentCount>& garments) {
    BinaryWriter w;
    w.WriteU32(platform::FourCC("WOOL"));
    for (const GarmentMesh& g : garments) {
        w.WriteI32(Count(g.vertices.size()));
        w.WriteI32(Count(g.indices.size()));
        for (const GarmentVertex& v : g.vertices) {
            WriteVector(w, v.position);
            WriteVector(w, v.normal);
            w.WriteU8(v.color.r);
            w.WriteU8(v.color.g);
            w.WriteU8(v.color.b);
            w.WriteU8(v.color.a);
            w.WriteF32(v.uv0.x);
            w.WriteF32(v.uv0.y);
            WriteVector(w, v.uv1);
        }
        for (std::uint16_t i : g.indices) w.WriteU16(i);
    }
    return w.Take();
}

Bytes WriteVowelAtlas(const VowelAtlasFile& atlas, std::optional<std::size_t> streamBytes) {
    BinaryWriter w;
    for (std::size_t i = 0; i < 4; ++i)
        w.WriteU8(i < atlas.magic.size() ? static_cast<std::uint8_t>(atlas.magic[i]) : 0);
    for (std::uint16_t v : {atlas.width, atlas.height, atlas.em, atlas.ascent, atlas.descent}) w.WriteU16(v);
    w.WriteU16(static_cast<std::uint16_t>(atlas.pictures.size()));
    for (const WordPicture& p : atlas.pictures) {
        for (std::uint16_t v : {p.x, p.y, p.w, p.h}) w.WriteU16(v);
        w.WriteI16(p.inkX);
        w.WriteI16(p.inkY);
        w.WriteU16(p.advance);
    }
    w.WriteU8(static_cast<std::uint8_t>(atlas.passages.size()));
    for (const auto& [key, words] : atlas.passages) {
        w.WriteString(key);
        w.WriteU8(static_cast<std::uint8_t>(words.size()));
        for (std::uint16_t i : words) w.WriteU16(i);
    }
    Bytes stream = platform::DeflateRaw(atlas.alpha);
    if (streamBytes && *streamBytes < stream.size()) stream.resize(*streamBytes);
    w.WriteBytes(stream);
    return w.Take();
}

Bytes WritePrintedLines(const std::vector<PrintedLineRecord>& lines) {
    BinaryWriter w;
    w.WriteI32(Count(lines.size()));
    for (const PrintedLineRecord& line : lines) {
        w.WriteString(line.key);
        w.WriteI32(line.spread);
        for (float v : {line.mark.x, line.mark.y, line.mark.z, line.mark.w}) w.WriteF32(v);
        w.WriteI32(Count(line.words.size()));
        for (const Vector2& word : line.words) {
            w.WriteF32(word.x);
            w.WriteF32(word.y);
        }
    }
    return w.Take();
}

}  // namespace bake
