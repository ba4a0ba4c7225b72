#include "clothing/Lasting.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/MathUtil.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace devezer {

using platform::Quaternion;
using platform::Smooth01;
using platform::Vector3;
using platform::Vector4;

namespace {

// The job of one sock fit: the sock's rest points reshaped in place.
struct ReshapeSock {
    platform::Matrix4x4 local, back;
    int side;
    float open, t;
    std::vector<Vector3>& knit;

    void Run() const {
        const float a = Smooth01((t - 0.213f) / 0.091f);
        for (Vector3& v : knit) {
            const Vector3 l = local.MultiplyPoint3x4(v);
            const Vector3 p{1000 * l.x, 1000 * l.y + 75, 1000 * l.z};
            const Vector3 g = Lasting::Fit(p, open, side);
            v = back.MultiplyPoint3x4({0.001f * (p.x + a * (g.x - p.x)),
                                       0.001f * (p.y + a * (g.y - p.y) - 75),
                                       0.001f * (p.z + a * (g.z - p.z))});
        }
    }
};

}  // namespace

const std::array<Vector4, 12> Lasting::Arc = {{{0, 75, -295, 0},
                                               {0.08f, 119, -301, 4},
                                               {0.16f, 191, -271, 12},
                                               {0.224f, 241, -222, 22},
                                               {0.274f, 254, -184, 30},
                                               {0.318f, 236, -144, 31},
                                               {0.362f, 209, -105, 32},
                                               {0.41f, 186, -69, 31},
                                               {0.45f, 167, -42, 27},
                                               {0.495f, 145, -19, 20},
                                               {0.546f, 120, -3, 9},
                                               {0.598f, 104, 0, 0}}};

float Lasting::Limit(float v, float L, float R) {
    if (v > L + R) return L;
    if (v < L - R) return v;
    return L - (L + R - v) * (L + R - v) / (4 * R);
}

float Lasting::Smooth(float lo, float hi, float value) { return Smooth01((value - lo) / (hi - lo)); }

Vector3 Lasting::Upper(Vector3 p) {
    const float b = Smooth01((p.y - 33) / 66) * (1 - Smooth01((p.z - 82) / 57));
    const float c = Smooth01((p.z - 56) / 50), d = Smooth01((p.z + 19) / 81),
                q = 1 - Smooth01((p.z + 59) / 47);
    return {0.236f * p.x * (1 - 0.73f * c) * b, (18 * d - 22 * q) * b, (15 * d - 14 * q) * b};
}

Vector4 Lasting::Slope(int k) {
    if (k <= 0 || k >= static_cast<int>(Arc.size()) - 1) return {};
    const Vector4 a = Arc[static_cast<std::size_t>(k - 1)], p = Arc[static_cast<std::size_t>(k)],
                  b = Arc[static_cast<std::size_t>(k + 1)];
    const float hm = p.x - a.x, hp = b.x - p.x;
    auto slope = [&](float lo, float mid, float hi) {
        const float dm = mid - lo, dp = hi - mid;
        return dm * dp > 0 ? 2 * dm * dp / (dm * hp + hm * dp) : 0.0f;
    };
    return {0, slope(a.y, p.y, b.y), slope(a.z, p.z, b.z), slope(a.w, p.w, b.w)};
}

Vector4 Lasting::Interpolate(float t) {
    const int last = static_cast<int>(Arc.size()) - 2;
    int i = 0;
    while (i < last && t > Arc[static_cast<std::size_t>(i + 1)].x) ++i;
    const Vector4 a = Arc[static_cast<std::size_t>(i)], b = Arc[static_cast<std::size_t>(i + 1)];
    const float delta = b.x - a.x;
    const float u = platform::Clamp01((t - a.x) / delta);
    const Vector4 ma = Slope(i), mb = Slope(i + 1);
    const float h = u * u * (3 - 2 * u), w = delta * u * (1 - u);
    auto at = [&](float pa, float pb, float sa, float sb) {
        return pa + (pb - pa) * h + w * ((1 - u) * sa - u * sb);
    };
    return {at(a.x, b.x, 0, 0), at(a.y, b.y, ma.y, mb.y), at(a.z, b.z, ma.z, mb.z), at(a.w, b.w, ma.w, mb.w)};
}

