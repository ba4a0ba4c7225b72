// The walking body's one call a frame: gait, lean, turning and jumps from the body's motion, the
// feet, then hips, spine, head, blinks, the carried bag's swing, the legs, the arms and hands,
// the fringes and the head's seat. Also the upper body's bearing at rest, the arm swing and the
// stride rhythm table.
#include <algorithm>
#include <cmath>

#include "character/WalkingAvatar.h"
#include "clothing/DerbyPair.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/io/Resources.h"
#include "platform/render/Renderer.h"
#include "platform/math/MathUtil.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;
using platform::Window;

namespace {
constexpr Vector3 right{1, 0, 0}, forward{0, 0, 1};

// Going from yaw 359 to yaw 1 gives a raw difference of -358, which wraps to a turn of 2 degrees.
float Wrap(float degrees) { return platform::DeltaAngle(0, degrees); }
float Approach(float value, float target, float rate, float dt) { return platform::ApproachRate(value, target, rate, dt); }
// Floor rather than truncation, so a negative value also lands in the cycle: -0.25 gives 0.75.
float Frac(float v) { return v - std::floor(v); }
}  // namespace

// The order matters: the hips' height needs the ankle targets, the knees need the placed hips, and
// the arms hang from the finished spine. The bearing and the rhythm run before the spine because
// it adds their results.
void WalkingAvatar::Animate(float speed, float deltaTime) {
    if (!hips) return;
    const float dt = platform::Clamp(deltaTime, 0.0f, 0.1f);
    time += dt;
    // Only the divisor for the speed and yaw rates is floored at 1 ms; a paused frame has dt 0 and
    // must not divide by it.
    const float dts = std::max(dt, 0.001f);
    const platform::Transform& body = GetTransform();

    // Motion since the last frame.
    const float yaw = BodyYaw();
    // Uses last frame's position, so it must come before previousPosition is overwritten.
    Vector3 travel = body.InverseTransformDirection(body.Position() - previousPosition);
    previousPosition = body.Position();
    float change = Wrap(yaw - lastYaw);
    lastYaw = yaw;
    // The share of the gap closed this frame, independent of the frame rate: about 0.19 at 60
    // frames a second, and 0 on a paused frame, which leaves all the filtered values alone.
    const float b = platform::Clamp01(1 - std::exp(-13 * dt));
    // The limit keeps a sudden speed change from throwing the body: 1 m/s gained within 1/60 s
    // would read as 60 m/s2 and counts as 11.
    acceleration += b * (platform::Clamp((speed - previousSpeed) / dts, -11.0f, 11.0f) - acceleration);
    previousSpeed = speed;
    gait += b * (platform::Clamp01(speed / 1.23f) - gait);
    lean += b * (0.43f * acceleration - lean);
    // One full turn a second counts as 1, so turning at 90 degrees a second settles at 0.25.
    turn += b * (platform::Clamp(change / dts / 360, -1.0f, 1.0f) - turn);
    // A jump of more than 0.4 m or 80 degrees is a cut, not a step.
    const bool warp = std::fabs(change) > 80 || travel.x * travel.x + travel.z * travel.z > 0.16f;
    // Height is left out of the test, so a purely vertical move is no cut. The motion is zeroed
    // before Footfalls gets it, and the flag alone tells it and SampleRhythm about the jump.
    if (warp) {
        turn = pivot = change = 0;
        travel = {};
    }
    // Unlike turn this has no sign: it reaches 1 for turning at 250 degrees a second or faster,
    // either way.
    pivot += b * (std::min(std::fabs(change) / std::max(250 * dt, 0.01f), 1.0f) - pivot);

    Footfalls(speed, travel, yaw, change, dt, warp);
    const float breath = std::sin(1.76f * time);
    Bearing(dt, yaw, breath);
    SampleRhythm(dt, warp);

    const float phi = Tau * cycle;
    // Turning on the spot moves the hips too, at up to half the strength of a full walk.
    const float q = std::max(gait, 0.5f * pivot);
    const float shoeSide = 0;  // the laced pair leans the body toward the worked side
    const float tieDip = shoeAction && workingShoe > 1
                             ? platform::Pulse(Window(0.079f, 0.164f, gestureTime), Window(0.199f, 0.29f, gestureTime))
                             : 0.0f;
    for (Side& side : sides) PlaceFoot(side, yaw, dt);

    // Hips.
    const float sway = std::sin(phi) * (0.024f * q + 0.032f * pivot * (1 - Window(0.018f, 0.58f, gait)));
    const float x = 0.046f * shoeSide * shoeWeight + sway + swayAtRest + 0.214f * LowerToRack + Changing.hips.x;
    const float z = 0.012f * tieDip + 0.0062f * sink * (1 - gait) - 0.184f * crouch - 0.028f * LowerToRack +
                    Changing.hips.z;
    // Squared below, so the hips dip twice a cycle, by up to 30 mm, and stand highest when the
    // sway is at its widest on either side.
    const float bob = std::cos(phi) * q;
    float y = 0.906f + (nextShoe <= 1 ? -0.018f : 0.013f) * gait + 0.003f * breath - 0.03f * bob * bob -
              0.445f * crouch - 0.265f * LowerToRack - 0.012f * tieDip + Changing.hips.y;
    // No higher than the legs reach: a minimum smoothed over a width r while walking.
    const float r = 0.028f * Window(0.24f, 0.91f, gait);
    for (const Side& side : sides) {
        const float vx = side.ankleTarget.x - x - side.thigh->LocalPosition().x, vz = side.ankleTarget.z - z;
        // The highest hips from which this leg still reaches its ankle. The root of 0.70644 is
        // 0.8405 m, just short of the two bones' 0.842 m, so the knee keeps a slight bend. With
        // the ankle 0.075 m up and 0.3 m ahead of the joint, t is about 0.86 and pulls the
        // standing 0.906 down.
        const float t = side.ankleTarget.y + std::sqrt(std::max(0.70644027f - vx * vx - vz * vz, 0.01f));
        const float over = std::max(r - std::fabs(t - y), 0.0f);
        // Where y and t are equal the result lies r/4 below both, 7 mm at full walk, so the hips
        // ease into the limit without a kink. Standing still r is 0 and this is a plain minimum.
        y = std::min(y, t) - over * over / (4 * std::max(r, 1e-5f));
    }
    const Vector3 pelvis{x, y, z};
    hips->SetLocalPosition(pelvis);

    // Spine and head.
    const float o = 3.2f * turn + accents[0] - 1.79f * balance - 1.75f * std::sin(phi) * q;
    // The spine's z axis points up, so t twists the shoulders about the vertical while o, used as
    // the y angle, leans them sideways.
    const float t = 5 * turn + accents[1] + shoulderTurn - 4.9f * std::cos(phi) * gait;
    spine->SetLocalRotation(Quaternion::Euler(4.47f * tieDip + 7 * reach + 67 * crouch + lean + 3 * gait +
                                                  0.55f * breath + accents[2] + inclination,
                                              2 * shoeSide * shoeWeight + o, 4 * shoeSide * shoeWeight + t));
    // The head takes back 0.6 of the spine's lean and 0.8 of its twist, so the face stays nearly
    // steady: a twist of 5 degrees leaves about 1.
    head->SetLocalRotation(Quaternion::Euler(0.72f * q * std::sin(2 * phi - 0.8f) + 16 * crouch + 12 * reach + accents[3] +
                                                 nod * sink + 2 - 2 * gait - 0.5f * breath - 0.45f * lean,
                                             -0.6f * o,
                                             sink * scan - 0.8f * t + (11 - 6 * sink) * turn + 2 * std::sin(0.9f * time)));

    DerbyPair* pair = boots.Get();
    if (pair && shoeAction) {
        // The shoulders bank toward the shoe going on, the head a little with them.
        const float bank = DerbyPair::ShoulderBank(workingShoe, gestureTime);
        // Both banks turn about world axes on top of the pose just set, so they must follow the
        // local rotations, which would otherwise overwrite them.
        spine->SetRotation(Quaternion::AngleAxis(bank, Vector3::Up()) * spine->Rotation());
        head->SetRotation(Quaternion::AngleAxis(0.62f * bank, body.Forward()) * head->Rotation());
    }

    // Blink: 0.122 s shut, the next 3.4 +- 1.17 s after.
    if (time > nextBlink + 0.122f) nextBlink = time + 3.4f + 1.17f * std::sin(4.31f * nextBlink);
    // The old blink time feeds the sine that spaces the next one, so the gaps vary between 2.23
    // and 4.57 s without a random generator.
    const bool closed = time >= nextBlink;
    // The objects are switched only when their state differs from the one wanted, not every frame.
    if ((lids && lids->ActiveSelf() != closed) || (eyes && eyes->ActiveSelf() == closed)) {
        if (eyes) eyes->SetActive(!closed);
        if (lids) lids->SetActive(closed);
    }

    if (dt > 0)
        satchelSwing = Vector3::SmoothDamp(satchelSwing,
                                           {3 * gait * std::sin(2 * phi - 0.5f) - 0.35f * acceleration, -o - 4 * turn,
                                            4 * turn - 0.52f * t},
                                           satchelVelocity, 0.1f, 160, dt);

    for (Side& side : sides) BendKnee(side, pelvis);
    // Runs after BendKnee because the shoes and socks follow the ankles as posed this frame.
    if (pair)
        for (Side& side : sides)
            pair->Follow(*side.ankle, side.sock ? side.sock->GetComponent<platform::MeshFilter>() : nullptr, side.sign,
                         CompletedShoes(), workingShoe, shoeAction ? gestureTime : 0, gait, side.phase, leftLead);

    for (Side& side : sides) {
        const float sigma = static_cast<float>(side.sign);
        const float phase = Tau * side.phase;
        // The left arm, the one with sigma below 1, takes only 0.78 of the reach, so the two arms
        // do not move alike.
        ArmCarriage(side, phase, gait * std::cos(phase - 0.17f), (sigma < 1 ? 0.78f : 1.0f) * reach, breath, dt);
        // Comes after ArmCarriage, whose arm pose it starts from and replaces. The two sines have
        // a different offset on each side, so the hands do not waver in step.
        if (raised > 0) {
            // The blessing: both hands rise in a forward arc and come down again.
            const float G = std::sin(0.719f * sigma + 1.37f * time), w = std::sin(0.32f * sigma + 2.03f * time);
            const Vector3 s = spine->Position();
            // Runs up and back down: progress 0.25 gives 0.5, 0.5 gives 1 and 0.75 gives 0.5
            // again, so the hands come down along the path they rose on.
            const float e = 2 * std::min(gestureTime, 1 - gestureTime);
            const float I = platform::Smooth01(platform::Clamp01(e));
            const float H = Window(0.16f, 0.83f, I);
            const Vector3 high = s + body.Rotation() * Vector3{(0.191f + 0.0027f * G) * sigma,
                                                               0.663f + 0.0046f * sigma + 0.0038f * w,
                                                               0.23f + 0.0087f * sigma + 0.0026f * G};
            const Vector3 low = s + body.TransformDirection({0.276f * sigma, -0.199f, 0.047f});
            // The sine adds a forward bulge of 0.202 m halfway up and nothing at either end, so
            // the hands arc out in front of the body.
            const Vector3 goal = low + (high - low) * I + body.Forward() * (0.202f * std::sin(platform::Pi * I));
            const Vector3 pole = body.TransformDirection({0.471f * sigma + ((0.144f + 0.007f * G) * sigma - 0.471f * sigma) * H,
                                                          -0.957f - 0.043f * H, -0.43f + 1.31f * H});
            const Vector3 handBack = body.TransformDirection({((0.447f + 0.025f * G - 1) * H + 1) * sigma, 0, 1.167f * H - 0.167f});
            // The window is 0 at both ends of the gesture and 1 for progress 0.075 to 0.925.
            side.hand.Reach(goal, pole, handBack, 0.34f, Window(0, 0.15f, e), 0.295f + (0.068f + 0.013f * G - 0.295f) * H);
        }
        // The laced pair has its own finger work; Shoelaces stands in only when that does not run
        // and the body is crouched.
        if (pair && shoeAction) pair->Fingers(side.hand, body, workingShoe, gestureTime, side.shin->Position(), shoeOrder);
        else if (crouch > 0) Shoelaces(side);
        if (dt > 0) {
            side.fringe = Vector2::SmoothDamp(side.fringe,
                                              {14 * gait * std::cos(phase) - 0.78f * acceleration,
                                               (2.7f / 0.022f) * sway - 8 * turn},
                                              side.fringeVelocity, 0.135f, 250, dt);
            // The sway is held to 7 degrees, less than the 11 degree offset, so each side keeps
            // its own direction: -18 to -4 on the right, 4 to 18 on the left.
            const float swing = platform::Clamp(side.fringe.y, -7.0f, 7.0f) - 11 * sigma;
            // Front and rear are capped so they stay at least 7 degrees off the vertical on their
            // own side: with fringe.x at 10 the front hangs at -22 and the rear at 7, with -10 at
            // -7 and 22.
            if (side.front) side.front->SetLocalRotation(Quaternion::Euler(std::min(-side.fringe.x, 5.0f) - 12, swing, 0));
            if (side.rear) side.rear->SetLocalRotation(Quaternion::Euler(12 - std::min(side.fringe.x, 5.0f), swing, 0));
        }
    }
    SettleNeck();
}

