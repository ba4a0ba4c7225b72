// The walk controller: Begin, the frame (mouse orbit, keys, guiding), Move with its sub-steps,
// Face, Aligned, Stop, Guide and the planning of each section.
#include "character/BedroomWalk.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "character/WalkingAvatar.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "sound/RuzuvodAudio.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector3;

namespace {
constexpr float startHeading = -43, startTilt = 15;  // degrees, the camera and the body at the start

// Route following.
constexpr float passedSqrM = 0.004f;          // a route point nearer than 6.3 cm is passed
constexpr float sectionEndSqrM = 0.00065f;    // a section ends 2.55 cm from its end
constexpr float arrivedSqrM = 0.0000148225f;  // the walk ends 3.85 mm from its destination
constexpr float stallSpeed = 0.045f;          // m/s; slower than this while guided, he is stuck
constexpr float stallSeconds = 0.45f;         // stuck this long, the walk is given up

// The sub-steps of a frame's walk.
constexpr float longestFrame = 0.125f, subStep = 1.0f / 72;

// The bathroom suite and the line through its door: outside it, just inside, and the point a
// walk out of the suite starts from.
constexpr float passageX = -3.58f;
constexpr float outsideZ = -0.215f, insideZ = -1.442f, leavingZ = -1.557f;
bool InSuite(Vector3 q) { return q.x > -5.96f && q.x < -2.56f && q.z < -1.105f; }

// The heading of a direction and the difference of two headings, in degrees.
float HeadingOf(Vector3 v) { return std::atan2(v.x, v.z) * platform::Rad2Deg; }
float Delta(float from, float to) { return platform::DeltaAngle(from, to); }

float Smooth(float x) { return platform::Smooth01(x); }
}  // namespace

// --- Begin and the frame ---------------------------------------------------------------------

void BedroomWalk::Begin(platform::Transform& sleeper, RuzuvodAudio* audio) {
    // The fields first: a bad one ends the rise before anything is made.
    ReadFields();
    if (!avatar) {
        platform::SceneObject* character = GetScene().CreateObject("Walking character", &GetTransform());
        avatar = character->AddComponent<WalkingAvatar>();
    }
    if (outfit && !avatar->outfit) avatar->outfit = std::move(outfit);
    outfit.reset();
    if (rhythm && !avatar->rhythm) avatar->rhythm = std::move(rhythm);
    rhythm.reset();
    avatar->Initialize(sleeper);
    avatar->Steps = audio;
    body = Owner().GetComponent<platform::CharacterController>();
    if (body) {
        body->SetEnabled(false);
        Owner().SetLayer(platform::Physics::IgnoreRaycastLayer);
        body->SetHeight(1.77f);
        body->SetCenter({0, 0.885f, 0});
        body->SetRadius(Radius);
        body->SetSkinWidth(0.02f);
        body->SetSlopeLimit(42);
        body->SetStepOffset(0.09f);
        body->SetMinMoveDistance(0);
        body->SetEnabled(true);
    }
    lens = view ? view->Owner().GetComponent<platform::Camera>() : nullptr;
    if (lens) lens->SetNearClipPlane(0.035f);
    yaw = startHeading;
    pitch = startTilt;
    avatar->GetTransform().SetRotation(Quaternion::Euler(0, startHeading, 0));
    avatar->PlantAfterCut();
    // The camera jumps to its place behind him at once.
    boom.Reset(startHeading, 1.002f, 2.226f);
    Frame(1);
    SetEnabled(true);
}

void BedroomWalk::ReadFields() {
    if (fieldsRead) return;
    fieldsRead = true;
    // A field keeps what he carries off the furniture; without it he carries it without that
    // care, and the walk and the morning go on.
    auto read = [](std::unique_ptr<CarryRoom>& field, const char* path, bool atSide) {
        try {
            field = std::make_unique<CarryRoom>(CarryRoom::Load(path, atSide));
        } catch (const platform::InvalidDataError& e) {
            platform::Log::Warning(std::string("He carries without keeping clear of the furniture. ") + e.what());
        }
    };
    read(carry, "Interiors/BasinWalk", false);
    read(caseRoom, "Interiors/BagWalk", true);
}

void BedroomWalk::Prepare(std::shared_ptr<platform::Model> given) {
    outfit = std::move(given);
    rhythm = WalkingAvatar::ReadRhythmFile();
    ReadFields();
    try {
        WalkingAvatar::Wardrobe(outfit);
    } catch (const std::exception&) {
        // Begin reads the wardrobe again and reports it when he stands up, as without this.
    }
}

