// The hands under the water: where a stream meets a baked hand and where its sheet leaves it,
// the wet skin written into the hand's material, and the water beads with their samples file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "character/ArmPose.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/io/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/null/NullBackend.h"
#include "tools/bake/Writers.h"
#include "washing/Moisture.h"
#include "washing/PalmContact.h"
#include "washing/WaterBeads.h"

namespace devezer {
namespace {

using platform::Matrix4x4;
using platform::Quaternion;
using platform::Vector3;

// A flat palm in the wrist's space: 8 cm wide, from the wrist 19 cm out, its skin 1 cm under
// the wrist's axis, the palm facing -y (down in the wrist's space).
std::vector<Vector3> FlatPalm() {
    std::vector<Vector3> v;
    for (float z = 0; z >= -0.19f; z -= 0.004f)
        for (float x = -0.04f; x <= 0.0401f; x += 0.004f) v.push_back({x, -0.01f, z});
    return v;
}

// Without baked vertices the contact stands 7 mm over the centre line and the sheet leaves
// 4.36 mm to either side; with the up direction along the hand there is no across direction.
TEST(PalmContact, AHandWithoutVerticesGivesTheBareCentreLine) {
    PalmContact empty(1, {});
    const Matrix4x4 frame = Matrix4x4::Translate({0.3f, 0.2f, 0.1f});
    const PalmContact::Contact c = empty.Touch(frame, {0, 1, 0}, 0.5f, false);
    const Vector3 line = frame.MultiplyPoint3x4({(0.011f - 0.005f), -0.0043f, -(0.162f - 0.0801f)});
    EXPECT_NEAR((c.centre - (line + Vector3{0, 0.007f, 0})).Magnitude(), 0, 1e-6f);
    EXPECT_NEAR((c.left - line).Magnitude(), 0.00436f, 1e-5f);
    EXPECT_NEAR((c.right - line).Magnitude(), 0.00436f, 1e-5f);
    EXPECT_NEAR(c.left.x, line.x - 0.00436f, 1e-5f);  // across: the wrist's x for up along y
    ASSERT_NE(c.near, nullptr);
    const PalmContact::Contact along = empty.Touch(frame, {0, 0, 1}, 0.5f, true);
    EXPECT_EQ(along.left, along.right);
    EXPECT_EQ(along.near, nullptr);
    // Progress outside 0..1 behaves as its end.
    EXPECT_EQ(empty.Touch(frame, {0, 1, 0}, -3, true).centre, empty.Touch(frame, {0, 1, 0}, 0, true).centre);
    EXPECT_EQ(empty.Touch(frame, {0, 1, 0}, 4, true).centre, empty.Touch(frame, {0, 1, 0}, 1, true).centre);
}

// A palm turned up under a falling stream: the stream meets the skin (not the bare line) and
// moves toward the wrist with the progress; the sheet leaves at the hand's sides and the film
// profile runs from the contact to that edge over the skin.
TEST(PalmContact, AStreamMeetsAPalmAndLeavesAtItsSides) {
    PalmContact right(1, FlatPalm());
    EXPECT_EQ(PalmContact::BandFor(0.001f), 2);
    EXPECT_EQ(PalmContact::BandFor(-0.193f), 35);
    // The palm faces world up: the wrist's -y is world up, so the wrist turned 180° about z.
    const Quaternion facing = Quaternion::AngleAxis(180, {0, 0, 1});
    const Vector3 wristAt{0, 0.2f, 0.5f};
    const PalmContact::Contact tip = right.Forecast(wristAt, facing, 0);
    const PalmContact::Contact near = right.Forecast(wristAt, facing, 1);
    EXPECT_NEAR(tip.centre.y, wristAt.y + 0.01f - 0.001f, 0.001f);  // on the skin
    EXPECT_LT(tip.centre.z, near.centre.z - 0.1f);                   // fingers first, then the wrist
    EXPECT_NEAR(std::fabs(tip.left.x - tip.right.x), 0.08f, 0.012f);  // the hand's width
    const Matrix4x4 into = Matrix4x4::TRS(wristAt, facing, Vector3::One());
    const PalmContact::Contact full = right.Touch(into, Quaternion::Inverse(facing) * Vector3::Up(), 0.4f, false);
    ASSERT_NE(full.far, nullptr);
    const PalmContact::Profile& profile = *full.far;
    EXPECT_NEAR((profile[PalmContact::Sections] - full.right).Magnitude(), 0, 0.004f);
    for (int i = 0; i <= 8; ++i) EXPECT_GE(profile[i].y, wristAt.y + 0.01f) << "the film runs over the skin";
    // The same arrays come back from the next call.
    EXPECT_EQ(right.Touch(into, Quaternion::Inverse(facing) * Vector3::Up(), 0.6f, false).far, full.far);
}

// A small rig: a spine, a right arm and its wrist, a skinned hand with two poses whose first
// material may read "_Water".
class Hands : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Graphics::Start(std::make_unique<platform::NullBackend>());
        WaterBeads::Reset();
        platform::Log::Clear();
        folder = std::filesystem::temp_directory_path() / ("wet-points-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "Character");
        platform::Resources::SetRoots({folder});
    }
    void TearDown() override {
        scene.Clear();
        WaterBeads::Reset();
        std::filesystem::remove_all(folder);
        platform::Graphics::Stop();
    }
    ArmPose Arm(bool wet) {
        platform::Transform* spine = &scene.CreateObject("Spine")->GetTransform();
        platform::Transform* arm = &scene.CreateObject("RightArm", spine)->GetTransform();
        arm->SetLocalPosition({0.19f, 0, 0});
        platform::Transform* fore = &scene.CreateObject("RightForearm", arm)->GetTransform();
        fore->SetLocalPosition({0, 0, -0.29f});
        scene.CreateObject("Wrist", fore)->GetTransform().SetLocalPosition({0, 0, -0.245f});
        mesh = std::make_unique<platform::Mesh>("Hand");
        const std::vector<Vector3> points(3, Vector3{});
        mesh->SetVertices(points);
        for (const char* s : {"Relax", "Grip"}) mesh->AddBlendShapeFrame(s, 100, points);
        auto* hand = scene.CreateObject("HandRight", fore)->AddComponent<platform::SkinnedMeshRenderer>();
        hand->SetSharedMesh(mesh.get());
        shader = platform::Shader::Parse(std::string("@property _Water Vector 0 0 0 0\n@pass Forward\n@vertex\nvoid main() { gl_Position = vec4(0.0); }\n@fragment\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n"), "Test/Skin");
        skin = std::make_unique<platform::Material>(wet ? shader.get() : platform::Shader::Find("Engine/Unlit"), "Skin");
        hand->SetSharedMaterial(skin.get());
        return ArmPose(*spine, "Right");
    }
    // A samples file for hands with the given pose names.
    void Samples(std::vector<std::string> names, int count = WaterBeads::Samples) {
        bake::BeadHand hand;
        for (int i = 0; i < WaterBeads::Samples; ++i) {
            hand.centres.push_back({0.001f * i, -0.01f, -0.05f, 0.0016f});
            hand.normals.push_back({0, -1, 0, 0});
        }
        for (const std::string& n : names) {
            bake::BeadPose p{n, std::vector<Vector3>(WaterBeads::Samples, Vector3{0, 0, -0.01f}),
                             std::vector<Vector3>(WaterBeads::Samples, Vector3{})};
            hand.poses.push_back(p);
        }
        const auto bytes = bake::WriteSkinBeads(hand, hand, count);
        std::ofstream(folder / "Character" / "WetPoints", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    platform::Scene scene;
    std::filesystem::path folder;
    std::unique_ptr<platform::Mesh> mesh;
    std::unique_ptr<platform::Shader> shader;
    std::unique_ptr<platform::Material> skin;
};

TEST_F(Hands, TheSamplesFileIsCheckedAgainstTheHand) {
    struct Case {
        const char* what;
        int count;
        std::vector<std::string> names;
        std::string message;
    };
    const Case cases[] = {
        {"another count", 227, {"Relax", "Grip"}, "Unexpected number of skin samples"},
        {"another pose count", 228, {"Relax"}, "Resample the hand poses with CollectMoisture"},
        {"poses out of order", 228, {"Grip", "Relax"}, "Finger poses have changed order"},
    };
    for (const Case& c : cases) {
        bake::BeadHand hand;
        for (int i = 0; i < WaterBeads::Samples; ++i) {
            hand.centres.push_back({});
            hand.normals.push_back({});
        }
        for (const std::string& n : c.names)
            hand.poses.push_back({n, std::vector<Vector3>(WaterBeads::Samples), std::vector<Vector3>(WaterBeads::Samples)});
        const auto bytes = bake::WriteSkinBeads(hand, hand, c.count);
        platform::Mesh m;
        const std::vector<Vector3> points(1);
        m.SetVertices(points);
        for (const char* s : {"Relax", "Grip"}) m.AddBlendShapeFrame(s, 100, points);
        try {
            WaterBeads::Match(WaterBeads::Read(bytes)[1], m);
            ADD_FAILURE() << c.what;
        } catch (const platform::InvalidDataError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
    }
    // A short file fails before it is read past its end.
    bake::BeadHand one;
    auto bytes = bake::WriteSkinBeads(one, one, 228);
    EXPECT_THROW(WaterBeads::Read(bytes), platform::InvalidDataError);
}

// Wet below 0.12: the skin shows it but no bead; from 0.12 the beads follow the finger poses;
// dry again the material's own look returns, and a second dry call writes nothing.
TEST_F(Hands, WetSkinAndBeadsFollowTheSaturation) {
    Samples({"Relax", "Grip"});
    ArmPose arm = Arm(true);
    Moisture wet(arm);
    ASSERT_EQ(wet.Slot(), 0);
    ASSERT_NE(wet.Beads(), nullptr);
    wet.Set(0.1f, -0.01f, 3);
    EXPECT_TRUE(arm.cuff->SlotSheet(0) && arm.cuff->SlotSheet(0)->Has(platform::Shader::PropertyToID("_Water")));
    EXPECT_EQ(wet.Beads()->View(), nullptr);
    arm.hand->SetBlendShapeWeight(1, 50);
    wet.Set(0.6f, 0.02f, 3.1f);
    ASSERT_NE(wet.Beads()->View(), nullptr);
    EXPECT_TRUE(wet.Beads()->View()->Enabled());
    EXPECT_EQ(wet.Beads()->View()->Owner().Name(), "Water on HandRight");
    EXPECT_NEAR(wet.Beads()->Positions()[5].z, -0.05f - 0.005f, 1e-6f);
    EXPECT_EQ(arm.cuff->SlotSheet(0)->GetVector(platform::Shader::PropertyToID("_Water")),
              (platform::Vector4{0.6f, 0.02f, 3.1f, 0}));
    wet.Set(0, -0.01f, 3.2f);
    EXPECT_FALSE(wet.Beads()->View()->Enabled());
    EXPECT_EQ(arm.cuff->SlotSheet(0), nullptr);
    wet.Set(0, -0.01f, 3.3f);
    EXPECT_EQ(arm.cuff->SlotSheet(0), nullptr);
    // A hand whose material cannot show water is left alone.
    Moisture dry(Arm(false));
    EXPECT_EQ(dry.Slot(), -1);
}

// A samples file that does not fit the hand is reported once; the beads stay off for the run
// and the skin still shows wet.
TEST_F(Hands, BadSamplesSwitchTheBeadsOffOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> poses;  // none: no samples file at all
        float first;                     // the saturation of the first calls
    };
    const Case cases[] = {
        {"poses out of order, wet at once", {"Grip", "Relax"}, 0.8f},
        {"poses out of order, damp first", {"Grip", "Relax"}, 0.05f},
        {"no file, wet at once", {}, 0.8f},
        {"no file, damp first", {}, 0.05f},
    };
    for (const Case& c : cases) {
        scene.Clear();
        WaterBeads::Reset();
        platform::Log::Clear();
        std::filesystem::remove(folder / "Character" / "WetPoints");
        if (!c.poses.empty()) Samples(c.poses);
        ArmPose arm = Arm(true);
        Moisture wet(arm);
        for (int i = 0; i < 5; ++i) wet.Set(c.first, -0.01f, 1 + i * 0.1f);
        for (int i = 0; i < 5; ++i) wet.Set(0.8f, -0.01f, 2 + i * 0.1f);
        EXPECT_EQ(platform::Log::Count(platform::LogLevel::Error), 1) << c.name;
        EXPECT_EQ(wet.Beads()->View(), nullptr) << c.name;
        EXPECT_NE(arm.cuff->SlotSheet(0), nullptr) << c.name;
    }
}

}  // namespace
}  // namespace devezer