// Works out the resting posture that the spine, head and arms add afterwards. Two weights matter:
// sink says the body is unoccupied and stays up while walking, idle also fades out with walking or
// turning. A zero step keeps the last posture.
void WalkingAvatar::Bearing(float dt, float yaw, float breath) {
    if (dt <= 0) return;
    // Settles in about 0.4 s when left alone, roused in about 0.16 s.
    const bool free = Unoccupied && !shoeAction;
    loose = platform::MoveTowards(loose, free ? 1.0f : 0.0f, (free ? 2.4f : 6.4f) * dt);
    sink = platform::Smooth01(platform::Clamp01(loose));
    const float idle = sink * (1 - Window(0.04f, 0.6f, gait)) * (1 - Window(0.054f, 0.7f, pivot));
    // The sum swings well beyond 1 either way, so the clamp below holds the weight on one leg for
    // a while before it shifts to the other.
    const float s = 0.29f - 1.43f * (std::sin(0.61f * time - 0.8f) + 0.34f * std::sin(1.27f * time + 0.62f));
    balance = Approach(balance, platform::Clamp(s, -1.0f, 1.0f) * idle, 3.85f, dt);
    swayAtRest = 0.029f * balance;
    inclination = (1.51f + 0.27f * breath) * idle;
    // The head and shoulders turn ahead of the body. With Heading 90 degrees away the lead stops
    // at 42, which adds about 15 degrees to the head's scan and 4 to the shoulders.
    walkingLead = platform::MoveTowards(walkingLead, Steering ? platform::Clamp(Wrap(Heading - yaw), -42.0f, 42.0f) : 0.0f,
                                        243 * dt);
    shoulderTurn = (2.9f + 1.34f * std::sin(0.951f * time)) * idle - 0.85f * balance + 0.092f * sink * walkingLead;

    // The head turns and nods toward a point ahead within reach of attention.
    const Vector3 v = GetTransform().InverseTransformPoint(LookToward) - Vector3{0, 1.59f, 0};
    const float d = v.Magnitude();
    // A zero LookToward means no target. Otherwise attention is full within 1 m of head height and
    // gone at 2.11 m.
    const float near = LookToward.SqrMagnitude() < 1e-10f ? 0.0f : 1 - Window(1, 2.11f, d);
    // The cosine of the angle off straight ahead: the window below gives full attention within
    // about 30 degrees and none beyond about 82, so a point behind is ignored.
    const float f = d <= 1e-5f ? 0.0f : v.z / d;
    const float turnTo = 0.59f * std::atan2(v.x, v.z) * platform::Rad2Deg;
    // Positive is downward. The 0.1 m floor tames a point almost straight below, and the clamp to
    // 0..13 keeps the head from tipping back toward a higher one.
    const float tilt = 0.52f * std::atan2(-v.y, std::max(std::sqrt(v.x * v.x + v.z * v.z), 0.1f)) * platform::Rad2Deg;
    const float w = platform::Clamp01(idle * near * Window(0.14f, 0.87f, f));
    const float scanBase = 0.36f * walkingLead + idle * (3.24f * std::sin(1.04f * time - 0.45f) - 4.1f);
    // With w at 0 the head follows only its own wandering; as w rises it moves over to the target,
    // and the damping hides the change.
    scan = platform::SmoothDamp(scan, scanBase + w * (platform::Clamp(turnTo, -22.0f, 22.0f) - scanBase), scanVelocity, 0.112f,
                                193, dt);
    const float rest = 3.78f - 0.57f * breath;
    const float nodBase = rest + (1.58f - rest) * platform::Clamp01(gait);
    nod = platform::SmoothDamp(nod, nodBase + w * (platform::Clamp(tilt, 0.0f, 13.0f) - nodBase), nodVelocity, 0.168f, 97, dt);
}

