/*
 * Stands in for a GPU with plain memory and a list of events. Pixels and buffer bytes hang on the
 * textures and buffers themselves, made on first touch, while the screen is a byte array in the
 * backend. SetTarget decides where Clear writes and which target name clears and draws record, so
 * it has to come first. Present copies the screen into the last frame, and ReadScreen returns that
 * copy, so what was cleared since the last Present is not in it.
 */
#include "platform/render/null/NullBackend.h"

#include <algorithm>
#include <cstring>

#include "platform/render/ComputeBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {

// What the null backend keeps of a render texture or buffer: its contents.
struct NullPixels final : NativeResource {
    std::vector<Color> colors;
    int width = 0, height = 0;
};
struct NullBuffer final : NativeResource {
    std::vector<std::uint8_t> bytes;
};

// Finds a texture's contents, or attaches transparent ones at its present size. The texture owns
// them, and the size is stored alongside because CopyRect clips against it.
NullPixels* Pixels(const RenderTexture& t) {
    auto* p = dynamic_cast<NullPixels*>(t.Native());
    if (!p) {
        auto made = std::make_unique<NullPixels>();
        made->width = t.Width();
        made->height = t.Height();
        made->colors.assign(static_cast<std::size_t>(t.Width()) * t.Height(), Color::Clear());
        p = made.get();
        t.SetNative(std::move(made));
    }
    return p;
}

// A buffer that was never written reads as zeros over its full size.
NullBuffer* Buffer(const ComputeBuffer& b) {
    auto* p = dynamic_cast<NullBuffer*>(b.Native());
    if (!p) {
        auto made = std::make_unique<NullBuffer>();
        made->bytes.assign(b.SizeBytes(), 0);
        p = made.get();
        b.SetNative(std::move(made));
    }
    return p;
}

NullBackend* running = nullptr;

}  // namespace

NullBackend::NullBackend(int w, int h) : width(w), height(h) {
    screen.assign(static_cast<std::size_t>(w) * h * 4, 0);
    running = this;
}

NullBackend::~NullBackend() {
    // When a newer backend has taken the place, destroying the older one must not unregister it.
    if (running == this) running = nullptr;
}

NullBackend* NullBackend::Running() { return running; }

GraphicsCaps NullBackend::Caps() const {
    GraphicsCaps c;
    c.api = GraphicsApi::Null;
    c.deviceName = "none";
    // Callers that check for compute go ahead on this backend, though Dispatch records the call
    // and runs nothing.
    c.supportsCompute = true;
    c.supportsRenderToRGBA16F = true;
    c.supportsRenderToRGBA32F = true;
    c.supportsRenderToRG32F = true;
    return c;
}

std::string NullBackend::TargetName() const {
    if (target.screen) return "screen";
    // The first colour texture names the target, and the depth texture does so only when there are
    // no colours.
    const RenderTexture* t = target.colorCount ? target.colors[0] : target.depth;
    return t ? t->GetName() : "screen";
}

void NullBackend::SetTarget(const TargetSet& t) {
    // Stored before the event is made, since TargetName reads it.
    target = t;
    events.push_back({"target", "", "", TargetName()});
}

void NullBackend::Clear(bool color, bool depth, Color value, float) {
    events.push_back({"clear", "", "", TargetName()});
    // A depth-only clear is recorded but changes nothing, as no depth values are kept.
    if (!color) return;
    if (target.screen) {
        // The screen holds gamma-encoded bytes, while render textures below keep the value as it
        // was passed.
        const Color32 c = Color32::From(value.Gamma());
        for (std::size_t i = 0; i < screen.size(); i += 4) {
            screen[i] = c.r;
            screen[i + 1] = c.g;
            screen[i + 2] = c.b;
            screen[i + 3] = c.a;
        }
        return;
    }
    for (int i = 0; i < target.colorCount; ++i)
        if (target.colors[i]) {
            NullPixels* p = Pixels(*target.colors[i]);
            std::fill(p->colors.begin(), p->colors.end(), value);
        }
}

void NullBackend::Draw(const DrawCall& call) {
    NullEvent e;
    e.kind = "draw";
    // A draw without a mesh goes under its shader's name.
    e.what = call.mesh ? call.mesh->GetName() : (call.shader ? call.shader->Name() : "");
    e.pass = call.shader ? call.shader->Pass(call.pass).name : "";
    e.target = TargetName();
    e.variant = call.variant;
    events.push_back(std::move(e));
}

void NullBackend::Marker(std::string_view name) { events.push_back({"marker", std::string(name), "", ""}); }

