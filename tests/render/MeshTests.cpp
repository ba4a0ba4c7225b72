#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/io/Png.h"
#include "platform/io/Resources.h"
#include "platform/render/Primitives.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "tests/TempFolder.h"

using namespace platform;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

template <class T>
void Put(std::vector<std::uint8_t>& out, T v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

}  // namespace

// The explicit layout of a compact vertex (float position, byte normal and colour, half uv):
// raw bytes go in, channels come out decoded, and encoding gives the same bytes back.
TEST(Mesh, ExplicitLayoutDecodesRawVerticesAndEncodesThemBack) {
    const VertexAttributeDescriptor layout[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
        {VertexAttribute::Normal, VertexAttributeFormat::SNorm8, 4, 0},
        {VertexAttribute::Color, VertexAttributeFormat::UNorm8, 4, 0},
        {VertexAttribute::TexCoord3, VertexAttributeFormat::Float16, 2, 1},
    };
    Mesh m("compact");
    m.SetVertexBufferParams(2, layout);
    EXPECT_EQ(m.StreamStride(0), 12 + 4 + 4);
    EXPECT_EQ(m.StreamStride(1), 4);
    EXPECT_EQ(m.AttributeOffset(VertexAttribute::Color), 16);

    std::vector<std::uint8_t> s0;
    for (int v = 0; v < 2; ++v) {
        Put(s0, 1.5f * v);
        Put(s0, -2.0f);
        Put(s0, 0.25f);
        for (std::int8_t n : {std::int8_t(0), std::int8_t(-127), std::int8_t(0), std::int8_t(0)}) Put(s0, n);
        for (std::uint8_t c : {std::uint8_t(255), std::uint8_t(0), std::uint8_t(51), std::uint8_t(255)})
            Put(s0, c);
    }
    std::vector<std::uint8_t> s1;
    for (float f : {1.0f, 0.5f, 4.0f, 88.0f}) Put(s1, FloatToHalf(f));
    m.SetVertexBufferData(s0, 0, 2, 0);
    m.SetVertexBufferData(s1, 0, 2, 1);

    ExpectNear(m.Vertices()[1], {1.5f, -2, 0.25f});
    ExpectNear(m.Normals()[0], {0, -1, 0});
    EXPECT_EQ(m.Colors32()[0], Color32(255, 0, 51, 255));
    EXPECT_EQ(m.UVDimension(3), 2);
    EXPECT_FLOAT_EQ(m.UVs(3)[1].y, 88.0f);
    EXPECT_EQ(m.EncodeStream(0, 0, 2), s0);
    EXPECT_EQ(m.EncodeStream(1, 0, 2), s1);
    // Bounds follow raw positions.
    ExpectNear(m.GetBounds().Min(), {0, -2, 0.25f});
    ExpectNear(m.GetBounds().Max(), {1.5f, -2, 0.25f});
}

TEST(Mesh, PartialStreamUploadMarksOnlyItsRange) {
    const VertexAttributeDescriptor layout[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0}};
    Mesh m;
    m.MarkDynamic();
    m.SetVertexBufferParams(10, layout);
    m.MarkUploaded();
    std::vector<std::uint8_t> two(24, 0);
    m.SetVertexBufferData(two, 4, 2, 0);
    EXPECT_EQ(m.DirtyFirst(), 4);
    EXPECT_EQ(m.DirtyCount(), 2);
    EXPECT_THROW(m.SetVertexBufferData(two, 9, 2, 0), std::invalid_argument);
    EXPECT_THROW(m.SetVertexBufferData(std::vector<std::uint8_t>(10), 0, 2, 0), std::invalid_argument);
}

TEST(Mesh, BadLayoutsAreRefused) {
    Mesh m;
    const VertexAttributeDescriptor twice[] = {{VertexAttribute::Normal}, {VertexAttribute::Normal}};
    const VertexAttributeDescriptor odd[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float16, 3, 0}};
    const VertexAttributeDescriptor stream[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 4}};
    EXPECT_THROW(m.SetVertexBufferParams(3, twice), std::invalid_argument);
    EXPECT_THROW(m.SetVertexBufferParams(3, odd), std::invalid_argument);
    EXPECT_THROW(m.SetVertexBufferParams(3, stream), std::invalid_argument);
}