// Blends a direct swing, taken straight from the gait phase, with a damped one that has weight and
// lag. An unoccupied body uses the damped one fully. The wrist and hip steps at the end apply only
// when sink is above 0.
void WalkingAvatar::ArmCarriage(Side& side, float phase, float swing, float lift, float breath, float dt) {
    const float sigma = static_cast<float>(side.sign);
    if (dt > 0) {
        side.forward = platform::SmoothDamp(side.forward, gait * std::cos(phase + 0.07f + 0.34f * strideWeight),
                                            side.momentum, 0.078f, 15, dt);
        side.effort = Approach(side.effort, gait, 9.4f, dt);
        side.follow = Approach(side.follow, side.forward, 16, dt);
    }
    const float d = 1.61f * std::sin(0.82f * sigma + 0.93f * time) + 0.55f * std::sin(2.36f * time - 0.32f);
    const float quiet = (1 - platform::Clamp01(reach + crouch + raised)) * Window(0.01f, 0.54f, gait);
    // A body that is occupied but walking normally still gets up to 0.837 of the damped swing;
    // reaching, crouching or raising the hands takes that away.
    const float kappa = platform::Clamp01(std::max(sink, 0.837f * quiet));
    const float g = swing + (side.forward - swing) * kappa;
    const float ge = gait + (side.effort - gait) * platform::Clamp01(sink);
    const float h = sink * (1 - 0.81f * ge);
    // How far the arm runs ahead of its slow copy; the forearm and wrist use it to trail behind
    // the upper arm.
    const float lag = side.forward - side.follow;

    side.arm->SetLocalRotation(Quaternion::Euler(
        (19 - 3.65f * sink) * g + h * (2.2f * balance * sigma - 1.58f * sigma + 5.43f + 0.81f * d) +
            accents[sigma > 0 ? 4 : 5] + 2 - 38 * lift - 46 * crouch - 67 * raised,
        -sigma * (3 * raised + 2 * ge + 6 - 6 * lift + (0.37f * breath + 0.25f * sigma + 1) * h),
        sink * (1.36f * sigma - 2.17f * balance - 2.6f * sigma * lag) - 4 * turn));
    // Peaks 0.35 radians, about 20 degrees of the cycle, after the upper arm's swing, so the elbow
    // follows the shoulder.
    const float lambda = gait * std::cos(phase - 0.52f);
    const float xf = (3.9f * lag - 4.24f * ge) * sink + (-3.1f * sigma - 10.1f - 1.1f * breath - 0.73f * d) * h +
                     6 * (lambda + platform::Clamp01(0.417f * quiet) * (side.forward - lambda)) +
                     accents[sigma > 0 ? 6 : 7] - 12 - 8 * ge - 42 * lift - 19 * crouch - 126 * raised;
    side.forearm->SetLocalRotation(
        Quaternion::Euler(xf, (1.57f * h + 19 * crouch - 5 * raised) * sigma, 0) *
        Quaternion::AngleAxis(-sigma * (81 - 32 * lift + 5 * g + (1.26f * d + 1.91f * breath + 3.81f - 7.5f * g - 2.04f * sigma) * sink),
                              forward));

    side.hand.RestWrist();
    side.hand.Curl((0.3f - 0.043f * swing + 0.21f * lift) * (1 - raised));
    platform::Transform* wrist = side.hand.wrist;
    // A busy hand keeps the plain wrist and curl set above. The hip step can be skipped as well,
    // since its push scales with sink.
    if (!wrist || sink <= 0) return;
    wrist->SetLocalRotation(Quaternion::Euler(sink * (d + 3.15f - 1.82f * side.follow),
                                              (1.73f * breath + 6.1f + 12.1f * lag) * sink * sigma, 0));
    side.tension = Approach(side.tension,
                            0.41f + 0.075f * sigma + 0.147f * std::sin(1.433f * time - 0.8f * sigma) +
                                0.13f * std::sin(0.813f * time + sigma) + 0.13f * ge + 0.19f * side.follow,
                            9.57f, dt);
    side.hand.RestingHand(side.tension, sink);

    // Keep the hand off the hip.
    const Vector3 p = wrist->TransformPoint({0.003f * sigma, -0.063f, -0.134f});
    const Vector3 v = hips->InverseTransformPoint(p);
    // How far the hand is inside its sideways limit, 0.221 m from the centre line beside the hip
    // and 0.165 m well in front or behind. A right hand at x 0.20 beside the hip is 0.021 m too
    // close.
    const float depth = 0.221f - 0.056f * Window(0.037f, 0.212f, std::fabs(v.y)) - sigma * v.x;
    if (depth <= -0.018f) return;
    // The push starts 18 mm before the limit and grows as a square, meeting the straight part at
    // 18 mm with the same slope, so the arm does not jerk when it nears the hip.
    const float soft = depth > 0.018f ? depth : (depth + 0.018f) * (depth + 0.018f) / 0.072f;
    const float push = std::min(soft, 0.064f) * sigma * sink;
    const Vector3 shoulder = side.arm->Position();
    // Swings the whole arm about the shoulder so that the hand moves outward; the elbow and wrist
    // keep their bend.
    side.arm->SetRotation(Quaternion::FromToRotation(p - shoulder, p - shoulder + hips->Right() * push) *
                          side.arm->Rotation());
}

