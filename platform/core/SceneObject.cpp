#include "platform/core/SceneObject.h"

#include "platform/core/Scene.h"

namespace platform {

SceneObject::SceneObject(Scene& owner, std::string objectName) : scene(&owner), name(std::move(objectName)) {
    auto t = std::unique_ptr<Transform>(new Transform());
    transform = t.get();
    t->owner = this;
    t->serial = scene->nextSerial++;
    t->awoken = true;
    components.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Children first, then components, so no component outlives what it points into.
    children.clear();
    components.clear();
}

void SceneObject::SetLayer(int value) {
    layer = Clamp(value, 0, 31);
    scene->NoteChange();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent)
        if (!o->activeSelf) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf == active) return;
    const bool wasActive = ActiveInHierarchy();
    activeSelf = active;
    scene->NoteChange();
    RefreshActivation(wasActive);
}

void SceneObject::Attach(std::unique_ptr<Component> component, int rank) {
    Component& c = *component;
    c.owner = this;
    c.rank = rank;
    c.serial = scene->nextSerial++;
    components.push_back(std::move(component));
    scene->Register(c);
    if (ActiveInHierarchy()) Wake(c);
}

void SceneObject::Wake(Component& c) {
    if (c.destroyed || c.pendingDestroy) return;
    if (!c.awoken) {
        c.awoken = true;
        c.Awake();
    }
    if (c.enabled && !c.live && !c.destroyed && ActiveInHierarchy()) {
        c.live = true;
        c.OnEnable();
    }
}

void SceneObject::RefreshActivation(bool wasActive) {
    const bool now = ActiveInHierarchy();
    if (now == wasActive) return;
    struct Walker {
        static void Up(SceneObject& o) {
            for (std::size_t i = 0; i < o.components.size(); ++i) o.Wake(*o.components[i]);
            for (std::size_t i = 0; i < o.children.size(); ++i)
                if (o.children[i]->activeSelf) Up(*o.children[i]);
        }
        static void Down(SceneObject& o) {
            for (std::size_t i = 0; i < o.components.size(); ++i) {
                Component& c = *o.components[i];
                if (c.live) {
                    c.live = false;
                    c.OnDisable();
                }
            }
            for (std::size_t i = 0; i < o.children.size(); ++i)
                if (o.children[i]->activeSelf) Down(*o.children[i]);
        }
    };
    if (now)
        Walker::Up(*this);
    else
        Walker::Down(*this);
}

}  // namespace platform
