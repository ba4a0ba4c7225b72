#include "character/CarryCamera.h"

#include <algorithm>
#include <cmath>

#include "character/FollowBoom.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"

namespace devezer {

using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;

namespace {
constexpr float onTrackM = 0.167f;     // the blend from where the camera was onto the track
constexpr float handOverM = 1.89f;     // where the blend into the boom's pose begins
constexpr float handOverSpanM = 0.89f;
constexpr float turnInM = 0.061f;      // the turn from the camera's first rotation to the aim
constexpr float headM = 1.588f;        // the head above his floor point, kept in sight
constexpr float narrowestHorizontalDeg = 64;

float Smooth(float x) { return platform::Smooth01(x); }
}  // namespace

const std::array<CarryCamera::Point, 10> CarryCamera::Track{{
    {0, 0.443f, 1.516f, -1.71f, 55, 1.072f},
    {0.225f, 0.5914f, 1.7523f, -0.9508f, 55.1912f, 1.2639f},
    {0.5f, 0.2649f, 1.8261f, 0.3631f, 56.0423f, 1.2435f},
    {0.732f, -0.4529f, 1.8353f, 1.2799f, 61.0633f, 1.2337f},
    {0.93f, -1.289f, 1.7796f, 1.6391f, 66.9498f, 1.203f},
    {1.15f, -2.0972f, 1.673f, 1.5422f, 70.6652f, 1.1874f},
    {1.44f, -2.8718f, 1.622f, 1.377f, 65.0299f, 1.2315f},
    {1.82f, -3.6524f, 1.5892f, 1.3248f, 59.022f, 1.1729f},
    {2.27f, -4.4024f, 1.6182f, 1.3747f, 55.0132f, 1.1051f},
    {2.86f, -5.069f, 1.647f, 1.47f, 55, 1.085f},
}};

float CarryCamera::Ease(float a, float b, float x) { return a == b ? 0.0f : Smooth((x - a) / (b - a)); }

void CarryCamera::Start(const platform::Camera& lens, bool notes) {
    travel = 0;
    first = lens.GetTransform().Position();
    facing = lens.GetTransform().Rotation();
    initialField = lens.FieldOfView();
    margin = notes ? 1.0f : 0.0f;
}

void CarryCamera::Read(Vector3& eye, Vector2& composition) const {
    constexpr int n = static_cast<int>(std::tuple_size_v<decltype(Track)>);
    const float t = travel;
    int i = 0;
    while (i < n - 2 && Track[i + 1].travel < t) ++i;
    const float t0 = Track[i].travel, t1 = Track[i + 1].travel;
    const float u = t1 == t0 ? 0.0f : std::clamp((t - t0) / (t1 - t0), 0.0f, 1.0f);
    const float h = u * u * (3 - 2 * u);
    const int before = std::max(i - 1, 0), after = std::min(i + 2, n - 1);
    float a = (t1 - t0) * u * (1 - u) * (1 - u) / (t1 - Track[before].travel);
    if (i == 0) a *= 0.5f;
    const float b = (t1 - t0) * u * u * (1 - u) / (Track[after].travel - t0);
    const Point &p = Track[i], &q = Track[i + 1], &m = Track[before], &r = Track[after];
    eye = p.eye + (q.eye - p.eye) * h + (q.eye - m.eye) * a - (r.eye - p.eye) * b;
    composition = p.framing + (q.framing - p.framing) * h + (q.framing - m.framing) * a - (r.framing - p.framing) * b;
}

void CarryCamera::Pose(platform::Camera& lens, Vector3 root, Vector3 forward, bool notes, float dt) {
    platform::Transform& view = lens.GetTransform();
    const float t = travel;
    Vector3 eye;
    Vector2 frame;
    Read(eye, frame);
    const float toBoom = std::clamp((t - handOverM) / handOverSpanM, 0.0f, 1.0f);
    const float onTrack = std::clamp(t / onTrackM, 0.0f, 1.0f);
    margin = platform::MoveTowards(margin, notes ? 1.0f : 0.0f, 5.1f * dt);

    // The aim: his chest, a little ahead of him once he walks; it starts to the right of him and
    // reaches his middle, or 0.168 m to his left when the notes need room, by 0.52 m.
    const Vector3 look = root + Vector3{0, frame.y - 0.02f, 0} + forward * (0.087f * Smooth(t / 0.49f));
    const Vector3 d = look - eye;
    const Vector3 side = Vector3{d.z, 0, -d.x}.Normalized();
    const float s = Smooth((t + 0.12f) / 0.64f);
    const float sway = 0.156f * (1 - s) - 0.168f * margin * s;
    const Quaternion aim = Quaternion::LookRotation(look + side * sway - eye);

    Vector3 p = eye + (first - Track[0].eye) * (1 - Smooth(onTrack));
    Quaternion q = Quaternion::Slerp(facing, aim, Smooth(t / turnInM));
    const float w = Smooth(toBoom);
    p = p + (view.Position() - p) * w;
    q = Quaternion::Slerp(q, view.Rotation(), w);

    // Kept out of the walls along the line from his head.
    const Vector3 head = root + Vector3{0, headM, 0};
    const Vector3 out = p - head;
    if (out.SqrMagnitude() > 0.01f) {
        const float reach = out.Magnitude();
        const Vector3 v = out.Normalized();
        p = head + v * FollowBoom::Clearance(lens.GetScene(), head, v, reach);
    }

    const float eased = initialField + Smooth(onTrack) * (frame.x - initialField);
    const float field =
        std::max(eased, platform::Camera::HorizontalToVerticalFieldOfView(narrowestHorizontalDeg, lens.Aspect()));
    view.SetPositionAndRotation(p, q);
    lens.SetFieldOfView(field + w * (lens.FieldOfView() - field));
}

}  // namespace devezer
