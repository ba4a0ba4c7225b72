#pragma once
// The playable bathroom set: its two pairs of sliding pocket doors (the bath door outside, the
// WC door inside) and what belongs to them. A component on the object "Bath suite".
#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace devezer {

class BedroomWalk;

class BathSuite : public platform::Component {
public:
    // One pocket door: slide 0 shut .. 1 open, moving toward its target.
    struct PocketDoor {
        float slide = 0;
        bool open = false;  // the target
        bool Ready() const { return slide == (open ? 1.0f : 0.0f); }
        void Sample(float fraction);
    };

    static constexpr float Travel = 0.389f;      // m, how far each leaf slides
    static constexpr float SlideSeconds = 0.53f; // one way

    // Builds the suite object "Bath suite" in the scene and returns its component.
    static BathSuite* Install(platform::Scene& scene);

    // Both doors are at rest at their targets.
    virtual bool Ready() const { return bath.Ready() && wc.Ready(); }
    // Sets the open targets of the bath (outer) and WC (inner) doors and ends direct driving;
    // the doors then slide there on their own.
    virtual void SetDoors(bool bathOpen, bool wcOpen);
    // Puts the bath door at outer and the WC door at inner at once (0..1) and keeps driving
    // them directly until SetDoors.
    virtual void Sample(float outer, float inner);

    const PocketDoor& Bath() const { return bath; }
    const PocketDoor& Wc() const { return wc; }
    bool Sampled() const { return sampled; }

    void Awake() override;
    void Update() override;

protected:
    PocketDoor bath, wc;
    bool sampled = false;
    BedroomWalk* walk = nullptr;  // its Paused flag stops the doors
};

}  // namespace devezer
