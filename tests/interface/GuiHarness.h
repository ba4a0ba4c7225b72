#pragma once
// One GUI context in recording mode for the interface's tests: events are run through a
// painter one at a time, the draw calls of repaints are listed, and the overlay can be drawn
// into an image on the CPU.
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/gui/Gui.h"
#include "platform/io/Device.h"
#include <gtest/gtest.h>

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


// A screen the interface is laid out on: pixels, and whether the phone layouts are on.
struct Screen {
    int w, h;
    bool phone;
};

// Text that a Russian player may see without Cyrillic letters: key caps, numbers, the language
// names (the Hebrew one in Hebrew letters), the edition's name and the speech credit's lines.
inline bool KeyOrName(const std::string& text) {
    static const std::regex allowed(
        R"(F1|F2|F8|F9|Tab|N|H|I|J|M|P|L|E|Q|R|K|C|B|WASD|Q  /  E|Space|\.|\d+||English|EN|Choose a language|)"
        R"(\d+ / \d+|\d+ – \d+   /   \d+|\d+\.\d+\.\d+|Quenlith|›|‹)");
    std::string letters = text;  // the Hebrew name as drawn, in display order with zero-width spaces
    for (std::size_t at; (at = letters.find("\u200B")) != std::string::npos;) letters.erase(at, 3);
    return std::regex_match(text, allowed) || letters == "תירבע" || text.find("espeak-ng") != std::string::npos;
}

// Every text of the last repaint lies on the screen and inside a shape drawn for it (a card,
// a key, a row), and with Russian notes reads in Russian but for key caps and language names.
inline void ExpectTextsInPanels(const GuiRun& gui, Screen screen, float scale, bool russian,
                                const std::string& where) {
    using platform::GuiRecord;
    const auto fills = gui.Of(GuiRecord::Kind::Fill);
    const auto texts = gui.Of(GuiRecord::Kind::Text);
    ASSERT_FALSE(texts.empty()) << where;
    const float slack = 3 * scale;
    for (const GuiRecord& t : texts) {
        const platform::Rect r = OnScreen(t);
        EXPECT_TRUE(r.x >= -1 && r.y >= -1 && r.XMax() <= screen.w + 1 && r.YMax() <= screen.h + 1)
            << where << ": \"" << t.text << "\" leaves the screen";
        bool inside = false;
        for (const GuiRecord& f : fills) {
            const platform::Rect c = OnScreen(f);
            if (r.x >= c.x - slack && r.y >= c.y - slack && r.XMax() <= c.XMax() + slack &&
                r.YMax() <= c.YMax() + slack)
                inside = true;
        }
        EXPECT_TRUE(inside) << where << ": \"" << t.text << "\" lies outside every panel";
        if (russian && !KeyOrName(t.text)) {
            EXPECT_TRUE(std::regex_search(t.text, std::regex("[А-Яа-яЁё]")))
                << where << ": \"" << t.text << "\" is not Russian";
        }
    }
}

}  // namespace devezer::testing
