#pragma once
// Where a vertical stream of water falling onto one hand meets it, where the sheet of water
// leaves the hand on either side, and the profile the film follows across the hand. The hand's
// mesh is baked once, in the pose it has then, into 36 bands along the hand (in the wrist's
// space, the hand along -z); every contact then visits only the bands near the strike point.
//
// A contact's profiles are this object's own arrays: the next full Touch overwrites them.
// Lengths in metres. Main thread only.
#include <array>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"

namespace platform {
class Transform;
}

namespace devezer {

struct ArmPose;

class PalmContact {
public:
    static constexpr float Band = 0.006f;  // band width along the hand
    static constexpr int Sections = 14;    // segments of a film profile (15 points)
    static constexpr int Bands = 36;
    static constexpr int Bins = 33;  // 5-mm bins across the palm, -0.08 .. +0.08 m
    using Profile = std::array<platform::Vector3, Sections + 1>;

    // The stream's contact with a hand, in the washing frame's space.
    struct Contact {
        platform::Vector3 centre;          // where the stream meets the hand
        platform::Vector3 left;            // where the sheet leaves it toward the negative across side
        platform::Vector3 right;           // the same toward the positive side
        const Profile* near = nullptr;     // film profile from the centre to left, or none
        const Profile* far = nullptr;      // from the centre to right, or none

        Contact() = default;
        Contact(platform::Vector3 point, platform::Vector3 a, platform::Vector3 b, const Profile* nearSide,
                const Profile* farSide)
            : centre(point), left(a), right(b), near(nearSide), far(farSide) {}
        // The contact when no hand is under the water: the sheet leaves 31 mm to either side and
        // 15 mm lower; no profiles.
        explicit Contact(platform::Vector3 point)
            : centre(point), left(point + platform::Vector3{-0.031f, -0.015f, 0}),
              right(point + platform::Vector3{0.031f, -0.015f, 0}) {}
    };

    // Bakes the arm's hand as it is posed now; a hand that is not skinned, or an arm without a
    // wrist, leaves the bands empty.
    explicit PalmContact(const ArmPose& arm);
    // A hand of the given side (+1 right, -1 left) with these wrist-space vertices.
    PalmContact(int side, const std::vector<platform::Vector3>& wristSpaceVertices);

    // The contact in the space of frame (the washing rig's frame), with profiles. progress 0..1
    // is the water's progress over the hand: at 0 the stream strikes near the finger ends, at 1
    // at the wrist.
    Contact Touch(const platform::Transform& frame, const platform::Transform& wrist, float progress);
    // The general form: intoBowl maps the wrist's space into the frame's, up is the upward
    // direction in the wrist's space (unit). With pointOnly neither the contour nor the profiles
    // are made and the contact has none.
    Contact Touch(const platform::Matrix4x4& intoBowl, platform::Vector3 up, float progress, bool pointOnly);
    // The contact for a hand whose wrist would stand at point with rotation facing in the
    // frame's space; points only.
    Contact Forecast(platform::Vector3 point, platform::Quaternion facing, float progress);

    // The band holding wrist-space z: floor(z / -0.006) + 3.
    static int BandFor(float z);

    int VertexCount() const;

private:
    void Add(platform::Vector3 q);
    platform::Vector3 Edge(float width, float direction, Profile& path) const;
    float Limit(float along) const;

    std::array<std::vector<platform::Vector3>, Bands> rings;
    std::array<float, Bins> contour{};
    Profile near{}, far{};
    int side = 1;

    // Working values of one Touch, shared by Edge and Limit.
    float high = 0;
    platform::Vector3 centreline{}, transverse{};
    bool pointOnly = false;
    float offset = 0;
    platform::Vector3 shift{};
};

}  // namespace devezer