void BedroomWalk::Start() {
    if (!body) body = Owner().GetComponent<platform::CharacterController>();
    if (avatar) return;
    // Run by itself, the component builds its own body; with nothing to build it from, it rests.
    if (previewModel) Begin(*previewModel, Owner().AddComponent<RuzuvodAudio>());
    else SetEnabled(false);
}

const CarryRoom* BedroomWalk::LoadSpace() const {
    if (holdingBasin) return carry.get();
    if (avatar && avatar->Carrying()) return caseRoom.get();
    return nullptr;
}

void BedroomWalk::Update() {
    const float dt = platform::Time::Delta();
    if (paused || dt <= 0) return;
    const platform::InputState& input = platform::Input::Current();

    // The mouse orbit.
    const bool held = input.MousePresent() && (input.GetMouseButton(0) || input.GetMouseButton(1));
    if (held && dragging && !inspectSink && !inspectShoes && !reading) {
        const platform::Vector2 d = input.MouseDelta();
        if (d.SqrMagnitude() > 0.01f && guiding) TakeTheLook();
        yaw += 0.18f * d.x;
        pitch = platform::Clamp(pitch - 0.15f * d.y, 4.0f, 52.0f);
    }
    dragging = held;

    if (locked) {
        Stop();
        return;
    }

    // Keys, else the window's move vector; a player who walks takes over from a guided walk.
    Vector3 m{};
    if (input.KeyboardPresent()) {
        using platform::Key;
        auto key = [&](Key a, Key b) { return input.GetKey(a) || input.GetKey(b) ? 1.0f : 0.0f; };
        m = {key(Key::D, Key::RightArrow) - key(Key::A, Key::LeftArrow), 0,
             key(Key::W, Key::UpArrow) - key(Key::S, Key::DownArrow)};
    }
    if (m.SqrMagnitude() < 1e-10f) m = windowMove;
    if (guiding && m.SqrMagnitude() >= 1e-10f) Stop();
    if (m.SqrMagnitude() > 1) m = m.Normalized();
    const float viewHeading = view ? view->EulerAngles().y : 0;
    const Vector3 worldMove = Quaternion::Euler(0, viewHeading, 0) * m;

    if (!guiding) {
        Move(worldMove, dt);
        return;
    }
    const platform::Scene& scene = GetScene();
    const Vector3 here = GetTransform().Position();
    // A route point he can see past, or one already reached, is passed.
    while (route.size() >= 2 &&
           (Clear(scene, here, route[1]) || Flat(route[0] - here).SqrMagnitude() < passedSqrM))
        route.erase(route.begin());
    Vector3 g = Flat(route.front() - here);
    if (!thresholds.empty() && g.SqrMagnitude() < sectionEndSqrM) {
        GuideSection();
        g = Flat(route.front() - here);
    }
    if (avatar) {
        avatar->Goal = route.front();
        avatar->HasGoal = true;
    }
    if (g.SqrMagnitude() < arrivedSqrM && thresholds.empty()) {
        speed = 0;
        velocity = {};
        if (arriveLooking.SqrMagnitude() > 0) Face(arriveLooking, dt);
        if (Aligned(arriveLooking)) Stop();
        return;
    }
    Vector3 v = g;
    float pace = 1;
    Vector3 gaze = v;
    if (curve.Active()) v = curve.Aim(here, speed, gaze, pace);
    if (!held && !freeLook) AutoTurn(gaze, dt);
    // The carry shot goes slower east of the bedroom's middle.
    if (carryShot) pace *= 0.728f + 0.272f * Smooth((here.x + 1.22f) / -0.764f);
    Move(v.Normalized() * std::min(pace, std::min(v.Magnitude() / 0.211f, 1.0f)), dt);
    if (carryShot) carryCamera.Advance(Flat(GetTransform().Position() - here).Magnitude());
}

// --- Move ------------------------------------------------------------------------------------

