// The follow camera's boom: the clearance tests, the look-at point, the swing side and one frame
// of driving the camera.
#include "character/FollowBoom.h"

#include <algorithm>
#include <cmath>

#include "character/CameraRoom.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace devezer {

using platform::Vector3;

namespace {
// The camera's sphere and the room the camera field keeps around it.
constexpr float sphereM = 0.087f, fieldKeepM = 0.113f, hitBackM = 0.018f, leastM = 0.01f;
// The head seen from the camera (above the floor point) and the room a sight line keeps.
constexpr float sightHeadM = 1.588f, sightKeepM = 0.081f;
constexpr float narrowestHorizontalDeg = 64;
constexpr float longestStep = 0.12f;  // s: frames longer than this are smoothed as this long

float Smooth(float x) { return platform::Smooth01(x); }
float Delta(float a, float b) { return platform::DeltaAngle(a, b); }
float Rad(float deg) { return deg * platform::Deg2Rad; }
}  // namespace

Vector3 FollowBoom::Back(float angle, float pitch) {
    const float a = Rad(angle), p = Rad(pitch);
    return {-std::sin(a) * std::cos(p), std::sin(p), -std::cos(a) * std::cos(p)};
}

Vector3 FollowBoom::Right(float angle) {
    const float a = Rad(angle);
    return {std::cos(a), 0, -std::sin(a)};
}

float FollowBoom::Fade(float a, float b, float x) { return a == b ? 0.0f : Smooth((x - a) / (b - a)); }

void FollowBoom::Reset(float angle, float high, float length) {
    heading = angle;
    lift = high;
    distance = length;
    rotationSpeed = distanceSpeed = liftRate = laneRate = zoomRate = 0;
    rise = riseSpeed = perch = perchSpeed = 0;
    offset = 0.165f;
    size = 55;
    lastHigh = 0;
    gazePitch = 15;
    initialized = true;
}

void FollowBoom::Adopt(const platform::Camera& lens, Vector3 root, float bearing, float pitch) {
    const Vector3 at = lens.GetTransform().Position();
    const Vector3 r = at - root;
    // A boom seen nearly straight down has almost no horizontal length to divide: the tilt is
    // held off the vertical so that the length stays finite.
    const float across = std::max(std::cos(Rad(pitch)), 0.01f);
    const float a = Vector3::Dot(r, Back(bearing, 0)) / across;
    Reset(bearing, r.y - std::sin(Rad(pitch)) * a, std::max(a, leastM));
    offset = Vector3::Dot(r, Right(bearing));
    gazePitch = pitch;
    size = lens.FieldOfView();
    lastHigh = at.y;
}

float FollowBoom::Clearance(const platform::Scene& scene, Vector3 from, Vector3 unit, float reach) {
    if (const CameraRoom* field = CameraRoom::Current()) reach = field->Trace(from, unit, reach, fieldKeepM);
    platform::RaycastHit hit;
    if (platform::Physics::SphereCast(scene, from, sphereM, unit, hit, reach, Mask))
        return std::max(hit.distance - hitBackM, leastM);
    return reach;
}

Vector3 FollowBoom::Focus(const platform::Scene& scene, Vector3 root, float height, float offset, float angle) {
    const Vector3 p = root + Vector3{0, height, 0};
    if (std::fabs(offset) < 0.0001f) return p;
    constexpr float marginM = 0.061f;
    const Vector3 direction = Right(angle) * (offset < 0 ? -1.0f : 1.0f);
    const float shift =
        std::clamp(Clearance(scene, p, direction, std::fabs(offset) + marginM) - marginM, 0.0f, std::fabs(offset));
    return p + direction * shift;
}

