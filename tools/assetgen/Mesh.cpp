#include "tools/assetgen/Mesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace assetgen {

namespace {

Vector3 Normalize(Vector3 v) {
    const float m = v.Magnitude();
    return m > 1e-12f ? v / m : Vector3{0, 1, 0};
}

// Normals follow the inverse transpose; the placements used here have no shear, so scaling by
// the inverse scale before rotating is the same thing.
struct Placement {
    Matrix4x4 m;
    Matrix4x4 normalMatrix;
    explicit Placement(const Matrix4x4& at) : m(at), normalMatrix(at.Inverse().Transposed()) {
        assert(at.Determinant() > 0 && "placements must not mirror");
    }
    Vector3 Point(Vector3 p) const { return m.MultiplyPoint3x4(p); }
    Vector3 Normal(Vector3 n) const { return Normalize(normalMatrix.MultiplyVector(n)); }
};

}  // namespace

Matrix4x4 At(Vector3 position, Quaternion rotation, Vector3 scale) { return Matrix4x4::TRS(position, rotation, scale); }

Matrix4x4 AtEuler(Vector3 position, Vector3 eulerDeg) { return At(position, Quaternion::Euler(eulerDeg)); }

int Mesh::SubMeshIndex(const std::string& material) const {
    for (std::size_t i = 0; i < subMeshes.size(); ++i)
        if (subMeshes[i].material == material) return static_cast<int>(i);
    return -1;
}

std::vector<Vector3> Mesh::ComputeNormals(const std::vector<Vector3>& at) const {
    std::vector<Vector3> n(at.size());
    for (const SubMesh& s : subMeshes)
        for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            const std::uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
            const Vector3 f = Vector3::Cross(at[b] - at[a], at[c] - at[a]);
            n[a] += f;
            n[b] += f;
            n[c] += f;
        }
    for (std::size_t i = 0; i < n.size(); ++i) {
        const float m = n[i].Magnitude();
        n[i] = m > 1e-12f ? n[i] / m : (i < normals.size() ? normals[i] : Vector3{0, 1, 0});
    }
    return n;
}

void Mesh::AddShape(const std::string& shapeName, const std::function<Vector3(std::size_t, Vector3)>& delta,
                    bool withNormals) {
    BlendShape shape;
    shape.name = shapeName;
    shape.positions.resize(positions.size());
    std::vector<Vector3> moved = positions;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        shape.positions[i] = delta(i, positions[i]);
        moved[i] += shape.positions[i];
    }
    if (withNormals) {
        const std::vector<Vector3> rest = ComputeNormals(positions);
        const std::vector<Vector3> bent = ComputeNormals(moved);
        shape.normals.resize(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) shape.normals[i] = bent[i] - rest[i];
    }
    shapes.push_back(std::move(shape));
}

void Mesh::ComputeTangents() {
    if (uvComponents[0] == 0) return;
    std::vector<Vector3> tan(positions.size()), bit(positions.size());
    for (const SubMesh& s : subMeshes)
        for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            const std::uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
            const Vector3 e1 = positions[b] - positions[a], e2 = positions[c] - positions[a];
            const float du1 = uv[0][b].x - uv[0][a].x, dv1 = uv[0][b].y - uv[0][a].y;
            const float du2 = uv[0][c].x - uv[0][a].x, dv2 = uv[0][c].y - uv[0][a].y;
            const float det = du1 * dv2 - du2 * dv1;
            if (std::fabs(det) < 1e-12f) continue;
            const float r = 1.0f / det;
            const Vector3 t = (e1 * dv2 - e2 * dv1) * r;
            const Vector3 bt = (e2 * du1 - e1 * du2) * r;
            for (std::uint32_t v : {a, b, c}) {
                tan[v] += t;
                bit[v] += bt;
            }
        }
    tangents.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Vector3 n = normals[i];
        Vector3 t = tan[i] - n * Vector3::Dot(n, tan[i]);
        if (t.SqrMagnitude() < 1e-16f) {
            // Any direction across the normal will do where the uv gives none.
            t = std::fabs(n.y) < 0.9f ? Vector3::Cross(Vector3::Up(), n) : Vector3::Cross(Vector3::Right(), n);
        }
        t = Normalize(t);
        const float w = Vector3::Dot(Vector3::Cross(n, t), bit[i]) < 0 ? -1.0f : 1.0f;
        tangents[i] = {t, w};
    }
}