void WalkingAvatar::LoadRhythm() { strideSamples = ReadRhythmFile(); }

std::optional<std::vector<float>> WalkingAvatar::ReadRhythmFile() {
    const auto bytes = platform::Resources::LoadBytes("Character/Stride");
    return bytes ? ReadRhythm(*bytes) : std::nullopt;
}

// Needs this frame's sink, so it runs after Bearing; the accents it leaves are added to the spine,
// head and arms later in the frame.
void WalkingAvatar::SampleRhythm(float dt, bool warp) {
    if (!strideSamples) return;
    // Tested before the time step, so a jump clears the accents even on a paused frame.
    if (warp) {
        strideWeight = 0;
        accents.fill(0);
        return;
    }
    if (dt <= 0) return;
    const bool busy = shoeAction || raised > 0 || reach > 0 || crouch > 0 || !Unoccupied;
    const float target = busy ? 0.0f : sink * Window(0.32f, 0.82f, gait) * (1 - Window(0.1f, 0.53f, pivot));
    // The accents fade out faster than they fade in, so they are soon gone when the hands are
    // needed.
    strideWeight = Approach(strideWeight, target, target > strideWeight ? 14.0f : 23.0f, dt);
    // The approach only creeps toward 0; snapping it there lets the loop below set the accents to
    // exactly 0.
    if (target == 0 && strideWeight < 0.0001f) strideWeight = 0;
    // Cycle 0.255 gives 24.48: row 24 blended 0.48 of the way to row 25. Past row 95 the index
    // wraps to row 0, which also covers a c of exactly 96.
    const float c = platform::Clamp01(Frac(cycle)) * RhythmCount;
    const int i = static_cast<int>(std::floor(c));
    const float f = platform::Clamp01(c - static_cast<float>(i));
    const std::vector<float>& s = *strideSamples;
    // Channels 0 to 2 go to the spine's lean, twist and pitch, 3 to the head's pitch, 4 and 5 to
    // the right and left upper arm, 6 and 7 to the right and left forearm. The table holds them
    // side by side, eight to a row.
    for (int j = 0; j < Components; ++j) {
        if (strideWeight == 0) {
            accents[static_cast<std::size_t>(j)] = 0;
            continue;
        }
        const float a = s[static_cast<std::size_t>((i % RhythmCount) * Components + j)];
        const float b = s[static_cast<std::size_t>(((i + 1) % RhythmCount) * Components + j)];
        accents[static_cast<std::size_t>(j)] = Approach(accents[static_cast<std::size_t>(j)], strideWeight * (a + f * (b - a)), 32, dt);
    }
}

}  // namespace devezer
