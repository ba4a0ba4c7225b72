#pragma once
// The playable bathroom set: the suite's solid walls and fittings, its two pairs of sliding
// pocket doors (the bath door outside, the WC door inside), three lamps, the vanity tap's water
// line, the shower glass and the vanity mirror, the privacy screen of the changing spot, and the
// fixed camera shots used inside. A component on the object "Bath suite", which Install makes
// under the apartment's "Walls and furniture" in place of the scene's own "Private bathroom".
//
// Doors move on their own toward their targets (SetDoors), a full slide in 0.53 s, unless they
// are driven directly (Sample) or the walk is paused. Each leaf carries a box collider, so a
// shut door stops the walking capsule and an open one lets it through.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/math/Vector.h"

namespace platform {
class Camera;
class LineRenderer;
class Material;
class Mesh;
class SceneObject;
class Transform;
}  // namespace platform

namespace devezer {

class BedroomWalk;

class BathSuite : public platform::Component {
public:
    static constexpr float Travel = 0.389f;       // m, how far each leaf slides
    static constexpr float SlideSeconds = 0.53f;  // a free door's full slide, one way

    // One pair of sliding leaves meeting at the passage line: the left leaf slides toward -x,
    // the right toward +x, eased, each by Travel when fully open.
    class PocketDoor {
    public:
        static constexpr float HandleHeight = 1.125f;  // m above the floor
        static constexpr float HandleInset = 0.051f;   // m from a leaf's meeting edge

        PocketDoor() = default;
        // wallZ: the wall plane the leaves run in; the leaves may be missing.
        PocketDoor(float wallZ, platform::Transform* left, platform::Transform* right);

        // 0 shut .. 1 open.
        float Slide() const { return slide; }
        // The target: open or shut.
        bool Open() const { return open; }
        void SetOpen(bool value) { open = value; }
        // At rest at the target.
        bool Ready() const { return slide == (open ? 1.0f : 0.0f); }
        // Puts the door at fraction (clamped to 0..1) at once; the target becomes open when the
        // fraction is at least one half.
        void Sample(float fraction);
        // Moves toward the target by at most step (a fraction of the full slide), landing on it.
        void Step(float step);

        // How far each leaf stands from its shut place now, metres.
        float Offset() const;
        // The leaves' transforms (nullptr where the scene has no leaf).
        platform::Transform* Left() const { return left.Get(); }
        platform::Transform* Right() const { return right.Get(); }
        // The world point of a leaf's pull handle as the door stands now, on the face toward
        // side (+1: +z, the hall or vestibule side; -1: -z); the handle travels with its leaf.
        platform::Vector3 HandlePoint(bool onRight, float side) const;

    private:
        // Places both leaves for the current slide.
        void Apply();

        platform::Handle<platform::Transform> left, right;
        platform::Vector3 leftStart{}, rightStart{};  // world positions when shut
        float wallZ = 0;
        float slide = 0;
        bool open = false;
    };

    // Builds "Bath suite" from the scene's private bath and returns its component. What the
    // scene lacks ("PrivateBath", its parent, "Walls and furniture", the screen, the glass, a
    // door leaf) is left out, with one warning naming every missing object.
    static BathSuite* Install(platform::Scene& scene);

    // Both doors are at rest at their targets.
    virtual bool Ready() const { return bath.Ready() && wc.Ready(); }
    // Sets the open targets of the bath (outer) and WC (inner) doors and ends direct driving;
    // the doors then slide there on their own.
    virtual void SetDoors(bool bathOpen, bool wcOpen);
    // Puts the bath door at outer and the WC door at inner at once (0..1) and keeps driving
    // them directly until SetDoors. Casts see the leaves where they now stand.
    virtual void Sample(float outer, float inner);
    // Shows or hides the privacy screen by the changing spot.
    void Privacy(bool shown);
    // Shows or hides the vanity tap's water line (hidden at start).
    void SetTap(bool running);
    // The material the tap's water line is drawn with (not owned).
    void SetWater(platform::Material* material);
    // Places camera on a fixed bathroom shot when the player at position stands in one of the
    // shot zones (the screen shown, at the vanity basin, in the open bath door); otherwise
    // leaves it alone.
    void Frame(platform::Camera& camera, platform::Vector3 position) const;

    const PocketDoor& Bath() const { return bath; }
    const PocketDoor& Wc() const { return wc; }
    bool Sampled() const { return sampled; }

    BathSuite();
    ~BathSuite() override;
    void Awake() override;
    void Update() override;

protected:
    PocketDoor bath, wc;
    bool sampled = false;
    platform::Handle<BedroomWalk> walk;  // its Paused flag stops the doors; none: never paused

private:
    platform::Handle<platform::SceneObject> screen;
    platform::Handle<platform::LineRenderer> water;
    std::unique_ptr<platform::Material> glass, silver;
    std::unique_ptr<platform::Mesh> mirror;
};

}  // namespace devezer
