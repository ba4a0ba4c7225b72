#include "platform/render/Primitives.h"

namespace platform {

namespace {
// One face seen from outside: right and up as a viewer on the normal's side sees them, so the
// corners run clockwise in the order bottom-left, top-left, bottom-right.
void AddFace(std::vector<Vector3>& p, std::vector<Vector3>& n, std::vector<Vector2>& uv,
             std::vector<int>& tris, Vector3 normal, Vector3 up, Vector3 size) {
    const Vector3 right = Vector3::Cross(up, -normal);
    const int base = static_cast<int>(p.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& c : corners) {
        p.push_back(Vector3::Scale((normal + right * c[0] + up * c[1]) * 0.5f, size));
        n.push_back(normal);
        uv.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
    }
    for (int i : {0, 2, 1, 2, 3, 1}) tris.push_back(base + i);
}

std::unique_ptr<Mesh> Build(const char* name, std::vector<Vector3> p, std::vector<Vector3> n,
                            std::vector<Vector2> uv, std::vector<int> tris) {
    auto mesh = std::make_unique<Mesh>(name);
    mesh->SetVertices(p);
    mesh->SetNormals(n);
    mesh->SetUVs(0, uv);
    mesh->SetTriangles(tris, 0);
    mesh->RecalculateTangents();
    return mesh;
}
}  // namespace

std::unique_ptr<Mesh> Primitives::Quad() {
    std::vector<Vector3> p, n;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    AddFace(p, n, uv, tris, Vector3::Back(), Vector3::Up(), {1, 1, 0});
    return Build("Quad", p, n, uv, tris);
}

std::unique_ptr<Mesh> Primitives::Box(Vector3 size) {
    std::vector<Vector3> p, n;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    AddFace(p, n, uv, tris, Vector3::Right(), Vector3::Up(), size);
    AddFace(p, n, uv, tris, Vector3::Left(), Vector3::Up(), size);
    AddFace(p, n, uv, tris, Vector3::Up(), Vector3::Forward(), size);
    AddFace(p, n, uv, tris, Vector3::Down(), Vector3::Back(), size);
    AddFace(p, n, uv, tris, Vector3::Forward(), Vector3::Up(), size);
    AddFace(p, n, uv, tris, Vector3::Back(), Vector3::Up(), size);
    return Build("Box", p, n, uv, tris);
}

}  // namespace platform
