// The reading at the prayer-book desk: the reader leans over the open book, a fingertip follows
// the printed line being recited, the left hand turns a leaf, and the camera frames the page or
// the reader. The book itself (its lines, its leaf and its word marker) is the OpenSiddur.
#include <algorithm>
#include <cmath>

#include "character/BedroomWalk.h"
#include "character/WalkingAvatar.h"
#include "content/OpenSiddur.h"
#include "content/WordClock.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;

namespace {
constexpr float turnSeconds = 2.18f;
constexpr float deskX = -7.2f;           // m, the book's spine
constexpr float leanRate = 1.46f;        // posture weight per second
constexpr float maxStep = 0.06f;         // s, the longest step the posture takes at once
constexpr float unreadLine = 0.67f;      // the line position while no line is followed
constexpr float arrival = 0.36f;         // a reach below this lands on the line directly
constexpr float wideAspect = 1.28f;      // wider pictures keep room for the side note

// One hand on the page: its side, its reach and the line its fingertip follows.
struct Finger {
    ArmPose arm;
    float side;
    // Reach and line are references to the player's own members, so what the loop in AtTheBook
    // writes here carries over to the next frame, while arm is a copy.
    float& reach;
    float& line;
};
}  // namespace

// --- The page turn as an action ------------------------------------------------------------------

bool RuzuvodPlayer::StartTurn() {
    if (!printed || Destination() != Place::Desk) return false;
    int spread = 2;
    if (stage == Stage::Devezer) spread = count == 2 ? 1 : 0;
    // The clock is restarted only once the spread is prepared. A refusal returns with elapsed and
    // duration untouched, so the action under way keeps its timing.
    if (!printed->Prepare(spread)) return false;
    elapsed = 0;
    duration = turnSeconds;
    return true;
}

bool RuzuvodPlayer::Turning() const { return printed && printed->Turning(); }

void RuzuvodPlayer::SettleTurn() {
    if (printed) printed->Settle();
}

int RuzuvodPlayer::HeardWord() const { return timeline ? timeline->Word(elapsed) : 0; }

// --- The reading posture -----------------------------------------------------------------------

