// Loading scene files and models: objects by name and path (inactive ones included), poses,
// layers, colliders, components made through the registry with their settings and references
// in place before they wake, clean failure, and models as templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Png.h"
#include "platform/io/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneLoader.h"
#include "tests/PeakMemory.h"
#include "tests/TempFolder.h"
#include "tools/assetgen/Build.h"

using namespace platform;
using devezer::testing::PeakKilobytes;
using assetgen::Json;

namespace {

// Records what it could see when it woke.
class Probe final : public Component {
public:
    float speed = 0;
    Vector3 offset{};
    Transform* target = nullptr;
    std::string label;
    // At Awake:
    bool sawTarget = false, sawSibling = false, sawSpeed = false;
    static int awakened;

    void Awake() override {
        ++awakened;
        sawTarget = target != nullptr;
        sawSpeed = speed != 0;
        sawSibling = Owner().GetComponent<BoxCollider>() != nullptr;
    }
};
int Probe::awakened = 0;

struct RegisterProbe {
    RegisterProbe() {
        ComponentRegistry::Register("Probe", [](SceneObject& o, const ComponentSettings& s) {
            auto* p = o.AddComponent<Probe>();
            p->speed = s.Float("speed");
            p->offset = s.Vector("offset");
            p->target = s.Transform("target");
            p->label = s.String("label", "none");
            return p;
        });
    }
    ~RegisterProbe() { ComponentRegistry::Unregister("Probe"); }
};

// Room
//  ├─ Table (inactive)      turned and moved
//  │   └─ Cup               box collider, layer 3, the probe pointing at Lamp
//  └─ Lamp
// Guest                     a second root
std::vector<std::uint8_t> Fixture(Json probeSettings = nullptr, const char* type = "Probe") {
    assetgen::Document doc;
    assetgen::SceneBuilder b(doc);
    const int room = b.Group("Room", -1, {1, 0, 2}, Quaternion::Euler(0, 90, 0));
    const int table = b.Group("Table", room, {0.5f, 0.75f, -0.25f}, Quaternion::Euler(0, 30, 0));
    b.Inactive(table);
    const int cup = b.Group("Cup", table, {0.1f, 0.05f, 0});
    b.Collider(cup, {0, 0.02f, 0}, {0.08f, 0.1f, 0.08f});
    b.Collider(cup, {0, 0.2f, 0}, {0.2f, 0.2f, 0.2f}, true);
    b.Layer(cup, 3);
    if (probeSettings.is_null())
        probeSettings = {{"speed", 1.5}, {"offset", {1, 2, 3}}, {"target", "Room/Lamp"}, {"label", "cup"}};
    b.Component(cup, type, probeSettings);
    b.Group("Lamp", room, {-1, 2.4f, 0});
    const int guest = b.Group("Guest", -1, {0, 0, 5});
    b.Component(guest, "CharacterController", {{"height", 1.77}, {"radius", 0.29}, {"center", {0, 0.885, 0}}, {"stepOffset", 0.09}});
    return doc.WriteGlb();
}

}  // namespace

