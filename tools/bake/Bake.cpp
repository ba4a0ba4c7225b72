/*
 * Turns the apartment's solids, floors, lamps and meshes into named binary files, then proves
 * those files by reading them back. BakeAll runs the bakes one after another and stores results
 * twice: as values in Baked and as bytes in its files map, keyed by path. CheckBake must get that
 * Baked with the same inputs. It parses the bytes with the readers, compares them with the kept
 * values, cuts compressed streams short to see them fail, and last measures room around carry
 * poses and camera eyes. Findings gather as text lines, so one bad file does not hide the next.
 */
#include "tools/bake/Bake.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <sstream>

#include "character/CameraRoom.h"
#include "character/CarryRoom.h"
#include "character/WalkingAvatar.h"
#include "platform/core/Errors.h"
#include "platform/io/Deflate.h"
#include "rendering/RoomData.h"

namespace bake {

// The basin and the bag share this grid. It starts at x -9.00, so the check's pose at x -9.8 lies
// west of it and must read as having no room.
CarryGrid CarryFieldGrid() { return {-9.00f, -3.50f, 0.02f, 582, 362}; }

// Starts at the same x and z corner as the carry grid but with coarser 0.05 steps: 233 x 0.05 =
// 11.65 m against 582 x 0.02 = 11.64 m, so both fields span nearly the same plan.
CameraGrid CameraFieldGrid() { return {{-9.00f, -0.10f, -3.50f}, 0.05f, 233, 60, 146, 0.01f}; }

// Describes a shirt for the fabric depth library: counts taken over the whole mesh, plus a small
// mesh of its own built from the first part alone, with vertices renumbered from 0.
devezer::FabricDepth::Layout ShirtShadow(const BakeInputs::ShirtSource& shirt) {
    devezer::FabricDepth::Layout l;
    l.vertices = shirt.vertices;
    l.parts = static_cast<int>(shirt.parts.size());
    // Counts the indices of all parts, though the triangles below come from the first part only.
    for (const auto& part : shirt.parts) l.original += static_cast<int>(part.size());
    l.bones = shirt.bones;
    l.shapes = shirt.shapes;
    l.cull = 0;
    // Maps a vertex number of the full mesh to its place in l.source. The places are 16 bits wide,
    // so the first part may use at most 65,536 different vertices.
    std::map<std::uint32_t, std::uint16_t> proxy;
    if (!shirt.parts.empty())
        for (std::uint32_t v : shirt.parts.front()) {
            // The place offered is the present length of l.source, and emplace ignores it when the
            // vertex is already known. Indices 7, 9, 7 give source {7, 9} and triangles {0, 1, 0}.
            auto [at, added] = proxy.emplace(v, static_cast<std::uint16_t>(l.source.size()));
            // Must stay in step with the map: pushing only new vertices keeps each stored place
            // equal to the vertex's position in l.source.
            if (added) l.source.push_back(static_cast<std::int32_t>(v));
            l.triangles.push_back(at->second);
        }
    return l;
}

// Bakes in a fixed order and files each result under the path the check later looks up. The duvet
// and the hands are optional; without them their members and files stay absent, and the check must
// be given the same inputs to know that.
Baked BakeAll(const BakeInputs& in) {
    Baked b;
    // One mask serves both carry fields, the camera field and the room light, so they agree on
    // what counts as inside.
    const RoomMask rooms(in.solids);
    // Basin and bag differ only in the height band of solids they are tested against.
    b.basin = BakeCarryField(in.solids, rooms, CarryFieldGrid(), BasinBandLow, BasinBandHigh);
    b.bag = BakeCarryField(in.solids, rooms, CarryFieldGrid(), BagBandLow, BagBandHigh);
    b.files["Interiors/BasinWalk"] = WriteCarryField(b.basin);
    b.files["Interiors/BagWalk"] = WriteCarryField(b.bag);

    b.lens = BakeCameraField(in.solids, rooms, CameraFieldGrid());
    b.files["Interiors/Lens"] = WriteCameraField(b.lens);

    {
        const LitScene lit = LightSolids(in.solids, rooms);
        RoomLightBake light = BakeRoomLight(lit, LightGrid{}, in.lamps);
        // Volumes are matched to names by position alone. The check indexes b.light and
        // LightVolumeNames the same way, so the two orders must not drift apart.
        for (std::size_t i = 0; i < LightVolumeNames.size(); ++i) {
            // The volume is moved out here, which is why the next line writes from b.light.back()
            // and not from light.volumes[i].
            b.light.push_back(std::move(light.volumes[i]));
            b.files[std::string("Interiors/") + LightVolumeNames[i]] = WriteLightVolume(b.light.back());
        }
        b.lightCells = std::move(light.cells);
        // The reflections arrive already encoded, so their bytes are moved into the map as they
        // are and no copy is kept for comparison.
        for (auto& [id, png] : light.reflections) b.files["Interiors/Reflections/" + id + ".png"] = std::move(png);
    }

    // Optional: shipped because the floor reads it back and fits it.
    b.boards = LayBoards(in.floors);
    b.files["Interiors/OakFloor"] = WriteBoardMesh(b.boards);

    // The sign picks the side: +1 is the right armhole, -1 the left, and the file takes the right
    // one first.
    b.armholes = {ArmholeRing(+1), ArmholeRing(-1)};
    b.files["Armholes"] = WriteArmholes(b.armholes.right, b.armholes.left);

    if (in.duvet) {
        b.quilt = BakeQuiltMap(*in.duvet);
        b.files["Interiors/Duvet"] = WriteQuiltMap(*b.quilt);
    }

    // Optional: shipped because the bolster reads it back and gives under the head.
    b.resting = BolsterContact();
    b.files["Interiors/Resting"] = WriteRestingField(b.resting);
    {
        devezer::FabricDepth::Library library;
        // The key is renderer, "@", then mesh name. Two shirts with the same key would leave one
        // entry, and the check would then find fewer layouts than shirts.
        for (const BakeInputs::ShirtSource& shirt : in.shirts) library[shirt.renderer + "@" + shirt.mesh] = ShirtShadow(shirt);
        // The records are kept uncompressed because the check writes the library it read back into
        // records again and compares those, not the deflated bytes.
        b.fabricRecords = devezer::FabricDepth::WriteRecords(library);
        b.files[devezer::FabricDepth::LibraryFile] = platform::DeflateRaw(b.fabricRecords, 9);
    }

    b.faceCloth = FlatFaceCloth();
    b.files["Character/FaceCloth"] = WriteFaceCloth(b.faceCloth);

    // Both hands are needed, since each of these files holds a pair.
    if (in.rightHand && in.leftHand) {
        // Beads go right hand first, while the finger light and the fibres below go left hand
        // first, so index 0 of those two arrays is the left hand.
        b.beads = BeadHands{SampleBeads(*in.rightHand), SampleBeads(*in.leftHand)};
        b.files["Character/WetPoints"] = WriteSkinBeads(b.beads->right, b.beads->left);
        b.fingerLight = {BakeFingerLight(*in.leftHand, "HandLeft"), BakeFingerLight(*in.rightHand, "HandRight")};
        b.files["Character/FingerLight"] = WriteFingerLight(b.fingerLight[0], b.fingerLight[1]);
        b.fibres = {PlantFibres(*in.leftHand, "HandLeft", -1), PlantFibres(*in.rightHand, "HandRight", 1)};
        b.files["Character/HandFibre"] = WriteHandFibre(b.fibres[0], b.fibres[1]);
    }

    b.palm = BakePalmHollow(in.palmBase);
    b.files["Character/PalmLevel"] = WritePalmHollow(b.palm);

    b.garments = BuildGarments();
    b.files["Study/Garments"] = WriteGarmentMeshes(b.garments);

    // Optional: shipped because it reads back as a table the walking body uses.
    b.stride = StrideRhythm();
    b.files["Character/Stride"] = WriteStride(b.stride);

    // The generator writes the laced shoes, so their laces are baked too.
    b.lacing = Lacing();
    // The lacing is split over two files: the book of frames here, the knot and bow hand tracks in
    // the next. The track frames count into this book, so both must come from the same Lacing
    // result.
    b.files["Character/Lacing"] = WriteLacingBook(b.lacing.book);
    b.files["Character/Exchange"] = WriteHandTracks(b.lacing.knot, b.lacing.bow);
    return b;
}

namespace {

// Collects violations in a list owned by the caller, which must outlive the report. Nothing here
// stops the run; an empty list at the end means the bake passed.
class Report {
public:
    explicit Report(std::vector<std::string>& out) : lines(out) {}
    // Formats as printf does, so strings must be passed as c_str(). Text beyond 511 characters is
    // cut off, not overrun.
    template <typename... T>
    void Fail(const char* format, T... args) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format, args...);
        lines.emplace_back(buffer);
    }
    // Runs a check that reads a file; an exception becomes a violation.
    template <typename F>
    void Try(const std::string& what, F&& f) {
        // An exception ends only this check: its remaining comparisons are skipped, one line is
        // added under the given name, and the caller goes on with the next file.
        try {
            f();
        } catch (const std::exception& e) {
            lines.push_back(what + ": " + e.what());
        }
    }

private:
    std::vector<std::string>& lines;
};

