// The washing vessels as the game loads them ("RuzuvodVessels"), measured against the water that
// fills them; the finishes and still water they are given; the bedside chair and its placements;
// the towel corners of the sink cup.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/io/Resources.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/render/null/NullBackend.h"
#include "platform/scene/SceneLoader.h"
#include "washing/CupShape.h"
#include "washing/CupTowels.h"
#include "washing/VesselFinish.h"
#include "washing/WashChair.h"
#include "washing/WaterSection.h"

namespace devezer {
namespace {

using platform::Quaternion;
using platform::Vector3;

class Vessels : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Graphics::Start(std::make_unique<platform::NullBackend>());
        platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
        platform::Shader::ClearCache();
        platform::Log::Clear();
        models = platform::Model::Load("RuzuvodVessels");
        ASSERT_NE(models, nullptr);
    }
    void TearDown() override {
        scene.Clear();
        models.reset();
        materials.clear();
        platform::Graphics::Stop();
    }
    const platform::Mesh& Shape(const char* name) const {
        platform::SceneObject* o = models->Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o->GetComponent<platform::MeshFilter>()->GetMesh();
    }
    // A vessel of the scene: a mesh of the model under a lit material named like the scene's.
    platform::SceneObject* Vessel(const char* name, const char* shape, Quaternion rotation, const char* material) {
        platform::SceneObject* o = scene.CreateObject(name);
        o->GetTransform().SetRotation(rotation);
        o->AddComponent<platform::MeshFilter>()->SetMesh(const_cast<platform::Mesh*>(&Shape(shape)));
        auto* r = o->AddComponent<platform::MeshRenderer>();
        if (material) {
            materials.push_back(platform::Material::Create("Engine/StandardLit", material));
            r->SetSharedMaterial(materials.back().get());
        }
        return o;
    }
    std::shared_ptr<platform::Model> models;
    platform::Scene scene;
    std::vector<std::unique_ptr<platform::Material>> materials;
};

// Points of a sub-mesh turned into the vessel's own frame (y up); the cups are authored z-up.
std::vector<Vector3> Upright(const platform::Mesh& m, int sub, bool cup) {
    std::vector<Vector3> out;
    const Quaternion turn = cup ? Quaternion::Euler(-90, 0, 0) : Quaternion::Identity();
    for (int i : m.GetIndices(sub)) out.push_back(turn * m.Vertices()[static_cast<std::size_t>(i)]);
    return out;
}

// The volume below the level h held by the inside of a vessel drawn as triangles (each index
// triple of the sub-mesh): by the divergence theorem, the sum over the wetted triangles (clipped
// at h) of (y - h) times their area projected on the level.
float HeldBelow(const std::vector<Vector3>& tri, float h) {
    double v = 0;
    auto add = [&](Vector3 a, Vector3 b, Vector3 c) {
        const Vector3 n = Vector3::Cross(b - a, c - a);  // twice the area, projected by its y
        v += std::fabs(((a.y + b.y + c.y) / 3 - h) * n.y) / 2;
    };
    for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
        Vector3 p[3] = {tri[i], tri[i + 1], tri[i + 2]};
        Vector3 below[4];
        int n = 0;
        for (int k = 0; k < 3; ++k) {
            const Vector3 a = p[k], b = p[(k + 1) % 3];
            if (a.y <= h) below[n++] = a;
            if ((a.y <= h) != (b.y <= h)) below[n++] = a + (b - a) * ((h - a.y) / (b.y - a.y));
        }
        if (n >= 3) add(below[0], below[1], below[2]);
        if (n == 4) add(below[0], below[2], below[3]);
    }
    return static_cast<float>(v);
}

