#pragma once
// Component types a scene file may name. A scene object's "components" extras list records of
// {"type": name, "enabled": bool, "settings": {...}}; loading one calls the factory registered
// under that name, which adds the component to the object and applies the settings. Game code
// registers its own types before it loads a scene:
//
//   ComponentRegistry::Register("RuzuvodPlayer", [](SceneObject& o, const ComponentSettings& s) {
//       auto* p = o.AddComponent<RuzuvodPlayer>();
//       p->model = s.Transform("model");
//       return p;
//   });
//
// Factories run while the loaded objects are still inactive, before any component of the file
// wakes, so every setting (and every reference to another object) is in place by Awake.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/SceneObject.h"
#include "platform/math/Color.h"

namespace platform {

// One component record's settings. Numbers, vectors and strings read with a fallback when the
// key is absent; a value of the wrong kind throws InvalidDataError naming the key. Scene
// references are object paths from the file's root ("Devezer apartment/Bed body"), resolved
// among the objects of the same file; null or absent means none.
class ComponentSettings {
public:
    using Resolver = std::function<SceneObject*(std::string_view path)>;
    ComponentSettings(const nlohmann::json& settings, Resolver resolve, std::string where);

    const nlohmann::json& Json() const { return settings; }
    bool Has(std::string_view key) const;
    float Float(std::string_view key, float fallback = 0) const;
    int Int(std::string_view key, int fallback = 0) const;
    bool Bool(std::string_view key, bool fallback = false) const;
    std::string String(std::string_view key, std::string fallback = {}) const;
    Vector3 Vector(std::string_view key, Vector3 fallback = {}) const;
    Color ColorValue(std::string_view key, Color fallback = Color::White()) const;
    // The object a reference names; nullptr for none. A path that names no object throws
    // InvalidDataError.
    SceneObject* Object(std::string_view key) const;
    platform::Transform* Transform(std::string_view key) const;

private:
    [[noreturn]] void Fail(std::string_view key, const char* what) const;
    const nlohmann::json* Get(std::string_view key) const;

    const nlohmann::json& settings;
    Resolver resolve;
    std::string where;  // "RuzuvodPlayer on Player", for messages
};

using ComponentFactory = std::function<Component*(SceneObject& owner, const ComponentSettings& settings)>;

class ComponentRegistry {
public:
    // Registers (or replaces) the factory for a type name.
    static void Register(std::string type, ComponentFactory factory);
    static void Unregister(std::string_view type);
    static bool Has(std::string_view type);
    // The factory for a type; nullptr when none is registered.
    static const ComponentFactory* Find(std::string_view type);
};

}  // namespace platform