// Gives null for a path that was not baked, so callers can test and use it in one condition. The
// pointer leads into b.files and holds while that entry stays.
const Bytes* File(const Baked& b, const std::string& path) {
    const auto it = b.files.find(path);
    return it == b.files.end() ? nullptr : &it->second;
}

// The header length of each deflated file, the reader that parses it, and its short-stream
// message.
struct Deflated {
    std::string path;
    // Bytes before the deflated payload. The truncation check uses it to keep its cuts inside the
    // payload.
    std::size_t header;
    // Compared whole with the exception's text, so rewording the reader's message means changing
    // it here too.
    std::string message;
    std::function<Bytes(ByteSpan)> read;  // the inflated payload, as the game reads it
};

std::vector<Deflated> DeflatedFiles() {
    std::vector<Deflated> d;
    // Both walks go through one reader and one expected message; the flag is false even for the
    // bag, and only the stored values matter here.
    for (const char* walk : {"Interiors/BasinWalk", "Interiors/BagWalk"})
        d.push_back({walk, 24, "Incomplete basin clearance field", [](ByteSpan s) {
                         const devezer::CarryRoom f(s, false);
                         Bytes raw;
                         // Splits each 16-bit value low byte first, so 0x0102 becomes 02 01 and -2
                         // becomes FE FF. The bytes serve only to compare a cut read with a whole
                         // one.
                         for (std::int16_t v : f.Free()) raw.insert(raw.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
                         return raw;
                     }});
    d.push_back({"Interiors/Lens", 32, "Incomplete apartment camera field",
                 [](ByteSpan s) { return devezer::CameraRoom(s).Samples(); }});
    for (const char* name : LightVolumeNames)
        d.push_back({std::string("Interiors/") + name, 28, std::string("Incomplete room bake ") + name,
                     [n = std::string(name)](ByteSpan s) { return devezer::ReadRoomVolume(s, n).rgba; }});
    return d;
}

// Tries cuts of 1 to 8 bytes on each compressed field until one fails.
void CheckTruncation(Report& r, const Baked& b) {
    // A stream cut short must fail with its message. Cutting the very last byte may leave every
    // needed bit (it can hold only the end-of-block code); such a cut must then still give the
    // same data, and a slightly longer cut must fail.
    for (const Deflated& d : DeflatedFiles()) {
        const Bytes* file = File(b, d.path);
        // Skipped silently, because a missing file is already reported by the list of required
        // paths.
        if (!file) continue;
        const Bytes whole = d.read(*file);
        bool failed = false;
        // The second bound keeps at least one payload byte: a 30-byte file with a 24-byte header
        // is cut by 1 to 5 bytes.
        for (std::size_t cut = 1; cut <= 8 && cut < file->size() - d.header; ++cut) {
            const ByteSpan shorter(file->data(), file->size() - cut);
            try {
                // A cut that still reads is accepted if the data is unchanged, and the loop goes
                // on to a longer one.
                if (d.read(shorter) != whole)
                    r.Fail("%s: cutting %zu bytes changes the data without an error", d.path.c_str(), cut);
            } catch (const platform::InvalidDataError& e) {
                if (e.what() != d.message)
                    r.Fail("%s: a short stream fails with \"%s\"", d.path.c_str(), e.what());
                // A failure with the wrong message still counts as a failure, so it is reported
                // once above and not again as a stream that still reads.
                failed = true;
                break;
            }
        }
        if (!failed) r.Fail("%s: a stream cut by 8 bytes still reads", d.path.c_str());
    }
}

// Lifts a plan direction (x, z) to a level unit vector and returns the length it had before. (3,
// 4) gives (0.6, 0, 0.8) and 5; a zero direction gives a zero vector and 0, which the caller
// reports instead of dividing by it.
float Facing(Vector2 f, Vector3& out) {
    const float len = f.Magnitude();
    out = len > 0 ? Vector3{f.x / len, 0, f.y / len} : Vector3{};
    return len;
}

}  // namespace