void Lasting::Insert(int side, float t, Vector3& target, float& pitch) {
    const float sigma = static_cast<float>(side);
    const Quaternion R = Quaternion::AngleAxis(4 * sigma, Vector3::Up());
    const Vector4 v = Interpolate(t);
    const Vector3 b = Quaternion::Inverse(R) * Vector3{-0.006f * sigma, 0, -0.295f};
    const float c = Smooth01((t - 0.027f) / 0.236f), d = Smooth01(t / 0.24f);
    const Vector3 p =
        R * Vector3{(1 - c) * b.x, (v.y - 75) * 0.001f, 0.001f * v.z + (1 - d) * (b.z + 0.295f)};
    const float r = Smooth01((t - 0.679f) / 0.298f);
    target.x += (0.006f * sigma + p.x) * (1 - r);
    target.y += p.y * (1 - r) + Insole * r;
    target.z += (p.z + 0.295f) * (1 - r);
    target.y += 0.047f * std::sin(platform::Pi * r);
    pitch = v.w - 6 * std::sin(platform::Pi * r);
    const Vector3 o = R * (Quaternion::AngleAxis(pitch, Vector3::Right()) * Vector3::Up() - Vector3::Up());
    target = target + o * (Insole * r);
}

Vector3 Lasting::Fit(Vector3 p, float open, int side) {
    if (p.y > 170) return p;
    Vector3 q = p;
    for (int i = 0; i < 5; ++i) q = p - Upper(q) * open;
    const float w = Smooth01((q.z - 18) / 28);
    const float lo = 106 + 15 * w, hi = 129 + 22 * w;
    const float f = 1 - Smooth01((q.y - lo) / (hi - lo));
    if (f <= 0) return p;
    q.z += platform::Clamp01(1 - Smooth01((q.y - 106) / 29)) * (-Limit(-q.z, 48, 10) - q.z);
    q.z -= 6 * Smooth01((q.z - 112) / 90);
    q.z += Smooth01((q.y - 96) / 19) * (Limit(q.z, 39, 12) - q.z);
    const float z = q.z;
    const float B = 105 - 45 * Smooth01((z - 60) / 93) + 6 * Smooth01((z - 115) / 32) -
                    11 * Smooth01((z - 149) / 50) -
                    2.55f * Smooth01((z - 62) / 23) * (1 - Smooth01((z - 106) / 24));
    const float E = 22.3f + 11.7f * (1 - Smooth01((z + 15) / 124)) + 10.5f * Smooth01((z - 140) / 71);
    const float G = Smooth01((z + 14) / 36) + 1.5f * Smooth01((z - 16) / 15) - 14 * Smooth01((z - 86) / 96);
    q.y += Smooth01((z - 34) / 12) * (Limit(q.y, B - 4, 8) - q.y);
    const float h = -Limit(-q.y, -E, 4);
    const float m = std::pow(platform::Clamp01((h - E) / (B - E)), 3.18f);
    float W = (37 + 11 * Smooth01((z - 58) / 57) - 8 * Smooth01((-33 - z) / 21) -
               26 * Smooth01((z - 148) / 46) - 4 * Smooth01((z - 55) / 25) * (1 - Smooth01((z - 108) / 28))) *
              (1 - 0.644f * m);
    const float U = std::min(std::fabs(z + 2.5f) / 48.1f, 1.0f);
    const float cup = std::max(30.41f * std::sqrt(std::max(0.0f, 1 - U * U)), 9.0f);
    const float k =
        (1 - Smooth01((z - 45) / 11)) * Smooth01((h - 53) / (30 * U + 11)) * (1 - Smooth01((h - 107) / 26));
    W += (cup - W) * platform::Clamp01(k);
    const float sigma = static_cast<float>(side);
    const float a = q.x * sigma - G;
    const float n = Limit(std::fabs(a), W, std::min(0.39f * W, 9.0f));
    const float x = (G + n * (a >= 0 ? 1.0f : -1.0f)) * sigma;
    const Vector3 u = Upper({x, h, z});
    const Vector3 fitted{x + open * u.x, h + open * u.y, z + open * u.z};
    return p + (fitted - p) * platform::Clamp01(f);
}

