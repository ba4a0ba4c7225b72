#include "character/BedroomWalk.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "character/WalkingAvatar.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"

namespace devezer {

using platform::Vector3;

namespace {
// The plain guided walk: at a steady pace along the planned route through the capsule, then
// turned to look. The walking body's own pace, the doorway curves and the clearance of what he
// carries take its place once the walking body stands.
constexpr float guidedSpeed = 1.1f;  // m/s
constexpr float arrivedM = 0.002f;
constexpr float passedSqrM = 0.004f;        // a route point nearer than 6.3 cm is passed
constexpr float sectionEndSqrM = 0.00065f;  // a section ends 2.55 cm from its end
constexpr float groundSpeed = 1.1f;         // m/s pressed into the floor while walking
constexpr float stallSpeed = 0.045f;        // m/s; slower than this while guided, he is stuck
constexpr float stallSeconds = 0.45f;       // stuck this long, the walk is given up

// The capsule of the sweep test: a little wider than the walking capsule, clear of the floor.
constexpr float sweepRadius = 0.302f, sweepFoot = 0.35f, sweepHead = 1.43f;

// The bathroom suite and the line through its door: outside it, just inside, and the point a
// walk out of the suite starts from.
constexpr float passageX = -3.58f;
constexpr float outsideZ = -0.215f, insideZ = -1.442f, leavingZ = -1.557f;
bool InSuite(Vector3 q) { return q.x > -5.96f && q.x < -2.56f && q.z < -1.105f; }
}  // namespace

void BedroomWalk::Begin(platform::Transform& sleeper, RuzuvodAudio* audio) {
    if (!avatar) {
        platform::SceneObject* character = GetScene().CreateObject("Walking character", &GetTransform());
        avatar = character->AddComponent<WalkingAvatar>();
    }
    avatar->Initialize(sleeper);
    avatar->Steps = audio;
    if (auto* capsule = Owner().GetComponent<platform::CharacterController>()) {
        capsule->SetEnabled(false);
        Owner().SetLayer(platform::Physics::IgnoreRaycastLayer);
        capsule->SetHeight(1.77f);
        capsule->SetCenter({0, 0.885f, 0});
        capsule->SetRadius(0.29f);
        capsule->SetSkinWidth(0.02f);
        capsule->SetSlopeLimit(42);
        capsule->SetStepOffset(0.09f);
        capsule->SetMinMoveDistance(0);
        capsule->SetEnabled(true);
    }
    avatar->GetTransform().SetRotation(platform::Quaternion::Euler(0, -43, 0));
    avatar->PlantAfterCut();
    SetEnabled(true);
}

bool BedroomWalk::Aligned(Vector3 toward) const {
    const Vector3 flat = Flat(toward);
    if (!avatar || flat.SqrMagnitude() < 1e-8f) return true;
    const Vector3 forward = Flat(avatar->GetTransform().Forward());
    return std::fabs(Vector3::SignedAngle(forward, flat, Vector3::Up())) < 0.097f;
}

void BedroomWalk::Face(Vector3 forward, float dt) {
    const Vector3 flat = Flat(forward);
    if (dt <= 0 || flat.SqrMagnitude() < 1e-8f || !avatar) return;
    avatar->GetTransform().LookAt(avatar->GetTransform().Position() + flat);
}

void BedroomWalk::Guide(Vector3 destination, Vector3 look) {
    Stop();
    goal = Flat(destination);
    arrive = Flat(look);
    const Vector3 p = GetTransform().Position();
    auto floor = [&](float x, float z) { return Vector3{x, p.y, z}; };
    // Into or out of the bathroom suite along the line through its door, when that is free.
    if (InSuite(p) != InSuite(destination) &&
        Clear(GetScene(), floor(passageX, outsideZ), floor(passageX, insideZ))) {
        if (InSuite(destination)) {
            if (!(p.x >= -4.32f && p.x <= -2.7f && p.z <= outsideZ))
                thresholds.push_back(floor(passageX, outsideZ));
            thresholds.push_back(floor(passageX, insideZ));
        } else {
            if (p.x < -3.795f || p.x > -3.36f) thresholds.push_back(floor(passageX, leavingZ));
            if (p.z < -1.09f) thresholds.push_back(floor(passageX, outsideZ));
        }
    }
    thresholds.push_back(floor(goal.x, goal.z));
    GuideSection();
}

void BedroomWalk::GuideSection() {
    if (thresholds.empty()) return;
    const Vector3 end = thresholds.front();
    thresholds.pop_front();
    route.clear();
    const Vector3 from = GetTransform().Position();
    // When the search finds no way, he heads straight for the end and the stall ends the walk.
    if (!Clear(GetScene(), from, end)) ApartmentPath::Find(GetScene(), from, end, route);
    route.push_back(end);
    guiding = true;
}

void BedroomWalk::LookAround(platform::Vector2 delta) {}

void BedroomWalk::RestoreOrbit(float heading, float tilt, float high, float length) {}

void BedroomWalk::Stop() {
    guiding = false;
    speed = 0;
    stalled = 0;
    route.clear();
    thresholds.clear();
}

void BedroomWalk::Update() {
    const float dt = platform::Time::Delta();
    if (!guiding || paused || dt <= 0 || route.empty()) return;
    const Vector3 here = GetTransform().Position();
    // A route point already reached, or one he can see past, is passed.
    while (route.size() >= 2 &&
           (Flat(route[0] - here).SqrMagnitude() < passedSqrM || Clear(GetScene(), here, route[1])))
        route.erase(route.begin());
    Vector3 offset = Flat(route.front() - here);
    if (!thresholds.empty() && offset.SqrMagnitude() < sectionEndSqrM) {
        GuideSection();
        offset = Flat(route.front() - here);
    }
    const float step = guidedSpeed * dt;
    const float left = offset.Magnitude();
    if (thresholds.empty() && route.size() == 1 && left <= std::fmax(step, arrivedM)) {
        MoveBody(offset);
        Face(arrive, 1);
        Stop();
        return;
    }
    MoveBody(left > step ? offset * (step / left) : offset);
    speed = Flat(GetTransform().Position() - here).Magnitude() / dt;
    stalled = speed < stallSpeed ? stalled + dt : 0;
    if (stalled > stallSeconds) Stop();
}

void BedroomWalk::MoveBody(Vector3 motion) {
    platform::CharacterController* capsule = Owner().GetComponent<platform::CharacterController>();
    if (capsule && capsule->IsActiveAndEnabled()) {
        capsule->Move(motion + Vector3{0, -groundSpeed * platform::Time::Delta(), 0});
        return;
    }
    // Without a capsule nothing holds the man up, so only the level part is made.
    GetTransform().SetPosition(GetTransform().Position() + Flat(motion));
}

bool BedroomWalk::Clear(const platform::Scene& scene, Vector3 a, Vector3 b) {
    const Vector3 d = Flat(b - a);
    const float length = d.Magnitude();
    if (length < 0.01f) return true;
    return !platform::Physics::CapsuleCast(scene, a + Vector3{0, sweepFoot, 0}, a + Vector3{0, sweepHead, 0},
                                           sweepRadius, d / length, length);
}

void BedroomWalk::ApartmentPath::Find(const platform::Scene& scene, Vector3 start, Vector3 end,
                                      std::vector<Vector3>& path) {
    using Cell = std::pair<int, int>;
    auto key = [](Cell c) {
        return (static_cast<std::int64_t>(c.first) << 32) ^ static_cast<std::uint32_t>(c.second);
    };
    auto at = [&](Cell c) { return Vector3{start.x + c.first * Unit, start.y, start.z + c.second * Unit}; };
    constexpr Cell edges[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

    const platform::PhysicsBatch still(scene);  // nothing moves while the grid is searched
    std::unordered_map<std::int64_t, Cell> cameFrom{{key({0, 0}), {0, 0}}};
    std::deque<Cell> queue{{0, 0}};
    while (!queue.empty() && cameFrom.size() < MaxCells) {
        const Cell c = queue.front();
        queue.pop_front();
        const Vector3 here = at(c);
        if (Clear(scene, here, end)) {
            std::vector<Vector3> back;
            for (Cell k = c; k != Cell{0, 0}; k = cameFrom[key(k)]) back.push_back(at(k));
            path.insert(path.end(), back.rbegin(), back.rend());
            return;
        }
        for (const Cell& e : edges) {
            const Cell n{c.first + e.first, c.second + e.second};
            if (!cameFrom.count(key(n)) && Clear(scene, here, at(n))) {
                cameFrom[key(n)] = c;
                queue.push_back(n);
            }
        }
    }
}

}  // namespace devezer