void RuzuvodPlayer::AtTheBook(float t) {
    if (!printed) return;
    const bool atDesk = Destination() == Place::Desk;
    // The next spread is decoded while he reads this one, not in the frame its leaf turns.
    if (atDesk) printed->ReadAhead();
    const bool turning = Turning();
    const bool active = atDesk && (Reciting() || turning);
    // After reading stops, the body keeps running until the lean and both reaches are back at
    // zero, so the posture is withdrawn gradually and not dropped in one frame.
    if (!active && deskLean <= 0 && rightReach <= 0 && leftReach <= 0) return;

    // The cap keeps a long frame from snapping the posture: at 0.06 s the lean moves by at most
    // 1.46 * 0.06, about 0.09 of its full weight.
    const float dt = std::min(ActionDelta(), maxStep);
    deskLean = platform::MoveTowards(deskLean, active ? 1.0f : 0.0f, leanRate * dt);
    const float lambda = Ease(0, 1, deskLean);

    // The spoken word on the printed page.
    float at = unreadLine;
    lineReady = false;
    int side = static_cast<int>(pageSide);
    if (Reciting() && active && line >= 0 && line < static_cast<int>(reading->size())) {
        const int word = timeline ? timeline->BookWord(timeline->Word(elapsed)) : 0;
        lineReady = printed->Follow(Spoken().key, word, followWords, side, at, wordX);
        if (!lineReady) printed->HideMarker();
    } else {
        printed->HideMarker();
    }
    // The page side changes only when the word was found, so a failed lookup leaves the head and
    // eyes on the page last read.
    if (lineReady) pageSide = static_cast<float>(side);
    // The exponential form makes the easing independent of frame rate: the remaining distance
    // halves about every 0.1 s, however many frames that takes.
    gaze += (at - gaze) * platform::Clamp01(1 - std::exp(-6.9f * dt));
    column += (pageSide - column) * platform::Clamp01(1 - std::exp(-5.62f * dt));

    const float pitchGoal = turning ? 24.7f : 21.3f + 6.97f * gaze;
    // During a turn the head swings from -5.2 to 3.2 degrees, starting slightly before the leaf
    // moves (0.306 against 0.336 in TurnLeaf) and ending with it at 0.827. Otherwise it leans
    // toward the page being read.
    const float yawGoal = turning ? -5.2f + 8.4f * Ease(0.306f, 0.827f, t) : 6 * column;
    if (dt > 0) {
        bookPitch = platform::SmoothDamp(bookPitch, pitchGoal, bookPitchRate, 0.173f, 32, dt);
        bookYaw = platform::SmoothDamp(bookYaw, yawGoal, bookYawRate, 0.156f, 71, dt);
    }

    const float b = 1.53f * std::sin(0.63f * breath) + 0.52f * std::sin(1.46f * breath);
    if (standingSpine) {
        // The lean is multiplied onto the rotation already there, so the body's pose has to be set
        // afresh before each call or the angles would add up frame after frame. At lambda 0 the
        // pose is left as it was.
        standingSpine->SetLocalRotation(standingSpine->LocalRotation() *
                                        Quaternion::Euler(lambda * (b + bookPitch), 0, 0));
        if (platform::Transform* neck = standingSpine->Find("Neck"))
            neck->SetLocalRotation(
                neck->LocalRotation() *
                Quaternion::Euler(lambda * (6.9f - 4.2f * gaze - 0.58f * b), lambda * bookYaw,
                                  lambda * ((0.55f - gaze) * 1.41f + 0.46f * std::sin(0.79f * breath))));
    }

    WalkingAvatar* avatar = walk ? walk->Avatar() : nullptr;
    Finger hands[] = {{freeArm, 1, rightReach, rightLine}, {carryArm, -1, leftReach, leftLine}};
    for (Finger& f : hands) {
        // The exact comparison holds because pageSide is assigned from an integer above and the
        // sides are whole numbers.
        const bool follows = lineReady && f.side == pageSide;
        const float goal = follows ? 1.0f : 0.0f;
        const float rate = follows ? 0.934f : (f.side < 0 && turning ? 0.773f : 0.946f);
        f.reach = platform::MoveTowards(f.reach, goal, rate * dt);
        if (f.reach <= 0 || !f.arm.upper) continue;
        // A hand starting its reach may hold a line from long ago. It can jump to the new one
        // unseen, because below 0.36 the target does not yet depend on the page: d starts to rise
        // at 0.417. Past that the fingertip glides. A withdrawing hand keeps its last line.
        if (follows) f.line = f.reach < arrival ? at : f.line + (at - f.line) * platform::Clamp01(1 - std::exp(-15.6f * dt));

        const Vector3 page = OpenSiddur::OnPaper(0.928f * f.side, f.line);
        // The arc lifts the hand most at the midpoint, d = 0.5, and is zero at both ends, so it
        // disturbs neither the resting place nor the contact with the paper.
        const float d = Ease(0.417f, 0.993f, f.reach), arc = std::sin(platform::Pi * d);
        Vector3 target{platform::LerpUnclamped(0.241f * f.side + deskX, page.x, d),
                       platform::LerpUnclamped(0.985f, page.y + 0.00097f + 0.000095f * std::sin(1.27f * breath), d) +
                           0.039f * arc,
                       platform::LerpUnclamped(2.535f, page.z, d)};
        Quaternion rotation = Quaternion::Euler(0, 180 - 18 * f.side, 0) * Quaternion::Euler(-38.4f, 0, -27.4f * f.side);
        Vector3 pole{0.815f * f.side, -0.71f, -0.273f};
        if (!active && !atDesk && avatar) {
            // Leaving the desk: the withdrawing hand travels with the body.
            const float D = 1 - Ease(0.338f, 0.984f, f.reach);
            const platform::Transform& body = avatar->GetTransform();
            const Quaternion turn = Quaternion::Slerp(Quaternion::Identity(), body.Rotation(), D);
            const Vector3 anchor{deskX, body.Position().y, 2.259f};
            const Vector3 carried = Vector3::LerpUnclamped(anchor, body.Position(), D);
            target = turn * (target - anchor) + Vector3{carried.x, body.Position().y, carried.z};
            pole = turn * pole;
            rotation = turn * rotation;
        }
        f.arm.Lead(target, pole, rotation, Ease(0, 0.715f, f.reach));
    }
    // This follows the finger loop so that the left arm's pinch is applied over what remains of
    // its withdrawal from the line.
    if (turning) TurnLeaf(t);
}

// --- The page turn -----------------------------------------------------------------------------

void RuzuvodPlayer::TurnLeaf(float t) {
    if (!printed) return;
    const float a = Ease(0.336f, 0.827f, t);
    // The leaf is bent before its axes and corner are read, so the hand is placed against this
    // frame's paper.
    printed->Bend(a);
    const Vector3 inward = printed->PageInward, normal = printed->PageNormal, corner = printed->PageCorner();
    const Vector3 k = PaperKey(PaperContact, a), v = PaperKey(PaperWrist, a);

    const float r1 = Ease(0.123f, 0.306f, t), r0 = Ease(0.555f, 0.812f, t), e = std::sin(platform::Pi * r0);
    // The grip g is fully closed at 0.333, just before the leaf starts at 0.336, and open again by
    // 0.623, while the leaf falls on alone until 0.827.
    const float o = 1 - Ease(0.535f, 0.623f, t), g = Ease(0.243f, 0.333f, t) * o, u = Ease(0.546f, 0.782f, t);

    const Vector3 leaf = corner + 0.001f * (k.x * inward + k.y * normal + k.z * Vector3::Cross(inward, normal));
    const Vector3 rest{-7.464f, 1.055f, 2.552f};
    Vector3 h = Vector3::LerpUnclamped(rest, leaf, r1);
    // Delta is the part of the approach not yet gripped. It holds the hand off the corner on the
    // way in, vanishes once the grip closes, and gives a small bulge during release, where the
    // offset scales with o * (1 - o).
    const float delta = r1 - g;
    h += Vector3{-0.033f, 0.044f, -0.031f} * (delta * o);
    h = Vector3::LerpUnclamped(h, rest, r0);
    h += Vector3{-0.074f, 0.036f, -0.087f} * e;

    const float angle = v.Magnitude();
    // The wrist key is a rotation vector: its direction is the axis and its length the angle. A
    // zero length has no axis, so it must not be divided by.
    const Quaternion unwind = angle > 0 ? Quaternion::AngleAxis((1 - u) * angle, v / angle) : Quaternion::Identity();
    const Quaternion hand = unwind * Quaternion::Euler(0, 207 + 13 * a, 0) * Quaternion::Euler(-19, 0, 34 - 29 * a);
    const Vector3 pole{-0.929f, -0.609f, -0.361f};
    // Leaving only here lets the leaf turn even when there is no arm to lead it.
    if (!carryArm.upper) return;
    const Quaternion fitted = carryArm.FitPinch(h, pole, hand, 39);
    carryArm.Pinch(h, pole, fitted, Ease(0, 0.249f, t) * (1 - Ease(0.719f, 0.994f, t)), g, 0, -1);
}

