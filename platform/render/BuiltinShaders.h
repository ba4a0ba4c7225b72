#pragma once
// The engine's own shaders and GLSL libraries, compiled into the program so that rendering works
// without any asset folder. Keys are resource paths with extension ("Engine/StandardLit.shader",
// "Engine/Lighting.glsl", "Engine/Core.glsl").
#include <string_view>

namespace platform {

// The text of a built-in file, or nullptr when there is none of that name.
const std::string_view* BuiltinSource(std::string_view pathWithExtension);

}  // namespace platform