float FollowBoom::Room(const platform::Scene& scene, Vector3 root, Vector3 anchor, Vector3 back, float reach,
                       float framing) {
    float r = Clearance(scene, anchor, back, reach);
    const CameraRoom* field = CameraRoom::Current();
    if (framing > 0.5f || !field) return r;
    // The head must stay in sight of the camera: the boom is cut back along the sight line's
    // free part, at most twice. The field leaves out what moves (the sliding door leaves), so the
    // sight line is also cast against the colliders.
    constexpr float shortest = 0.234f;
    if (r > shortest) {
        const Vector3 head = root + Vector3{0, sightHeadM, 0};
        for (int pass = 0; pass < 2 && r > shortest; ++pass) {
            const Vector3 v = anchor + back * r - head;
            const float e = v.Magnitude();
            if (e < 0.19f) break;
            float t = field->Trace(head, v / e, e, sightKeepM);
            platform::RaycastHit hit;
            if (platform::Physics::Raycast(scene, head, v / e, hit, t, Mask)) t = std::max(hit.distance - sightKeepM, 0.01f);
            if (t >= e - 0.004f) break;
            r *= t / e;
        }
    }
    return std::max(r, leastM);
}

int FollowBoom::Route(const platform::Scene& scene, Vector3 root, float bearing, float destination) {
    // Degrees swept, weighted up to 5.32 times where the camera would be cramped.
    auto price = [&](float arc) {
        const int n = static_cast<int>(std::ceil(std::fabs(arc) / 12));
        if (n <= 0) return 0.0f;
        float sum = 0;
        for (int i = 0; i < n; ++i) {
            const float theta = bearing + arc * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            const float room = Room(scene, root, Focus(scene, root, 1.225f, 0.16f, theta), Back(theta, 16), 2.18f, 0);
            const float cramped = 1 - Smooth((room - 0.19f) / 1.44f);
            sum += 1 + 4.32f * cramped * cramped;
        }
        return std::fabs(arc) * sum / static_cast<float>(n);
    };
    const float d = Delta(bearing, destination);
    if (std::fabs(d) < 112) return 0;
    const float longWay = d >= 0 ? d - 360 : d + 360;
    if (price(longWay) + 26 < price(d)) return d < 0 ? 1 : -1;
    return 0;
}

