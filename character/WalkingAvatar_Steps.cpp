// The walking body's feet: the two-foot step machine that decides when and which foot steps,
// swings it along a re-planned arc and plants it with a footfall; then every foot fitted to the
// floor and every leg bent to reach it.
#include <algorithm>
#include <cmath>

#include "character/ApartmentFloor.h"
#include "character/WalkingAvatar.h"
#include "clothing/DerbyPair.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Physics.h"
#include "sound/RuzuvodAudio.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;
using platform::Window;

namespace {
constexpr Vector3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};

float Wrap(float degrees) { return platform::DeltaAngle(0, degrees); }

float Approach(float value, float target, float rate, float dt) { return platform::ApproachRate(value, target, rate, dt); }

Vector3 Approach(Vector3 value, Vector3 target, float rate, float dt) {
    return {Approach(value.x, target.x, rate, dt), Approach(value.y, target.y, rate, dt),
            Approach(value.z, target.z, rate, dt)};
}

float Frac(float v) { return v - std::floor(v); }

// Stations along each foot for the crossing test, 54.5 mm apart from the heel to the toes.
constexpr float clearanceStations[] = {-0.043f, 0.0115f, 0.066f, 0.1205f, 0.175f};

// The foot ray: from 0.119 m above the body's floor level, 0.225 m down; surfaces steeper than
// this are not floor.
constexpr float rayLiftM = 0.119f, rayLengthM = 0.225f, flatNormalY = 0.87f;
// A shod foot stands this much higher, on the shoe's sole.
constexpr float shoeSoleM = 0.029f;
}  // namespace

float WalkingAvatar::Blend(float a, float b, float v) { return Window(a, b, v); }

Quaternion WalkingAvatar::Yaw(float degrees) { return Quaternion::Euler(0, degrees, 0); }

void WalkingAvatar::Anchor(Side& foot, Vector3 position, float yaw) {
    foot.plant = position + Yaw(yaw) * Pad(foot.sign);
    foot.pitch = foot.clearance = foot.landAngle = 0;
    foot.age = 1;
    foot.footYaw = yaw + 4.0f * foot.sign;
    foot.phase = foot.sign > 0 ? 0.25f : 0.75f;
    foot.groundNormal = up;
}

float WalkingAvatar::Separation(const Side& foot, Vector3 point, float yaw) {
    const float off = (point + Yaw(yaw) * Pad(foot.sign) - foot.plant).Magnitude();
    return std::max(off, 0.0022f * std::fabs(Wrap(foot.footYaw - (yaw + 4.0f * foot.sign))));
}

void WalkingAvatar::Plant(float yaw) {
    const Vector3 p = Level(GetTransform().Position());
    for (Side& side : sides) Anchor(side, p, yaw);
    feetReady = true;
    steppingNow = false;
    cycle = 0.25f;
    velocityPlan = {};
}

void WalkingAvatar::PlantAfterCut() {
    const platform::Transform& body = GetTransform();
    previousPosition = body.Position();
    lastYaw = BodyYaw();
    lean = turn = gait = pivot = previousSpeed = acceleration = 0;
    Plant(lastYaw);
}

void WalkingAvatar::BeginStep(int foot, bool initial, float weight) {
    Side& side = sides[static_cast<std::size_t>(foot)];
    activeFoot = foot;
    takeoff = side.plant;
    arcHeight = u = 0;
    steppingNow = true;
    ankleYaw = side.footYaw;
    leaveAngle = side.pitch;
    const float a = initial ? 0.271f : 0.398f;
    duration = a + (0.237f - a) * platform::Clamp01(weight);
}

float WalkingAvatar::AvailableStride(Vector3 forwardDir) const {
    if (!feetReady || !steppingNow) return 1.42f;
    const Side& s = sides[static_cast<std::size_t>(1 - activeFoot)];
    const Vector3 p = GetTransform().Position();
    const Vector3 d{s.plant.x - p.x, s.plant.y, s.plant.z - p.z};
    float b = Vector3::Dot(forwardDir, d);
    const Vector3 across = Vector3::Cross(up, forwardDir);
    const Vector3 q = d - forwardDir * b - across * (Radius * static_cast<float>(s.sign));
    b += std::sqrt(std::max(0.09f - q.SqrMagnitude(), 0.018f));
    const float left = (1 - u) * (duration + (0.361f - duration) * platform::Clamp01(gait)) + 0.015f;
    return platform::Clamp(b / left, 0.048f, 1.42f);
}