platform::Bounds BoundsOf(const std::vector<Vector3>& points) {
    Vector3 lo = points[0], hi = points[0];
    for (Vector3 p : points) {
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    return platform::Bounds::MinMax(lo, hi);
}

TEST_F(Vessels, TheInsidesHoldWhatTheWaterOfEachVesselFills) {
    struct Case {
        const char* shape;
        bool cup;
        float lip, contact, rim;  // the lip's height, where the water leaves over the rim, its radius
    };
    for (const Case& c : {Case{"BedCup", true, CupShape::Lip, WaterSection::Contact, WaterSection::Radius},
                          Case{"SinkCup", true, CupShape::Lip, WaterSection::Contact, WaterSection::Radius},
                          Case{"Basin", false, WaterSection::BasinContact, WaterSection::BasinContact,
                               WaterSection::BasinRadius}}) {
        SCOPED_TRACE(c.shape);
        const platform::Mesh& m = Shape(c.shape);
        ASSERT_EQ(m.SubMeshCount(), c.cup && std::string(c.shape) == "SinkCup" ? 8 : 5);
        std::vector<Vector3> all;
        for (int s = 0; s < m.SubMeshCount(); ++s)
            for (Vector3 p : Upright(m, s, c.cup)) all.push_back(p);
        // The rig puts the middle of the mesh's bounds at the vessel's origin, where the water's
        // profile is measured from.
        const platform::Bounds b = BoundsOf(all);
        EXPECT_LT(b.center.Magnitude(), 3e-4f);
        if (c.cup)
            EXPECT_NEAR(b.Size().y, CupShape::Height, 5e-4f);
        else  // it stands on the chair's seat with its middle at the basin's place
            EXPECT_NEAR(b.extents.y, 0.06941f, 3e-4f);

        const WaterSection water(!c.cup);
        const std::vector<Vector3> inside = Upright(m, 2, c.cup);
        const float floor = c.cup ? CupShape::Foot : WaterSection::SeatLevel;
        for (float f : {0.05f, 0.2f, 0.5f, 0.8f, 1.0f}) {
            const float h = floor + f * (c.lip - floor);
            EXPECT_NEAR(HeldBelow(inside, h), water.Volume(h, 1, 0), 0.003f * water.Volume(c.lip, 1, 0)) << f;
        }
        // The rim's top is where the stream leaves: at the water's contact height, the lip's radius.
        float top = -1, topRadius = 0;
        for (Vector3 p : all)
            if (std::hypot(p.x, p.z) < c.rim + 0.006f && p.y > top) {
                top = p.y;
                topRadius = std::hypot(p.x, p.z);
            }
        EXPECT_NEAR(top, c.contact, 2e-4f);
        EXPECT_LT(topRadius, c.rim + 0.006f);
    }
    // A full cup stands below the lip, and the six pours' water fits the basin.
    const WaterSection cup(false), basin(true);
    EXPECT_LT(cup.Height(WaterSection::Full, 1, 0), CupShape::Lip - 0.01f);
    EXPECT_LT(basin.Height(WaterSection::Used, 1, 0), WaterSection::BasinContact - 0.03f);
}

TEST_F(Vessels, TheCupsHandleBarsAreWhereTheHandsGripThem) {
    const std::vector<Vector3> brass = Upright(Shape("BedCup"), 1, true);
    for (int side : {1, -1}) {
        float nearest = 1;
        for (Vector3 p : brass) nearest = std::min(nearest, Vector3::Distance(p, CupShape::Bar(side)));
        EXPECT_NEAR(nearest, 0.0065f, 0.0015f) << side;  // on the tube round the bar
    }
}

TEST_F(Vessels, TheChairFacesTheBasinAndSeatsCupAndBasinWhereTheSpineSaysItStands) {
    EXPECT_NEAR(WashChair::Facing.x, 0, 1e-6f);
    EXPECT_NEAR(WashChair::Facing.y, 0.57605f, 1e-5f);
    EXPECT_NEAR(WashChair::Facing.z, 0, 1e-6f);
    EXPECT_NEAR(WashChair::Facing.w, 0.81742f, 1e-5f);
    EXPECT_NEAR(WashChair::Facing.EulerAngles().y, 70.346f, 1e-3f);
    struct Expect {
        Vector3 got, want;
    };
    for (const Expect& e : {Expect{WashChair::Water, {0, -0.05659f, 0.56491f}},
                            Expect{WashChair::Waiting, {1.02341f, -0.02468f, 0.27412f}},
                            Expect{WashChair::Ready, {-0.047f, -0.02068f, 0.62991f}},
                            Expect{WashChair::Rest, {0.44847f, -0.056f, 0.5035f}}})
        EXPECT_LT(Vector3::Distance(e.got, e.want), 2e-5f) << e.want.x << " " << e.want.z;
    EXPECT_NEAR(WashChair::Grip.EulerAngles().y, 45.654f, 1e-3f);
    EXPECT_NEAR(Quaternion::Dot(WashChair::Racked, {0, 0.682f, -0.73135f, 0}), 1, 1e-4f);

    platform::SceneObject* spine = scene.CreateObject("Spine");
    spine->GetTransform().SetPosition({-0.15f, 0.68f, -0.683f});
    platform::SceneObject* cup = Vessel("NetilahCup", "BedCup", Quaternion::Euler(-90, 0, 0), "wave");
    platform::SceneObject* bowl = Vessel("WashBasin", "Basin", Quaternion::Identity(), "wave");
    const Quaternion authored = cup->GetTransform().Rotation();
    WashChair chair(spine->GetTransform(), cup->GetTransform(), bowl->GetTransform());
    const Vector3 origin = spine->GetTransform().Position();
    ASSERT_NE(chair.Station(), nullptr);
    EXPECT_EQ(chair.Station()->Owner().Name(), "Bedside chair");
    EXPECT_LT(Vector3::Distance(chair.Station()->Position(), origin + WashChair::Offset), 1e-6f);
    EXPECT_LT(Vector3::Distance(chair.Station()->Position(), {0.881f, 0, -0.626f}), 1e-5f);  // on the floor
    EXPECT_LT(Vector3::Distance(WashChair::BoundsCentre(cup->GetTransform()), origin + WashChair::Waiting), 1e-5f);
    EXPECT_LT(Vector3::Distance(WashChair::BoundsCentre(bowl->GetTransform()), origin + WashChair::Bowl), 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(cup->GetTransform().Rotation(), WashChair::Facing * authored), 0, 0.01f);
    // The waiting cup stands on the basin's floor.
    const float cupBottom = WashChair::BoundsCentre(cup->GetTransform()).y - CupShape::Height / 2;
    EXPECT_NEAR(cupBottom, origin.y + WashChair::Bowl.y + WaterSection::SeatLevel, 1e-3f);

    // The pieces of the table model, the rack at the washstand and six solid boxes.
    int pieces = 0, boxes = 0;
    for (int i = 0; i < chair.Station()->ChildCount(); ++i) {
        platform::SceneObject& c = chair.Station()->GetChild(i)->Owner();
        if (c.Name() == "Chair contact") {
            ++boxes;
            EXPECT_NE(c.GetComponent<platform::BoxCollider>(), nullptr);
        } else if (c.Name() == "Table Rack") {
            EXPECT_LT(Vector3::Distance(c.GetTransform().Position(), WashChair::Bracket), 1e-5f);
        } else {
            EXPECT_EQ(c.Name().rfind("Chair ", 0), 0u) << c.Name();
            ++pieces;
        }
    }
    EXPECT_EQ(boxes, 6);
    EXPECT_GT(pieces, 0);
    // One finish per sub-material name; metal ones have no base texture, unknown names the dark one.
    bool antique = false;
    for (const auto& m : chair.Palette()) {
        EXPECT_EQ(m->GetName().rfind("Table ", 0), 0u);
        if (m->GetName() == "Table Antique") {
            antique = true;
            EXPECT_EQ(m->GetTexture("_BaseMap"), nullptr);
            EXPECT_FLOAT_EQ(m->GetFloat("_Metallic"), 0.76f);
        }
    }
    EXPECT_TRUE(antique);
    EXPECT_EQ(platform::Log::Count(platform::LogLevel::Warning), 0);

    // Set back at Natlah from where the spine was when the chair was built.
    spine->GetTransform().SetPosition({2, 2, 2});
    chair.Return(cup->GetTransform());
    EXPECT_LT(Vector3::Distance(WashChair::BoundsCentre(cup->GetTransform()), origin + WashChair::Natlah), 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(cup->GetTransform().Rotation(),
                                  Quaternion::AngleAxis(WashChair::CupAngle, {0, 1, 0}) * authored),
                0, 0.01f);
    chair.Dispose();
    chair.Dispose();
    EXPECT_TRUE(chair.Palette().empty());
}

TEST_F(Vessels, AChairWithoutItsTableModelOrACupMaterialWarnsAndStillSeatsTheVessels) {
    platform::SceneObject* spine = scene.CreateObject("Spine");
    platform::SceneObject* cup = Vessel("NetilahCup", "BedCup", Quaternion::Euler(-90, 0, 0), nullptr);
    platform::SceneObject* bowl = Vessel("WashBasin", "Basin", Quaternion::Identity(), "wave");
    {
        WashChair chair(spine->GetTransform(), cup->GetTransform(), bowl->GetTransform());
        EXPECT_EQ(platform::Log::Count(platform::LogLevel::Warning), 1);
        EXPECT_TRUE(chair.Palette().empty()) << "the pieces keep the model's colours";
        EXPECT_LT(Vector3::Distance(WashChair::BoundsCentre(bowl->GetTransform()), WashChair::Bowl), 1e-5f);
    }
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR});
    platform::Log::Clear();
    WashChair bare(spine->GetTransform(), bowl->GetTransform(), bowl->GetTransform());
    EXPECT_EQ(platform::Log::Count(platform::LogLevel::Warning), 1);
    int boxes = 0;
    for (int i = 0; i < bare.Station()->ChildCount(); ++i) boxes += bare.Station()->GetChild(i)->Owner().Name() == "Chair contact";
    EXPECT_EQ(boxes, bare.Station()->ChildCount());
    EXPECT_EQ(boxes, 6);
}

