#pragma once
// Inside the renderer: the camera pipeline and command execution, shared by the facade, cameras
// and command buffers. Not for game code.
#include "platform/render/Backend.h"
#include "platform/render/CommandBuffer.h"

namespace platform {

class Camera;

namespace pipeline {

// Renders one camera through every stage, pass and callback.
void RenderCamera(Camera& camera);
// Executes commands outside any camera (or, with a frame, inside a pass of it).
struct PassContext;
void Execute(const CommandBuffer& commands, PassContext* pass = nullptr);
// Frees the pipeline's cached objects (the renderer stops).
void Shutdown();
// The linear value of a colour as picked.
Color ToLinear(Color c);

}  // namespace pipeline
}  // namespace platform