void Mesh::Transform(const Matrix4x4& m) {
    const Placement p(m);
    for (auto& v : positions) v = p.Point(v);
    for (auto& n : normals) n = p.Normal(n);
    for (auto& t : tangents) t = {Normalize(m.MultiplyVector(t.XYZ())), t.w};
    for (auto& s : shapes) {
        for (auto& d : s.positions) d = m.MultiplyVector(d);
        for (auto& d : s.normals) d = p.normalMatrix.MultiplyVector(d);
    }
}

void Mesh::Append(const Mesh& other) {
    const auto base = static_cast<std::uint32_t>(positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    for (int k = 0; k < 4; ++k) {
        if (other.uvComponents[k] > uvComponents[k]) uvComponents[k] = other.uvComponents[k];
        if (uvComponents[k] > 0) {
            uv[k].resize(base);
            uv[k].insert(uv[k].end(), other.uv[k].begin(), other.uv[k].end());
            uv[k].resize(positions.size());
        }
    }
    if (!colors.empty() || !other.colors.empty()) {
        colors.resize(base, Color32{255, 255, 255, 255});
        colors.insert(colors.end(), other.colors.begin(), other.colors.end());
        colors.resize(positions.size(), Color32{255, 255, 255, 255});
    }
    for (const SubMesh& s : other.subMeshes) {
        int i = SubMeshIndex(s.material);
        if (i < 0) {
            subMeshes.push_back({s.material, {}});
            i = static_cast<int>(subMeshes.size()) - 1;
        }
        for (std::uint32_t idx : s.indices) subMeshes[i].indices.push_back(idx + base);
    }
}

MeshBuilder::MeshBuilder(std::string name) { mesh.name = std::move(name); }

MeshBuilder& MeshBuilder::Material(const std::string& name) {
    current = mesh.SubMeshIndex(name);
    if (current < 0) {
        mesh.subMeshes.push_back({name, {}});
        current = static_cast<int>(mesh.subMeshes.size()) - 1;
    }
    return *this;
}

std::uint32_t MeshBuilder::Vertex(Vector3 p, Vector3 n, Vector2 uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uv[0].push_back({uv.x * uvScale, uv.y * uvScale, 0, 0});
    if (useColor || !mesh.colors.empty()) {
        mesh.colors.resize(mesh.positions.size() - 1, Color32{255, 255, 255, 255});
        mesh.colors.push_back(color);
    }
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

void MeshBuilder::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (current < 0) Material("default");
    auto& ix = mesh.subMeshes[current].indices;
    ix.push_back(a);
    ix.push_back(b);
    ix.push_back(c);
}

void MeshBuilder::Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
}