// A Catmull-Rom curve through keys spaced 0.05 apart: 0.33 gives x = 6.6, so key 6 and s = 0.6 on
// a long enough path. Values beyond the last key hold it.
Vector3 RuzuvodPlayer::PaperKey(std::span<const Vector3> path, float angle) {
    const int n = static_cast<int>(path.size());
    if (n == 0) return {};
    if (n == 1) return path[0];
    const float x = platform::Clamp(20 * angle, 0.0f, static_cast<float>(n - 1));
    // Stopping at n - 2 keeps p2 inside the path. At the very end s becomes 1, which yields the
    // last key exactly. The missing outer neighbours are replaced by the end keys.
    const int i = std::min(static_cast<int>(std::floor(x)), n - 2);
    const float s = x - static_cast<float>(i);
    const Vector3 p0 = path[static_cast<std::size_t>(std::max(i - 1, 0))], p1 = path[static_cast<std::size_t>(i)],
                  p2 = path[static_cast<std::size_t>(i + 1)], p3 = path[static_cast<std::size_t>(std::min(i + 2, n - 1))];
    return p1 + (s / 2) * (p2 - p0 + s * (2 * p0 - 5 * p1 + 4 * p2 - p3 + s * (3 * (p1 - p2) + p3 - p0)));
}

// --- The shots -----------------------------------------------------------------------------------

void RuzuvodPlayer::PrintedView() {
    if (!closeViews || !printed || !view) return;
    const float m = CameraAspect() > wideAspect ? NoteRoom() : 0;
    const float k = CardRoom();
    Vector3 eye, aim, up = Vector3::Up();
    float fov = 0;
    if (Turning()) {
        eye = {-6.854f, 1.408f, 2.557f};
        aim = {deskX - 0.096f * m, 0.941f, 2.835f};
        fov = std::max(38.8f, VerticalFor(51));
    } else {
        eye = {0.146f * column + deskX, 1.463f + 0.004f * std::sin(0.67f * breath), 2.697f};
        aim = {0.041f * column + deskX - 0.084f * m, 0.899f, 2.864f + k * ((gaze - 0.5f) * 0.109f - 0.08f)};
        // The view looks steeply down, so the room's forward direction, not its upright, sets the
        // top of the picture.
        up = Vector3::Forward();
        fov = std::max(34.4f + 7.9f * platform::Clamp01(k), VerticalFor(51));
    }
    view->GetTransform().SetPositionAndRotation(eye, Quaternion::LookRotation(aim - eye, up));
    view->SetFieldOfView(fov);
    SetFocus(0.786f, 1.269f, focus.radius);
}

void RuzuvodPlayer::ReadingShot() {
    if (!reading) return;
    // 0 none, 1 the book, 2 reader A, 3 reader B.
    int shot = 0;
    if (stage == Stage::Devezer) {
        if (count == 0) shot = line <= 3 ? 1 : 0;
        else if (count == 1) shot = line < 2 ? 1 : 2;
        else if (count == 2) shot = line >= 5 && line <= 9 ? 3 : (line == 10 || line == 11 ? 0 : 1);
    } else if (stage == Stage::Torah) {
        shot = line < 3 ? 1 : (line == 3 ? 2 : 0);
    } else {
        shot = line < 4 ? 1 : (line >= 6 ? 2 : 0);
    }
    // Zero leaves the camera wherever other code has put it.
    if (shot == 0) return;
    if (shot == 1) {
        PrintedView();
        return;
    }
    const float s = 0.015f * std::sin(0.272f * breath);
    const Vector3 eye = shot == 2 ? Vector3{-7.613f + s, 1.29f, 2.989f} : Vector3{-6.683f + s, 1.287f, 2.923f};
    const float base = shot == 2 ? 48.0f : 46.0f;
    Vector3 aim{-7.195f, 1.344f + 0.053f * platform::Clamp01(CardRoom()), 2.505f};
    if (CameraAspect() > wideAspect) aim += PictureLeft(eye, aim) * (0.086f * NoteRoom());
    PlaceCamera(eye, aim, std::max(base, VerticalFor(68)));
}

}  // namespace devezer