void BedroomWalk::Move(Vector3 input, float dt) {
    platform::Transform& self = GetTransform();
    const Vector3 p0 = self.Position();
    const float e = input.SqrMagnitude();
    const Vector3 direction = input.Normalized();
    const Vector3 forward = avatar ? Flat(avatar->GetTransform().Forward()) : Vector3::Forward();
    const bool bag = avatar && avatar->Carrying();

    // How far he faces where he is asked to go: full speed only when facing it.
    const float facing = e > 0.0001f ? Vector3::Dot(direction, forward) : 1.0f;
    float k = 0.004f + 0.996f * Smooth((facing - 0.679f) / 0.314f);
    if (holdingBasin) k *= 0.78f;
    else if (bag) k *= 0.874f;
    float stride = 1.42f;
    bool turnAround = false;
    if (e > 0.0001f) {
        // Going back into the bedroom with the bag from its east end he walks backwards a few
        // steps, still facing the room's back wall.
        turnAround = bag && p0.x > 1.536f && p0.z < 0.729f && input.z > 0.027f && forward.z < -0.63f;
        if (turnAround) k = 0.454f;
        stride = avatar ? avatar->AvailableStride(direction) : 1.42f;
    }
    const bool lastLeg = guiding && route.size() == 1 && thresholds.empty();
    const CarryRoom* load = LoadSpace();

    float r = std::min(dt, longestFrame);
    while (r > 0.00001f) {
        const float h = std::min(r, subStep);
        const Vector3 here = self.Position();
        const Vector3 flatVelocity = Flat(velocity);
        float a = e < 0.01f || Vector3::Dot(input, flatVelocity) < 0 ? 7.88f : 4.74f;
        if (holdingBasin) a = 2.48f;
        // Into the bathroom suite every load goes slower.
        const float w = Smooth((here.x + 2.17f) / -0.62f) * Smooth((here.z + 0.712f) / -0.498f);
        float top = holdingBasin ? 1.386f : bag ? 1.347f : 1.296f;
        top += w * (1.01f - top);
        const float target = std::min(stride, k * top);
        Vector3 n = Vector3::MoveTowards(flatVelocity, input * target, a * h);
        if (guiding && !route.empty()) {
            const float d = Flat(route.front() - here).Magnitude();
            float limit;
            if (lastLeg) {
                const float braking = holdingBasin ? 1.82f : bag ? 2.72f : 3.27f;
                const float c = 0.167f + 0.5f * braking * h;
                limit = std::sqrt(2 * braking * std::max(d - 0.00125f, 0.0f) + c * c) - c;
            } else {
                limit = std::sqrt(15.4f * d);
            }
            if (n.Magnitude() > limit) n = n.Normalized() * limit;
        }
        if (load) n = load->Approach(here, forward, n, h);
        const float fall = body && body->IsGrounded()
                               ? -1.1f
                               : std::max(velocity.y + platform::Physics::Gravity.y * h, -18.0f);
        velocity = n + Vector3{0, fall, 0};
        if (body && body->IsActiveAndEnabled()) {
            const platform::CollisionFlags touched = body->Move(velocity * h);
            if (platform::Any(touched & platform::CollisionFlags::Sides)) {
                // Against a wall the velocity becomes what was actually made.
                const Vector3 made = Vector3::ClampMagnitude(Flat(self.Position() - here) / h, target);
                velocity = made + Vector3{0, velocity.y, 0};
            }
        } else {
            self.SetPosition(here + Flat(velocity) * h);
        }
        r -= h;
    }

    if (e <= 0.0001f) {
        if (avatar) avatar->Steering = false;
        shoulderSpeed = 0;
    } else {
        Vector3 f = input;
        if (lastLeg && arriveLooking.SqrMagnitude() > 0.0001f) {
            // Turning toward the arrival look over the last 0.372 m.
            const float d = Flat(route.front() - self.Position()).Magnitude();
            const float phi = platform::Clamp(Vector3::SignedAngle(input, arriveLooking, Vector3::Up()), -32.0f, 32.0f);
            f = Quaternion::AngleAxis(Smooth(1 - d / 0.372f) * phi, Vector3::Up()) * input;
        }
        if (turnAround) f = {0, 0, -1};
        Face(f, dt);
    }
    speed = Flat(self.Position() - p0).Magnitude() / dt;
    if (guiding && speed < stallSpeed && facing > 0.886f) {
        stalled += dt;
        if (stalled > stallSeconds) Stop();
    } else {
        stalled = 0;
    }
}

// --- Facing ----------------------------------------------------------------------------------