void FollowBoom::Drive(platform::Camera& lens, Vector3 root, Vector3 pace, float bearing, float tilt, bool guiding,
                       float dt, float framing, float boom, float high, float field, bool spaceForNotes) {
    using platform::SmoothDamp;
    if (!initialized) Reset(bearing, high, boom);
    if (dt <= 0) return;
    const platform::Scene& scene = lens.GetScene();
    const CameraRoom* space = CameraRoom::Current();
    const float h = std::min(dt, longestStep);
    const float heading0 = heading, lift0 = lift, offset0 = offset;

    // Heading: steadier while a walk is guided or a view is framed.
    float theta = SmoothDamp(heading0, heading0 + Delta(heading0, bearing), rotationSpeed, guiding ? 0.157f : 0.051f,
                             guiding ? 134.0f : 349.0f, h);

    // Looking ahead 0.368 s along the walk: the shortest boom on the way, with a little grace
    // for the samples further off.
    const float delta = Delta(theta, bearing);
    float best = boom;
    for (int i = 0; i <= 4; ++i) {
        const float tau = 0.092f * static_cast<float>(i);
        const Vector3 at = root + pace * tau;
        const float angle = theta + delta * std::min(static_cast<float>(i) / 4, 1.0f) + 0.544f * tau * rotationSpeed;
        const float room = Room(scene, at, Focus(scene, at, lift, offset, angle), Back(angle, tilt), boom, framing);
        best = std::min(best, room + 1.68f * tau * tau);
    }

    // Closeness: how cramped the boom will be; a cramped boom rises, centres and widens.
    const float e = (1 - framing) * (1 - Smooth((best - 0.31f) / 0.91f));
    const float f = (1 - framing) * (1 - Smooth((best - 0.43f) / 1.7f));
    const bool shortening = best < distance;
    const float quick = shortening ? 0.143f : 0.226f;
    lift = SmoothDamp(lift, high + 0.269f * e + 0.194f * f, liftRate, quick, 2.32f, h);
    const float lane = spaceForNotes ? (1 - framing) * -0.225f - (0.084f * e - 0.07f * f)
                                     : (1 - framing) * 0.165f + (0.084f * e - 0.07f * f);
    offset = SmoothDamp(offset, lane, laneRate, quick, 1.09f, h);
    size = SmoothDamp(size, field + 6 * e + 11 * f, zoomRate, shortening ? 0.184f : 0.248f, 58, h);
    distance = SmoothDamp(distance, best, distanceSpeed, shortening ? 0.188f : 0.289f, 6.6f, h);

    Vector3 anchor = Focus(scene, root, lift, offset, theta);
    Vector3 back = Back(theta, tilt);
    float room = Room(scene, root, anchor, back, distance, framing);

    // Swing hold: a turn that would swing the boom into something is cut back to the largest
    // part of this frame's change that keeps the boom's length.
    if (room < distance - 0.041f) {
        const float turn = Delta(heading0, theta);
        auto at = [&](float c, float& angle, float& height, float& side) {
            angle = heading0 + c * turn;
            height = lift0 + c * (lift - lift0);
            side = offset0 + c * (offset - offset0);
        };
        float lo = 0, hi = 1;
        for (int i = 0; i < 7; ++i) {
            const float c = (lo + hi) / 2;
            float angle, height, side;
            at(c, angle, height, side);
            const float r = Room(scene, root, Focus(scene, root, height, side, angle), Back(angle, tilt), distance, framing);
            (r < distance - 0.015f ? hi : lo) = c;
        }
        at(lo, theta, lift, offset);
        anchor = Focus(scene, root, lift, offset, theta);
        back = Back(theta, tilt);
        room = Room(scene, root, anchor, back, distance, framing);
    }

    heading = theta;
    distance = std::min(room, distance);
    const Vector3 c = anchor + back * distance;
    const float l = std::cos(Rad(tilt)) * distance;

    // Perch: a short boom climbs toward a view from above.
    const float q = std::min(l, std::max(best, 0.65f * l));
    const float perchTarget = (1 - framing) * (1 - Smooth((q - 0.268f) / 0.827f));
    perch = SmoothDamp(perch, perchTarget, perchSpeed, perchTarget > perch ? 0.128f : 0.248f, 4.3f, h);
    const float rho = std::max(perch, (1 - framing) * (1 - Smooth((l - 0.197f) / 0.44f)));
    float y = c.y, pitch = tilt;
    if (rho > 0.0001f) {
        const float want = rho * std::max(0.0f, root.y + 2.378f - c.y);
        float free = want + 0.016f;
        const Vector3 up = Vector3::Up();
        if (space) free = std::min(free, space->Trace(c, up, free, 0.073f));
        platform::RaycastHit hit;
        if (platform::Physics::SphereCast(scene, c, 0.074f, up, hit, free, Mask)) free = hit.distance;
        const float climb = std::clamp(free - 0.016f, 0.0f, want);
        y = c.y + climb;
        if (lastHigh > 0) y = std::min(y, lastHigh + 3.75f * h);
        const float alpha = std::atan2(y - root.y - 1.114f, l + 0.196f) * platform::Rad2Deg;
        pitch = tilt + std::min(std::sqrt(rho), 1.0f) * (std::clamp(alpha, tilt, std::max(tilt, 66.0f)) - tilt);
    }
    lastHigh = y;

    // The head in frame: the gaze rises when the head would leave the top of the picture.
    const Vector3 head = root + Vector3{0, 1.817f, 0};
    const float g = std::max(-Vector3::Dot(Back(heading, 0), head - c), 0.18f);
    const float beta = std::atan2(head.y - y, g) * platform::Rad2Deg;
    const float riseTarget = (1 - framing) * std::max(0.0f, pitch + beta - 0.421f * size);
    rise = SmoothDamp(rise, riseTarget, riseSpeed, riseTarget > rise ? 0.065f : 0.21f, 113, h);
    gazePitch = platform::MoveTowards(gazePitch, pitch - rise, 151 * h);

    lens.GetTransform().SetPositionAndRotation({c.x, y, c.z}, platform::Quaternion::Euler(gazePitch, heading, 0));
    lens.SetFieldOfView(
        std::max(size, platform::Camera::HorizontalToVerticalFieldOfView(narrowestHorizontalDeg, lens.Aspect())));
}

}  // namespace devezer
