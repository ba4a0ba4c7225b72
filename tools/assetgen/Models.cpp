// The models the game loads by path: the bedside table (the washing chair and the basin rack),
// the washing vessels,
// the bedroom furnishings (bed, pillows, bolster, printed prayer book), the wardrobe cabinet and
// the hall bay's curtain rail.
#include <cmath>
#include <functional>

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

// The hall bay's curtains ("Interiors/CurtainRail"): the bay window's joinery with the brass
// pole across the bay, the voile wire, the pole's rings and the two holdbacks ("BayJoinery"),
// and the four panels the game sways in the vertex shader. A panel's second texture-coordinate
// set holds (across, down): across 0 at the panel's first node chain and 1 at its second, down
// 0 at the rail and 1 at the hem, so node n of a chain hangs at down n / 18. The cotton panels
// are gathered into their holdbacks at down 12 / 18, where their chains are held still.
namespace curtain {
constexpr float BayWest = -5.50f, BayEast = -3.90f;  // the bay's side walls (room faces)
constexpr float PoleY = 2.40f, PoleZ = 3.50f, WireY = 2.375f, WireZ = 3.615f;
constexpr float VoileTop = 2.37f, VoileHem = 0.645f, CottonTop = 2.372f, CottonHem = 0.03f;
constexpr float TieBack = 12.0f / 18.0f;
constexpr float CottonEdge = 0.015f;  // the cotton's gap to the side wall
constexpr float CottonWidth = 0.32f, GatheredWidth = 0.10f, HemWidth = 0.20f;
constexpr float HoldbackY = CottonTop - (CottonTop - CottonHem) * TieBack;

// A panel of columns by rows quads through at(across, down); uv 0 in metres of the flat cloth
// (width across, length down), uv 1 (across, down). The front faces the room (-z).
Mesh Panel(const std::string& name, const std::string& material, int columns, int rows, float width, float length,
           const std::function<Vector3(float, float)>& at) {
    MeshBuilder mb(name);
    mb.Material(material);
    std::vector<Vector4> chain;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            const float u = static_cast<float>(i) / columns, v = static_cast<float>(j) / rows;
            mb.Vertex(at(u, v), {0, 0, -1}, {u * width, v * length});
            chain.push_back({u, v, 0, 0});
        }
    const Vector3 a = at(0, 0), b = at(1, 0), c = at(0, 1);
    const bool flip = Vector3::Cross(b - a, c - a).z > 0;
    const auto w = static_cast<std::uint32_t>(columns + 1);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const auto k = static_cast<std::uint32_t>(j) * w + static_cast<std::uint32_t>(i);
            if (flip) mb.Quad(k, k + w, k + w + 1, k + 1);
            else mb.Quad(k, k + 1, k + w + 1, k + w);
        }
    Mesh mesh = mb.Build();
    mesh.uv[1] = std::move(chain);
    mesh.uvComponents[1] = 2;
    mesh.normals = mesh.ComputeNormals(mesh.positions);
    return mesh;
}

Mesh Voile(const std::string& name, float west, float east) {
    return Panel(name, "voile", 48, 54, (east - west) * 1.15f, VoileTop - VoileHem, [=](float u, float v) {
        const float pleat = 0.5f + 0.5f * std::sin(u * 2 * Pi * 10);
        return Vector3{west + (east - west) * u, VoileTop - (VoileTop - VoileHem) * v - 0.003f * pleat * v,
                       WireZ - 0.003f - 0.007f * pleat};
    });
}

// The cotton's width at down v: wide under the pole, drawn diagonally into the holdback, then
// blooming below it toward the hem.
float CottonSpan(float v) {
    if (v <= TieBack) return CottonWidth - (CottonWidth - GatheredWidth) * std::pow(v / TieBack, 1.3f);
    return GatheredWidth + (HemWidth - GatheredWidth) * std::sin((v - TieBack) / (1 - TieBack) * Pi * 0.5f);
}

// side -1 the west panel (against the west wall), +1 the east one.
Mesh Cotton(const std::string& name, float side) {
    const float wall = side < 0 ? BayWest + CottonEdge : BayEast - CottonEdge;
    return Panel(name, "saffron", 40, 72, CottonWidth * 1.6f, CottonTop - CottonHem, [=](float u, float v) {
        const float span = CottonSpan(v), depth = 0.018f + 0.02f * (1 - span / CottonWidth);
        return Vector3{wall - side * u * span, CottonTop - (CottonTop - CottonHem) * v,
                       PoleZ + depth * std::sin(u * 2 * Pi * 6.5f + 0.6f)};
    });
}

Mesh Joinery() {
    MeshBuilder frame("BayJoinery"), glass("Bay glass");
    BayWindowFrame(frame, glass);
    frame.Material("brass");
    frame.Tube(I, {{BayWest, PoleY, PoleZ}, {BayEast, PoleY, PoleZ}}, 0.013f, 16);
    frame.Tube(I, {{BayWest, WireY, WireZ}, {BayEast, WireY, WireZ}}, 0.0035f, 8);
    for (const float wall : {BayWest, BayEast}) {
        const float in = wall < -4.7f ? 1.0f : -1.0f;
        frame.Tube(I, {{wall, PoleY, PoleZ}, {wall + in * 0.022f, PoleY, PoleZ}}, 0.024f, 16);
        // The holdback's rosette on the side wall, level with where the cotton is gathered.
        frame.Tube(I, {{wall, HoldbackY, PoleZ}, {wall + in * 0.018f, HoldbackY, PoleZ}}, 0.02f, 16);
        // The pole's rings over the cotton's pleats.
        for (int k = 0; k <= 6; ++k) {
            const float x = wall + in * (CottonEdge + CottonWidth * k / 6.0f);
            std::vector<Vector3> ring;
            for (int a = 0; a <= 16; ++a)
                ring.push_back({x, PoleY + 0.021f * std::cos(a * Pi / 8), PoleZ + 0.021f * std::sin(a * Pi / 8)});
            frame.Tube(I, ring, 0.0028f, 6, false);
        }
    }
    // The holdbacks' cords round the gathered cotton.
    frame.Material("saffron");
    for (const float wall : {BayWest, BayEast}) {
        const float in = wall < -4.7f ? 1.0f : -1.0f;
        std::vector<Vector3> cord;
        for (int a = 0; a <= 24; ++a)
            cord.push_back({wall + in * (0.06f - 0.06f * std::cos(a * Pi / 12)), HoldbackY - 0.004f * std::sin(a * Pi / 6),
                            PoleZ + 0.05f * std::sin(a * Pi / 12)});
        frame.Tube(I, cord, 0.0055f, 8, false);
    }
    return frame.Build();
}
}  // namespace curtain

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
    {
        Document doc;
        SceneBuilder b(doc);
        const int root = b.Group("CurtainRail");
        b.Renderer("BayJoinery", root, curtain::Joinery());
        b.Renderer("VoileWest", root, curtain::Voile("VoileWest", -5.36f, -4.68f));
        b.Renderer("VoileEast", root, curtain::Voile("VoileEast", -4.72f, -4.04f));
        b.Renderer("CottonWest", root, curtain::Cotton("CottonWest", -1));
        b.Renderer("CottonEast", root, curtain::Cotton("CottonEast", 1));
        out["Interiors/CurtainRail.glb"] = Finish(doc);
    }
}

}  // namespace assetgen
