#include "character/FibreMotion.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"

namespace devezer {

using platform::Vector3;
using platform::Vector4;

namespace {
constexpr float longestFrame = 0.135f;  // s: a longer frame restarts the springs
constexpr float jumpSqrM = 0.0196f;     // an anchor moved more than 0.14 m in a frame jumped

struct Ids {
    int expression = platform::Shader::PropertyToID("_Expression");
    int lastExpression = platform::Shader::PropertyToID("_LastExpression");
    int drift = platform::Shader::PropertyToID("_Drift");
    int lastDrift = platform::Shader::PropertyToID("_LastDrift");
    int stand = platform::Shader::PropertyToID("_ToCollar");
    int priorStand = platform::Shader::PropertyToID("_LastCollar");
};
const Ids& Id() {
    static const Ids ids;
    return ids;
}

Vector4 Point(Vector3 v) { return {v.x, v.y, v.z, 0}; }
}  // namespace

void FibreMotion::Bend::Follow(platform::Material& material, const platform::Transform& head, Vector3 anchor,
                               float strength, float frequency, float dt, bool cut) {
    const Vector3 p = head.TransformPoint(anchor);
    const Vector3 g = head.InverseTransformDirection(Vector3{0, -1, 0});
    // At rest the tip hangs a little toward the ground as the head is tilted.
    const Vector3 rest = Vector3{g.x, g.y, g.z + 1} * (0.00072f * strength);
    Vector3 reported;
    if (cut || (p - point).SqrMagnitude() > jumpSqrM) {
        offset = rest;
        speed = {};
        velocity = {};
        reported = rest;
    } else {
        reported = offset;
        if (dt > 1e-4f) {
            const Vector3 v = velocity + ((p - point) / dt - velocity) * std::clamp(1 - std::exp(-53 * dt), 0.0f, 1.0f);
            Vector3 a = head.InverseTransformDirection(velocity - v) / dt;
            velocity = v;
            const int n = static_cast<int>(std::ceil(150 * dt));
            const float h = dt / static_cast<float>(n);
            if (a.SqrMagnitude() > 900) a = a.Normalized() * 30;
            const Vector3 force = a * (0.29f * strength);
            const float stiffness = frequency * frequency, damping = 1.14f * frequency;
            const float limit = 0.0031f * strength;
            for (int i = 0; i < n; ++i) {
                speed += (force + (rest - offset) * stiffness - speed * damping) * h;
                offset += speed * h;
                if (offset.Magnitude() > limit) offset = offset.Normalized() * limit;
            }
        }
    }
    point = p;
    material.SetVector(Id().lastDrift, Point(reported));
    material.SetVector(Id().drift, Point(offset));
}

void FibreMotion::Apply(const platform::Transform& head, float dt) {
    platform::Material* beard = Beard.Get();
    platform::Material* forelock = Forelock.Get();
    if (!beard || !forelock) return;
    const bool cut = dt > longestFrame || socket.Get() != &head;
    const platform::Transform* parent = head.Parent();
    if (cut) {
        roots = head.Find("Portrait/Whiskers");
        shirt = parent ? parent->Find("DayShirt") : nullptr;
        socket = const_cast<platform::Transform*>(&head);
    }
    if (const platform::Transform* whiskers = roots.Get()) {
        platform::Matrix4x4 c = (parent ? parent->WorldToLocalMatrix() : platform::Matrix4x4::Identity()) *
                                whiskers->LocalToWorldMatrix();
        auto inverseSquare = [&](int k) {
            const Vector4 col = c.GetColumn(k);
            const float s = col.x * col.x + col.y * col.y + col.z * col.z;
            return s > 0 ? 1 / s : 0.0f;
        };
        const platform::Transform* day = shirt.Get();
        const float dressed = day && day->Owner().ActiveInHierarchy() ? 1.0f : 0.0f;
        c.SetRow(3, {inverseSquare(0), inverseSquare(1), inverseSquare(2), dressed});
        beard->SetMatrix(Id().priorStand, cut ? c : former);
        beard->SetMatrix(Id().stand, c);
        former = c;
    }
    beard->SetVector(Id().lastExpression, cut ? Speech : previous);
    beard->SetVector(Id().expression, Speech);
    previous = Speech;
    chin.Follow(*beard, head, {0, -0.137f, 0.062f}, 0.79f, 43, dt, cut);
    if (platform::Material* fine = Fine.Get()) {
        fine->SetMatrix(Id().stand, former);
        fine->SetVector(Id().expression, Speech);
        fine->SetVector(Id().drift, Point(chin.offset));
    }
    crest.Follow(*forelock, head, {0, -0.106f, 0.198f}, 1, 34, dt, cut);
}

}  // namespace devezer