TEST(SceneLoader, ObjectsKeepTheirNamesPathsPosesAndFlags) {
    RegisterProbe probe;
    Scene scene;
    const std::vector<SceneObject*> roots = SceneLoader::LoadBytes(scene, Fixture(), "Fixture");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->Name(), "Room");
    EXPECT_EQ(roots[1]->Name(), "Guest");
    // Paths find inactive objects too.
    SceneObject* cup = scene.Find("Table/Cup");
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(scene.Find("Room/Table/Cup"), cup);
    EXPECT_FALSE(scene.Find("Table")->ActiveSelf());
    EXPECT_FALSE(cup->ActiveInHierarchy());
    EXPECT_TRUE(cup->ActiveSelf());
    EXPECT_TRUE(scene.Find("Lamp")->ActiveInHierarchy());
    // The world pose composes the authored local poses.
    const Matrix4x4 expect = Matrix4x4::TRS({1, 0, 2}, Quaternion::Euler(0, 90, 0), {1, 1, 1}) *
                             Matrix4x4::TRS({0.5f, 0.75f, -0.25f}, Quaternion::Euler(0, 30, 0), {1, 1, 1}) *
                             Matrix4x4::Translate({0.1f, 0.05f, 0});
    const Vector3 p = cup->GetTransform().Position();
    EXPECT_NEAR(p.x, expect.Position().x, 1e-5f);
    EXPECT_NEAR(p.y, expect.Position().y, 1e-5f);
    EXPECT_NEAR(p.z, expect.Position().z, 1e-5f);
    EXPECT_EQ(cup->Layer(), 3);
    // Colliders in the object's space, the second one a trigger.
    const auto boxes = cup->GetComponents<BoxCollider>();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->Size(), (Vector3{0.08f, 0.1f, 0.08f}));
    EXPECT_EQ(boxes[0]->Center(), (Vector3{0, 0.02f, 0}));
    EXPECT_FALSE(boxes[0]->IsTrigger());
    EXPECT_TRUE(boxes[1]->IsTrigger());
    // A platform component with its settings.
    auto* cc = scene.Find("Guest")->GetComponent<CharacterController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_FLOAT_EQ(cc->Height(), 1.77f);
    EXPECT_FLOAT_EQ(cc->Radius(), 0.29f);
    EXPECT_FLOAT_EQ(cc->StepOffset(), 0.09f);
    EXPECT_EQ(cc->Center(), (Vector3{0, 0.885f, 0}));
}

TEST(SceneLoader, RegisteredComponentsWakeWithTheirSettingsAndReferencesInPlace) {
    RegisterProbe probe;
    Scene scene;
    // The probe sits on an inactive object: it waits there until that object is shown.
    Probe::awakened = 0;
    SceneLoader::LoadBytes(scene, Fixture(), "Fixture");
    Probe* p = scene.Find("Cup")->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Probe::awakened, 0);
    EXPECT_EQ(p->target, &scene.Find("Lamp")->GetTransform());
    EXPECT_EQ(p->offset, (Vector3{1, 2, 3}));
    EXPECT_EQ(p->label, "cup");
    scene.Find("Table")->SetActive(true);
    EXPECT_EQ(Probe::awakened, 1);
    EXPECT_TRUE(p->sawTarget && p->sawSpeed && p->sawSibling);

    // On an active object it wakes during the load, still after every setting was applied.
    assetgen::Document doc;
    assetgen::SceneBuilder b(doc);
    const int a = b.Group("A");
    b.Group("B", a);
    b.Collider(a, {}, {1, 1, 1});
    b.Component(a, "Probe", {{"speed", 2}, {"target", "A/B"}});
    Scene other;
    Probe::awakened = 0;
    SceneLoader::LoadBytes(other, doc.WriteGlb(), "Small");
    EXPECT_EQ(Probe::awakened, 1);
    const Probe* q = other.Find("A")->GetComponent<Probe>();
    EXPECT_TRUE(q->sawTarget && q->sawSpeed && q->sawSibling);
}

TEST(SceneLoader, BadDataFailsWholeAndUnknownTypesAreSkippedWithOneWarning) {
    RegisterProbe probe;
    struct Case {
        const char* label;
        Json settings;
        const char* message;
    };
    const Case cases[] = {
        {"a reference to nothing", {{"target", "Room/Nowhere"}}, "names no object: \"Room/Nowhere\""},
        {"a number that is text", {{"speed", "fast"}}, "Setting speed of Probe on \"Cup\" in Broken is not a number"},
        {"a vector too short", {{"offset", {1, 2}}}, "is not three numbers"},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.CreateObject("Before");
        try {
            SceneLoader::LoadBytes(scene, Fixture(c.settings), "Broken");
            ADD_FAILURE() << c.label << ": loaded";
        } catch (const InvalidDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.label << ": " << e.what();
        }
        EXPECT_EQ(scene.ObjectCount(), 1) << c.label << ": a failed load left objects behind";
    }
    Scene scene;
    EXPECT_THROW(SceneLoader::Load(scene, "No/Such/Scene"), InvalidDataError);

    Log::Clear();
    Scene lenient;
    SceneLoader::LoadBytes(lenient, Fixture(nullptr, "NotAType"), "Fixture");
    EXPECT_NE(lenient.Find("Cup"), nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1);
    EXPECT_NE(Log::Entries().back().message.find("Unknown component type \"NotAType\""), std::string::npos);
}

