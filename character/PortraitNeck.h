#pragma once
// Geometry operations of the portrait's neck, without state. Bind re-skins the portrait's face
// mesh so that its lower neck follows the chest (the rig's spine) while the face follows the
// head, draws the neck base toward the shirt collar and marks the head's vertices in the colour
// alpha (255 on the head, 0 on the lower neck); the portrait calls it once while it is built.
// Collar reshapes the upper ring of a shirt's collar around the neck; the bedding set-up calls it
// once. Metres; in the spine's frame x runs across the body, y from front to back and z up.
#include <memory>

namespace platform {
class Mesh;
class SkinnedMeshRenderer;
class Transform;
}  // namespace platform

namespace devezer {

class PortraitNeck {
public:
    // Gives `head` (the face skin renderer) a new mesh, "Portrait from collar to crown": a copy of
    // its mesh with two bones, its own transform and `spine`, whose child "Neck" carries the head.
    // Returns the mesh; the caller owns it and keeps it while the renderer draws it. Throws
    // InvalidDataError when the spine has no "Neck" or the renderer's mesh is missing or not
    // readable.
    static std::unique_ptr<platform::Mesh> Bind(platform::SkinnedMeshRenderer& head, platform::Transform& spine);
    // Reshapes the upper ring (z at or above 0.492) of sub-mesh `material` of a shirt mesh, in the
    // mesh's own frame (z up), around the neck, and recomputes its normals, tangents and bounds.
    // Nothing for a negative sub-mesh or a mesh that is not readable.
    static void Collar(platform::Mesh& mesh, int material);
    // The smoothstep of (value - low) / (high - low); 0 when low equals high or value <= low.
    static float Blend(float low, float high, float value);
};

}  // namespace devezer