TEST(Mesh, SubMeshesShareTheIndexBufferInOrder) {
    auto m = Primitives::Box();
    const std::vector<int> all = m->GetTriangles(0);
    const std::vector<int> first(all.begin(), all.begin() + 6), rest(all.begin() + 6, all.end());
    m->SetTriangles(rest, 1);
    m->SetTriangles(first, 0);
    ASSERT_EQ(m->SubMeshCount(), 2);
    EXPECT_EQ(m->GetSubMesh(0).indexStart, 0);
    EXPECT_EQ(m->GetSubMesh(1).indexStart, 6);
    EXPECT_EQ(m->GetTriangles(1), rest);
    EXPECT_EQ(m->IndexCount(), 36);
    // Sub-mesh bounds cover only the vertices it uses: the first face is the +x one.
    EXPECT_FLOAT_EQ(m->GetSubMesh(0).bounds.Min().x, 0.5f);
}

TEST(Mesh, IndicesOutsideTheVerticesAreRefused) {
    auto m = Primitives::Quad();
    const std::vector<int> past{0, 1, 4}, negative{0, -1, 2}, notTriangles{0, 1};
    EXPECT_THROW(m->SetTriangles(past, 0), std::invalid_argument);
    EXPECT_THROW(m->SetTriangles(negative, 0), std::invalid_argument);
    EXPECT_THROW(m->SetTriangles(notTriangles, 0), std::invalid_argument);
    // baseVertex counts: index 1 with base 3 is vertex 4, past the quad.
    EXPECT_THROW(m->SetTriangles(std::vector<int>{0, 1, 0}, 0, true, 3), std::invalid_argument);
    // Fewer vertices than the indices use.
    EXPECT_THROW(m->SetVertices(std::vector<Vector3>(3)), std::invalid_argument);
    EXPECT_EQ(m->VertexCount(), 4);
}

TEST(Mesh, SixteenBitIndicesWidenWhenNeeded) {
    Mesh m;
    m.SetVertices(std::vector<Vector3>(70000));
    EXPECT_EQ(m.GetIndexFormat(), IndexFormat::UInt16);
    m.SetTriangles(std::vector<int>{0, 1, 69999}, 0);
    EXPECT_EQ(m.GetIndexFormat(), IndexFormat::UInt32);
    EXPECT_THROW(m.SetIndexFormat(IndexFormat::UInt16), std::invalid_argument);
    EXPECT_EQ(m.MaxVertexOf(0), 69999);
}

TEST(Mesh, RecalculationsFollowTheWinding) {
    auto quad = Primitives::Quad();
    quad->SetNormals({});
    quad->RecalculateNormals();
    for (const Vector3& n : quad->Normals()) ExpectNear(n, {0, 0, -1});
    // Tangents run along +u and the bitangent along +v.
    for (const Vector4& t : quad->Tangents()) {
        ExpectNear(t.XYZ(), {1, 0, 0});
        ExpectNear(Vector3::Cross({0, 0, -1}, t.XYZ()) * t.w, {0, 1, 0});
    }
    auto box = Primitives::Box({2, 1, 4});
    EXPECT_EQ(box->VertexCount(), 24);
    ExpectNear(box->GetBounds().Size(), {2, 1, 4});
    // Every face's computed normal matches the given one (outward).
    const auto given = box->Normals();
    box->RecalculateNormals();
    for (int i = 0; i < 24; ++i) ExpectNear(box->Normals()[i], given[i]);
    box->SetBounds(Bounds({0, 0, 0}, {9, 9, 9}));
    EXPECT_EQ(box->GetBounds().Size(), Vector3(9, 9, 9));
    box->RecalculateBounds();
    ExpectNear(box->GetBounds().Size(), {2, 1, 4});
}

