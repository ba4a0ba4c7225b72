#pragma once
// Shaders and compute shaders are found the same way: by resource path without extension, the
// built-in ones first, then files under the asset roots. Each path is parsed once; a path that is
// missing or does not parse is remembered, so it is not looked up again every frame.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "platform/render/BuiltinShaders.h"

namespace platform {

// The source of a shader file: built in, or read from the asset roots; nullopt when absent.
inline std::optional<std::string> ShaderSource(std::string_view path, std::string_view extension) {
    if (const std::string_view* builtin = BuiltinSource(std::string(path) + std::string(extension)))
        return std::string(*builtin);
    const auto file = Resources::IsSafePath(path) ? Resources::Locate(path, {extension}) : std::nullopt;
    const auto bytes = file ? Resources::ReadFile(*file) : std::nullopt;
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

template <class T>
class ShaderCache {
public:
    // The parsed shader of `path`, or nullptr (a parse error is logged once as a warning).
    template <class Parse>
    T* Find(std::string_view path, std::string_view extension, Parse&& parse) {
        if (auto it = shaders.find(path); it != shaders.end()) return it->second.get();
        if (missing.count(path)) return nullptr;
        const auto text = ShaderSource(path, extension);
        if (!text) {
            missing.insert(std::string(path));
            return nullptr;
        }
        try {
            std::unique_ptr<T> shader = parse(*text, path);
            T* raw = shader.get();
            shaders.emplace(std::string(path), std::move(shader));
            return raw;
        } catch (const std::exception& e) {
            Log::Warning(e.what());
            missing.insert(std::string(path));
            return nullptr;
        }
    }
    void Clear() {
        shaders.clear();
        missing.clear();
    }

private:
    std::map<std::string, std::unique_ptr<T>, std::less<>> shaders;
    std::set<std::string, std::less<>> missing;
};

}  // namespace platform