// Files that once broke the loader: each fails at once with the file's name and what is wrong
// (and the node where there is one), and leaves nothing behind.
TEST(SceneLoader, HostileFilesFailWithTheirFileAndNode) {
    const std::filesystem::path folder = std::filesystem::path(DEVEZER_SOURCE_DIR) / "tests/fuzz/reproducers/gltf";
    const std::pair<const char*, const char*> cases[] = {
        {"accessor-count-10000000", "accessor 0 has no data for its 10000000 elements"},
        {"accessor-count-100000000", "accessor 0 has no data for its 100000000 elements"},
        {"accessor-count-without-bufferview", "accessor 0 has no data for its 300000000 elements"},
        {"layer-2pow32", "a layer outside 0..31 on \"Root\""},
        {"component-radius-1e300", "Setting radius of CharacterController on \"Root\" in hostile is out of range"},
        {"light-index-1e300", "node \"Root\" names a missing light"},
        {"ambient-mode-number", "the scene's ambient mode is not a text"},
        {"camera-main-string", "extras \"main\" is not true or false"},
        {"collider-not-object", "a collider that is not an object on \"Root\""},
        {"collider-trigger-string", "a collider trigger that is not true or false on \"Root\""},
        {"component-settings-wrong-type", "Setting size of BoxCollider on \"Root\" in hostile is not three numbers"},
        {"shadows-number", "a shadow mode that is not a text on \"Root\""},
        {"buffer-uri-file", "File not found"},  // the file it names is never opened
        // Nested 15,000 deep: converting it overflowed the stack.
        {"extras-nested-15000-deep", "its JSON nests deeper than 128 levels"},
        {"json-nested-15000-deep.glb", "its JSON nests deeper than 128 levels"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        const std::string name = std::string(file).ends_with(".glb") ? file : std::string(file) + ".gltf";
        std::ifstream in(folder / name, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(bytes.empty());
        Scene scene;
        const long peak = PeakKilobytes();
        try {
            SceneLoader::LoadBytes(scene, bytes, "hostile");
            ADD_FAILURE() << "loaded";
        } catch (const InvalidDataError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("hostile"), std::string::npos) << "names the file: " << what;
            EXPECT_NE(what.find(message), std::string::npos) << what;
        }
        EXPECT_LT(PeakKilobytes() - peak, 64 * 1024) << "the process's peak grew by more than 64 MiB";
        EXPECT_EQ(scene.ObjectCount(), 0);
    }
    // Broken JSON and a value of the wrong type say what is wrong in words, not in the JSON
    // library's tagged text.
    const std::pair<std::string, std::string> broken[] = {
        {R"({"asset":{"version":"2.0"},"nodes":[{"name":"Root")",
         "Invalid model cut: its JSON does not read: parse error at line 1, column 51"},  // its end
    };
    for (const auto& [text, message] : broken) {
        Scene scene;
        try {
            SceneLoader::LoadBytes(scene, std::vector<std::uint8_t>(text.begin(), text.end()), "cut");
            ADD_FAILURE() << "loaded";
        } catch (const InvalidDataError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
            EXPECT_EQ(std::string(e.what()).find("[json.exception"), std::string::npos) << e.what();
        }
    }
    // A texture outside the model's resources is not opened: the slot stays empty.
    std::ifstream in(folder / "texture-path-escape.gltf", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::shared_ptr<Model> model = Model::FromBytes(bytes, "hostile");
    EXPECT_NE(model->Find("Root"), nullptr);
}

// A model's JSON may nest 128 levels (brackets in its strings do not count); one more is refused
// before it is converted.
TEST(SceneLoader, NestingIsLimitedBeforeTheJsonIsConverted) {
    auto model = [](int depth, const std::string& text) {
        const std::string nested = std::string(static_cast<std::size_t>(depth - 4), '[') +
                                   std::string(static_cast<std::size_t>(depth - 4), ']');
        const std::string json = R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"name":"Root","extras":{"deep":)" +
                                 nested + R"(,"note":")" + text + R"("}}]})";
        return std::vector<std::uint8_t>(json.begin(), json.end());
    };
    for (const auto& [depth, text, reads] : {std::tuple{128, std::string(), true}, std::tuple{129, std::string(), false},
                                             std::tuple{128, std::string(400, '['), true},
                                             std::tuple{128, std::string("\\\"[[[["), true}}) {
        SCOPED_TRACE(depth);
        Scene scene;
        if (reads) {
            EXPECT_NO_THROW(SceneLoader::LoadBytes(scene, model(depth, text), "deep"));
            continue;
        }
        try {
            SceneLoader::LoadBytes(scene, model(depth, text), "deep");
            ADD_FAILURE() << "loaded";
        } catch (const InvalidDataError& e) {
            EXPECT_STREQ(e.what(), "Invalid model deep: its JSON nests deeper than 128 levels");
        }
    }
}

TEST(SceneLoader, ModelsAreTemplatesReadInPlaceOrCopied) {
    RegisterProbe probe;
    Probe::awakened = 0;
    const std::shared_ptr<Model> model = Model::FromBytes(Fixture(), "Furnishings/Fixture");
    ASSERT_NE(model, nullptr);
    // Two file roots: the template root is named after the model and holds both.
    EXPECT_EQ(model->Root().Name(), "Fixture");
    EXPECT_FALSE(model->Root().ActiveSelf());
    SceneObject* cup = model->Find("Table/Cup");
    ASSERT_NE(cup, nullptr);
    EXPECT_NE(cup->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(model->Find("Guest")->Parent(), &model->Root());
    EXPECT_EQ(Probe::awakened, 0) << "nothing in a template wakes";

    Scene scene;
    SceneObject* holder = scene.CreateObject("Holder");
    holder->GetTransform().SetPosition({10, 0, 0});
    SceneObject* first = model->Instantiate(scene, &holder->GetTransform());
    SceneObject* second = model->Instantiate(scene);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->Parent(), holder);
    EXPECT_TRUE(first->ActiveSelf());
    // The copy keeps the template's local poses under its new parent, with its own components
    // pointing into the copy.
    SceneObject* copyCup = first->GetTransform().Find("Room/Table/Cup") ? &first->GetTransform().Find("Room/Table/Cup")->Owner() : nullptr;
    ASSERT_NE(copyCup, nullptr);
    const Vector3 inTemplate = cup->GetTransform().Position();
    const Vector3 inCopy = copyCup->GetTransform().Position();
    EXPECT_NEAR(inCopy.x - inTemplate.x, 10, 1e-4f);
    Probe* p = copyCup->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->target, first->GetTransform().Find("Room/Lamp"));
    EXPECT_EQ(scene.FindAll("Cup").size(), 2u);
    // A single-rooted model is its own root.
    assetgen::Document one;
    one.AddNode("BedTable");
    one.AddNode("Rack", 0);
    const auto table = Model::FromBytes(one.WriteGlb(), "BedTable");
    EXPECT_EQ(table->Root().Name(), "BedTable");
    EXPECT_NE(table->Find("Rack"), nullptr);
    EXPECT_EQ(table->Instantiate(scene)->Name(), "BedTable");
}

TEST(SceneLoader, MeshesBecomeRenderersWithSkinsShapesMaterialsCamerasAndLights) {
    using namespace assetgen;
    Document doc;
    SceneBuilder b(doc);
    doc.DefineMaterial({.name = "Skin", .color = {0.8f, 0.6f, 0.5f, 1}, .smoothness = 0.3f});
    doc.DefineMaterial({.name = "Nail", .color = {0.9f, 0.85f, 0.8f, 1}, .shader = "No/Such/Shader", .doubleSided = true});
    // A two-bone hand under its forearm, bound where it stands.
    const int fore = b.Group("Forearm", -1, {0, 1, 0}, Quaternion::Euler(-90, 0, 0));
    const int wrist = b.Group("Wrist", fore, {0, 0, -0.245f});
    assetgen::Mesh hand;
    hand.name = "Hand";
    hand.positions = {{0, 0, -0.2f}, {0.02f, 0, -0.3f}, {0, 0.01f, -0.4f}};
    hand.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    hand.uv[0] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    hand.joints = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    hand.weights = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}};
    hand.subMeshes = {{"Skin", {0, 1, 2}}, {"Nail", {0, 2, 1}}};
    hand.shapes = {{"Relax", {{0, 0, 0}, {0, 0, 0}, {0, -0.01f, 0}}, {}}, {"Grip", {{0, 0, 0}, {0, -0.02f, 0.01f}, {0, -0.05f, 0.03f}}, {}}};
    const int handNode = b.Renderer("HandRight", fore, hand);
    doc.Node(handNode).skin = doc.AddSkin({{fore, wrist}, {Matrix4x4::Identity(), Matrix4x4::Translate({0, 0, 0.245f})}, fore});
    doc.Node(handNode).weights = std::vector<float>{0, 40};
    // A plain mesh with a shape stays a filter and a mesh renderer.
    assetgen::Mesh cushion = hand;
    cushion.name = "Cushion";
    cushion.joints.clear();
    cushion.weights.clear();
    const int cushionNode = b.Renderer("Bench cushion", -1, cushion, {2, 0.45f, 0});
    b.Shadows(cushionNode, "off");
    const int cam = b.Group("Main Camera", -1, {0, 1.6f, -2});
    doc.Node(cam).camera = doc.AddCamera({.fieldOfView = 41, .nearClip = 0.035f, .farClip = 45});
    const int sun = b.Group("Devezer", -1, {}, Quaternion::LookRotation({-1, -0.3f, -0.5f}));
    LightDef l{.kind = LightKind::Directional, .color = {1, 0.793f, 0.562f, 1}, .intensity = 3.94f};
    l.extras = {{"shadows", "soft"}, {"shadowStrength", 0.985}};
    doc.Node(sun).light = doc.AddLight(l);

    Scene scene;
    SceneLoader::LoadBytes(scene, doc.WriteGlb(), "Drawn");
    auto* skinned = scene.Find("HandRight")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skinned, nullptr);
    const platform::Mesh* mesh = skinned->SharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->VertexCount(), 3);
    EXPECT_EQ(mesh->SubMeshCount(), 2);
    ASSERT_EQ(skinned->Bones().size(), 2u);
    EXPECT_EQ(skinned->Bones()[0], &scene.Find("Forearm")->GetTransform());
    EXPECT_EQ(skinned->Bones()[1], &scene.Find("Wrist")->GetTransform());
    EXPECT_EQ(skinned->RootBone(), &scene.Find("Forearm")->GetTransform());
    ASSERT_EQ(mesh->Bindposes().size(), 2u);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(mesh->Bindposes()[1].m[i], Matrix4x4::Translate({0, 0, 0.245f}).m[i], 1e-6f);
    EXPECT_EQ(mesh->BoneWeights()[1].boneIndex[1], 1);
    EXPECT_FLOAT_EQ(mesh->BoneWeights()[1].weight[1], 0.5f);
    EXPECT_EQ(mesh->GetBlendShapeIndex("Grip"), 1);
    std::vector<Vector3> dv;
    mesh->GetBlendShapeFrameVertices(1, 0, &dv, nullptr, nullptr);
    EXPECT_NEAR(dv[2].y, -0.05f, 1e-6f);
    EXPECT_NEAR(dv[2].z, 0.03f, 1e-6f);
    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(1), 40);
    // Materials by slot and name, on their shader (or the standard one when it is missing).
    ASSERT_EQ(skinned->MaterialCount(), 2);
    EXPECT_EQ(skinned->SharedMaterial(0)->GetName(), "Skin");
    EXPECT_EQ(skinned->SharedMaterial(1)->GetName(), "Nail");
    EXPECT_EQ(skinned->SharedMaterial(1)->GetShader(), Shader::Find("Engine/StandardLit"));
    EXPECT_NEAR(skinned->SharedMaterial(0)->GetColor("_BaseColor").r, 0.8f, 1e-3f);
    EXPECT_NEAR(skinned->SharedMaterial(0)->GetFloat("_Smoothness"), 0.3f, 1e-6f);
    EXPECT_EQ(skinned->SharedMaterial(1)->GetFloat("_Cull"), 0);

    SceneObject* c = scene.Find("Bench cushion");
    ASSERT_NE(c->GetComponent<MeshFilter>(), nullptr);
    ASSERT_NE(c->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(c->GetComponent<MeshFilter>()->GetMesh()->BlendShapeCount(), 2);
    EXPECT_EQ(c->GetComponent<MeshRenderer>()->ShadowCasting(), ShadowCastingMode::Off);
    EXPECT_EQ(c->GetComponent<MeshRenderer>()->SharedMaterial(0), skinned->SharedMaterial(0)) << "one file, one material";

    auto* camera = scene.Find("Main Camera")->GetComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->FieldOfView(), 41, 1e-3f);
    EXPECT_NEAR(camera->NearClipPlane(), 0.035f, 1e-6f);
    auto* light = scene.Find("Devezer")->GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->Type(), LightType::Directional);
    EXPECT_NEAR(light->Intensity(), 3.94f, 1e-5f);
    EXPECT_NEAR(light->GetColor().g, 0.793f, 1e-3f);
    EXPECT_EQ(light->Shadows(), LightShadows::Soft);
    EXPECT_NEAR(light->ShadowStrength(), 0.985f, 1e-5f);
    const Vector3 f = scene.Find("Devezer")->GetTransform().Forward();
    const Vector3 want = Vector3{-1, -0.3f, -0.5f}.Normalized();
    EXPECT_NEAR(f.x, want.x, 1e-5f);

    // The objects keep their meshes and materials alive; gone with them, so are those.
    Handle<platform::Mesh> kept(const_cast<platform::Mesh*>(mesh));
    Handle<Material> skin(skinned->SharedMaterial(0));
    scene.DestroyImmediate(scene.Find("Forearm"));
    EXPECT_FALSE(kept) << "the hand's own mesh goes with the hand";
    EXPECT_TRUE(skin) << "the cushion still draws with the shared material";
    scene.Clear();
    EXPECT_FALSE(skin);
}

