// The writers of the baked files against small hand-computed cases (layout, magic, counts,
// lengths), and the read-back of each format with its exact error messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "character/CameraRoom.h"
#include "platform/core/Errors.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/Deflate.h"
#include "character/CarryRoom.h"
#include "character/WalkingAvatar.h"
#include "rendering/RoomData.h"
#include "tools/bake/Readback.h"
#include "tools/bake/Writers.h"

using namespace bake;

namespace {

std::uint32_t U32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::int32_t I32(const Bytes& b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }
float F32(const Bytes& b, std::size_t at) {
    const std::uint32_t u = U32(b, at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
std::int16_t I16(const Bytes& b, std::size_t at) { return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8)); }
Bytes Tail(const Bytes& b, std::size_t from) { return Bytes(b.begin() + static_cast<long>(from), b.end()); }

// The message of the invalid-data error `read` throws, or "" when it reads.
std::string Failure(const std::function<void()>& read) {
    try {
        read();
    } catch (const platform::InvalidDataError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(BakeWriters, CarryFieldHeaderAndValues) {
    const CarryField f{3, 2, -9.0f, -3.5f, 0.02f, {10, -20, 300, -32767, 0, 32767}};
    const Bytes b = WriteCarryField(f);
    ASSERT_GT(b.size(), 24u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0x42, 0x41, 0x53, 0x31}));  // "BAS1"
    EXPECT_EQ(I32(b, 4), 3);
    EXPECT_EQ(I32(b, 8), 2);
    EXPECT_EQ(F32(b, 12), -9.0f);
    EXPECT_EQ(F32(b, 16), -3.5f);
    EXPECT_EQ(F32(b, 20), 0.02f);
    const Bytes raw = platform::Inflate(Tail(b, 24));
    ASSERT_EQ(raw.size(), 12u);  // width * height int16, x fastest
    EXPECT_EQ(I16(raw, 0), 10);
    EXPECT_EQ(I16(raw, 2), -20);
    EXPECT_EQ(I16(raw, 6), -32767);
    EXPECT_EQ(I16(raw, 10), 32767);
    EXPECT_EQ(devezer::CarryRoom(b, false).Free(), f.free) << "the walk reads what was written";
}

TEST(BakeWriters, CameraFieldAndLightVolumeHeaders) {
    const CameraField c{2, 3, 4, {-9.0f, -0.1f, -3.5f}, 0.05f, 0.01f, Bytes(24, 7)};
    const Bytes cb = WriteCameraField(c);
    EXPECT_EQ(I32(cb, 0), 2);
    EXPECT_EQ(I32(cb, 4), 3);
    EXPECT_EQ(I32(cb, 8), 4);
    EXPECT_EQ(F32(cb, 12), -9.0f);
    EXPECT_EQ(F32(cb, 16), -0.1f);
    EXPECT_EQ(F32(cb, 20), -3.5f);
    EXPECT_EQ(F32(cb, 24), 0.05f);
    EXPECT_EQ(F32(cb, 28), 0.01f);
    EXPECT_EQ(platform::Inflate(Tail(cb, 32)), Bytes(24, 7));

    LightVolume v{1, 2, 1, {1, 2, 3}, 0.25f, {1, 2, 3, 4, 5, 6, 7, 8}};
    const Bytes vb = WriteLightVolume(v);
    EXPECT_EQ(I32(vb, 0), 1);
    EXPECT_EQ(I32(vb, 4), 2);
    EXPECT_EQ(I32(vb, 8), 1);
    EXPECT_EQ(F32(vb, 20), 3.0f);
    EXPECT_EQ(F32(vb, 24), 0.25f);
    EXPECT_EQ(platform::Inflate(Tail(vb, 28)), v.rgba);  // RGBA per cell, x fastest
}

TEST(BakeWriters, FixedLayoutsHaveTheirSizes) {
    // Armholes: 4 + 24N.
    const Bytes arm = WriteArmholes({{1, 2, 3}, {4, 5, 6}}, {{-1, 2, 3}, {-4, 5, 6}});
    ASSERT_EQ(arm.size(), 4u + 24 * 2);
    EXPECT_EQ(I32(arm, 0), 2);
    EXPECT_EQ(F32(arm, 4 + 12), 4.0f);       // right ring, point 1, x
    EXPECT_EQ(F32(arm, 4 + 24), -1.0f);      // left ring follows the right one
    // Face cloth: 3,840 floats, no header.
    EXPECT_EQ(WriteFaceCloth(std::vector<float>(3840, 110.5f)).size(), 15360u);
    // Palm hollow: 33 floats, 2,006 and 15,390 int16.
    PalmHollow h;
    h.store[1] = 2.5f;
    h.floor[0] = -7;
    h.top[15389] = 123;
    const Bytes palm = WritePalmHollow(h);
    ASSERT_EQ(palm.size(), 34924u);
    EXPECT_EQ(F32(palm, 4), 2.5f);
    EXPECT_EQ(I16(palm, 132), -7);
    EXPECT_EQ(I16(palm, 34922), 123);
    // Hand tracks: per record 8 + 2 count x 32 bytes.
    HandTrack knot{10, 2, std::vector<HandContact>(4, {{1, 2, 3}, {0, 0, 0, 1}, 0.5f})};
    HandTrack bow{32, 1, std::vector<HandContact>(2)};
    const Bytes tracks = WriteHandTracks(knot, bow);
    ASSERT_EQ(tracks.size(), (8 + 4 * 32u) + (8 + 2 * 32u));
    EXPECT_EQ(I32(tracks, 0), 10);
    EXPECT_EQ(F32(tracks, 8 + 28), 0.5f);  // squeeze of entry 0
    EXPECT_EQ(I32(tracks, 8 + 4 * 32), 32);
}

TEST(BakeWriters, QuiltMapLayout) {
    QuiltMap m{5, 1, 2, 0.0005f, {0, 3}, {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}}, {}};
    m.frames = {{{0, 0}, {0, 0}}, {{1, -2}, {3, -4}}, {{5, 6}, {7, 8}}};
    const Bytes b = WriteQuiltMap(m);
    ASSERT_EQ(b.size(), 20u + 16 * 2 + 3 * 4 * 2);
    EXPECT_EQ(I32(b, 0), 5);   // the mesh's vertex count
    EXPECT_EQ(I32(b, 4), 2);   // listed vertices
    EXPECT_EQ(I32(b, 8), 1);   // sit
    EXPECT_EQ(I32(b, 12), 2);  // last
    EXPECT_EQ(F32(b, 16), 0.0005f);
    EXPECT_EQ(I32(b, 24), 3);
    EXPECT_EQ(F32(b, 28 + 12), 0.4f);
    EXPECT_EQ(I16(b, 52 + 8 + 2), -2);  // frame 1, vertex 0, dz
}

