#include "platform/scene/ComponentRegistry.h"

#include <map>
#include <mutex>

#include "platform/core/Errors.h"
#include "platform/io/JsonValues.h"

namespace platform {

namespace {

struct Table {
    std::mutex lock;
    std::map<std::string, ComponentFactory, std::less<>> factories;
};

Table& Factories() {
    static Table t;
    return t;
}

}  // namespace

ComponentSettings::ComponentSettings(const nlohmann::json& s, Resolver r, std::string w)
    : settings(s), resolve(std::move(r)), where(std::move(w)) {}

void ComponentSettings::Fail(std::string_view key, const char* what) const {
    throw InvalidDataError("Setting " + std::string(key) + " of " + where + " " + what);
}

const nlohmann::json* ComponentSettings::Get(std::string_view key) const {
    if (!settings.is_object()) return nullptr;
    const auto it = settings.find(key);
    if (it == settings.end() || it->is_null()) return nullptr;
    return &*it;
}

bool ComponentSettings::Has(std::string_view key) const { return Get(key) != nullptr; }

float ComponentSettings::Float(std::string_view key, float fallback) const {
    const nlohmann::json* v = Get(key);
    if (!v) return fallback;
    const std::optional<float> f = JsonFloat(*v);
    if (!f) Fail(key, v->is_number() ? "is out of range" : "is not a number");
    return *f;
}

int ComponentSettings::Int(std::string_view key, int fallback) const {
    const nlohmann::json* v = Get(key);
    if (!v) return fallback;
    const std::optional<int> i = JsonInt(*v);
    if (!i) Fail(key, v->is_number_integer() ? "is out of range" : "is not a whole number");
    return *i;
}

bool ComponentSettings::Bool(std::string_view key, bool fallback) const {
    const nlohmann::json* v = Get(key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(key, "is not true or false");
    return v->get<bool>();
}

std::string ComponentSettings::String(std::string_view key, std::string fallback) const {
    const nlohmann::json* v = Get(key);
    if (!v) return fallback;
    if (!v->is_string()) Fail(key, "is not a text");
    return v->get<std::string>();
}

Vector3 ComponentSettings::Vector(std::string_view key, Vector3 fallback) const {
    const nlohmann::json* v = Get(key);
    if (!v) return fallback;
    if (!v->is_array() || v->size() != 3) Fail(key, "is not three numbers");
    const std::optional<float> x = JsonFloat((*v)[0]), y = JsonFloat((*v)[1]), z = JsonFloat((*v)[2]);
    if (!x || !y || !z) Fail(key, "is not three numbers in range");
    return {*x, *y, *z};
}

Color ComponentSettings::ColorValue(std::string_view key, Color fallback) const {
    const nlohmann::json* v = Get(key);
    if (!v) return fallback;
    if (!v->is_array() || (v->size() != 3 && v->size() != 4)) Fail(key, "is not a colour");
    float c[4] = {1, 1, 1, 1};
    for (std::size_t k = 0; k < v->size(); ++k) {
        const std::optional<float> f = JsonFloat((*v)[k]);
        if (!f) Fail(key, "is not a colour");
        c[k] = *f;
    }
    return {c[0], c[1], c[2], c[3]};
}

SceneObject* ComponentSettings::Object(std::string_view key) const {
    const nlohmann::json* v = Get(key);
    if (!v) return nullptr;
    if (!v->is_string()) Fail(key, "is not an object path");
    const std::string path = v->get<std::string>();
    SceneObject* o = resolve ? resolve(path) : nullptr;
    if (!o) Fail(key, ("names no object: \"" + path + "\"").c_str());
    return o;
}

Transform* ComponentSettings::Transform(std::string_view key) const {
    SceneObject* o = Object(key);
    return o ? &o->GetTransform() : nullptr;
}

void ComponentRegistry::Register(std::string type, ComponentFactory factory) {
    Table& t = Factories();
    std::lock_guard guard(t.lock);
    t.factories[std::move(type)] = std::move(factory);
}

void ComponentRegistry::Unregister(std::string_view type) {
    Table& t = Factories();
    std::lock_guard guard(t.lock);
    const auto it = t.factories.find(type);
    if (it != t.factories.end()) t.factories.erase(it);
}

bool ComponentRegistry::Has(std::string_view type) { return Find(type) != nullptr; }

const ComponentFactory* ComponentRegistry::Find(std::string_view type) {
    Table& t = Factories();
    std::lock_guard guard(t.lock);
    const auto it = t.factories.find(type);
    return it == t.factories.end() ? nullptr : &it->second;
}

}  // namespace platform
