#pragma once
// One GUI context in recording mode for the interface's tests: events are run through a
// painter one at a time, the draw calls of repaints are listed, and the overlay can be drawn
// into an image on the CPU.
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/Gui.h"
#include "platform/io/Device.h"
#include "tests/gui/SoftOverlay.h"

namespace devezer::testing {

class GuiRun {
public:
    GuiRun() {
        context.SetTextureHost(&host);
        context.SetRecorder(&recorder);
        platform::GuiContext::MakeCurrent(&context);
    }
    ~GuiRun() { platform::GuiContext::MakeCurrent(nullptr); }
    GuiRun(const GuiRun&) = delete;
    GuiRun& operator=(const GuiRun&) = delete;

    // Runs one event through paint; the records of a repaint replace the last ones.
    platform::GuiEvent Run(platform::GuiEvent e, const std::function<void()>& paint) {
        if (e.type == platform::GuiEventType::Repaint) {
            recorder.Clear();
            context.BeginFrame();
        }
        context.BeginEvent(e);
        paint();
        context.EndEvent();
        if (e.type == platform::GuiEventType::Repaint) context.EndFrame();
        return e;
    }
    platform::GuiEvent Repaint(const std::function<void()>& paint) {
        return Run(platform::GuiEvent{}, paint);
    }
    // A mouse event at a screen position in pixels (origin top left).
    platform::GuiEvent Mouse(platform::GuiEventType type, platform::Vector2 pixels,
                             const std::function<void()>& paint, int button = 0) {
        platform::GuiEvent e;
        e.type = type;
        e.screenPosition = pixels;
        e.button = button;
        e.clickCount = 1;
        return Run(e, paint);
    }
    std::vector<platform::GuiRecord> Of(platform::GuiRecord::Kind kind) const { return recorder.Of(kind); }
    // The texts drawn by the last repaint.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const platform::GuiRecord& r : Of(platform::GuiRecord::Kind::Text)) out.push_back(r.text);
        return out;
    }
    // The overlay of the last repaint on a blank image of the screen's size.
    platform::Image Paint(platform::Color32 ground = {40, 40, 40, 255}) {
        platform::Image image =
            devezer_test::Blank(platform::Device::ScreenWidth(), platform::Device::ScreenHeight(), ground);
        devezer_test::Rasterise(context.Overlay(), host, image);
        return image;
    }

    devezer_test::SoftTextureHost host;
    platform::GuiContext context;
    platform::GuiRecorder recorder;
};

// A record's rect on the screen, in pixels (its corners through its matrix).
inline platform::Rect OnScreen(const platform::GuiRecord& r) {
    const platform::Vector3 a = r.matrix.MultiplyPoint3x4({r.rect.x, r.rect.y, 0});
    const platform::Vector3 b =
        r.matrix.MultiplyPoint3x4({r.rect.x + r.rect.width, r.rect.y + r.rect.height, 0});
    return platform::Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                  std::max(a.y, b.y));
}

}  // namespace devezer::testing
