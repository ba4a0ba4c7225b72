#pragma once
// The water standing in one vessel, the washing cup or the basin. The vessel's inner profile is
// a stack of cones; for a volume and a tilt the section solves the height of the water plane and
// builds the free surface as one 45 x 61 grid: a flat pool, or, while water pours over the lip,
// a pool that falls toward the lip and bulges over it as a crest, corrected so that the shown
// volume stays the volume asked for.
//
// Frames: the vessel's own frame has y along its axis; the surface object's frame has y along the
// water's up direction and z along the tilt toward the lip (the lowest rim point). Metres, cubic
// metres (760 mL = 0.00076), angles as cosine c and sine s of the tilt.
//
// The mesh (2,745 vertices, 15,840 indices made once) is owned here; the renderer that shows it
// belongs to whoever made the surface object. Main thread only.
#include <array>
#include <memory>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/core/Object.h"

namespace platform {
class Material;
class Mesh;
class Transform;
}  // namespace platform

namespace devezer {

class WaterSection {
public:
    static constexpr int WetSides = 88;  // points round the lip row's loop and the stream's rings
    static constexpr float Radius = 0.05502717f;        // cup rim radius at the lip
    static constexpr float Contact = 0.06835918f;       // height of the cup's lip top over its origin
    static constexpr float BasinRadius = 0.21f;         // basin rim radius
    static constexpr float BasinContact = 0.063536f;    // height of the basin's lip over its origin
    static constexpr float Full = 0.00076f;             // a full cup
    static constexpr float Portion = 0.00009f;          // one pour's share collected in the basin
    static constexpr float Used = 0.00054f;             // the water of six pours
    static constexpr int Across = 45;                   // vertices across the surface (columns)
    static constexpr int Rows = 61;                     // vertices along the tilt (rows)
    static constexpr int Vertices = Across * Rows;
    static constexpr float SeatRadius = 0.141f;         // radius of the basin's flat floor
    static constexpr float SeatLevel = -0.03425395f;    // height of the basin's floor
    // The property id of "_WaterGlaze".
    static int Glaze();

    // A cone of the inner profile: the radius at height y is radiusAtZero + slope * y.
    struct Cone {
        float low = 0;           // lowest height, on the vessel axis
        float high = 0;          // highest height
        float radius = 0;        // radius at high
        float slope = 0;         // radius gain per metre of height
        float radiusAtZero = 0;  // radius extrapolated to height 0

        constexpr Cone() = default;
        // From the radius baseRadius at low to rim at high.
        Cone(float low, float baseRadius, float high, float rim);
        float At(float y) const { return radiusAtZero + slope * y; }
        // The frustum's volume from low to height.
        float Solid(float height) const;
        // The volume of the cone below the plane y c - x s = h.
        float Volume(float h, float c, float s) const;
        // Narrows the span [lo, hi] of the plane's along coordinate to this cone's walls.
        void Clip(float h, float c, float s, float& lo, float& hi) const;
    };

    // The water's crest over the lip while it pours.
    struct Crest {
        float width = 0;   // half length of the lip chord the water pours over
        float height = 0;  // rise of the crest's middle over the lowest rim point
        float curve = 0;   // sagitta: how far the rim circle lies inside the chord at its ends
        float edge = 0;    // curve times the tilt sine: the chord ends' height over the lowest rim point

        constexpr Crest() = default;
        // discharge 0..1, the pour strength.
        Crest(float sine, float discharge, bool basin);
        // The crest's height over the lowest rim point at lateral position scale (-1..1).
        float Top(float scale) const { return height + scale * scale * (edge - height); }
        // Its cross slope there.
        float Gradient(float scale) const;
    };

    // The inner profiles, as stored.
    static constexpr Cone CupWall() { return Stored(-0.06134895f, 0.066975012f, 0.05502717f, 0.10058612f, 0.048290417f); }
    static constexpr Cone BasinWall() { return Stored(-0.031464f, 0.063536f, 0.21f, 0.3894737f, 0.1852544f); }
    static constexpr Cone BasinFoot() { return Stored(-0.03425395f, -0.031464f, 0.173f, 11.469728f, 0.5338835f); }