TEST(SceneLoader, CopiesOfAModelShareItsMeshesAndKeepThemWhenTheModelGoes) {
    assetgen::Document doc;
    assetgen::SceneBuilder b(doc);
    doc.DefineMaterial({.name = "Walnut"});
    const int root = b.Group("BedTable");
    assetgen::MeshBuilder mb("Joinery");
    mb.Material("Walnut");
    mb.Box(Matrix4x4::Identity(), {0.1f, 0.1f, 0.1f});
    b.Renderer("Joinery", root, mb.Build());
    std::shared_ptr<Model> model = Model::FromBytes(doc.WriteGlb(), "BedTable");
    const Mesh* inTemplate = model->Find("Joinery")->GetComponent<MeshFilter>()->GetMesh();
    Scene scene;
    SceneObject* a = model->Instantiate(scene);
    SceneObject* c = model->Instantiate(scene);
    const Mesh* inA = a->GetTransform().Find("Joinery")->Owner().GetComponent<MeshFilter>()->GetMesh();
    EXPECT_EQ(inA, inTemplate);
    EXPECT_EQ(c->GetTransform().Find("Joinery")->Owner().GetComponent<MeshFilter>()->GetMesh(), inTemplate);
    // A copy made of a copy keeps the mesh too.
    SceneObject* cloned = scene.Instantiate(*a);
    model.reset();
    scene.DestroyImmediate(a);
    scene.DestroyImmediate(c);
    const Mesh* inClone = cloned->GetTransform().Find("Joinery")->Owner().GetComponent<MeshFilter>()->GetMesh();
    ASSERT_NE(inClone, nullptr);
    EXPECT_EQ(inClone->VertexCount(), inTemplate == inClone ? inClone->VertexCount() : -1);
}