// Sub-mesh bounds cover exactly the vertices each sub-mesh uses, through reshaping with the
// same indices (the cloth's case) and after the indices change.
TEST(Mesh, SubMeshBoundsFollowTheVerticesTheyUse) {
    Mesh m("strips");
    // Six vertices on a line; sub-mesh 0 uses 0..3 (all of its range), sub-mesh 1 uses 2 and 4
    // and 5 but not 3, sub-mesh 2 the same with a base vertex.
    std::vector<Vector3> p{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 9, 0}, {4, 0, 0}, {5, 0, 1}};
    m.SetVertices(p);
    m.SetSubMeshCount(3);
    m.SetTriangles(std::vector<int>{0, 1, 2, 2, 1, 3}, 0);
    m.SetTriangles(std::vector<int>{2, 4, 5}, 1);
    m.SetTriangles(std::vector<int>{0, 2, 3}, 2, true, 2);
    auto expect = [&](int s, Vector3 lo, Vector3 hi) {
        SCOPED_TRACE(s);
        ExpectNear(m.GetSubMesh(s).bounds.Min(), lo);
        ExpectNear(m.GetSubMesh(s).bounds.Max(), hi);
    };
    for (int round = 0; round < 2; ++round) {
        m.RecalculateBounds();
        expect(0, {0, 0, 0}, {3, 9, 0});
        expect(1, {2, 0, 0}, {5, 0, 1});  // vertex 3 (y 9) is not used
        expect(2, {2, 0, 0}, {5, 0, 1});
        ExpectNear(m.GetBounds().Max(), {5, 9, 1});
    }
    p[0] = {-1, 0, 0};
    p[3] = {3, 20, 0};
    p[5] = {5, -2, 3};
    m.SetVertices(p);
    m.RecalculateBounds();
    expect(0, {-1, 0, 0}, {3, 20, 0});
    expect(1, {2, -2, 0}, {5, 0, 3});
    m.SetTriangles(std::vector<int>{3, 4, 5}, 1);
    m.RecalculateBounds();
    expect(1, {3, -2, 0}, {5, 20, 3});
}

TEST(Mesh, ReleasedCpuCopyCannotBeReadOrChanged) {
    auto m = Primitives::Quad();
    auto copy = m->Copy();
    EXPECT_EQ(copy->Vertices(), m->Vertices());
    EXPECT_EQ(copy->GetTriangles(0), m->GetTriangles(0));
    const VertexLayoutList layout = m->VertexLayout();
    m->UploadMeshData(true);
    EXPECT_FALSE(m->IsReadable());
    // What is not the CPU copy stays; reading the copy itself fails rather than finding it empty.
    EXPECT_EQ(m->VertexCount(), 4);
    EXPECT_EQ(m->MaxVertexOf(0), 3);
    EXPECT_EQ(m->GetBounds().extents, copy->GetBounds().extents);
    EXPECT_TRUE(m->HasAttribute(VertexAttribute::TexCoord0));
    EXPECT_FALSE(m->HasAttribute(VertexAttribute::Color));
    EXPECT_EQ(m->VertexLayout().size(), layout.size());
    EXPECT_THROW(m->Vertices(), std::logic_error);
    EXPECT_THROW(m->Normals(), std::logic_error);
    EXPECT_THROW(m->UVs(0), std::logic_error);
    EXPECT_THROW(m->GetTriangles(0), std::logic_error);
    EXPECT_THROW(m->IndexData(), std::logic_error);
    EXPECT_THROW(m->EncodeStream(0, 0, 4), std::logic_error);
    EXPECT_THROW(m->SetVertices(copy->Vertices()), std::logic_error);
    EXPECT_THROW(m->Copy(), std::logic_error);
}