void NullBackend::Dispatch(const ComputeShader& shader, int kernel, int x, int y, int z,
                           const PropertyChain&) {
    // The group counts and the property chain are not recorded.
    events.push_back({"dispatch", shader.Path(), shader.Kernel(kernel).name, "", shader.Params()});
}

bool NullBackend::CreateRenderTexture(RenderTexture& texture) {
    Pixels(texture);
    return true;
}

void NullBackend::Copy(const Texture& source, Texture& destination) {
    // There is no scaling: textures of different sizes leave the destination untouched.
    if (source.Width() != destination.Width() || source.Height() != destination.Height()) return;
    std::vector<Color> colors;
    if (auto* rt = dynamic_cast<const RenderTexture*>(&source)) {
        colors = Pixels(*rt)->colors;
    } else if (auto* t2 = dynamic_cast<const Texture2D*>(&source)) {
        colors = t2->GetPixels();
    }
    // Also ends the copy for a source that is neither a render texture nor a Texture2D.
    if (colors.empty()) return;
    if (auto* rt = dynamic_cast<RenderTexture*>(&destination)) {
        Pixels(*rt)->colors = colors;
    } else if (auto* t2 = dynamic_cast<Texture2D*>(&destination); t2 && t2->IsReadable()) {
        t2->SetPixels(colors);
    }
}

void NullBackend::CopyRect(const RenderTexture& source, RectInt from, RenderTexture& destination, int x, int y) {
    const NullPixels* src = Pixels(source);
    NullPixels* dst = Pixels(destination);
    for (int row = 0; row < from.height; ++row)
        for (int col = 0; col < from.width; ++col) {
            // Each pixel is clipped against both textures, so the rest keeps its place. Copying 4
            // columns from x = -2 to x = 0 skips two, and source columns 0 and 1 land in 2 and 3.
            const int sx = from.x + col, sy = from.y + row, dx = x + col, dy = y + row;
            if (sx < 0 || sy < 0 || sx >= src->width || sy >= src->height) continue;
            if (dx < 0 || dy < 0 || dx >= dst->width || dy >= dst->height) continue;
            dst->colors[static_cast<std::size_t>(dy) * dst->width + dx] =
                src->colors[static_cast<std::size_t>(sy) * src->width + sx];
        }
}

std::vector<std::uint8_t> NullBackend::ReadPixels(RenderTexture* source, RectInt rect, TextureFormat format) {
    const int bpp = BytesPerPixel(format);
    // Rows are packed without padding, and a negative width or height gives an empty result.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max(0, rect.width)) *
                                  std::max(0, rect.height) * bpp);
    const int w = source ? source->Width() : width, h = source ? source->Height() : height;
    const NullPixels* p = source ? Pixels(*source) : nullptr;
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const int sx = rect.x + x, sy = rect.y + y;
            // Pixels of the rectangle that lie outside the source come back transparent.
            Color c = Color::Clear();
            if (sx >= 0 && sy >= 0 && sx < w && sy < h) {
                if (p) {
                    c = p->colors[static_cast<std::size_t>(sy) * w + sx];
                } else {
                    const std::uint8_t* s = screen.data() + (static_cast<std::size_t>(sy) * w + sx) * 4;
                    c = Color32(s[0], s[1], s[2], s[3]).ToColor();
                }
            }
            EncodePixel(out.data() + (static_cast<std::size_t>(y) * rect.width + x) * bpp, format, c);
        }
    return out;
}

void NullBackend::WriteBuffer(ComputeBuffer& buffer, std::size_t offset,
                              std::span<const std::uint8_t> bytes) {
    // The offset plus the length must lie within the buffer's size.
    std::memcpy(Buffer(buffer)->bytes.data() + offset, bytes.data(), bytes.size());
}

std::vector<std::uint8_t> NullBackend::ReadBuffer(const ComputeBuffer& buffer) {
    return Buffer(buffer)->bytes;
}

void NullBackend::DrawOverlay(const OverlayBatch& batch) {
    // An overlay has no shader pass, so that field carries the index count as text.
    for (const OverlayCommand& c : batch.commands)
        events.push_back(
            {"overlay", c.texture ? c.texture->GetName() : "", std::to_string(c.indexCount), "screen"});
}

void NullBackend::Present() {
    events.push_back({"present", "", "", "screen"});
    lastFrame.width = width;
    lastFrame.height = height;
    lastFrame.rgba.resize(screen.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Turns the picture over, since the screen starts with its bottom row and the frame with its
    // top one. At height 64, row 0 goes to row 63.
    for (int y = 0; y < height; ++y)
        std::memcpy(lastFrame.rgba.data() + row * (height - 1 - y), screen.data() + row * y, row);
}

Image NullBackend::ReadScreen() { return lastFrame; }

}  // namespace platform
