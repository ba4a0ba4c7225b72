#include "platform/core/Transform.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace platform {

void Transform::MarkDirty() {
    Owner().GetScene().NoteChange();
    if (worldDirty) return;  // descendants of a dirty transform are dirty already
    worldDirty = true;
    for (const auto& child : Owner().children) child->transform->MarkDirty();
}

void Transform::Refresh() const {
    if (!worldDirty) return;
    const Matrix4x4 local = LocalMatrix();
    if (const Transform* p = Parent()) {
        world = p->LocalToWorldMatrix() * local;
        worldRotation = Quaternion::Normalize(p->Rotation() * localRotation);
    } else {
        world = local;
        worldRotation = localRotation;
    }
    worldDirty = false;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
    localRotation = Quaternion::Normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale = s;
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    localPosition = p;
    localRotation = Quaternion::Normalize(q);
    MarkDirty();
}

const Matrix4x4& Transform::LocalToWorldMatrix() const {
    Refresh();
    return world;
}

Vector3 Transform::Position() const { return LocalToWorldMatrix().Position(); }

Quaternion Transform::Rotation() const {
    Refresh();
    return worldRotation;
}

void Transform::SetPosition(Vector3 p) {
    const Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
    const Transform* parent = Parent();
    SetLocalRotation(parent ? Quaternion::Inverse(parent->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::LossyScale() const {
    const Matrix4x4 unrotated = Matrix4x4::Rotate(Quaternion::Inverse(Rotation())) * LocalToWorldMatrix();
    return {unrotated(0, 0), unrotated(1, 1), unrotated(2, 2)};
}

void Transform::Rotate(Vector3 eulerDeg, bool worldSpace) {
    const Quaternion turn = Quaternion::Euler(eulerDeg);
    if (worldSpace)
        SetRotation(turn * Rotation());
    else
        SetLocalRotation(localRotation * turn);
}

void Transform::LookAt(Vector3 worldPoint, Vector3 up) {
    const Vector3 d = worldPoint - Position();
    if (d.SqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(d, up));
}

Transform* Transform::Parent() const {
    SceneObject* p = Owner().parent;
    return p ? p->transform : nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
    SceneObject& self = Owner();
    SceneObject* target = newParent ? &newParent->Owner() : nullptr;
    if (target == self.parent) return;
    if (newParent && (newParent == this || newParent->IsChildOf(this))) {
        Log::Warning("Cannot parent " + self.name + " under its own descendant.");
        return;
    }
    const bool wasActive = self.ActiveInHierarchy();
    const Vector3 pos = Position();
    const Quaternion rot = Rotation();
    const Vector3 scale = LossyScale();

    Scene& scene = self.GetScene();
    std::unique_ptr<SceneObject> moved;
    scene.Detach(&self, moved);
    self.parent = target;
    scene.SiblingsOf(target).push_back(std::move(moved));
    worldDirty = false;  // force the subtree dirty below
    MarkDirty();

    if (keepWorldPose) {
        SetPosition(pos);
        SetRotation(rot);
        if (newParent) {
            const Vector3 ps = newParent->LossyScale();
            auto div = [](float a, float b) { return b != 0 ? a / b : a; };
            SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
        } else {
            SetLocalScale(scale);
        }
    }
    self.RefreshActivation(wasActive);
}

int Transform::ChildCount() const { return static_cast<int>(Owner().children.size()); }

Transform* Transform::GetChild(int index) const {
    const auto& c = Owner().children;
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return c[index]->transform;
}

int Transform::SiblingIndex() const {
    SceneObject& self = Owner();
    const auto& siblings = self.GetScene().SiblingsOf(self.parent);
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == &self) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    SceneObject& self = Owner();
    auto& siblings = self.GetScene().SiblingsOf(self.parent);
    const int from = SiblingIndex();
    if (from < 0) return;
    index = Clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    auto item = std::move(siblings[from]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + index, std::move(item));
}

Transform* Transform::Root() {
    Transform* t = this;
    while (Transform* p = t->Parent()) t = p;
    return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        Transform* next = nullptr;
        for (const auto& child : at->Owner().children)
            if (child->name == part) {
                next = child->transform;
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform* Transform::FindDeep(std::string_view name) const {
    for (const auto& child : Owner().children) {
        if (child->name == name) return child->transform;
        if (Transform* t = child->transform->FindDeep(name)) return t;
    }
    return nullptr;
}

}  // namespace platform