TEST(Mesh, BlendShapeFramesMustRise) {
    auto m = Primitives::Quad();
    std::vector<Vector3> d(4, Vector3{0, 0, 1});
    m->AddBlendShapeFrame("Open", 50, d);
    m->AddBlendShapeFrame("Open", 100, d);
    EXPECT_THROW(m->AddBlendShapeFrame("Open", 100, d), std::invalid_argument);
    EXPECT_THROW(m->AddBlendShapeFrame("Short", 100, std::vector<Vector3>(3)), std::invalid_argument);
    EXPECT_EQ(m->BlendShapeCount(), 1);
    EXPECT_EQ(m->GetBlendShapeIndex("Open"), 0);
    EXPECT_EQ(m->GetBlendShapeIndex("open"), -1);
    EXPECT_EQ(m->GetBlendShapeFrameCount(0), 2);
    EXPECT_FLOAT_EQ(m->GetBlendShapeFrameWeight(0, 1), 100);
}

// A copy holds the blend shapes' deltas once with its source. Changing the vertex count of one
// gives that one deltas of its own and leaves the other's as they were, and a source that lets
// its CPU copy go leaves its copies' deltas whole.
TEST(Mesh, ACopySharesItsBlendShapesUntilOneChangesThem) {
    auto m = Primitives::Quad();
    const std::vector<Vector3> d{{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}};
    m->AddBlendShapeFrame("Open", 100, d, d);
    auto grown = m->Copy();
    auto same = m->Copy();
    EXPECT_EQ(&grown->FrameDeltas(0, 0), &m->FrameDeltas(0, 0)) << "held once";

    std::vector<Vector3> positions = grown->Vertices();
    positions.push_back({9, 9, 9});
    grown->SetVertices(positions);
    std::vector<Vector3> dv, dn;
    grown->GetBlendShapeFrameVertices(0, 0, &dv, &dn, nullptr);
    ASSERT_EQ(dv.size(), 5u);
    ASSERT_EQ(dn.size(), 5u);
    EXPECT_EQ(dv[3], d[3]);
    EXPECT_EQ(dv[4], Vector3{});
    m->GetBlendShapeFrameVertices(0, 0, &dv, &dn, nullptr);
    EXPECT_EQ(dv, d);
    EXPECT_EQ(dn, d);

    m->UploadMeshData(true);
    same->GetBlendShapeFrameVertices(0, 0, &dv, &dn, nullptr);
    EXPECT_EQ(dv, d);
    EXPECT_EQ(dn, d);
}

// Weights on the 0..100 scale blend the frames: scaled below the first, interpolated between.
TEST(SkinnedMesh, BlendShapeWeightsBlendTheFrames) {
    Scene scene;
    auto m = Primitives::Quad();
    m->AddBlendShapeFrame("Lift", 50, std::vector<Vector3>(4, Vector3{0, 1, 0}));
    m->AddBlendShapeFrame("Lift", 100, std::vector<Vector3>(4, Vector3{0, 3, 0}));
    auto* smr = scene.CreateObject("Face")->AddComponent<SkinnedMeshRenderer>();
    smr->SetSharedMesh(m.get());
    struct Case {
        float weight, lift;
    };
    for (const Case c : {Case{0, 0}, Case{25, 0.5f}, Case{50, 1}, Case{75, 2}, Case{100, 3}, Case{140, 3}}) {
        smr->SetBlendShapeWeight(0, c.weight);
        Mesh baked;
        smr->BakeMesh(baked);
        EXPECT_NEAR(baked.Vertices()[0].y, -0.5f + c.lift, 1e-5f) << "weight " << c.weight;
    }
    smr->SetBlendShapeWeight(7, 50);  // no such shape: ignored
    EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(7), 0);
}

