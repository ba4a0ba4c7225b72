// The 2D overlay, drawn into the screen after the cameras.
#include <cstddef>

#include "platform/core/Log.h"
#include "platform/render/Shader.h"
#include "platform/render/gles/GlesDevice.h"

namespace platform::gles {

// Draws a batch of 2D triangles over the finished screen image in one pass. The batch is checked,
// its vertices and indices replace the contents of two streaming buffers, and each command then
// draws a range of the indices with its own texture, flags and clip rectangle. The pass binds the
// screen framebuffer itself and leaves it as the current target, with the scissor off. Blend and
// depth state go through ApplyState, so the device's cache stays right for the draws that follow.
void Device::DrawOverlay(const OverlayBatch& batch) {
    if (batch.commands.empty() || batch.vertices.empty()) return;
    static_assert(sizeof(OverlayVertex) == 20, "the overlay vertex layout below expects 20 bytes");
    const Shader* shader = Shader::Find("Engine/Overlay");
    const Program* program = shader ? ProgramFor(*shader, 0, 0) : nullptr;
    if (!program || !program->id) return;
    // Indices past the vertices would read outside the buffer: such a batch is refused whole.
    for (std::uint32_t i : batch.indices)
        if (i >= batch.vertices.size()) {
            // Static, so the log gets one line and not one a frame.
            static bool warned = false;
            if (!warned) Log::Warning("An overlay batch refers to vertices it does not have; not drawn");
            warned = true;
            return;
        }
    if (!overlayVao) {
        glGenVertexArrays(1, &overlayVao);
        glGenBuffers(1, &overlayVbo);
        glGenBuffers(1, &overlayIbo);
        glBindVertexArray(overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
        // The index buffer's binding is stored in the vertex array, so the upload further down
        // reaches it once that array is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                              reinterpret_cast<const void*>(offsetof(OverlayVertex, position)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                              reinterpret_cast<const void*>(offsetof(OverlayVertex, uv)));
        // Location 3 is the colour, with bytes normalized from 0..255 to 0..1; location 4 above is
        // the first texture coordinate.
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(OverlayVertex),
                              reinterpret_cast<const void*>(offsetof(OverlayVertex, color)));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    currentFbo = screenFbo;
    current = TargetSet{};
    glViewport(0, 0, screenWidth, screenHeight);
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(OverlayVertex)),
                 batch.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indices.size() * 4),
                 batch.indices.data(), GL_STREAM_DRAW);
    glUseProgram(program->id);
    ResolvedState blend;
    blend.cull = CullMode::Off;
    blend.zwrite = false;
    blend.ztest = CompareFunction::Disabled;
    blend.blend = true;
    blend.src = BlendFactor::SrcAlpha;
    blend.dst = BlendFactor::OneMinusSrcAlpha;
    ApplyState(blend, true);
    static const int mainTex = Shader::PropertyToID("_MainTex");
    static const int flags = Shader::PropertyToID("_OverlayFlags");
    static const int screen = Shader::PropertyToID("_ScreenSize");
    PropertySheet sheet;
    sheet.SetVector(screen, {static_cast<float>(screenWidth), static_cast<float>(screenHeight),
                             1.0f / screenWidth, 1.0f / screenHeight});
    PropertyChain chain;
    chain.Push(&sheet);
    for (const OverlayCommand& c : batch.commands) {
        // Written as a subtraction because firstIndex + indexCount could wrap around; the test
        // before it keeps the subtraction from going below zero.
        if (c.indexCount == 0 || c.firstIndex > batch.indices.size() ||
            c.indexCount > batch.indices.size() - c.firstIndex)
            continue;
        if (c.clip.width > 0 && c.clip.height > 0) {
            glEnable(GL_SCISSOR_TEST);
            // Clip rectangles count from the top, GL from the bottom: on a screen 720 high, y 10
            // with height 100 starts at 720 - 10 - 100 = 610. A clip without area means no
            // clipping.
            glScissor(c.clip.x, screenHeight - c.clip.y - c.clip.height, c.clip.width, c.clip.height);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Sampling an sRGB texture yields linear values, while the screen buffer is plain RGBA8
        // and encodes nothing on writing. The second flag tells the shader which textures are
        // concerned.
        const bool encode = c.texture && (c.texture->IsSRGB() || IsFloatFormat(c.texture->Format()));
        sheet.SetTexture(mainTex, c.texture);
        sheet.SetVector(flags, {c.alphaOnly ? 1.0f : 0.0f, encode ? 1.0f : 0.0f, 0, 0});
        ApplyUniforms(*program, chain);
        glBindVertexArray(overlayVao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(c.firstIndex) * 4));
    }
    glDisable(GL_SCISSOR_TEST);
    // The loop sets GL's scissor directly, so the remembered rectangle no longer holds and is
    // dropped with it.
    scissor.reset();
    glBindVertexArray(0);
}

}  // namespace platform::gles
