#include "washing/PalmContact.h"

#include <algorithm>
#include <cmath>

#include "character/ArmPose.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace devezer {

using platform::Matrix4x4;
using platform::Quaternion;
using platform::Vector3;

namespace {

// Room per band: a hand's band holds at most a few hundred vertices.
constexpr std::size_t bandRoom = 216;
// Baked vertices lie along the hand, in front of a point just behind the wrist.
constexpr float behindWrist = 0.004f;


}  // namespace

int PalmContact::BandFor(float z) { return static_cast<int>(std::floor(z / -Band)) + 3; }

PalmContact::PalmContact(const ArmPose& arm) {
    for (auto& r : rings) r.reserve(bandRoom);
    side = arm.sign;
    auto* skin = dynamic_cast<platform::SkinnedMeshRenderer*>(arm.cuff);
    if (!skin || !arm.wrist || !skin->SharedMesh() || !skin->SharedMesh()->IsReadable()) return;
    std::vector<Vector3> posed;
    skin->BakePositions(posed, true);
    const Matrix4x4 w = arm.wrist->WorldToLocalMatrix() * skin->GetTransform().LocalToWorldMatrix();
    for (const Vector3& p : posed) Add(w.MultiplyPoint3x4(p));
}

PalmContact::PalmContact(int side_, const std::vector<Vector3>& wristSpaceVertices) : side(side_) {
    for (auto& r : rings) r.reserve(bandRoom);
    for (const Vector3& q : wristSpaceVertices) Add(q);
}

void PalmContact::Add(Vector3 q) {
    const int k = BandFor(q.z);
    if (q.z < behindWrist && k >= 0 && k < Bands) rings[static_cast<std::size_t>(k)].push_back(q);
}

int PalmContact::VertexCount() const {
    int n = 0;
    for (const auto& r : rings) n += static_cast<int>(r.size());
    return n;
}

PalmContact::Contact PalmContact::Touch(const platform::Transform& frame, const platform::Transform& wrist,
                                        float progress) {
    const Matrix4x4 m = frame.WorldToLocalMatrix() * wrist.LocalToWorldMatrix();
    return Touch(m, wrist.InverseTransformDirection(Vector3::Up()), progress, false);
}

PalmContact::Contact PalmContact::Forecast(Vector3 point, Quaternion facing, float progress) {
    return Touch(Matrix4x4::TRS(point, facing, Vector3::One()), Quaternion::Inverse(facing) * Vector3::Up(), progress,
                 true);
}

PalmContact::Contact PalmContact::Touch(const Matrix4x4& intoBowl, Vector3 u, float progress, bool points) {
    pointOnly = points;
    const float p = platform::Clamp01(progress);
    // The stream's centre line: from 0.162 m out along the hand to 2 mm from the wrist, and
    // from 11 mm to 1 mm off the hand's axis toward the thumb side.
    const float depth = 0.162f - 0.1602f * p;
    const Vector3 c{(0.011f - 0.01f * p) * static_cast<float>(side), -0.0043f, -depth};
    const float l = std::sqrt(u.x * u.x + u.y * u.y);
    const Vector3 t = l > 1e-5f ? Vector3{u.y / l, -u.x / l, 0} : Vector3{};

    // More bands when the hand is tilted along its length.
    const int centreBand = BandFor(-depth);
    const int reach = static_cast<int>(std::ceil(11 * std::fabs(u.z))) + 2;
    const int from = std::max(centreBand - reach, 0), to = std::min(centreBand + reach, Bands - 1);
    if (!pointOnly) contour.fill(-1);

    // First pass: the highest skin under a narrow paraboloid about the centre line, the contour
    // across the palm and the hand's extent to either side.
    high = -1;
    float a = 0, b = 0;
    for (int k = from; k <= to; ++k)
        for (const Vector3& v : rings[static_cast<std::size_t>(k)]) {
            const Vector3 d = v - c;
            const float h = Vector3::Dot(u, d);
            const float q = d.SqrMagnitude() - h * h;
            const float s = Vector3::Dot(t, d);
            high = std::max(high, h - 98 * q);
            if (!pointOnly) {
                // The nearest bin, halves to the even one.
                const int n = static_cast<int>(std::nearbyint(200 * s));
                const int bin = std::clamp(n + 16, 0, Bins - 1);
                contour[bin] = std::max(contour[bin], h - 97 * std::max(q - s * s, 0.0f));
            }
            a = std::min(a, s + 79 * d.z * d.z);
            b = std::max(b, s - 79 * d.z * d.z);
        }

    // Second pass: the mean of the skin within 9 mm of the highest, weighted toward it.
    Vector3 sum{};
    float weight = 0;
    for (int k = from; k <= to; ++k)
        for (const Vector3& v : rings[static_cast<std::size_t>(k)]) {
            const Vector3 d = v - c;
            const float h = Vector3::Dot(u, d);
            const float r = h - 98 * (d.SqrMagnitude() - h * h);
            const float w = 1 - (high - r) / 0.009f;
            if (w <= 0) continue;
            sum += d * (w * w);
            weight += w * w;
        }
    const Vector3 m = weight > 0 ? sum / weight : u * 0.008f;
    const float rise = Vector3::Dot(u, m);
    const Vector3 lateral = (m - u * rise) * 0.91f;

    high = rise;
    centreline = intoBowl.MultiplyPoint3x4(c);
    transverse = intoBowl.MultiplyVector(t);
    offset = Vector3::Dot(t, lateral);
    shift = intoBowl.MultiplyVector(lateral);

    Contact out;
    out.left = Edge(a, -1, near);
    out.right = Edge(b, +1, far);
    out.centre = centreline + shift + Vector3{0, 1, 0} * std::max(rise - 0.001f, 0.0004f);
    if (!pointOnly) {
        out.near = &near;
        out.far = &far;
    }
    return out;
}

Vector3 PalmContact::Edge(float width, float direction, Profile& path) const {
    const float g = 0.553f * std::max(high, 0.006f);
    const float margin = g < 0.0038f ? 0.00427f : 0.0037f + 0.15f * std::min(g, 0.013f);
    const float e = width + direction * margin;
    if (!pointOnly) {
        for (int i = 0; i <= Sections; ++i) {
            const float f = static_cast<float>(i) / Sections;
            const float k = f + 0.437f * (std::sin(platform::Pi * f / 2) - f);
            const float s = e * k;
            const float lift = (1 - platform::Smooth01((f - 0.72f) / 0.28f)) * (std::max(Limit(s + (1 - k) * offset), 0.0028f) + 0.00112f);
            path[i] = centreline + shift * (1 - k) + transverse * s + Vector3{0, lift, 0};
        }
        for (int j = 1; j < Sections; ++j) path[j].y = 0.25f * (path[j - 1].y + path[j + 1].y) + 0.5f * path[j].y;
        path[0] = centreline + shift + Vector3{0, high + 0.00112f, 0};
    }
    return centreline + transverse * e;
}

float PalmContact::Limit(float along) const {
    float best = -1;
    for (int i = 0; i < Bins; ++i) {
        const float x = along - 0.005f * (i - 16);
        best = std::max(best, contour[i] - 113 * x * x);
    }
    return std::max(best, 0.0f);
}

}  // namespace devezer