TEST(BakeWriters, ArticulationAndSkinBeadLayouts) {
    const Bytes a = WriteArticulation(30, {{"modeh_ani", 1, {1, 2, 3, 4, 5, 6}}});
    ASSERT_EQ(a.size(), 4u + 4 + (1 + 9) + 4 + 6);
    EXPECT_EQ(I32(a, 0), 30);
    EXPECT_EQ(I32(a, 4), 1);
    EXPECT_EQ(a[8], 9);  // the key's byte count, one 7-bit group
    EXPECT_EQ(std::string(a.begin() + 9, a.begin() + 18), "modeh_ani");
    EXPECT_EQ(I32(a, 18), 1);
    EXPECT_EQ(a[27], 6);
    EXPECT_EQ(WriteArticulation(30, {}).size(), 8u);

    BeadHand hand;
    hand.centres.assign(BeadSamples, {0.01f, 0.02f, -0.1f, 0.0016f});
    hand.normals.assign(BeadSamples, {0, -1, 0, 0});
    hand.poses.push_back({"Relax", std::vector<Vector3>(BeadSamples), std::vector<Vector3>(BeadSamples)});
    BeadHand left = hand;
    left.poses.push_back({"Grip", std::vector<Vector3>(BeadSamples), std::vector<Vector3>(BeadSamples)});
    const Bytes w = WriteSkinBeads(hand, left);
    const std::size_t block = 4 + 228 * 32;
    const std::size_t pose = 228 * 24;
    ASSERT_EQ(w.size(), 4 + (block + 6 + pose) + (block + 6 + pose + 5 + pose));
    EXPECT_EQ(I32(w, 0), 228);
    EXPECT_EQ(I32(w, 4), 1);                    // right block: one pose
    EXPECT_EQ(F32(w, 8 + 12), 0.0016f);          // first centre's w
    EXPECT_EQ(w[4 + block], 5);                 // "Relax"
    EXPECT_EQ(I32(w, 4 + block + 6 + pose), 2);  // the left block follows: two poses
    const BeadHands back = ReadSkinBeads(w);
    EXPECT_EQ(back.left.poses[1].name, "Grip");
}