platform::Mesh* Lasting::Tailor(platform::MeshFilter& source, std::unique_ptr<platform::Mesh>& owned) {
    platform::Mesh* shared = source.GetMesh();
    if (!shared || !shared->IsReadable()) return nullptr;
    owned = shared->Copy();
    owned->MarkDynamic();
    source.SetMesh(owned.get());
    return owned.get();
}

Lasting::Lasting(platform::Transform& root, platform::MeshFilter& source, int side_)
    : last(root), side(side_) {
    if (!Tailor(source, shell)) return;
    upper = ClothHistory::Watch(source.Owner(), *shell);
    resting = shell->Vertices();
    moving = resting;
    change.resize(resting.size());
    for (std::size_t i = 0; i < resting.size(); ++i) {
        const Vector3 v = resting[i];
        const Vector3 u = Upper({1000 * v.x, 1000 * (v.z + 0.075f), -1000 * v.y});
        change[i] = Vector3{u.x, -u.z, u.y} * 0.001f;
    }
}

Lasting::~Lasting() { Dispose(); }

void Lasting::Dispose() {
    if (platform::MeshFilter* filter = sockFilter.Get();
        filter && stocking && filter->GetMesh() == stocking.get())
        filter->SetMesh(nullptr);
    shell.reset();
    stocking.reset();
}

void Lasting::Pose(platform::MeshFilter* sock, float t, float open) {
    bool opened = false;  // the opening changed in this call
    if (shell && std::fabs(previous - open) > 1e-5f) {
        for (std::size_t i = 0; i < resting.size(); ++i) moving[i] = resting[i] + change[i] * open;
        if (ClothHistory* recorder = upper.Get())
            ClothHistory::Shape(recorder, moving);
        else
            shell->SetVertices(moving);
        shell->RecalculateNormals();
        shell->RecalculateBounds();
        previous = open;
        opened = true;
    }
    const float ts = t >= 0.673f ? 1.0f : (t < 0.213f ? 0.0f : t);
    if (!sock || (ts == prevSock && !(opened && ts != 0))) return;
    prevSock = ts;
    if (ts != 0) {
        if (!stocking) {
            platform::Mesh* made = Tailor(*sock, stocking);
            if (!made) return;
            sockFilter = sock;
            rib = ClothHistory::Watch(sock->Owner(), *stocking);
            foot = stocking->Vertices();
            knit = foot;
        }
        const platform::Matrix4x4 local =
            last.WorldToLocalMatrix() * sock->GetTransform().LocalToWorldMatrix();
        knit = foot;  // the same size: no allocation
        ReshapeSock{local, local.Inverse(), side, open, ts, knit}.Run();
        if (ClothHistory* recorder = rib.Get())
            ClothHistory::Shape(recorder, knit);
        else
            stocking->SetVertices(knit);
        stocking->RecalculateNormals();
        stocking->RecalculateBounds();
        ++fits;
    } else if (stocking) {
        if (ClothHistory* recorder = rib.Get())
            ClothHistory::Shape(recorder, foot);
        else
            stocking->SetVertices(foot);
        stocking->RecalculateNormals();
        stocking->RecalculateBounds();
    }
}

}  // namespace devezer
