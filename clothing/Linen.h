#pragma once
// The hand towel on its rail by the washstand: a two-faced grid of woven cloth folded over the
// rail, taken by the hands at the washstand, wrapped round them or pressed to the face (over the
// baked face cloth relief), swinging with the hands' motion and hung back.
//
// Towel frame: the fold line runs along x (half width 0.11964 m) at the origin, each half hangs
// 0.308 m from it along -y, one to +z and one to -z. Grid row j (0..128) runs along the towel
// (v = (j - 64) / 64), column k (0..56) across (u = k / 28 - 1); grid index j * 57 + k on face
// 0 and + 7353 on face 1; then two hem vertices per rim vertex join the faces.
//
// Main thread only. Nothing allocates after construction: a held frame rebuilds the 15,450
// vertices in place.
#include <array>
#include <memory>
#include <vector>

#include "clothing/ClothHistory.h"
#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {
class Material;
class Mesh;
class Scene;
class SceneObject;
}  // namespace platform

namespace devezer {

class Linen {
public:
    static constexpr int Across = 56, Half = 64, Rows = 128, Pitch = 57, Count = 7353, Perimeter = 372,
                         Total = 15450;
    static constexpr float Width = 0.11964f;  // half width (m)
    static constexpr float Length = 0.308f;   // each half's length from the fold (m)
    static constexpr float Radius = 0.0195f;  // the rail's wrap radius (m)
    static constexpr platform::Vector3 Rail{-4.666f, 0.7255f, -0.296f};
    static platform::Quaternion Facing() { return platform::Quaternion::AngleAxis(180, platform::Vector3::Up()); }

    // How the towel is held.
    struct Contact {
        platform::Vector3 top{};       // world position of the fold
        platform::Quaternion turn{};   // the towel frame
        float angle = 0;               // fold angle across the width (radians; 0 flat)
        float curve = 0;               // 0.055 / angle, 0 when flat
        float separation = 0;          // spread of the two halves along the fold (m)
        float radius = Radius;         // radius the cloth wraps round

        static constexpr float Span = 0.055f;  // half the wrapped width

        Contact() = default;
        // centre and orientation of the hold; key (the fold key) sets the wrap radius, bend the
        // fold angle and shear the separation.
        Contact(platform::Vector3 centre, platform::Quaternion orientation, float key, float bend, float shear);
        // The wrap radius for fold key `key`: 0.0195 m up to key 1, down to 0.0075 m from key 5 on.
        static float RadiusAt(float key);
        // A point of the flat cloth (towel frame) rolled onto the fold.
        platform::Vector3 Bend(float x, float y, float z, float softness) const;
        // The world pose of the towel's corner on side ±1.
        void Corner(float side, platform::Vector3& position, platform::Quaternion& rotation) const;
    };

    // Builds the towel in scene: reads "Character/FaceCloth" (an InvalidDataError when it is not
    // there or not 15,360 bytes), makes "Linen on the rail" with its mesh and cloth, and hangs it.
    explicit Linen(platform::Scene& scene);
    virtual ~Linen();
    Linen(const Linen&) = delete;
    Linen& operator=(const Linen&) = delete;

    // Back on the rail, only if it was moved or force is set.
    virtual void Hang(bool force);
    // One held frame: the towel at pose, inAir 0..1 (swinging), squeeze 0..1 (pressed), face
    // (pressed to the face rather than between the hands), height (m, the hold below the fold)
    // and dt the cloth time step.
    void Move(const Contact& pose, float inAir, float squeeze, bool face, float height, float dt);
    // Rebuilds the mesh for a contact.
    void Shape(const Contact& pose, float floating, float face, float height);
    // The face cloth relief (m) at x across and y up the face.
    float Relief(float x, float y) const;
    // Moves the wet marks: start is the time the towel step began, span its length (s).
    void Absorb(bool face, float start, float span);
    // Saved before a study close-up (begin) and restored after it.
    void Study(bool begin);

    bool Moved() const { return moving; }
    platform::Vector3 Lag() const { return lag; }
    platform::Vector4 Impressions() const { return impressions; }
    const std::vector<platform::Vector3>& Vertices() const { return vertices; }
    platform::SceneObject* Drape() const { return drape.Get(); }

protected:
    // A towel of nothing: no cloth, no object; for stand-ins that only record what is asked.
    Linen();

private:
    void SendDabs();
    // The normals and bounds of the shape in vertices, into the mesh.
    void Normals();

    platform::Handle<platform::SceneObject> drape;
    std::unique_ptr<platform::Mesh> mesh;
    std::array<std::unique_ptr<platform::Material>, 3> fibres;
    platform::Handle<ClothHistory> motion;
    std::vector<platform::Vector3> vertices, normals;
    std::vector<float> crease;
    std::vector<int> border;
    std::vector<float> skin;
    platform::Vector3 lastPlace = Rail, lastVelocity{}, lag{}, velocity{};
    platform::Vector4 impressions{-2400, -2400, -2400, 1};
    // Per column of the width, the terms of the roll onto the fold: b, smooth(b), the side and
    // the width beyond the wrapped band.
    struct Roll {
        float b, smooth, sigma, e;
    };
    std::array<Roll, Across + 1> roll{};
    bool moving = false;
    struct Live {
        platform::Vector3 lastPlace, lastVelocity, lag, velocity;
        platform::Vector4 impressions;
    } live{};
};

}  // namespace devezer