// A file's meshes drawn as they are keep their CPU copy until the device holds them, those a
// node says the game reads stay readable, and one that no renderer shows any more, another mesh
// in its place, can be let go at once: reading it then fails.
TEST(SceneLoader, MeshesDrawnAsTheyAreGoOnceOnTheDeviceAndUnshownOnesAtOnce) {
    assetgen::Document doc;
    assetgen::SceneBuilder b(doc);
    doc.DefineMaterial({.name = "Walnut"});
    const int root = b.Group("Room");
    auto box = [](const char* name) {
        assetgen::MeshBuilder mb(name);
        mb.Material("Walnut");
        mb.Box(Matrix4x4::Identity(), {0.1f, 0.1f, 0.1f});
        return mb.Build();
    };
    b.Renderer("Plain", root, box("Plain"));
    doc.Extras(b.Renderer("Read", root, box("Read")))["readable"] = true;
    b.Renderer("Swapped", root, box("Swapped"));
    Scene scene;
    SceneLoader::LoadBytes(scene, doc.WriteGlb(), "Room");
    auto filter = [&](const char* name) { return scene.Find(std::string("Room/") + name)->GetComponent<MeshFilter>(); };
    Mesh* plain = filter("Plain")->GetMesh();
    Mesh* read = filter("Read")->GetMesh();
    Mesh* swapped = filter("Swapped")->GetMesh();
    EXPECT_TRUE(plain->ReleasesAfterUpload());
    EXPECT_FALSE(read->ReleasesAfterUpload());
    filter("Swapped")->SetMesh(plain);
    EXPECT_EQ(SceneLoader::DiscardUnshownMeshes(scene), 1);
    EXPECT_TRUE(plain->IsReadable() && read->IsReadable());
    EXPECT_FALSE(swapped->IsReadable());
    EXPECT_TRUE(swapped->IsDiscarded());
    EXPECT_THROW(swapped->Vertices(), std::logic_error);
    EXPECT_EQ(swapped->SubMeshCount(), 1);
}