Vector3 WalkingAvatar::Beside(const Side& foot, const Side& fixedFoot, Vector3 desired, float angle, float weight) {
    const float phi = fixedFoot.footYaw + Wrap(angle - fixedFoot.footYaw) / 2;
    const Vector3 r = Yaw(phi) * right, f = Yaw(phi) * forward;
    const Vector3 fa = Yaw(angle) * forward, ff = Yaw(fixedFoot.footYaw) * forward;
    const float sigma = static_cast<float>(foot.sign);
    float c = -1e9f;
    for (float a : clearanceStations)
        for (float b : clearanceStations) {
            const Vector3 v = desired - fixedFoot.plant + fa * a - ff * b;
            const float along = Vector3::Dot(f, v);
            c = std::max(c, 0.138f - 3.6231885f * along * along - sigma * Vector3::Dot(r, v));
        }
    if (c <= -0.057f) return desired;
    const float push = weight * (c < 0.057f ? (c + 0.057f) * (c + 0.057f) / 0.228f : c);
    return desired + r * (sigma * push);
}

float WalkingAvatar::SwingTurn(float t) {
    const float p = platform::Clamp01(t / 0.984f);
    const float a = std::min(p, 1 - p);
    const float x = a / 0.208f;
    float e = a < 0.208f ? (1 - 0.5f * x) * x * x * x * 0.208f : a - 0.104f;
    e /= 0.792f;
    return p < 0.5f ? e : 1 - e;
}

void WalkingAvatar::Footfalls(float speed, Vector3 travel, float yaw, float change, float dt, bool warp) {
    if (warp || !feetReady) Plant(yaw);
    if (dt <= 0) return;
    const platform::Transform& body = GetTransform();
    const Vector3 p = body.Position();
    const Vector3 flatP = Level(p);
    const Vector3 vel = body.TransformDirection(travel) / dt;
    velocityPlan = Approach(velocityPlan, vel, 22, dt);
    const float omega = std::fabs(change / dt);
    const bool idle = omega <= 7 && speed <= 0.044f;
    const float weight = Window(35, 184, omega);

    if (!steppingNow) {
        const float s0 = Separation(sides[0], flatP, yaw), s1 = Separation(sides[1], flatP, yaw);
        if (idle && std::max(s0, s1) < 0.011f) {
            for (Side& side : sides) {
                side.age += dt;
                side.pitch = side.landAngle * (1 - Window(0, 0.113f, side.age));
            }
            return;
        }
        int foot;
        float stepWeight;
        if (idle) {
            foot = s0 > s1 ? 0 : 1;
            stepWeight = 0.79f;
        } else {
            if (omega > 11) foot = change > 0 ? 0 : 1;
            else foot = body.InverseTransformDirection(vel).x < 0 ? 1 : 0;
            stepWeight = weight;
        }
        BeginStep(foot, true, stepWeight);
    }

    // The swing.
    Side& foot = sides[static_cast<std::size_t>(activeFoot)];
    Side& fixed = sides[static_cast<std::size_t>(1 - activeFoot)];
    const float sigma = static_cast<float>(foot.sign);
    const float c = platform::Clamp01(Vector3::Dot(velocityPlan, body.Forward()) / 1.4f);
    const float m = platform::Clamp01(speed / 1.24f);

    float r = 1 / (duration + Window(0.4f, 1.4f, speed) * (0.385f - duration));
    if (idle) {
        r = std::max(r, 4.43f);
    } else {
        r = std::max({r, speed / 0.558f, omega / 52 * (1 - 0.34f * c)});
        // Finish the swing before the body passes the planted foot.
        if (travel.z > 0.0001f) {
            const float f = std::max(body.InverseTransformDirection(fixed.plant - p).z + 0.283f, 0.001f);
            r = std::max(r, (travel.z / dt) * (1 - u) / f);
        }
    }
    const float u0 = u;
    const float rate = std::min(r, 5.12f);
    u = std::min(u0 + rate * dt, 1.0f);
    if (u > 0.976f) u = 1;
    const float h = (1 - u) / rate;

    // Where and how turned the foot will land.
    float l = (change / dt) * (h + 0.083f);
    if (Steering) {
        const float delta = Wrap(Heading - yaw);
        l = platform::Clamp(l, std::min(delta, 0.0f), std::max(delta, 0.0f));
    }
    l = platform::Clamp(l, -47.0f, 47.0f);
    const float a = yaw + l;
    const float k = 0.177f - 0.083f * platform::Clamp01(weight * (1 - 0.8f * c)) + h;
    Vector3 lead{velocityPlan.x * k, 0, velocityPlan.z * k};
    const Vector3 toGoal{Goal.x - p.x, 0, Goal.z - p.z};
    if (HasGoal && toGoal.SqrMagnitude() <= lead.SqrMagnitude() + 0.001f) lead = toGoal;
    if (idle) lead = {};
    const Vector3 target = flatP + lead + Yaw(a) * Pad(foot.sign);
    if (u0 == 0) {
        landing = target;
        landingYaw = a + 4 * sigma;
    } else {
        // Re-planned while in the air, ever less, and not at all from u = 0.843 on.
        const float E = 1 - Window(0.392f, 0.843f, u);
        const float F = platform::Clamp01((1 - std::exp(-dt * (19 * u + 16))) * E);
        const Vector3 wanted = landing + (target - landing) * F;
        const float most = E * (4.96f - 4.47f * Window(0.134f, 0.636f, u)) * dt;
        landing = Vector3::MoveTowards(landing, wanted, most);
        landingYaw += F * Wrap(a + 4 * sigma - landingYaw);
    }

    // The lift, turn and path of the swing.
    const float Z = (landing - takeoff).Magnitude();
    arcHeight = std::max(arcHeight, 0.018f + 0.019f * Window(0.066f, 0.983f, Z) + 0.0085f * weight);
    const float C = 1 - u, D = 4 * u * C, G = D * D, Fz = Window(0.29f, 0.711f, Z);
    const float C2 = C * C, C4 = C2 * C2;
    foot.clearance = arcHeight * D * (0.68f * D + 0.32f) - 0.0104f * Fz * G * G +
                     C4 * G * (0.00175f * C2 - 0.0143f * C * G);
    foot.footYaw = ankleYaw + platform::Clamp01(SwingTurn(u)) * Wrap(landingYaw - ankleYaw);
    const float H = Window(0, 1, u);
    const float q = platform::Clamp01(H + 0.174f * Fz * (u - H) + 0.041f * Fz * G * C * (0.5f - u) -
                                      0.0236f * D * Fz * G * G - 0.0285f * D * C4 * G);
    const Vector3 desired = takeoff + (landing - takeoff) * q + body.Right() * (0.0135f * sigma * D * D);
    foot.plant = Beside(foot, fixed, desired, foot.footYaw, Window(0, 0.163f, u));
    foot.pitch = leaveAngle * (1 - Window(0, 0.357f, u)) +
                 13.75f * c * Window(0, 0.316f, u) * (1 - Window(0.296f, 0.82f, u)) - 8.1f * c * Window(0.5f, 0.921f, u);
    fixed.clearance = 0;
    fixed.age += dt;
    fixed.pitch = 13.8f * c * Window(0.697f, 0.99f, u) + fixed.landAngle * (1 - Window(0, 0.114f, fixed.age));

    cycle = platform::Clamp01(Frac(u / 2 + (activeFoot == 0 ? 0.5f : 0)));
    sides[0].phase = cycle;
    sides[1].phase = platform::Clamp01(Frac(cycle + 0.5f));

    if (u < 1) return;
    // Landing.
    foot.age = 0;
    foot.landAngle = foot.pitch;
    const float loudness = std::max(Window(0, 1, m), 0.56f * weight);
    if (loudness > 0.085f && Steps) Steps->Land(foot.plant, nextShoe >= (foot.sign > 0 ? 1 : 2), loudness);
    if (idle && Separation(fixed, flatP, yaw) <= 0.012f) steppingNow = false;
    else BeginStep(1 - activeFoot, false, idle ? 1 : weight);
}

