#pragma once
// The shirts' breathing and reaching: four procedural blend shapes added once to a shirt mesh
// ("Inhale", "Draw left", "Draw right", "Waist compression", in that order, each one frame at
// weight 100), and their weights driven every frame from the breathing phase, speech, the arms'
// reach and the torso's bend. Shirt mesh coordinates: z the height (waistband near 0.05, collar
// near 0.4), y the depth (y < 0 the front), x the width.
//
// A plain object owned by the controller. Main thread only; a frame costs four weight writes.
#include <span>

#include "platform/core/Object.h"
#include "platform/math/Vector.h"

namespace platform {
class Mesh;
class SkinnedMeshRenderer;
class Transform;
}  // namespace platform

namespace devezer {

class ShirtMotion {
public:
    static constexpr const char* Shapes[4] = {"Inhale", "Draw left", "Draw right", "Waist compression"};

    // smoothstep of clamp((t - a) / (b - a)), 0 when a = b.
    static float Rise(float a, float b, float t);
    // max(0, 1 - t^2)^2.
    static float Round(float t);

    // Appends the four shapes to a readable mesh without blend shapes; false (nothing changed)
    // for an unreadable mesh or one that already has blend shapes.
    static bool Shape(platform::Mesh& mesh);
    // Lifts the collar stand: every vertex not used by the opening's triangles, near the neck, is
    // raised at the back and lowered at the front by a few millimetres.
    static void Stand(std::span<platform::Vector3> vertices, std::span<const int> opening);

    // Sets the four weights on the shirt shown (the day shirt when active, else the pyjama top).
    void Drape(platform::Transform* spine, float phase, bool speaking, float air, float dt);

    float Ribs() const { return ribs; }
    float ReachLeft() const { return reachL; }
    float ReachRight() const { return reachR; }
    float Bend() const { return bend; }

private:
    void Bind(platform::Transform& spine);

    platform::Handle<platform::Transform> anchor, left, right;
    platform::Handle<platform::SkinnedMeshRenderer> pajamas, cotton;
    float ribs = 0, reachL = 0, reachR = 0, bend = 0;
};

}  // namespace devezer