TEST(BakeWriters, LacingBookPointEncodingAndSize) {
    const int n = 10, frames = 2;
    LacingBook book;
    book.pointsPerLace = n;
    book.loose.assign(2 * n, {0.001f, -0.075f, 0.3f});
    for (int f = 0; f < frames; ++f)
        book.frames.push_back({std::vector<Vector3>(2 * n, {0, 0.1f, 0}), {Vector3{0, 0, 0}, {0, 0, 0}}, {Vector3{0, 2, 0}, {1, 0, 0}}});
    book.heel.assign(49, std::vector<Vector3>(2 * n));
    const Bytes b = WriteLacingBook(book);
    ASSERT_EQ(b.size(), LacingBookBytes(frames, n));
    EXPECT_EQ(b.size(), 8u + 12 * n + frames * (12 * n + 24) + 588 * n);
    EXPECT_EQ(I32(b, 0), frames);
    EXPECT_EQ(I32(b, 4), n);
    EXPECT_EQ(I16(b, 8), 100);    // x 0.001 m in 1e-5 m
    EXPECT_EQ(I16(b, 10), 0);     // y -0.075 m stored with 0.075 added
    EXPECT_EQ(I16(b, 12), 30000);
    const LacingBook back = ReadLacingBook(b);
    EXPECT_NEAR(back.loose[0].y, -0.075f, 1e-6f);
    EXPECT_NEAR(back.frames[1].normal[0].y, 1.0f, 1e-6f);  // stored scaled, read normalised
    EXPECT_EQ(back.heel.size(), 49u);
    EXPECT_THROW(LacingUnits(0.33f), std::out_of_range);  // beyond +-0.327 m
}

TEST(BakeWriters, GarmentMeshLayout) {
    std::array<GarmentMesh, GarmentCount> g;
    g[2].vertices.resize(3);
    g[2].vertices[1].color = {1, 2, 3, 4};
    g[2].vertices[1].uv1 = {9, 8, 7, 6};
    g[2].indices = {0, 1, 2};
    const Bytes b = WriteGarmentMeshes(g);
    ASSERT_EQ(b.size(), 4u + 6 * 8 + 3 * 52 + 3 * 2);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0x57, 0x4F, 0x4F, 0x4C}));  // "WOOL"
    const std::size_t top = 4 + 2 * 8;  // garments 0 and 1 are empty
    EXPECT_EQ(I32(b, top), 3);
    EXPECT_EQ(I32(b, top + 4), 3);
    const std::size_t v1 = top + 8 + 52;
    EXPECT_EQ(Bytes(b.begin() + static_cast<long>(v1 + 24), b.begin() + static_cast<long>(v1 + 28)), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(F32(b, v1 + 36), 9.0f);  // uv1 follows the colour and uv0
    EXPECT_EQ(ReadGarmentMeshes(b)[2].indices, g[2].indices);
}

