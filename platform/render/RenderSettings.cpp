#include "platform/render/RenderSettings.h"

namespace platform {

namespace {
AmbientSettings& AmbientState() {
    static AmbientSettings a;
    return a;
}
PipelineSettings& PipelineState() {
    static PipelineSettings p;
    return p;
}
}  // namespace

AmbientSettings& RenderSettings::Ambient() { return AmbientState(); }
PipelineSettings& RenderSettings::Pipeline() { return PipelineState(); }

void RenderSettings::Reset() {
    AmbientState() = {};
    PipelineState() = {};
}

}  // namespace platform