void WalkingAvatar::PlaceFoot(Side& side, float yaw, float dt) {
    const platform::Transform& body = GetTransform();
    const float sigma = static_cast<float>(side.sign);
    Vector3 local = body.InverseTransformPoint(side.plant);
    float h = local.x, y = 0, g = local.z;
    float pitch = side.pitch, lift = side.clearance, theta;
    float stepLift = 0;  // the laced pair's acting foot above its resting height
    if (shoeAction) {
        h = Pad(side.sign).x;
        g = 0;
        lift = 0;
        theta = 4 * sigma;
        pitch = 0;
        if (boots.Get() && side.sign == DerbyPair::Side(workingShoe)) {
            Vector3 goal{h, 0, g};
            DerbyPair::Step(side.sign, workingShoe, gestureTime, goal, pitch);
            h = goal.x;
            stepLift = goal.y;
            g = goal.z;
        }
    } else {
        theta = Wrap(side.footYaw - yaw);
        if (side.sign == Changing.side && Changing.height > 0) {
            lift = side.clearance + Changing.height;
            g += Changing.forward;
            pitch += Changing.pitch;
        } else if (side.sign > 0 && LowerToRack > 0) {
            const float kappa = platform::Smooth01(platform::Clamp01(1.72f * LowerToRack));
            h += 0.167f * kappa;
            g -= 0.059f * kappa;
            lift += 0.036f * std::sin(platform::Pi * kappa);
            theta += 14 * kappa;
        }
    }
    // Without the laced pair the plain shoes are drawn round the sock's sole; in the laced
    // shoes the foot stands on the insole. The foot going into its shoe rises to it on its path.
    const bool putting = shoeAction && workingShoe < 2 && side.sign == DerbyPair::Side(workingShoe);
    const bool shod = ShodNow(side) && !putting;

    // The ground: the scene's floor under the foot, the floor model's slope where it lies.
    const Quaternion bodyRotation = body.Rotation();
    const Vector3 origin = body.TransformPoint({h, rayLiftM, g});
    float m = -body.Position().y;
    Vector3 normal = up;
    platform::RaycastHit hit;
    if (platform::Physics::Raycast(GetScene(), origin, Vector3::Down(), hit, rayLengthM) && hit.normal.y > flatNormalY) {
        m = hit.point.y - body.Position().y;
        normal = hit.normal;
    }
    if (origin.x < -2.32f || (-0.35f < origin.z && origin.z < 1.826f && std::fabs(origin.x) < 1.77f))
        normal = ApartmentFloor::Support(origin, bodyRotation * Yaw(theta) * forward);
    side.groundNormal =
        Approach(side.groundNormal, normal, side.clearance < 0.012f ? 36.0f : 22.0f, dt).Normalized();
    const Quaternion tilt = Quaternion::FromToRotation(up, body.InverseTransformDirection(side.groundNormal));
    Quaternion R = tilt * Yaw(theta) * Quaternion::Euler(pitch, 0, 0);

    float d;
    if (shoeAction) {
        y = AnkleHeight + stepLift;
        d = y;
    } else {
        // The foot rolls about the ball when the heel is up, about the heel otherwise.
        const float zk = pitch > 0 ? (shod ? 0.151f : 0.126f) : (shod ? -0.07f : -0.028f);
        const Vector3 k{0, -0.075f, zk};
        const Vector3 roll = Yaw(theta) * k - R * k;
        h += roll.x;
        g += roll.z;
        float level = 0;
        float sole = ApartmentFloor::Sole(body.TransformPoint({h, rayLiftM, g}), bodyRotation * R, side.sign, shod, level);
        if (steppingNow && &side == &sides[static_cast<std::size_t>(activeFoot)] && lift > 0.0001f) {
            // A lifted foot follows the line between the take-off and landing floor heights
            // rather than every bump under it.
            const float floorLimit = sole - 0.54f * lift;
            const float e1 = ApartmentFloor::Elevation(takeoff), e2 = ApartmentFloor::Elevation(landing);
            sole += Window(0.0002f, 0.018f, lift) * (level + e1 + (e2 - e1) * Window(0.05f, 0.96f, u) - sole);
            sole = std::max(floorLimit, sole);
        }
        d = lift + sole;
    }
    side.footRotation = R;
    y = m + d;
    Vector3 ankle{h, y, g};
    if (shod) ankle += R * up * shoeSoleM;
    side.ankleTarget = ankle;
}