void MeshBuilder::Box(const Matrix4x4& at, Vector3 size, float bevel, int bevelSteps) {
    const Placement pl(at);
    const Vector3 h = size * 0.5f;
    bevel = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}) * 0.999f);
    const Vector3 inner = h - Vector3{bevel, bevel, bevel};
    const int steps = bevel > 0 ? std::max(1, bevelSteps) : 0;
    auto coords = [&](float half, float in) {
        std::vector<float> c;
        if (steps == 0) return std::vector<float>{-half, half};
        for (int k = 0; k <= steps; ++k) c.push_back(-in - bevel * std::tan(Pi / 4 * (1.0f - float(k) / steps)));
        for (int k = steps; k >= 0; --k) c.push_back(in + bevel * std::tan(Pi / 4 * (1.0f - float(k) / steps)));
        return c;
    };
    struct Face {
        Vector3 n, u, v;
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    auto comp = [](Vector3 a, Vector3 axis) { return Vector3::Dot(a, axis); };
    auto absAxis = [](Vector3 a) { return Vector3{std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}; };
    for (const Face& f : faces) {
        const Vector3 au = absAxis(f.u), av = absAxis(f.v), an = absAxis(f.n);
        const std::vector<float> cu = coords(comp(h, au), comp(inner, au));
        const std::vector<float> cv = coords(comp(h, av), comp(inner, av));
        const float hn = comp(h, an);
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (float t : cv)
            for (float s : cu) {
                const Vector3 p = f.n * hn + f.u * s + f.v * t;
                const Vector3 q = Vector3::Max(Vector3::Min(p, inner), -inner);
                Vector3 dir = p - q;
                dir = dir.SqrMagnitude() > 1e-14f ? Normalize(dir) : f.n;
                const Vector3 pos = bevel > 0 ? q + dir * bevel : p;
                // Texture coordinates run along the face in metres.
                Vertex(pl.Point(pos), pl.Normal(bevel > 0 ? dir : f.n), {Vector3::Dot(pos, f.u), Vector3::Dot(pos, f.v)});
            }
        const auto nu = static_cast<std::uint32_t>(cu.size());
        for (std::uint32_t j = 0; j + 1 < cv.size(); ++j)
            for (std::uint32_t i = 0; i + 1 < nu; ++i) {
                const std::uint32_t a = base + j * nu + i;
                Quad(a, a + 1, a + 1 + nu, a + nu);
            }
    }
}

void MeshBuilder::BoxBetween(const Matrix4x4& at, Vector3 lo, Vector3 hi, float bevel, int bevelSteps) {
    Box(at * Matrix4x4::Translate((lo + hi) * 0.5f), Vector3::Max(hi, lo) - Vector3::Min(hi, lo), bevel, bevelSteps);
}

void MeshBuilder::Cylinder(const Matrix4x4& at, float radius, float height, int segments, bool capTop,
                           bool capBottom) {
    std::vector<Vector2> profile;
    if (capBottom) profile.push_back({0, 0});
    profile.push_back({radius, 0});
    profile.push_back({radius, height});
    if (capTop) profile.push_back({0, height});
    Lathe(at, profile, segments, false);
}

void MeshBuilder::Lathe(const Matrix4x4& at, const std::vector<Vector2>& profile, int segments, bool smooth) {
    const Placement pl(at);
    const std::size_t n = profile.size();
    if (n < 2) return;
    // Per-segment outward normals in the (radius, height) plane: the tangent turned clockwise.
    std::vector<Vector2> segNormal(n - 1);
    std::vector<float> arc(n, 0);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const Vector2 t = profile[k + 1] - profile[k];
        const float m = std::max(t.Magnitude(), 1e-9f);
        segNormal[k] = {t.y / m, -t.x / m};
        arc[k + 1] = arc[k] + m;
    }
    // Each profile point becomes one ring, or two where the profile turns sharply.
    struct Ring {
        Vector2 p, normal;
        float v;
        bool joinsNext;
    };
    std::vector<Ring> rings;
    for (std::size_t k = 0; k < n; ++k) {
        if (k == 0) {
            rings.push_back({profile[k], segNormal[0], arc[k], true});
        } else if (k == n - 1) {
            rings.push_back({profile[k], segNormal[n - 2], arc[k], false});
        } else {
            const Vector2 before = segNormal[k - 1], after = segNormal[k];
            if (!smooth || Vector2::Dot(before, after) < 0.82f) {
                rings.push_back({profile[k], before, arc[k], false});
                rings.push_back({profile[k], after, arc[k], true});
            } else {
                rings.push_back({profile[k], (before + after).Normalized(), arc[k], true});
            }
        }
    }
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    const auto ringSize = static_cast<std::uint32_t>(segments + 1);
    for (const Ring& r : rings)
        for (int i = 0; i <= segments; ++i) {
            const float phi = 2 * Pi * float(i) / segments;
            const float s = std::sin(phi), c = std::cos(phi);
            const Vector3 p{r.p.x * s, r.p.y, r.p.x * c};
            const Vector3 nr{r.normal.x * s, r.normal.y, r.normal.x * c};
            Vertex(pl.Point(p), pl.Normal(nr), {float(i) / segments * 2 * Pi * std::max(r.p.x, 0.02f), r.v});
        }
    for (std::uint32_t k = 0; k + 1 < rings.size(); ++k) {
        if (!rings[k].joinsNext) continue;
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            const std::uint32_t a = base + k * ringSize + i;
            Quad(a, a + 1, a + 1 + ringSize, a + ringSize);
        }
    }
}