// Shapes are held for the vertices they move and deform as if every vertex had its delta: a
// -0 a weighted shape leaves in place comes out +0 (adding a zero delta makes it so), one it
// moves by a delta of -0 stays -0, and a shape without normal deltas leaves the normals alone.
TEST(SkinnedMesh, ShapesHeldForTheVerticesTheyMoveDeformAsWhole) {
    Scene scene;
    auto m = Primitives::Quad();
    std::vector<Vector3> p = m->Vertices(), n = m->Normals();
    p[1].x = p[2].x = -0.0f;
    n[2].x = -0.0f;
    m->SetVertices(p);
    m->SetNormals(n);
    const std::vector<Vector3> lift{{0, 1, 0}, {}, {}, {}}, tip{{}, {-0.0f, 0, 0}, {}, {}};
    m->AddBlendShapeFrame("Lift", 100, lift, lift);
    m->AddBlendShapeFrame("Tip", 100, tip);
    EXPECT_EQ(m->FrameDeltas(0, 0).moved.size(), 1u);
    auto* smr = scene.CreateObject("Corner")->AddComponent<SkinnedMeshRenderer>();
    smr->SetSharedMesh(m.get());
    struct Case {
        float lift, tip;
        bool pointOneNegative, pointTwoNegative, normalTwoNegative;
    };
    for (const Case c : {Case{0, 0, true, true, true}, Case{50, 0, false, false, false}, Case{0, 100, true, false, true},
                         Case{50, 100, false, false, false}}) {
        smr->SetBlendShapeWeight(0, c.lift);
        smr->SetBlendShapeWeight(1, c.tip);
        Mesh baked;
        smr->BakeMesh(baked);
        const std::string at = "lift " + std::to_string(c.lift) + ", tip " + std::to_string(c.tip);
        EXPECT_EQ(baked.Vertices()[0].y, p[0].y + c.lift / 100) << at;
        EXPECT_EQ(std::signbit(baked.Vertices()[1].x), c.pointOneNegative) << at;
        EXPECT_EQ(std::signbit(baked.Vertices()[2].x), c.pointTwoNegative) << at;
        EXPECT_EQ(std::signbit(baked.Normals()[2].x), c.normalTwoNegative) << at;
    }
}

namespace {
// Two vertices on a bone chain: one held by the root, one by a child bone at (0, 1, 0).
struct Rig {
    Scene scene;
    std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>("arm");
    SceneObject* root;
    Transform* shoulder;
    Transform* elbow;
    SkinnedMeshRenderer* skin;
    Rig() {
        root = scene.CreateObject("Rig");
        shoulder = &scene.CreateObject("Shoulder", &root->GetTransform())->GetTransform();
        elbow = &scene.CreateObject("Elbow", shoulder)->GetTransform();
        elbow->SetLocalPosition({0, 1, 0});
        mesh->SetVertices(std::vector<Vector3>{{0, 0.5f, 0}, {0, 2, 0}, {0, 1.5f, 0}});
        mesh->SetTriangles(std::vector<int>{0, 1, 2}, 0);
        BoneWeight a, b, half;
        a.weight = {1, 0, 0, 0};
        b.boneIndex = {1, 0, 0, 0};
        b.weight = {1, 0, 0, 0};
        half.boneIndex = {0, 1, 0, 0};
        half.weight = {0.5f, 0.5f, 0, 0};
        mesh->SetBoneWeights(std::vector<BoneWeight>{a, b, half});
        mesh->SetBindposes(
            std::vector<Matrix4x4>{shoulder->WorldToLocalMatrix(), elbow->WorldToLocalMatrix()});
        skin = root->AddComponent<SkinnedMeshRenderer>();
        skin->SetSharedMesh(mesh.get());
        Transform* bones[] = {shoulder, elbow};
        skin->SetBones(bones);
        skin->SetRootBone(shoulder);
    }
};
}  // namespace

TEST(SkinnedMesh, BonesBendTheMeshAndBakeInPose) {
    Rig rig;
    rig.elbow->SetLocalRotation(Quaternion::Euler(0, 0, 90));  // the forearm turns toward -x
    Mesh baked;
    rig.skin->BakeMesh(baked);
    ExpectNear(baked.Vertices()[0], {0, 0.5f, 0});
    ExpectNear(baked.Vertices()[1], {-1, 1, 0});
    ExpectNear(baked.Vertices()[2], {-0.25f, 1.25f, 0});
    // With the renderer's object scaled, the baked mesh leaves the scale out unless asked.
    rig.root->GetTransform().SetLocalScale({2, 2, 2});
    rig.skin->BakeMesh(baked);
    ExpectNear(baked.Vertices()[1], {-2, 2, 0});
    rig.skin->BakeMesh(baked, true);
    ExpectNear(baked.Vertices()[1], {-1, 1, 0});
}