void WalkingAvatar::BendKnee(Side& side, Vector3 pelvis) {
    const float hipX = side.thigh->LocalPosition().x;
    const Vector3 v = side.ankleTarget - pelvis - right * hipX;
    const float a2 = std::acos(std::min(v.Magnitude() / (2 * BoneLength), 1.0f)) * platform::Rad2Deg;
    const float a3 = std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)) * platform::Rad2Deg;
    const float a4 = std::atan2(-v.x, -v.y) * platform::Rad2Deg;
    side.thigh->SetLocalRotation(Quaternion::Euler(-(a3 + a2), a4, 0));
    side.shin->SetLocalRotation(Quaternion::Euler(2 * a2, 0, 0));
    const platform::Transform& body = GetTransform();
    if (shoeAction && boots.Get()) {
        // The knees open and close as the shoe step asks.
        const float angle = DerbyPair::KneeAngle(side.sign, workingShoe, gestureTime, shoeRest);
        side.thigh->SetRotation(Quaternion::AngleAxis(angle, body.TransformDirection(-v)) * side.thigh->Rotation());
    } else if (!shoeAction) {
        // The knee follows the toes.
        const float toes = 0.71f * platform::Clamp(Wrap(side.footYaw - BodyYaw()), -38.0f, 38.0f);
        side.thigh->SetRotation(Quaternion::AngleAxis(toes, body.TransformDirection(-v)) * side.thigh->Rotation());
    }
    side.ankle->SetRotation(body.Rotation() * side.footRotation * hips->LocalRotation());
}

}  // namespace devezer
