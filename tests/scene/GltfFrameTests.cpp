// The glTF frame: what a standard right-handed file turns into in our left-handed world, and
// that the generator's writer and the importer are exact inverses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/Errors.h"
#include "platform/scene/GltfFrame.h"
#include "platform/scene/GltfImport.h"
#include "tools/assetgen/Gltf.h"

using namespace platform;

namespace {

std::string Base64(const std::vector<std::uint8_t>& b) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < b.size(); i += 3) {
        const std::uint32_t v = (b[i] << 16) | ((i + 1 < b.size() ? b[i + 1] : 0) << 8) | (i + 2 < b.size() ? b[i + 2] : 0);
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        out += i + 1 < b.size() ? t[(v >> 6) & 63] : '=';
        out += i + 2 < b.size() ? t[v & 63] : '=';
    }
    return out;
}

template <class T>
void Put(std::vector<std::uint8_t>& b, T v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    b.insert(b.end(), p, p + sizeof v);
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
}

// One triangle written the way any glTF exporter writes it: counter-clockwise seen from +z,
// normal +z, under a node moved along +z and turned 30 degrees about +y (right-handed).
std::string StandardTriangle(const std::string& extraAccessor = "", int indexBeyond = 0) {
    std::vector<std::uint8_t> bin;
    for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) Put(bin, f);   // positions
    for (float f : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.f}) Put(bin, f);   // normals
    for (std::uint16_t i : {std::uint16_t(0), std::uint16_t(1), std::uint16_t(2 + indexBeyond)}) Put(bin, i);
    Put(bin, std::uint16_t(0));
    for (float f : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f}) Put(bin, f);  // texture coordinates
    const float s = std::sin(0.5f * 30 * 3.14159265f / 180), c = std::cos(0.5f * 30 * 3.14159265f / 180);
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
      "nodes":[{"name":"Turned","translation":[0,0,2],"rotation":[0,)" + std::to_string(s) + ",0," + std::to_string(c) +
           R"(],"mesh":0}],
      "meshes":[{"name":"Tri","primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":3},"indices":2}]}],
      "buffers":[{"byteLength":)" + std::to_string(bin.size()) + R"(,"uri":"data:application/octet-stream;base64,)" +
           Base64(bin) + R"("}],
      "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":36},
                     {"buffer":0,"byteOffset":72,"byteLength":6},{"buffer":0,"byteOffset":80,"byteLength":24}],
      "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
                   {"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"},
                   {"bufferView":2,"componentType":5123,"count":3,"type":"SCALAR"},
                   {"bufferView":3,"componentType":5126,"count":3,"type":"VEC2"})" + extraAccessor + "]}";
}

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(GltfFrame, StandardFileArrivesMirroredAcrossZ) {
    const ImportedModel m = ImportGltf(Bytes(StandardTriangle()), "Triangle");
    ASSERT_EQ(m.nodes.size(), 1u);
    const ImportedNode& n = m.nodes[0];
    // In front of a right-handed viewer is behind ours: z flips; the turn about y reverses.
    ExpectNear(n.position, {0, 0, -2});
    const Vector3 turned = n.rotation * Vector3{0, 0, 1};
    ExpectNear(turned, {-0.5f, 0, 0.8660254f});
    const ImportedMesh& mesh = m.meshes[0];
    ExpectNear(mesh.positions[1], {1, 0, 0});
    ExpectNear(mesh.positions[2], {0, 1, 0});
    ExpectNear(mesh.normals[0], {0, 0, -1});
    // The face still faces along its normal under our rule: cross(b - a, c - a) points out.
    const auto& ix = mesh.subMeshes[0].indices;
    const Vector3 face = Vector3::Cross(mesh.positions[ix[1]] - mesh.positions[ix[0]], mesh.positions[ix[2]] - mesh.positions[ix[0]]);
    EXPECT_GT(Vector3::Dot(face, mesh.normals[0]), 0);
    // glTF's texture v runs down the image; ours runs up.
    EXPECT_EQ(mesh.uv[0][0].y, 1);
    EXPECT_EQ(mesh.uv[0][2].y, 0);
    EXPECT_EQ(mesh.uv[0][1].x, 1);
}