    // Makes the arrays, the index buffer and the mesh ("Basin water" or "Cup water"); hidden.
    explicit WaterSection(bool basin);
    ~WaterSection();
    WaterSection(const WaterSection&) = delete;
    WaterSection& operator=(const WaterSection&) = delete;

    // Shows amount (m³) in the vessel, called every frame. surface shows the mesh and has the
    // vessel's parent; slope is the water's up frame in that parent (identity when level);
    // discharge 0..1 the pour strength over the lip (0 when none pours). Returns the surface's
    // local height, or the vessel's floor height when nothing is shown.
    float Fill(platform::Transform& surface, const platform::Transform& vessel, float amount, platform::Quaternion slope,
               float discharge);
    // The plane height of an upright vessel holding amount; rebuilds the mesh as a level pool but
    // places nothing and keeps the shown volume and level.
    float Upright(float amount);

    // The steps of Fill.
    float Height(float amount, float c, float s) const;
    float Volume(float h, float c, float s) const;
    // False when the surface is too small; the mesh is then unchanged.
    bool Form(float h, float c, float s, float discharge);
    void Balance(const Crest& crest, float c);
    void Add(int ia, int ib, int ic, float& surplus, float& area) const;

    // The vessel radius at the shown level (0 while hidden), which bounds the ripples.
    float WetRadius() const;
    // Whether a crest is shown.
    bool Overflow() const { return head > 0 && filled > 0; }
    // Vertex and normal of the lip row (row 60) at column 0..44, in the surface's frame.
    void Edge(int column, platform::Vector3& point, platform::Vector3& normal) const;

    // How far the rim circle lies inside its tangent at lateral offset x from the lowest rim point.
    static float Arc(float x);
    static float BasinArc(float x);
    // Height of the basin's inner surface at a horizontal distance from its axis.
    static float BowlHeight(float radius);

    // The transform whose right axis the cup water reports as its lining axis.
    void BindLining(platform::Transform* turnedBody);
    // Gives a water material that has "_WaterGlaze" the glaze texture and the seat's cube map.
    static void BindGlaze(platform::Material* water);
    // Uploads the lining axis seen from a surface at this world rotation (cup only).
    void FollowPaint(platform::Quaternion rotation);

    platform::Mesh& GetMesh() const { return *mesh; }
    bool Bowl() const { return bowl; }
    float Filled() const { return filled; }
    float Incline() const { return incline; }
    float Level() const { return level; }
    float Head() const { return head; }
    const std::array<float, Vertices>& ReturnWeights() const { return returnWeight; }
    const std::array<platform::Vector3, Vertices>& Points() const { return vertices; }
    const std::array<platform::Vector4, Vertices>& Marks() const { return marks; }

private:
    static constexpr Cone Stored(float low, float high, float radius, float slope, float radiusAtZero) {
        Cone c;
        c.low = low;
        c.high = high;
        c.radius = radius;
        c.slope = slope;
        c.radiusAtZero = radiusAtZero;
        return c;
    }
    float VesselRadius(float y) const;
    void Hide(platform::Transform& surface);

    std::array<float, Vertices> returnWeight{};
    bool bowl = false;
    std::array<platform::Vector3, Vertices> liningAxes{};
    platform::Handle<platform::Transform> lining;
    platform::Vector3 priorAxis{};
    std::array<platform::Vector3, Vertices> vertices{};
    std::array<platform::Vector3, Vertices> up{};
    std::array<platform::Vector4, Vertices> marks{};
    std::array<float, Across> grid{};
    std::array<float, Rows> curve{};
    Cone wall, foot;
    float bottom = 0;
    std::unique_ptr<platform::Mesh> mesh;
    float filled = -1;
    float incline = 0;
    float level = 0;
    float head = 0;
};

}  // namespace devezer
