#pragma once
// The sway of the beard and the forelock: two damped springs driven by the head's motion, written
// every frame to the hair materials with the collar frame and the speech vector the face driving
// leaves in Speech. The portrait sets the three materials while it builds them and calls Apply
// after the face is driven. A spring runs ceil(150 dt) equal sub-steps whatever the frame rate,
// and restarts at rest after a frame longer than 0.135 s, a change of head or an anchor jump of
// more than 0.14 m. Metres, seconds; main thread only; nothing is allocated per frame.
//
// Written to the hair materials: "_Drift" and "_LastDrift" (x, y, z: the hair tip's displacement
// in the head's space, now and a frame ago), "_Expression" and "_LastExpression" (mouth opening,
// rounding, width and smile), "_ToCollar" and "_LastCollar" (the beard roots in the frame of the
// head's parent, with their inverse squared scales and whether the day shirt is on in the fourth
// row).
#include "platform/core/Object.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector.h"
#include "platform/render/Material.h"

namespace platform {
class Material;
class Transform;
}  // namespace platform

namespace devezer {

class FibreMotion {
public:
    // One spring: where its anchor was, its smoothed velocity, and the hair tip's displacement in
    // the head's space with its rate of change.
    struct Bend {
        platform::Vector3 point{};
        platform::Vector3 velocity{};
        platform::Vector3 offset{};
        platform::Vector3 speed{};
        // One frame of the spring anchored at `anchor` (head space) of `head`; writes "_LastDrift"
        // and "_Drift" to material.
        void Follow(platform::Material& material, const platform::Transform& head, platform::Vector3 anchor,
                    float strength, float frequency, float dt, bool cut);
    };

    platform::Handle<platform::Material> Beard, Forelock, Fine;
    platform::Vector4 Speech{};

    // One frame, with the portrait's neck transform and the frame time. Nothing without the beard
    // and forelock materials; without "Portrait/Whiskers" under the head the collar frames are
    // not written.
    void Apply(const platform::Transform& head, float dt);

    const Bend& Chin() const { return chin; }
    const Bend& Crest() const { return crest; }

private:
    platform::Vector4 previous{};
    platform::Handle<platform::Transform> socket, roots, shirt;
    platform::Matrix4x4 former{};
    Bend chin, crest;
};

}  // namespace devezer