TEST(GltfFrame, MirrorIsItsOwnInverseAndCommutesWithPosing) {
    const Vector3 p{0.3f, -1.2f, 2.5f};
    const Quaternion q = Quaternion::Euler(17, -41, 73);
    const Vector3 s{1, 2, 0.5f};
    const Matrix4x4 m = Matrix4x4::TRS(p, q, s);
    const Matrix4x4 g = gltf::MirrorMatrix(m);
    const Matrix4x4 fromParts = Matrix4x4::TRS(gltf::MirrorPoint(p), gltf::MirrorRotation(q), s);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(g.m[i], fromParts.m[i], 1e-5f) << i;
        EXPECT_FLOAT_EQ(gltf::MirrorMatrix(g).m[i], m.m[i]) << i;
    }
    // Mirroring the pose and the point gives the mirrored result.
    const Vector3 v{0.7f, 0.1f, -0.4f};
    ExpectNear(g.MultiplyPoint3x4(gltf::MirrorPoint(v)), gltf::MirrorPoint(m.MultiplyPoint3x4(v)));
}

TEST(GltfFrame, WriterAndImporterRoundTripEveryChannel) {
    using namespace assetgen;
    Document doc;
    doc.DefineMaterial({.name = "Skin", .color = {0.8f, 0.6f, 0.5f, 1}, .metallic = 0.1f, .smoothness = 0.45f,
                        .shader = "Character/PortraitSkin", .textures = {{"_BaseMap", "Character/HandSkin"}}});
    doc.DefineMaterial({.name = "Nail", .color = {0.9f, 0.8f, 0.8f, 1}});
    Mesh mesh;
    mesh.name = "Hand";
    mesh.positions = {{0, 0, 0}, {0.1f, 0, -0.2f}, {0, 0.05f, -0.3f}, {-0.02f, 0.01f, -0.4f}};
    mesh.normals = {{0, 1, 0}, {0, 1, 0}, {0, 0.6f, 0.8f}, {0.6f, 0.8f, 0}};
    mesh.tangents = {{1, 0, 0, 1}, {1, 0, 0, -1}, {0, 0, 1, 1}, {0, 1, 0, 1}};
    mesh.uv[0] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}};
    mesh.uvComponents = {2, 4, 0, 0};
    mesh.uv[1] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    mesh.colors = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {1, 2, 3, 4}};
    mesh.joints = {{0, 1, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    mesh.weights = {{1, 0, 0, 0}, {0.25f, 0.75f, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    mesh.subMeshes = {{"Skin", {0, 1, 2}}, {"Nail", {1, 3, 2}}};
    mesh.shapes = {{"Relax", {{0, 0, 0}, {0, 0, 0.01f}, {0, 0.02f, 0}, {0, 0, 0}}, {}},
                   {"Grip", {{0, 0, 0}, {0, -0.01f, 0}, {0.03f, 0, 0}, {0, 0, -0.05f}},
                    {{0, 0, 0}, {0, 0, 0.1f}, {0, 0, 0}, {0, 0, 0}}}};
    const int meshIndex = doc.AddMesh(mesh);
    const int root = doc.AddNode("Rig", -1, {1, 2, 3}, Quaternion::Euler(-90, 0, 0));
    const int fore = doc.AddNode("Forearm", root, {0, 0, -0.29f}, Quaternion::Euler(5, 10, 15), {1, 1.5f, 1});
    const int wrist = doc.AddNode("Wrist", fore, {0, 0, -0.245f});
    const int hand = doc.AddNode("HandRight", fore);
    doc.Node(hand).mesh = meshIndex;
    doc.Node(hand).skin = doc.AddSkin({{fore, wrist}, {Matrix4x4::Identity(), Matrix4x4::Translate({0, 0, 0.245f})}, fore});
    doc.Node(hand).extras = {{"layer", 3}, {"readable", true}};
    const int cam = doc.AddNode("Main Camera", -1, {-1.3f, 1.7f, 0.05f}, Quaternion::LookRotation({0.4f, -0.2f, -0.9f}));
    doc.Node(cam).camera = doc.AddCamera({.fieldOfView = 40, .nearClip = 0.035f, .farClip = 45});
    const int sun = doc.AddNode("Devezer", -1, {}, Quaternion::LookRotation({-1, -0.319f, -0.507f}));
    doc.Node(sun).light = doc.AddLight({.kind = LightKind::Spot, .color = {1, 0.793f, 0.562f, 1}, .intensity = 3.94f,
                                        .range = 7, .spotAngle = 50, .innerSpotAngle = 30});

    const ImportedModel m = ImportGltf(doc.WriteGlb(), "RoundTrip");
    ASSERT_EQ(m.nodes.size(), 6u);
    for (int i : {root, fore, wrist, hand, cam, sun}) {
        const NodeDef& want = doc.Node(i);
        const ImportedNode& got = m.nodes[i];
        EXPECT_EQ(got.name, want.name);
        ExpectNear(got.position, want.position);
        EXPECT_NEAR(std::fabs(Quaternion::Dot(got.rotation, want.rotation)), 1, 1e-5f) << want.name;
        ExpectNear(got.scale, want.scale);
        EXPECT_EQ(got.parent, want.parent);
    }
    EXPECT_EQ(m.roots, (std::vector<int>{root, cam, sun}));
    EXPECT_EQ(m.nodes[hand].extras["layer"], 3);

    const ImportedMesh& got = m.meshes[0];
    ASSERT_EQ(got.positions.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        ExpectNear(got.positions[i], mesh.positions[i]);
        ExpectNear(got.normals[i], mesh.normals[i]);
        ExpectNear(got.tangents[i].XYZ(), mesh.tangents[i].XYZ());
        EXPECT_EQ(got.tangents[i].w, mesh.tangents[i].w);
        EXPECT_EQ(got.uv[0][i].x, mesh.uv[0][i].x);
        EXPECT_NEAR(got.uv[0][i].y, mesh.uv[0][i].y, 1e-6f);
        EXPECT_EQ(got.uv[1][i], mesh.uv[1][i]);
        EXPECT_EQ(got.colors[i], mesh.colors[i]);
        EXPECT_EQ(got.boneIndices[i], mesh.joints[i]);
        EXPECT_EQ(got.boneWeights[i], mesh.weights[i]);
    }
    EXPECT_EQ(got.uvComponents[0], 2);
    EXPECT_EQ(got.uvComponents[1], 4);
    ASSERT_EQ(got.subMeshes.size(), 2u);
    EXPECT_EQ(got.subMeshes[0].indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(got.subMeshes[1].indices, (std::vector<std::uint32_t>{1, 3, 2}));
    EXPECT_EQ(m.materials[got.subMeshes[1].material].name, "Nail");
    ASSERT_EQ(got.shapes.size(), 2u);
    EXPECT_EQ(got.shapes[1].name, "Grip");
    for (std::size_t i = 0; i < 4; ++i) ExpectNear(got.shapes[1].positions[i], mesh.shapes[1].positions[i]);
    ExpectNear(got.shapes[1].normals[1], {0, 0, 0.1f});
    EXPECT_TRUE(got.shapes[0].normals.empty());

    const ImportedMaterial& skin = m.materials[0];
    EXPECT_EQ(skin.name, "Skin");
    EXPECT_EQ(skin.shader, "Character/PortraitSkin");
    EXPECT_EQ(skin.textures.at("_BaseMap"), "Character/HandSkin");
    EXPECT_NEAR(skin.color.r, 0.8f, 1e-4f);
    EXPECT_NEAR(skin.smoothness, 0.45f, 1e-6f);

    const ImportedSkin& sk = m.skins[0];
    EXPECT_EQ(sk.joints, (std::vector<int>{fore, wrist}));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(sk.bindPoses[1].m[i], Matrix4x4::Translate({0, 0, 0.245f}).m[i], 1e-6f);

    ASSERT_EQ(m.nodes[cam].camera, 0);
    EXPECT_NEAR(m.cameras[0].fieldOfView, 40, 1e-4f);
    EXPECT_TRUE(m.cameras[0].main);
    ASSERT_EQ(m.nodes[sun].light, 0);
    EXPECT_NEAR(m.lights[0].intensity, 3.94f, 1e-6f);
    EXPECT_NEAR(m.lights[0].color.g, 0.793f, 1e-4f);
    EXPECT_NEAR(m.lights[0].spotAngle, 50, 1e-3f);
    EXPECT_EQ(m.lights[0].kind, ImportedLightKind::Spot);
}

TEST(GltfFrame, MalformedFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* label;
        std::string text;
        const char* reason;
    };
    const std::string good = StandardTriangle();
    const Case cases[] = {
        {"index beyond the vertices", StandardTriangle("", 5), "index beyond its vertices"},
        {"accessor past its view", Replace(StandardTriangle(R"(,{"bufferView":0,"byteOffset":30,"componentType":5126,"count":3,"type":"VEC3"})"),
                                           R"("indices":2)", R"("indices":2,"targets":[{"POSITION":4}])"),
         "lies outside its buffer view"},
        {"an external buffer", std::string(good).replace(good.find("data:application"), 0, "file.bin#"), "Invalid model"},
        {"not a model", "{\"asset\":", "Invalid model"},
    };
    for (const Case& c : cases) {
        try {
            ImportGltf(Bytes(c.text), "Broken");
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.label << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("Invalid model Broken", 0), 0u) << c.label;
        }
    }
    // A binary file cut short.
    assetgen::Document doc;
    doc.AddNode("Only");
    std::vector<std::uint8_t> glb = doc.WriteGlb();
    glb.resize(glb.size() - 9);
    EXPECT_THROW(ImportGltf(glb, "Cut"), InvalidDataError);
}