TEST(SkinnedMesh, AMissingBoneLeavesItsVerticesInTheBindPose) {
    Rig rig;
    rig.shoulder->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    rig.scene.DestroyImmediate(&rig.elbow->Owner());
    Mesh baked;
    rig.skin->BakeMesh(baked);
    ExpectNear(baked.Vertices()[0], {-0.5f, 0, 0});  // still on the turned shoulder
    ExpectNear(baked.Vertices()[1], {0, 2, 0});      // the elbow is gone
}

TEST(SkinnedMesh, InstantiatingTheRigRemapsBonesIntoTheCopy) {
    Rig rig;
    SceneObject* copy = rig.scene.Instantiate(*rig.root);
    auto* skin = copy->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    Transform* copiedElbow = copy->GetTransform().FindDeep("Elbow");
    ASSERT_NE(copiedElbow, nullptr);
    EXPECT_EQ(skin->Bones()[1], copiedElbow);
    EXPECT_EQ(skin->RootBone(), copy->GetTransform().Find("Shoulder"));
    EXPECT_EQ(skin->SharedMesh(), rig.mesh.get());
    // Posing the copy bends the copy only.
    copiedElbow->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    Mesh a, b;
    rig.skin->BakeMesh(a);
    skin->BakeMesh(b);
    ExpectNear(a.Vertices()[1], {0, 2, 0});
    ExpectNear(b.Vertices()[1], {-1, 1, 0});
}

TEST(Texture, PngRowsAreStoredBottomFirstAndMipsAreBoxFiltered) {
    Image img;
    img.width = 2;
    img.height = 2;
    img.rgba = {255, 0, 0,   255, 255, 0, 0,   255,   // top row red
                0,   0, 255, 255, 0,   0, 255, 255};  // bottom row blue
    auto t = Texture2D::FromPng(EncodePng(img), true, true);
    EXPECT_EQ(t->GetPixels32()[0], Color32(0, 0, 255, 255));
    EXPECT_EQ(t->GetPixels32()[3], Color32(255, 0, 0, 255));
    ASSERT_EQ(t->MipCount(), 2);
    EXPECT_EQ(t->GetPixels32(1)[0], Color32(128, 0, 128, 255));
    EXPECT_FALSE(t->IsSRGB());
    EXPECT_TRUE(Texture2D::FromPng(EncodePng(img))->IsSRGB());
    EXPECT_THROW(Texture2D::FromPng(std::vector<std::uint8_t>{1, 2, 3}), InvalidDataError);
}