TEST_F(Vessels, InstallFinishesTheVesselsOnceAndGivesTheCupsTheirStillWater) {
    platform::SceneObject* bed = Vessel("NetilahCup", "BedCup", Quaternion::Euler(-90, 0, 0), "wave");
    platform::SceneObject* bowl = Vessel("WashBasin", "Basin", Quaternion::Identity(), "wave");
    platform::SceneObject* sink = Vessel("WashingCup", "BedCup", Quaternion::Identity(), "wave");
    VesselFinish::Install(bed, bowl, sink);
    auto* finish = bed->GetComponent<VesselFinish>();
    ASSERT_NE(finish, nullptr);
    const char* labels[] = {"Peacock glaze", "Chased brass", "Celadon slip", "Pomegranate", "wave"};
    const auto* cupPaint = bed->GetComponent<platform::MeshRenderer>();
    ASSERT_EQ(cupPaint->MaterialCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cupPaint->SharedMaterial(i)->GetName(), labels[i]);
    EXPECT_EQ(bowl->GetComponent<platform::MeshRenderer>()->MaterialCount(), 5);
    EXPECT_EQ(bowl->GetComponent<VesselFinish>(), nullptr);

    // The glazed and metal finishes read their colour maps as sRGB and their relief and finish
    // maps as data, the very textures the room's finishes of the same names use.
    struct Map {
        int finish;
        const char *property, *path;
        bool linear;
    } maps[] = {
        {0, "_BaseMap", "Interiors/GlazeColor", false}, {0, "_Relief", "Interiors/GlazeSlope", true},
        {0, "_Finish", "Interiors/GlazeFinish", true},   {1, "_BaseMap", "Interiors/CopperColor", false},
        {1, "_Relief", "Interiors/CopperSlope", true},  {1, "_Finish", "Interiors/CopperFinish", true},
        {2, "_Relief", "Interiors/GlazeSlope", true},
    };
    for (const Map& map : maps) {
        SCOPED_TRACE(map.path);
        const platform::Texture* t = cupPaint->SharedMaterial(map.finish)->GetTexture(map.property);
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->IsSRGB(), map.linear);
        EXPECT_EQ(t, platform::Texture2D::Shared(map.path, map.linear).get());
    }
    EXPECT_EQ(sink->GetComponent<platform::MeshRenderer>()->MaterialCount(), 8);
    EXPECT_EQ(sink->GetComponent<platform::MeshFilter>()->GetMesh()->SubMeshCount(), 8);

    // The sink cup stands on the counter, turned from the bed cup, its towel corners hanging.
    EXPECT_LT(Vector3::Distance(WashChair::BoundsCentre(sink->GetTransform()), WashChair::CleanCup), 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(sink->GetTransform().Rotation(), CupShape::AtSink * bed->GetTransform().Rotation()), 0,
                0.01f);
    platform::Transform* hem = sink->GetTransform().Find("Folded hand towels");
    ASSERT_NE(hem, nullptr);
    EXPECT_NE(hem->Owner().GetComponent<CupTowels>(), nullptr);

    // Still water: the bed cup full, the sink cup's off; a second install changes nothing.
    platform::MeshRenderer* still = finish->RestingWater();
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->Enabled());
    const WaterSection probe(false);
    EXPECT_NEAR(still->GetTransform().Position().y - WashChair::BoundsCentre(bed->GetTransform()).y,
                probe.Height(VesselFinish::FullLitres, 1, 0), 1e-4f);
    ASSERT_NE(sink->GetComponent<VesselFinish>(), nullptr);
    EXPECT_FALSE(sink->GetComponent<VesselFinish>()->RestingWater()->Enabled());
    VesselFinish::Install(bed, bowl, sink);
    EXPECT_EQ(bed->GetComponents<VesselFinish>().size(), 1u);

    // Taken up it hides and will show what six pours leave; a washing entered again fills it.
    VesselFinish::PickUp(bed);
    EXPECT_FALSE(bed->ActiveSelf());
    EXPECT_NEAR(still->GetTransform().Position().y - WashChair::BoundsCentre(bed->GetTransform()).y,
                probe.Height(VesselFinish::LeftLitres, 1, 0), 1e-4f);
    VesselFinish::ResetPickup(bed, true);
    EXPECT_TRUE(bed->ActiveSelf());
    EXPECT_NEAR(still->GetTransform().Position().y - WashChair::BoundsCentre(bed->GetTransform()).y,
                probe.Height(VesselFinish::FullLitres, 1, 0), 1e-4f);
    VesselFinish::ResetPickup(sink, false);
    EXPECT_FALSE(sink->GetComponent<VesselFinish>()->RestingWater()->Enabled());
}