void MeshBuilder::Ellipsoid(const Matrix4x4& at, Vector3 r, int segments, int rings) {
    const Placement pl(at);
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (int k = 0; k <= rings; ++k) {
        const float theta = Pi * float(k) / rings;
        for (int i = 0; i <= segments; ++i) {
            const float phi = 2 * Pi * float(i) / segments;
            const Vector3 unit{std::sin(theta) * std::sin(phi), -std::cos(theta), std::sin(theta) * std::cos(phi)};
            const Vector3 p = Vector3::Scale(unit, r);
            const Vector3 nrm = Normalize({unit.x / r.x, unit.y / r.y, unit.z / r.z});
            Vertex(pl.Point(p), pl.Normal(nrm), {float(i) / segments, float(k) / rings});
        }
    }
    const auto ringSize = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(rings); ++k)
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            const std::uint32_t a = base + k * ringSize + i;
            Quad(a, a + 1, a + 1 + ringSize, a + ringSize);
        }
}

void MeshBuilder::Surface(const Matrix4x4& at, int nu, int nv, const std::function<Vector3(float, float)>& p,
                          bool doubleSided) {
    const Placement pl(at);
    const float e = 1e-3f;
    auto cross = [&](float u, float v) {
        const Vector3 du = p(std::min(u + e, 1.0f), v) - p(std::max(u - e, 0.0f), v);
        const Vector3 dv = p(u, std::min(v + e, 1.0f)) - p(u, std::max(v - e, 0.0f));
        return Vector3::Cross(du, dv);
    };
    // How far the points of a row spread; a first or last row that gathers into (nearly) one
    // point is a pole, whose own derivatives are noise: rounding can even turn them around.
    auto spread = [&](float v) {
        float most = 0;
        for (int i = 1; i <= nu; ++i) most = std::max(most, (p(float(i) / nu, v) - p(0, v)).Magnitude());
        return most;
    };
    const bool poleAtStart = spread(0) < 0.01f * spread(1.0f / nv);
    const bool poleAtEnd = spread(1) < 0.01f * spread(1 - 1.0f / nv);
    auto normal = [&](float u, float v, int row) {
        if (!((row == 0 && poleAtStart) || (row == nv && poleAtEnd))) return Normalize(cross(u, v));
        // The surface at a pole faces the way of the ring around it, taken half a row inward
        // and averaged over the ring.
        const float inward = row == 0 ? 0.5f / nv : -0.5f / nv;
        Vector3 sum{};
        for (int k = 0; k < 16; ++k) sum += Normalize(cross(k / 16.0f, v + inward));
        return Normalize(sum);
    };
    for (int side = 0; side < (doubleSided ? 2 : 1); ++side) {
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (int j = 0; j <= nv; ++j)
            for (int i = 0; i <= nu; ++i) {
                const float u = float(i) / nu, v = float(j) / nv;
                const Vector3 q = p(u, v);
                Vector3 nrm = normal(u, v, j);
                if (side == 1) nrm = -nrm;
                const Vector3 w = pl.Point(q);
                Vertex(w, pl.Normal(nrm), {u, v});
                mesh.uv[0].back() = {u, v, 0, 0};
            }
        const auto row = static_cast<std::uint32_t>(nu + 1);
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(nv); ++j)
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(nu); ++i) {
                const std::uint32_t a = base + j * row + i;
                if (side == 0) Quad(a, a + 1, a + 1 + row, a + row);
                else Quad(a, a + row, a + 1 + row, a + 1);
            }
    }
}