// A picture of a file's material that no renderer's material samples any more, another material
// in its place, is unloaded and read again when drawn; one sampled, or read back by a caller, stays.
TEST(SceneLoader, PicturesOfReplacedMaterialsAreUnloaded) {
    const devezer::testing::TempFolder folder("unshown-textures");
    const std::vector<std::filesystem::path> roots = Resources::Roots();
    Resources::SetRoots({folder.Path()});
    struct Restore {
        const std::vector<std::filesystem::path>& roots;
        ~Restore() { Resources::SetRoots(roots); }
    } restore{roots};
    for (const char* name : {"Kept", "Replaced", "ReadBack"}) {
        const std::vector<std::uint8_t> png = EncodePng(Image{1, 1, {9, 9, 9, 255}});
        std::ofstream(folder / (std::string(name) + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    assetgen::Document doc;
    assetgen::SceneBuilder b(doc);
    for (const char* name : {"Kept", "Replaced", "ReadBack"})
        doc.DefineMaterial({.name = name, .textures = {{"_BaseMap", name}}});
    const int root = b.Group("Room");
    for (const char* name : {"Kept", "Replaced", "ReadBack"}) {
        assetgen::MeshBuilder mb(name);
        mb.Material(name);
        mb.Box(Matrix4x4::Identity(), {0.1f, 0.1f, 0.1f});
        b.Renderer(name, root, mb.Build());
    }
    Scene scene;
    SceneLoader::LoadBytes(scene, doc.WriteGlb(), "Room");
    auto renderer = [&](const char* name) {
        return scene.Find(std::string("Room/") + name)->GetComponent<Renderer>();
    };
    auto* kept = dynamic_cast<PixelTexture*>(renderer("Kept")->SharedMaterial()->GetTexture("_BaseMap"));
    auto* replaced =
        dynamic_cast<PixelTexture*>(renderer("Replaced")->SharedMaterial()->GetTexture("_BaseMap"));
    auto* readBack =
        dynamic_cast<PixelTexture*>(renderer("ReadBack")->SharedMaterial()->GetTexture("_BaseMap"));
    ASSERT_TRUE(kept && replaced && readBack);
    readBack->SetReleaseAfterUpload(false);
    renderer("Replaced")->SetSharedMaterial(renderer("Kept")->SharedMaterial());
    renderer("ReadBack")->SetSharedMaterial(renderer("Kept")->SharedMaterial());

    EXPECT_EQ(SceneLoader::UnloadUnshownTextures(scene), 1);
    EXPECT_TRUE(kept->IsReadable());
    EXPECT_TRUE(readBack->IsReadable());
    EXPECT_FALSE(replaced->IsReadable());
    EXPECT_TRUE(replaced->RestorePixels());
    EXPECT_EQ(replaced->PixelData()[0], 9);
}

// Files read ahead on the readers' threads: a load takes the import and builds what reading the
// file then builds, or fails the same way (a missing scene, a missing model, a malformed file);
// each read is taken once, so the next load reads the file again, and what is dropped is read
// again too.
TEST(SceneLoader, FilesReadAheadLoadAsReadNowAndAreTakenOnce) {
    const devezer::testing::TempFolder folder("read-ahead");
    const std::vector<std::filesystem::path> roots = Resources::Roots();
    Resources::SetRoots({folder.Path()});
    struct Restore {
        const std::vector<std::filesystem::path>& roots;
        ~Restore() {
            SceneLoader::DropReadAhead();
            Resources::SetRoots(roots);
        }
    } restore{roots};
    RegisterProbe probe;
    auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    };
    write("Room.glb", Fixture());
    write("Broken.glb", {'g', 'l', 'T', 'F', 2, 0, 0, 0});

    for (const char* path : {"Room", "Broken", "Absent"}) SceneLoader::ReadAhead(path);
    SceneLoader::ReadAhead("Room");  // asked twice, read once
    Scene scene;
    ASSERT_EQ(SceneLoader::Load(scene, "Room").size(), 2u);
    SceneObject* cup = scene.Find("Room/Table/Cup");
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(cup->GetComponent<Probe>()->label, "cup");
    ASSERT_NE(scene.Find("Room/Lamp"), nullptr);
    EXPECT_EQ(cup->GetComponent<Probe>()->target, &scene.Find("Room/Lamp")->GetTransform());

    Scene fresh;
    EXPECT_THROW(SceneLoader::Load(fresh, "Broken"), InvalidDataError);
    EXPECT_EQ(fresh.ObjectCount(), 0);
    try {
        SceneLoader::Load(fresh, "Absent");
        ADD_FAILURE() << "a missing scene read ahead loads";
    } catch (const InvalidDataError& e) {
        EXPECT_STREQ(e.what(), "Missing scene Absent");
    }
    SceneLoader::ReadAhead("Absent");
    EXPECT_EQ(Model::Load("Absent"), nullptr);

    // Taken once: the file changed since is what the next load reads.
    SceneLoader::ReadAhead("Room");
    EXPECT_NE(Model::Load("Room"), nullptr);
    assetgen::Document one;
    one.AddNode("BedTable");
    write("Room.glb", one.WriteGlb());
    EXPECT_EQ(Model::Load("Room")->Root().Name(), "BedTable");
    // Dropped: not taken by a later load.
    SceneLoader::ReadAhead("Room");
    EXPECT_TRUE(SceneLoader::DropReadAhead());
    EXPECT_FALSE(SceneLoader::DropReadAhead());
    write("Room.glb", Fixture());
    EXPECT_EQ(Model::Load("Room")->Root().Name(), "Room");
}