// The exact distance that the sampled camera field is judged against. It starts from the nearer of
// floor (y 0) and ceiling, takes the minimum over the boxes the camera respects, and clamps to 0,
// so a point below the floor reads 0 and not a negative depth.
float SurfaceDistance(const SolidScene& scene, Vector3 p) {
    float d = std::min(p.y, scene.ceiling - p.y);
    for (const Solid& s : CameraSolids(scene)) d = std::min(d, BoxDistance(p, s.lo, s.hi));
    return std::max(d, 0.0f);
}

// Returns one line per violation, empty when all holds. Notes, which may be null, receive remarks
// that are not failures.
std::vector<std::string> CheckBake(const Baked& b, const BakeInputs& in, std::vector<std::string>* notes) {
    std::vector<std::string> lines;
    Report r(lines);

    // Every file reads back with the game's rules and holds what was written.
    const char* required[] = {"Interiors/BasinWalk",  "Interiors/BagWalk",    "Interiors/Lens",
                              "Interiors/Visibility", "Interiors/Irradiance", "Interiors/Incident",
                              "Interiors/Spectrum",   "Interiors/Spread",     "Armholes",
                              "Character/FaceCloth",  "Character/PalmLevel",  "Study/Garments"};
    for (const char* path : required)
        if (!File(b, path)) r.Fail("%s: missing", path);
    if (in.duvet && !File(b, "Interiors/Duvet")) r.Fail("Interiors/Duvet: missing");
    if (const Bytes* f = File(b, devezer::FabricDepth::LibraryFile))
        r.Try(devezer::FabricDepth::LibraryFile, [&] {
            const devezer::FabricDepth::Library library = devezer::FabricDepth::ReadLibrary(*f);
            // Writing the library again and comparing bytes covers every recorded field without
            // naming them; it relies on the writer giving the same bytes for equal libraries.
            if (library.size() != in.shirts.size() || devezer::FabricDepth::WriteRecords(library) != b.fabricRecords)
                r.Fail("Interiors/FabricDepth: reads back different layouts");
        });
    else if (!in.shirts.empty())
        r.Fail("Interiors/FabricDepth: missing");
    if (in.rightHand && !File(b, "Character/WetPoints")) r.Fail("Character/WetPoints: missing");
    for (const char* path : {"Character/FingerLight", "Character/HandFibre"})
        if (in.rightHand && !File(b, path)) r.Fail("%s: missing", path);

    if (const Bytes* f = File(b, "Interiors/BasinWalk"))
        r.Try("Interiors/BasinWalk", [&] {
            const devezer::CarryRoom g(*f, false, "Interiors/BasinWalk");
            if (g.Width() != b.basin.width || g.Height() != b.basin.height || g.Free() != b.basin.free)
                r.Fail("Interiors/BasinWalk: reads back different values");
        });
    if (const Bytes* f = File(b, "Interiors/BagWalk"))
        r.Try("Interiors/BagWalk", [&] {
            const devezer::CarryRoom g(*f, true, "Interiors/BagWalk");
            if (g.Width() != b.bag.width || g.Height() != b.bag.height || g.Free() != b.bag.free)
                r.Fail("Interiors/BagWalk: reads back different values");
        });
    if (const Bytes* f = File(b, "Interiors/Lens"))
        r.Try("Interiors/Lens", [&] {
            const devezer::CameraRoom g(*f, "Interiors/Lens");
            if (g.Width() != b.lens.width || g.Height() != b.lens.height || g.Depth() != b.lens.depth ||
                g.Samples() != b.lens.samples)
                r.Fail("Interiors/Lens: reads back different values");
        });
    for (std::size_t i = 0; i < b.light.size(); ++i) {
        const std::string name = LightVolumeNames[i], path = "Interiors/" + name;
        if (const Bytes* f = File(b, path))
            r.Try(path, [&] {
                const devezer::RoomVolume v = devezer::ReadRoomVolume(*f, name);
                if (v.rgba != b.light[i].rgba) r.Fail("%s: reads back different texels", path.c_str());
                // One grid for all five: the shaders get the corner and size of the last one read.
                const LightVolume& first = b.light[0];
                // Compared exactly, without tolerance, because the values should come back from
                // the file unchanged.
                if (v.width != first.width || v.height != first.height || v.depth != first.depth ||
                    !(v.corner == first.corner) || v.cell != first.cell)
                    r.Fail("%s: its grid differs from Visibility's", path.c_str());
            });
    }
    if (const Bytes* f = File(b, "Interiors/OakFloor"))
        r.Try("Interiors/OakFloor", [&] {
            const devezer::BoardMesh m = devezer::ReadBoardMesh(*f, "OakFloor");
            if (std::size_t(m.vertexCount) != b.boards.vertices.size() || m.indices != b.boards.indices)
                r.Fail("Interiors/OakFloor: reads back different counts");
        });
    if (const Bytes* f = File(b, "Armholes"))
        r.Try("Armholes", [&] {
            const ArmholeRings rings = ReadArmholes(*f);
            if (rings.right != b.armholes.right || rings.left != b.armholes.left)
                r.Fail("Armholes: reads back different rings");
            // N is the point count of one ring: 10 points per ring make 244 bytes.
            if (f->size() != 4 + 24 * rings.right.size()) r.Fail("Armholes: %zu bytes, not 4 + 24N", f->size());
        });
    if (const Bytes* f = File(b, "Interiors/Duvet"); f && in.duvet)
        r.Try("Interiors/Duvet", [&] {
            // The bedding reads the map against the duvet mesh's vertices after its own fitting.
            std::vector<Vector3> rest;
            // The vertices must be passed through FreeFold first, as the map is read against the
            // fitted shape and not the raw mesh.
            for (Vector3 p : *in.duvet) rest.push_back(FreeFold(p));
            const QuiltMap m = ReadQuiltMap(*f, rest);
            // last is a frame index, so last 5 needs at least 6 frames; sit must not come after
            // it.
            if (m.frames.size() < static_cast<std::size_t>(m.last) + 1 || m.last < 1 || m.sit > m.last)
                r.Fail("Interiors/Duvet: frames %zu, sit %d, last %d", m.frames.size(), m.sit, m.last);
        });
    if (const Bytes* f = File(b, "Interiors/Resting"))
        r.Try("Interiors/Resting", [&] {
            const RestingField g = devezer::ReadRestingField(*f);
            if (g.levels != b.resting.levels || g.slices != b.resting.slices || g.frames != b.resting.frames)
                r.Fail("Interiors/Resting: reads back different levels");
        });
    if (const Bytes* f = File(b, "Character/FaceCloth"))
        r.Try("Character/FaceCloth", [&] {
            if (ReadFaceCloth(*f) != b.faceCloth) r.Fail("Character/FaceCloth: reads back different values");
            if (f->size() != 15360) r.Fail("Character/FaceCloth: %zu bytes, not 15,360", f->size());
        });
    if (const Bytes* f = File(b, "Character/WetPoints"); f && b.beads)
        r.Try("Character/WetPoints", [&] {
            const BeadHands h = ReadSkinBeads(*f);
            // The bead blocks follow the hand meshes' blend shapes, in order, right hand first.
            for (const auto& entry :
                 {std::tuple{&h.right, &*in.rightHand, "right"}, std::tuple{&h.left, &*in.leftHand, "left"}}) {
                const BeadHand& hand = *std::get<0>(entry);
                std::vector<std::string> names;
                for (const auto& s : std::get<1>(entry)->shapes) names.push_back(s.name);
                // A nested Try, so a fault in the right hand's poses does not keep the left hand
                // from being checked.
                r.Try(std::string("Character/WetPoints ") + std::get<2>(entry), [&] { CheckBeadPoses(hand, names); });
            }
            if (h.right.centres != b.beads->right.centres || h.left.centres != b.beads->left.centres)
                r.Fail("Character/WetPoints: reads back different beads");
        });
    if (const Bytes* f = File(b, "Character/PalmLevel"))
        r.Try("Character/PalmLevel", [&] {
            const PalmHollow h = ReadPalmHollow(*f);
            if (f->size() != PalmHollowBytes) r.Fail("Character/PalmLevel: %zu bytes, not 34,924", f->size());
            for (int k = 1; k < PalmLevels; ++k)
                if (!(h.store[k] > h.store[k - 1])) r.Fail("Character/PalmLevel: the level does not rise at %d", k);
            // The most the hand is asked to hold (16 mL) stays below the hollow's rim.
            float rim = 0;
            // The floor is stored in tenths of a millimetre: 250 means 25.0 mm. The highest value
            // found is taken as the rim.
            for (std::int16_t v : h.floor) rim = std::max(rim, v * 0.1f);
            if (!(h.store[PalmLevels - 1] < rim))
                r.Fail("Character/PalmLevel: 16 mL stands at %.2f mm, over the rim at %.2f mm",
                       h.store[PalmLevels - 1], rim);
        });
    if (const Bytes* f = File(b, "Study/Garments"))
        r.Try("Study/Garments", [&] {
            // The game's reader checks the counts, the triangles, the indices and the values.
            const auto garments = ReadGarmentMeshes(*f);
            for (int g = 0; g < GarmentCount; ++g) {
                const GarmentMesh& m = garments[g];
                if (m.vertices.size() != b.garments[g].vertices.size() || m.indices != b.garments[g].indices)
                    r.Fail("Study/Garments: garment %d reads back different counts", g);
                if (m.indices.empty()) r.Fail("Study/Garments: garment %d has no triangle list", g);
                // One vertex out of bounds is enough to report the garment, then the loop stops to
                // avoid a line per vertex.
                for (const GarmentVertex& v : m.vertices)
                    if (std::fabs(v.position.x) > 1 || std::fabs(v.position.y) > 1 || std::fabs(v.position.z) > 1) {
                        r.Fail("Study/Garments: garment %d reaches beyond 1 m of the origin", g);
                        break;
                    }
            }
        });

    if (const Bytes* f = File(b, "Character/Lacing"))
        r.Try("Character/Lacing", [&] {
            const devezer::LacingBook book = ReadLacingBook(*f);
            const std::size_t n = static_cast<std::size_t>(book.pointsPerLace);
            // With N 160 the formula in the message comes to 96,008 + 1,944F bytes.
            if (f->size() != LacingBookBytes(book.frames.size(), n))
                r.Fail("Character/Lacing: %zu bytes, not 8 + 12N + F(12N + 24) + 588N", f->size());
            if (book.frames.size() != b.lacing.book.frames.size() || n != 160)
                r.Fail("Character/Lacing: reads back other sizes");
            // The untied laces of the last heel frame are those of lacing frame 0, and every
            // segment is the lace's 1.75 mm.
            for (std::size_t j = 0; j < 2 * n && !book.frames.empty(); ++j)
                if ((book.heel.back()[j] - book.frames.front().points[j]).Magnitude() > 2e-5f) {
                    r.Fail("Character/Lacing: the last heel frame leaves lacing frame 0 at point %zu", j);
                    break;
                }
            for (const devezer::LacingFrame& frame : book.frames)
                for (std::size_t j = 1; j < 2 * n; ++j)
                    if (j % n != 0 && std::fabs((frame.points[j] - frame.points[j - 1]).Magnitude() - 0.00175f) > 3e-5f) {
                        r.Fail("Character/Lacing: a segment of %.5f m", (frame.points[j] - frame.points[j - 1]).Magnitude());
                        // Leaves the whole check at the first bad segment, since one stretched
                        // frame would otherwise give a flood of lines.
                        return;
                    }
        });
    if (const Bytes* f = File(b, "Character/Exchange"))
        r.Try("Character/Exchange", [&] {
            const devezer::HandTracks t = ReadHandTracks(*f);
            // The knot covers frames 10 to 30 and the bow 32 to 60, so the test below needs a
            // lacing book of at least 61 frames.
            if (t.knot.first != 10 || t.knot.count != 21 || t.bow.first != 32 || t.bow.count != 29)
                r.Fail("Character/Exchange: the tracks read back other frames");
            if (t.bow.first + t.bow.count > static_cast<int>(b.lacing.book.frames.size()))
                r.Fail("Character/Exchange: the bow's track runs past the lacing frames");
        });
    if (const Bytes* f = File(b, "Character/Stride")) {
        // An optional file ships only when the game's reader would take it.
        const auto t = devezer::WalkingAvatar::ReadRhythm(*f);
        // Both ranges are given with their ends, so a table of another length counts as different.
        if (!t || !std::equal(t->begin(), t->end(), b.stride.begin(), b.stride.end()))
            r.Fail("Character/Stride: the walking body would not use this table");
    }

    CheckTruncation(r, b);

    // Clearance at the poses the walk carries through, read from the files as the walk reads them.
    std::optional<devezer::CarryRoom> basinRoom, bagRoom;
    r.Try("Interiors/BasinWalk", [&] {
        if (const Bytes* f = File(b, "Interiors/BasinWalk")) basinRoom.emplace(*f, false, "Interiors/BasinWalk");
    });
    r.Try("Interiors/BagWalk", [&] {
        if (const Bytes* f = File(b, "Interiors/BagWalk")) bagRoom.emplace(*f, true, "Interiors/BagWalk");
    });
    for (const CarryPose& p : in.carryPoses) {
        const std::optional<devezer::CarryRoom>& room = p.bag ? bagRoom : basinRoom;
        if (!room) continue;
        Vector3 f;
        // Facings need not be unit length, as some are differences between waypoints. Two
        // waypoints at the same spot would give no direction and end up here.
        if (Facing(p.facing, f) == 0) {
            r.Fail("%s: no facing", p.what.c_str());
            continue;
        }
        // The pose is a plan point, so its y is the world's z.
        const float gap = room->Gap({p.position.x, 0, p.position.y}, f);
        // A free pose needs 2 cm to spare, while a pose outside the apartment must read below
        // zero, which shows the field does not take the outside for open floor. NaN fails both
        // tests.
        if (p.free && !(gap >= 0.02f))
            r.Fail("%s: the %s has %.3f m of room, less than 0.02", p.what.c_str(), p.bag ? "bag" : "basin", gap);
        if (!p.free && !(gap < 0))
            r.Fail("%s: the %s reads %.3f m of room outside the apartment", p.what.c_str(), p.bag ? "bag" : "basin", gap);
    }
    // Free space around every camera eye; none inside the walls; read from the file as the
    // follow camera reads it.
    std::unique_ptr<devezer::CameraRoom> lens;
    r.Try("Interiors/Lens", [&] {
        if (const Bytes* f = File(b, "Interiors/Lens")) lens = std::make_unique<devezer::CameraRoom>(*f, "Interiors/Lens");
    });
    // Without a readable lens file the loop runs over an empty list.
    for (Vector3 e : lens ? in.cameraEyes : std::vector<Vector3>{}) {
        const float d = lens->Distance(e);
        const float exact = SurfaceDistance(in.solids, e);
        // An eye well clear of surfaces only has to read as clear: with 0.20 m exact, any reading
        // over 0.09 passes, since the follow camera needs no closer figure there.
        if (exact > 0.09f) {
            if (!(d > 0.09f)) r.Fail("camera eye (%.3f, %.3f, %.3f): %.3f m of free space", e.x, e.y, e.z, d);
            continue;
        }
        // The shot itself stands this close to a wall or fixture: the field must still see the
        // eye in open space, at its true distance.
        if (!(d > 0) || std::fabs(d - exact) > 0.015f)
            r.Fail("camera eye (%.3f, %.3f, %.3f): %.3f m of free space, %.3f m to the nearest surface", e.x, e.y,
                   e.z, d, exact);
        else if (notes) {
            char line[160];
            std::snprintf(line, sizeof line, "camera eye (%.3f, %.3f, %.3f) stands %.3f m from a surface", e.x, e.y,
                          e.z, exact);
            notes->emplace_back(line);
        }
    }
    for (Vector3 w : lens ? in.wallPoints : std::vector<Vector3>{}) {
        const float d = lens->Distance(w);
        // Exactly zero is required: any positive reading would let the camera take the inside of a
        // wall for open space.
        if (d != 0) r.Fail("point in a wall (%.3f, %.3f, %.3f): the camera field reads %.3f m", w.x, w.y, w.z, d);
    }
    return lines;
}

}  // namespace bake