TEST_F(Vessels, AVesselModelWithTheWrongSubMeshCountLeavesTheVesselAsItIs) {
    platform::SceneObject* bed = Vessel("NetilahCup", "BedCup", Quaternion::Euler(-90, 0, 0), "wave");
    platform::SceneObject* sink = Vessel("WashingCup", "BedCup", Quaternion::Identity(), "wave");
    auto* finish = bed->AddComponent<VesselFinish>();
    finish->Paint(*materials[0]);
    // A sink cup model of five sub-meshes: no finishes, no still water, no towel.
    finish->Apply(*sink, const_cast<platform::Mesh*>(&Shape("BedCup")), true, true);
    EXPECT_EQ(sink->GetComponent<platform::MeshRenderer>()->MaterialCount(), 1);
    EXPECT_EQ(sink->GetComponent<VesselFinish>(), nullptr);
    EXPECT_EQ(sink->GetTransform().Find("Still water"), nullptr);
    finish->Apply(*bed, const_cast<platform::Mesh*>(&Shape("SinkCup")), true, false);
    EXPECT_EQ(bed->GetComponent<platform::MeshRenderer>()->MaterialCount(), 1);
    EXPECT_EQ(finish->RestingWater(), nullptr);
}

TEST_F(Vessels, TowelCornersLieOnTheCounterAtRestAndHangFreeWhenLifted) {
    platform::SceneObject* cup = scene.CreateObject("WashingCup");
    std::vector<platform::Material*> seven(7, nullptr);
    EXPECT_EQ(CupTowels::Place(cup->GetTransform(), seven, WashChair::CleanCup, CupShape::AtSink), nullptr);
    EXPECT_EQ(platform::Log::Count(platform::LogLevel::Warning), 1);
    std::vector<platform::Material*> eight(8, nullptr);
    CupTowels* towels = CupTowels::Place(cup->GetTransform(), eight, WashChair::CleanCup, CupShape::AtSink);
    ASSERT_NE(towels, nullptr);
    EXPECT_EQ(towels->Owner().Name(), "Folded hand towels");
    EXPECT_EQ(towels->Cloth()->SubMeshCount(), 3);
    EXPECT_EQ(towels->Cloth()->VertexCount(), 3264);
    EXPECT_TRUE(towels->State().warm);

    // At rest 7 cm above the counter: the free rows lie flat on it, the odd corners 1.5 mm higher.
    const float counter = -0.07f;
    auto lowest = [&](int corner) {
        float y = 1;
        for (int i = 0; i < CupTowels::Patch; ++i) y = std::min(y, towels->Points()[corner * CupTowels::Patch + i].y);
        return y;
    };
    for (int h = 0; h < 4; ++h) EXPECT_NEAR(lowest(h), counter + (h % 2 == 0 ? 0.00114f : 0.00264f), 1e-5f) << h;
    for (int i = 0; i < CupTowels::Faces; ++i) EXPECT_EQ(towels->Points()[i], towels->Points()[i + CupTowels::Faces]);

    // Lifted half a metre every corner hangs free, reshaped without swinging by a step of 0.
    const CupTowels::Swing before = towels->State();
    towels->GetTransform().SetPosition(WashChair::CleanCup + Vector3{0, 0.5f, 0});
    towels->Drape(0);
    EXPECT_EQ(towels->State().velocity, before.velocity);
    for (int h = 0; h < 4; ++h) EXPECT_GT(lowest(h), -0.12f) << h;  // far above the bend at -0.57
    // A swing set aside comes back whole; switched off, the swing starts cold.
    const CupTowels::Swing warm = towels->Swap(CupTowels::Swing{});
    EXPECT_TRUE(warm.warm);
    EXPECT_FALSE(towels->State().warm);
    towels->Swap(warm);
    towels->SetEnabled(false);
    EXPECT_FALSE(towels->State().warm);
}

}  // namespace
}  // namespace devezer