void BedroomWalk::Face(Vector3 forward, float dt) {
    if (dt <= 0 || forward.x * forward.x + forward.z * forward.z < 0.0000001f || !avatar) return;
    platform::Transform& turned = avatar->GetTransform();
    const float target = HeadingOf(forward);
    const float current = turned.EulerAngles().y;
    avatar->Steering = true;
    avatar->Heading = target;
    const float delta = Delta(current, target);
    // Turning acceleration and top turning speed.
    float alpha = 842, omega = 146 + 18 * Smooth((speed - 0.1f) / 0.87f);
    if (holdingBasin) alpha = 625, omega = 127;
    else if (avatar->Carrying()) alpha = 756, omega = 141;
    const float side = delta >= 0 ? 1.0f : -1.0f;
    const float wanted = side * std::min(omega, std::sqrt(1.84f * alpha * std::fabs(delta)));
    shoulderSpeed = platform::MoveTowards(shoulderSpeed, wanted, alpha * dt);
    float step = side * platform::Clamp(side * shoulderSpeed * dt, 0.0f, std::fabs(delta));
    if (const CarryRoom* load = LoadSpace(); !locked && std::fabs(step) > 0.0001f && load && body)
        step = load->Pivot(*body, current, step, dt);
    turned.SetRotation(Quaternion::Euler(0, current + step, 0));
    if (std::fabs(step - delta) < 0.01f) shoulderSpeed = 0;
}

bool BedroomWalk::Aligned(Vector3 toward) const {
    if (!avatar) return true;
    if (!avatar->Grounded() || speed > 0.009f) return false;
    if (toward.x * toward.x + toward.z * toward.z < 0.000001f) return true;
    return std::fabs(Vector3::SignedAngle(Flat(avatar->GetTransform().Forward()), Flat(toward), Vector3::Up())) < 0.097f;
}

// --- Guided walks ----------------------------------------------------------------------------

void BedroomWalk::Stop() {
    EndCarryShot();
    freeLook = false;
    guiding = false;
    if (avatar) {
        avatar->HasGoal = false;
        avatar->Steering = false;
    }
    route.clear();
    curve.ClearPath();
    thresholds.clear();
    stalled = 0;
    speed = 0;
    velocity = {};
}

void BedroomWalk::Guide(Vector3 destination, Vector3 look) {
    Stop();
    arriveLooking = Flat(look);
    goal = Flat(destination);
    // The camera's preset for the view being entered.
    if (shoes > 0.55f) yaw = 232 + 54 * platform::Clamp01(detailWeight);
    else if (inspection > 0.55f) yaw = 240;
    else if (book > 0.55f) yaw = -38;
    autoTurn = 0;
    cameraDirection = 0;
    newGuide = true;

    const platform::Scene& scene = GetScene();
    const Vector3 p = GetTransform().Position();
    auto floor = [&](float x, float z) { return Vector3{x, p.y, z}; };
    // Into or out of the bathroom suite along the line through its door, when that is free.
    if (InSuite(p) != InSuite(destination) && Clear(scene, floor(passageX, outsideZ), floor(passageX, insideZ))) {
        if (InSuite(destination)) {
            if (!(p.x >= -4.32f && p.x <= -2.7f && p.z <= outsideZ)) thresholds.push_back(floor(passageX, outsideZ));
            thresholds.push_back(floor(passageX, insideZ));
        } else {
            if (p.x < -3.795f || p.x > -3.36f) thresholds.push_back(floor(passageX, leavingZ));
            if (p.z < -1.09f) thresholds.push_back(floor(passageX, outsideZ));
        }
    }
    // The bag goes out by the hallway.
    if (avatar && avatar->Carrying() && destination.x < -8.1f && destination.z < 0.2f && !InSuite(destination))
        CaseWaypoints(p, [&](float x, float z) { thresholds.push_back(floor(x, z)); });
    thresholds.push_back(floor(destination.x, destination.z));
    GuideSection();

    const Vector3 flat = Flat(p) - Vector3{-0.87f, 0, -0.54f};
    carryShot = curve.Active() && holdingBasin && showCarry && flat.SqrMagnitude() < 0.14f * 0.14f &&
                std::fabs(Delta(yaw, -43)) < 11 && std::fabs(pitch - 15) < 5;
    if (carryShot && lens) carryCamera.Start(*lens, notesMargin);
}

void BedroomWalk::GuideSection() {
    if (thresholds.empty()) return;
    const Vector3 end = thresholds.front();
    thresholds.pop_front();
    route.clear();
    const platform::Scene& scene = GetScene();
    const Vector3 from = GetTransform().Position();
    // A doorway curve, else a straight line, else the grid; when the search finds no way he heads
    // straight for the end and the stall gives the walk up.
    if (!curve.Plot(scene, from, end) && !Clear(scene, from, end)) ApartmentPath::Find(scene, from, end, route);
    route.push_back(end);
    guiding = true;
}


}  // namespace devezer
