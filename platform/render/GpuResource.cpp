#include "platform/render/GpuResource.h"

#include <unordered_set>

namespace platform {

namespace {
std::unordered_set<const GpuResource*>& Live() {
    static std::unordered_set<const GpuResource*> live;
    return live;
}
}  // namespace

GpuResource::GpuResource() { Live().insert(this); }

GpuResource::~GpuResource() {
    native.reset();
    Live().erase(this);
}

void GpuResource::SetNative(std::unique_ptr<NativeResource> part) const { native = std::move(part); }

void GpuResource::ReleaseNative() const { native.reset(); }

void GpuResource::ReleaseAllNatives() {
    for (const GpuResource* r : Live()) r->native.reset();
}

int GpuResource::LiveCount() { return static_cast<int>(Live().size()); }

}  // namespace platform
