#pragma once
// The base of every object that may have a copy on the graphics device (meshes, textures, render
// textures, buffers, shaders). The CPU side is the object itself; the device side is an opaque
// native part owned by the object and made by the running backend when it first needs it. When
// the backend stops, every native part is released first, so objects may outlive it safely.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Object.h"

namespace platform {

// Backend-owned state attached to a resource. Only the backend that made it knows its type.
class NativeResource {
public:
    virtual ~NativeResource() = default;
    // The backend generation that made this part; parts of a stopped backend are never used.
    std::uint64_t generation = 0;
};

class GpuResource : public Object {
public:
    GpuResource();
    ~GpuResource() override;

    const std::string& GetName() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    // For backends: the device part, or nullptr when there is none yet.
    NativeResource* Native() const { return native.get(); }
    void SetNative(std::unique_ptr<NativeResource> part) const;
    void ReleaseNative() const;
    // Hands the device part over (the resource has none after), for a backend to release later.
    std::unique_ptr<NativeResource> TakeNative() const { return std::move(native); }
    // Bumped by every change of the CPU data the device copy follows.
    std::uint64_t Version() const { return version; }

    // Releases the device parts of every live resource (the backend is stopping).
    static void ReleaseAllNatives();
    static int LiveCount();

protected:
    void Touch() { ++version; }

private:
    std::string name;
    mutable std::unique_ptr<NativeResource> native;
    std::uint64_t version = 1;
};

}  // namespace platform
