// The models the game loads by path: the bedside table (the washing chair and the basin rack),
// the washing vessels,
// the bedroom furnishings (bed, pillows, bolster, printed prayer book) and the wardrobe cabinet.
#include <cmath>

#include "tools/assetgen/Content.h"
#include "tools/assetgen/Materials.h"

namespace assetgen {

using namespace plan;

namespace {

const Matrix4x4 I = Matrix4x4::Identity();

const VesselPaints vesselFinishes{"Peacock glaze#vessel", "Chased brass#vessel", "Celadon slip#vessel",
                                  "Pomegranate#vessel",   "wave#vessel",         "Warm cotton#vessel",
                                  "Bottle green#vessel",  "Wheat#vessel"};

std::vector<std::uint8_t> Finish(Document& doc) {
    DefineUsedMaterials(doc);
    return doc.WriteGlb();
}

// The bedside chair's pieces, authored z-up in the chair's frame (x across, -y toward where
// the game turns each piece upright: mesh (x, y, z) stands at chair (x, z, -y)). The seat's top
// is at height 0.55, the back on the +x side, the legs where the game's contact boxes are.
Vector3 ChairPoint(float x, float up, float depth) { return {x, -depth, up}; }

Mesh ChairJoinery() {
    MeshBuilder mb("Joinery");
    mb.Material("Walnut").UvScale(2);
    // Legs: the contact boxes put them at (±0.213, ·, ±0.311), raked 2.5° outward.
    for (int i : {-1, 1})
        for (int j : {-1, 1}) {
            const Vector3 foot = ChairPoint(0.213f * i + 0.01f * i, 0, 0.311f * j);
            const Vector3 top = ChairPoint(0.213f * i - 0.0f, 0.46f, 0.311f * j);
            mb.Tube(I, {foot, top}, 0.024f, 12);
        }
    // Seat rails and stretchers.
    for (int j : {-1, 1}) {
        mb.BoxBetween(I, ChairPoint(-0.24f, 0.44f, 0.311f * j - 0.015f) , ChairPoint(0.24f, 0.49f, 0.311f * j + 0.015f), 0.006f);
        mb.BoxBetween(I, ChairPoint(-0.2f, 0.15f, 0.311f * j - 0.01f), ChairPoint(0.2f, 0.17f, 0.311f * j + 0.01f), 0.004f);
    }
    for (int i : {-1, 1})
        mb.BoxBetween(I, ChairPoint(0.213f * i - 0.015f, 0.44f, -0.33f), ChairPoint(0.213f * i + 0.015f, 0.49f, 0.33f), 0.006f);
    // The back's two posts, raked 9° back, with a curved top rail.
    for (int j : {-1, 1}) mb.Tube(I, {ChairPoint(0.25f, 0.47f, 0.30f * j), ChairPoint(0.295f, 1.1f, 0.30f * j)}, 0.022f, 12);
    return mb.Build();
}

Mesh ChairBowBack() {
    MeshBuilder mb("Bow back");
    mb.Material("Walnut").UvScale(2);
    std::vector<Vector3> bow;
    for (int k = 0; k <= 16; ++k) {
        const float t = -1 + 2.0f * k / 16;
        bow.push_back(ChairPoint(0.3f - 0.03f * (1 - t * t), 1.09f + 0.03f * (1 - t * t), 0.31f * t));
    }
    mb.Tube(I, bow, 0.024f, 12);
    mb.Material("Reed").UvScale(4);
    // Woven panel in the back, between the posts.
    mb.Surface(I, 8, 12, [](float u, float v) {
        const float d = -0.27f + 0.54f * u;
        const float up = 0.62f + 0.4f * v;
        return ChairPoint(0.262f + 0.07f * (up - 0.47f) / 0.63f - 0.012f * (1 - 4 * (u - 0.5f) * (u - 0.5f)), up, d);
    }, true);
    mb.Material("Antique");
    for (int j : {-1, 1}) mb.Ellipsoid(At(ChairPoint(0.297f, 1.115f, 0.31f * j)), {0.02f, 0.02f, 0.02f}, 10, 6);
    return mb.Build();
}

Mesh ChairSeat() {
    MeshBuilder mb("Woven seat cloth");
    mb.Material("Canvas").UvScale(5);
    mb.BoxBetween(I, ChairPoint(-0.25f, 0.49f, -0.365f), ChairPoint(0.25f, 0.535f, 0.365f), 0.018f, 3);
    mb.Material("Thread");
    for (int j = -3; j <= 3; ++j)
        mb.BoxBetween(I, ChairPoint(-0.245f, 0.535f, 0.1f * j - 0.004f), ChairPoint(0.245f, 0.55f, 0.1f * j + 0.004f), 0.003f);
    return mb.Build();
}

// The basin rack, z-up around its origin, which the game puts at the bracket point: two
// cradle arms that hold the basin on its side, on a stand to the floor 0.704 below.
Mesh Rack() {
    MeshBuilder mb("Rack");
    mb.Material("Walnut").UvScale(2);
    const float floor = -0.704f;
    mb.BoxBetween(I, {-0.16f, -0.12f, floor}, {0.16f, 0.12f, floor + 0.03f}, 0.01f);
    for (float x : {-0.12f, 0.12f}) mb.Tube(I, {{x, 0.0f, floor + 0.03f}, {x, 0.0f, -0.02f}}, 0.016f, 12);
    mb.Material("Antique");
    for (float x : {-0.12f, 0.12f})
        mb.Tube(I, {{x, 0.0f, -0.02f}, {x, 0.06f, 0.01f}, {x * 0.9f, 0.09f, 0.08f}}, 0.007f, 10);
    mb.BoxBetween(I, {-0.13f, -0.01f, -0.035f}, {0.13f, 0.01f, -0.015f}, 0.004f);
    return mb.Build();
}

}  // namespace

std::vector<std::pair<std::string, Mesh>> VesselModels() {
    std::vector<std::pair<std::string, Mesh>> v;
    v.emplace_back("NetilahCup", WashingCupMesh("BedCup", vesselFinishes, false));
    v.emplace_back("WashBasin", WashingBasinMesh("Basin", vesselFinishes));
    v.emplace_back("WashingCup", WashingCupMesh("SinkCup", vesselFinishes, true));
    return v;
}

void AddModels(Outputs& out) {
    {
        Document doc;
        SceneBuilder b(doc);
        const int root = b.Group("BedTable");
        b.Renderer("Bow back", root, ChairBowBack());
        b.Renderer("Woven seat cloth", root, ChairSeat());
        b.Renderer("Joinery", root, ChairJoinery());
        b.Renderer("Rack", root, Rack());
        // The chair's finishes read a second texture set.
        for (int i = 0; i < doc.NodeCount(); ++i)
            if (doc.Node(i).mesh >= 0) {
                Mesh& m = doc.MeshAt(doc.Node(i).mesh);
                m.uvComponents[2] = 2;
                m.uv[2] = m.uv[0];
            }
        out["BedTable.glb"] = Finish(doc);
    }
    {
        // The washing vessels in their finishes' sub-mesh order; the sink cup also wears its towel.
        Document doc;
        SceneBuilder b(doc);
        const int root = b.Group("RuzuvodVessels");
        for (auto& [object, mesh] : VesselModels()) {
            const std::string name = mesh.name;
            b.Renderer(name, root, std::move(mesh));
        }
        out["RuzuvodVessels.glb"] = Finish(doc);
    }
    {
        Document doc;
        SceneBuilder b(doc);
        const int root = b.Group("BedroomFinish");
        const int bed = b.Renderer("TurnedBed", root, BedMesh("TurnedBed", "linen"));
        doc.Extras(bed)["readable"] = true;
        const int sham = b.Renderer("IvorySham", root, PillowMesh("IvorySham", "linen#sham"));
        doc.Extras(sham)["readable"] = true;
        const int bolster = b.Renderer("OakBolster", root, BolsterMesh("OakBolster", "saffron#bolster"));
        doc.Extras(bolster)["readable"] = true;
        b.Renderer("SiddurPages", root, SiddurPagesMesh("SiddurPages"));
        b.Renderer("LeatherSiddur", root, SiddurBindingMesh("LeatherSiddur"));
        out["BedroomFinish.glb"] = Finish(doc);
    }
    {
        Document doc;
        SceneBuilder b(doc);
        const int root = b.Group("Cabinet");
        WardrobePieces(b, root);
        for (int i = 0; i < doc.NodeCount(); ++i)
            if (doc.Node(i).mesh >= 0) doc.Extras(i)["readable"] = true;
        out["Cabinet.glb"] = Finish(doc);
    }
}

}  // namespace assetgen
