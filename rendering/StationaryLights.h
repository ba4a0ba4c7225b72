#pragma once
// The static lamp shadows: the fixed interior's depth seen from each shadowed spot lamp, drawn
// once at start into a layer of a depth texture array, instead of in every frame's shadow pass.
// It needs a device with reversed depth and Direct3D's shader model; on every other device (this
// renderer's OpenGL ES among them) Install leaves the lamps casting from the silhouettes every
// frame, as they do without it.
#include <span>
#include <string_view>

#include "rendering/ApartmentShadows.h"

namespace devezer {

class StationaryLights {
public:
    static constexpr int Size = 1024;
    static constexpr int Slots = 16;
    static constexpr int Fixed = 2;

    // Whether the device and the pipeline can draw the static shadows.
    static bool Supported();
    // Installs the static shadows on the host for the fixed casters among the pairs; nothing
    // when the device cannot draw them.
    static void Install(platform::SceneObject& host, std::span<const ApartmentShadows::Pair> pairs);
    // Whether a scene renderer of that name is part of the fixed interior.
    static bool Stays(std::string_view name);
};

}  // namespace devezer