// Load checks a file's header at once and decodes the rest on a decoder thread: the pixels are
// there when first asked for, and a body found broken then is logged and leaves it black.
TEST(Texture, ALoadedFileIsDecodedAwayAndABrokenBodyIsFoundWhenItsPixelsAreNeeded) {
    const devezer::testing::TempFolder root("texture-load");
    struct KeepRoots {
        std::vector<std::filesystem::path> before = Resources::Roots();
        ~KeepRoots() { Resources::SetRoots(before); }
    } keep;
    Resources::SetRoots({root.Path()});
    Image img{2, 2, {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255}};  // red over blue
    const std::vector<std::uint8_t> png = EncodePng(img);
    auto write = [&](const char* name, std::span<const std::uint8_t> bytes) {
        std::ofstream(root / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    };
    write("Flat.png", png);
    write("Cut.png", std::span(png).first(41));  // the header whole, the image data cut short
    write("Junk.png", std::vector<std::uint8_t>{1, 2, 3});

    const std::unique_ptr<Texture2D> flat = Texture2D::Load("Flat", true);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetPixels32()[0], Color32(0, 0, 255, 255));
    EXPECT_EQ(flat->GetPixels32()[3], Color32(255, 0, 0, 255));
    EXPECT_EQ(flat->GetPixels32(1)[0], Color32(128, 0, 128, 255));
    EXPECT_FALSE(flat->IsSRGB());

    const int errors = Log::Count(LogLevel::Error);
    const std::unique_ptr<Texture2D> cut = Texture2D::Load("Cut");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Width(), 2);
    EXPECT_EQ(cut->GetPixels32()[0], Color32(0, 0, 0, 0));
    EXPECT_EQ(cut->GetPixels32()[3], Color32(0, 0, 0, 0));
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);

    EXPECT_THROW(Texture2D::Load("Junk"), InvalidDataError);
    EXPECT_THROW(Cubemap::Load("Flat"), InvalidDataError);  // not a strip of six faces
    EXPECT_EQ(Texture2D::Load("Absent"), nullptr);

    // One texture for every holder of a path and its settings while one of them holds it.
    const std::shared_ptr<Texture2D> a = Texture2D::Shared("Flat"), b = Texture2D::Shared("Flat");
    EXPECT_EQ(a, b);
    EXPECT_NE(Texture2D::Shared("Flat", true), a);
    EXPECT_TRUE(a->IsSRGB());
    EXPECT_FALSE(Texture2D::Shared("Flat", true)->IsSRGB()) << "a linear user never gets the colour map";
    EXPECT_TRUE(Texture2D::Shared("Flat")->IsSRGB()) << "nor a colour user the linear one";
}

TEST(Texture, RegionsAndRawFormats) {
    Texture2D atlas(8, 4, TextureFormat::R8);
    const std::vector<std::uint8_t> glyph{10, 20, 30, 40, 50, 60};
    atlas.SetRegion(0, 0, 1, 1, std::vector<std::uint8_t>{1});
    EXPECT_EQ(atlas.DirtyRect().width, 0);  // never sent: all of it goes
    atlas.MarkUploaded();
    atlas.SetRegion(5, 1, 3, 2, glyph);
    EXPECT_EQ(atlas.PixelData()[1 * 8 + 5], 10);
    EXPECT_EQ(atlas.PixelData()[2 * 8 + 7], 60);
    EXPECT_EQ(atlas.DirtyRect(), (RectInt{5, 1, 3, 2}));
    atlas.SetRegion(0, 3, 1, 1, std::vector<std::uint8_t>{9});
    EXPECT_EQ(atlas.DirtyRect(), (RectInt{0, 1, 8, 3}));  // both changes, in one rectangle
    EXPECT_THROW(atlas.SetRegion(6, 1, 3, 2, glyph), std::invalid_argument);
    EXPECT_THROW(atlas.SetRegion(5, 1, 3, 1, glyph), std::invalid_argument);

    struct Case {
        TextureFormat format;
        int bytes;
        Color in, out;
    };
    const Case cases[] = {
        {TextureFormat::RG8, 2, {0.2f, 1.2f, 0.7f, 0.3f}, {0.2f, 1, 0, 1}},
        {TextureFormat::RGBA16F, 8, {-3.5f, 1000, 0.125f, 1}, {-3.5f, 1000, 0.125f, 1}},
        {TextureFormat::RGBA32F, 16, {1e-7f, 2, 3, 4}, {1e-7f, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Texture2D t(1, 1, c.format);
        EXPECT_EQ(t.PixelData().size(), static_cast<std::size_t>(c.bytes));
        t.SetPixel(0, 0, c.in);
        const Color got = t.GetPixel(0, 0);
        EXPECT_NEAR(got.r, c.out.r, 0.003f);
        EXPECT_NEAR(got.g, c.out.g, 0.003f);
        EXPECT_NEAR(got.b, c.out.b, 0.003f);
        EXPECT_NEAR(got.a, c.out.a, 0.003f);
    }
    EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);
}