TEST(BakeReadback, InvalidDataMessages) {
    // One small fixture per error.
    CameraField lens{2, 2, 3, {}, 0.05f, 0.01f, Bytes(11, 1)};
    LightVolume volume{2, 1, 1, {}, 0.25f, Bytes(7, 1)};

    std::vector<Vector3> mesh{{0, 0, 0}, {1, 0, 0}};
    QuiltMap quilt{2, 1, 2, 0.0005f, {0, 1}, mesh, {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}}};
    QuiltMap moved = quilt;
    moved.rest[1].y += 0.0002f;  // 0.2 mm: beyond the 0.1-mm tolerance
    QuiltMap fewFrames = quilt;
    fewFrames.frames.resize(2);  // last = 2 needs three frames
    Bytes partFrame = WriteQuiltMap(quilt);
    partFrame.pop_back();  // frames no longer a whole number

    BeadHand hand;
    hand.centres.assign(BeadSamples, {});
    hand.normals.assign(BeadSamples, {});
    hand.poses.push_back({"Relax", std::vector<Vector3>(BeadSamples), std::vector<Vector3>(BeadSamples)});
    hand.poses.push_back({"Grip", std::vector<Vector3>(BeadSamples), std::vector<Vector3>(BeadSamples)});

    std::array<GarmentMesh, GarmentCount> garments;
    Bytes notWool = WriteGarmentMeshes(garments);
    notWool[0] = 'w';

    struct Case {
        const char* what;
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {"camera stream", [&] { devezer::CameraRoom{WriteCameraField(lens)}; }, "Incomplete apartment camera field"},
        {"light stream", [&] { devezer::ReadRoomVolume(WriteLightVolume(volume), "Spread"); }, "Incomplete room bake Spread"},
        {"quilt mesh", [&] { ReadQuiltMap(WriteQuiltMap(quilt), std::vector<Vector3>{{0, 0, 0}}); }, "Rebuild the quilt contact map for this mesh."},
        {"quilt rest", [&] { ReadQuiltMap(WriteQuiltMap(moved), mesh); },
         "The rest shape of the quilt has changed. Run CaptureCover and CoverMap again."},
        {"quilt frames", [&] { ReadQuiltMap(WriteQuiltMap(fewFrames), mesh); }, "Rebuild the quilt contact field."},
        {"quilt part frame", [&] { ReadQuiltMap(partFrame, mesh); }, "Rebuild the quilt contact field."},
        {"bead count", [&] { ReadSkinBeads(WriteSkinBeads(hand, hand, 227)); }, "Unexpected number of skin samples"},
        {"bead poses", [&] { CheckBeadPoses(hand, {"Relax"}); }, "Resample the hand poses with CollectMoisture"},
        {"bead order", [&] { CheckBeadPoses(hand, {"Grip", "Relax"}); }, "Finger poses have changed order"},
        {"garment magic", [&] { ReadGarmentMeshes(notWool); }, "Missing garment study meshes."},
    };
    for (const Case& c : cases) EXPECT_EQ(Failure(c.read), c.message) << c.what;
    // The good versions read.
    EXPECT_EQ(Failure([&] { ReadQuiltMap(WriteQuiltMap(quilt), mesh); }), "");
    EXPECT_EQ(Failure([&] { CheckBeadPoses(hand, {"Relax", "Grip"}); }), "");
}

TEST(BakeReadback, StreamsAcceptExtraData) {
    // A volume stream that inflates to more than w*h*d*4 bytes is accepted.
    const LightVolume big{1, 1, 1, {}, 0.25f, Bytes(9, 3)};
    EXPECT_EQ(devezer::ReadRoomVolume(WriteLightVolume(big), "Visibility").rgba, Bytes(4, 3));
}

TEST(BakeReadback, SamplingAtTheGridEdges) {
    const devezer::CameraRoom c(WriteCameraField({2, 2, 2, {0, 0, 0}, 1, 0.01f, {0, 10, 0, 10, 0, 10, 0, 10}}));
    EXPECT_FLOAT_EQ(c.Distance({0.5f, 0.3f, 0.2f}), 0.05f);
    EXPECT_FLOAT_EQ(c.Distance({0.5f, 1.0f, 0.2f}), 0);  // on the last node plane of y
}

TEST(BakeReadback, StrideTableIsUsedOnlyWhenValid) {
    StrideTable good{};
    for (int i = 0; i < StrideRows; ++i) good[i * StrideComponents + 4] = 3.5f * std::sin(2 * 3.14159265f * i / 96);
    const Bytes file = WriteStride(good);
    ASSERT_EQ(file.size(), 3084u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'O', 'M', 'L', '1'}));
    EXPECT_EQ(I32(file, 4), 96);
    EXPECT_EQ(I32(file, 8), 8);
    EXPECT_EQ(F32(file, 12 + 4 * (8 + 4)), good[8 + 4]);  // row 1, component 4
    ASSERT_TRUE(devezer::WalkingAvatar::ReadRhythm(file).has_value());

    auto with = [&](std::size_t k, float v) {
        StrideTable t = good;
        t[k] = v;
        return WriteStride(t);
    };
    Bytes longer = file;
    longer.push_back(0);
    Bytes magic = file;
    magic[3] = '2';
    Bytes rows = file;
    rows[4] = 95;
    struct Case {
        const char* what;
        Bytes bytes;
    } unused[] = {
        {"one byte more", longer},
        {"magic", magic},
        {"row count", rows},
        {"spine roll past 2.26", with(1, 2.27f)},
        {"forearm past 3.51", with(7, -3.52f)},
        {"not a number", with(0, std::nanf(""))},
        {"a jump of 1 around the cycle", with(95 * 8 + 2, 1.0f)},
    };
    for (const Case& c : unused) EXPECT_FALSE(devezer::WalkingAvatar::ReadRhythm(c.bytes).has_value()) << c.what;
}