void MeshBuilder::Tube(const Matrix4x4& at, const std::vector<Vector3>& path, float radius, int segments, bool caps) {
    if (path.size() < 2) return;
    const Placement pl(at);
    // Frames carried along the path so the rings do not twist.
    std::vector<Vector3> tangent(path.size());
    for (std::size_t k = 0; k < path.size(); ++k) {
        const Vector3 a = path[k > 0 ? k - 1 : 0], b = path[k + 1 < path.size() ? k + 1 : k];
        tangent[k] = Normalize(b - a);
    }
    Vector3 side = std::fabs(tangent[0].y) < 0.9f ? Vector3::Cross(tangent[0], Vector3::Up())
                                                   : Vector3::Cross(tangent[0], Vector3::Right());
    side = Normalize(side);
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    const auto ringSize = static_cast<std::uint32_t>(segments + 1);
    float along = 0;
    for (std::size_t k = 0; k < path.size(); ++k) {
        if (k > 0) {
            side = Normalize(side - tangent[k] * Vector3::Dot(side, tangent[k]));
            along += (path[k] - path[k - 1]).Magnitude();
        }
        const Vector3 up = Vector3::Cross(tangent[k], side);
        for (int i = 0; i <= segments; ++i) {
            const float phi = 2 * Pi * float(i) / segments;
            const Vector3 d = side * std::cos(phi) + up * std::sin(phi);
            Vertex(pl.Point(path[k] + d * radius), pl.Normal(d), {float(i) / segments, along});
        }
    }
    for (std::uint32_t k = 0; k + 1 < path.size(); ++k)
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            const std::uint32_t a = base + k * ringSize + i;
            const std::uint32_t b = a + 1, c = a + 1 + ringSize, d = a + ringSize;
            // Keep the outward winding whichever way the frame turns.
            const Vector3 f = Vector3::Cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            if (Vector3::Dot(f, mesh.normals[a]) >= 0) Quad(a, b, c, d);
            else Quad(a, d, c, b);
        }
    if (caps) {
        for (int end = 0; end < 2; ++end) {
            const std::size_t k = end == 0 ? 0 : path.size() - 1;
            const Vector3 n = end == 0 ? -tangent[k] : tangent[k];
            const std::uint32_t centre = Vertex(pl.Point(path[k]), pl.Normal(n), {0.5f, 0.5f});
            const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
            for (int i = 0; i <= segments; ++i)
                Vertex(mesh.positions[base + k * ringSize + i], pl.Normal(n), {0.5f, 0.5f});
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
                const std::uint32_t a = first + i, b = first + i + 1;
                const Vector3 f = Vector3::Cross(mesh.positions[a] - mesh.positions[centre],
                                                 mesh.positions[b] - mesh.positions[centre]);
                if (Vector3::Dot(f, mesh.normals[centre]) >= 0) Triangle(centre, a, b);
                else Triangle(centre, b, a);
            }
        }
    }
}

void MeshBuilder::Plane(const Matrix4x4& at, Vector2 size) {
    const Placement pl(at);
    const float x = size.x * 0.5f, z = size.y * 0.5f;
    const Vector3 n = pl.Normal({0, 1, 0});
    const std::uint32_t a = Vertex(pl.Point({-x, 0, -z}), n, {-x, -z});
    const std::uint32_t b = Vertex(pl.Point({-x, 0, z}), n, {-x, z});
    const std::uint32_t c = Vertex(pl.Point({x, 0, z}), n, {x, z});
    const std::uint32_t d = Vertex(pl.Point({x, 0, -z}), n, {x, -z});
    Quad(a, b, c, d);
}

Mesh MeshBuilder::Build() {
    if (!mesh.colors.empty()) mesh.colors.resize(mesh.positions.size(), Color32{255, 255, 255, 255});
    std::erase_if(mesh.subMeshes, [](const SubMesh& s) { return s.indices.empty(); });
    Mesh out = std::move(mesh);
    mesh = Mesh{};
    mesh.name = out.name;
    current = -1;
    return out;
}

}  // namespace assetgen
