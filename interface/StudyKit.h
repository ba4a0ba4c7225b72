#pragma once
// The drawing kit of the study interface: the GUI unit and its scale, the palette, the rounded
// fill, the fitted-text writer with its wrap cache, the caption and label writers, the click
// that posts a command, the standard buttons and switches, and a few ornaments. Every panel of
// the interface draws through it, in immediate mode, during the GUI events.
//
// Units. Every rect, radius and font size is in GUI units; one GUI unit is LessonScale screen
// pixels. The overlay root sets `scale`, `width` and `height` once per painted event and draws
// under a uniform scale of `scale`, so panels lay themselves out in width x height units,
// origin top left, y down. Rects are (x, y, w, h); hover tests are half-open (x <= px < x + w).
//
// Colours are display (sRGB) values with straight alpha. The interface is composited in display
// values on every platform, so a palette colour looks the same on a phone and on a desktop.
//
// Language. With Hebrew notes (`hebrewNotes`) captions and switches show the Hebrew text, written
// right to left (reversed for display by VisualLine, wrapped and measured in display order);
// otherwise the English text passes through Translate (Russian while Russian notes are on) and
// left-to-right study text is drawn in the Russian faces. Panels mirror their layout with
// MirrorX rather than by hand.
//
// Buttons never act while they are drawn: a click only writes `pending`, which the next frame's
// update dispatches. Main thread only, during GUI events (measuring works in any event).
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "content/StudyContent.h"
#include "controller/Enumerations.h"
#include "platform/gui/Gui.h"
#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/Vector.h"

namespace devezer {

class StudyKit : public StudyContent {
public:
    using Rect = platform::Rect;
    using Color = platform::Color;
    using Vector2 = platform::Vector2;

    // --- Palette ------------------------------------------------------------------------------
    static constexpr Color Parchment{1, 0.974f, 0.912f, 1};      // body of the parchment leaf
    static constexpr Color Print{0.067f, 0.164f, 0.174f, 1};     // dark text on light ground
    static constexpr Color Jade{0.027f, 0.332f, 0.319f, 1};      // active or hovered control
    static constexpr Color Copper{0.568f, 0.289f, 0.102f, 1};    // headings on light sheets
    static constexpr Color Rule{0.81f, 0.775f, 0.675f, 1};       // hairlines and tracks on light sheets
    static constexpr Color Ink{0.044f, 0.075f, 0.102f, 0.918f};  // dark card body, text on Brass or Paper
    static constexpr Color Brass{0.977f, 0.795f, 0.509f, 1};     // primary control, leaf top rule
    static constexpr Color Paper{1, 0.967f, 0.903f, 1};          // light text on dark ground
    static constexpr Color Foam{0.786f, 0.861f, 0.865f, 1};      // pale text and glyphs on dark cards
    static constexpr Color Pool{0.108f, 0.239f, 0.272f, 1};      // idle dark control
    static constexpr Color Shade{0.008f, 0.035f, 0.06f, 0.23f};  // drop shadows

    // The smallest size any text shrinks to.
    static constexpr int MinimumSize = 14;
    // The wrap cache is emptied when a new entry finds it holding more than this many.
    static constexpr std::size_t WrapCacheLimit = 3800;

    // --- Scale ----------------------------------------------------------------------------------
    // Pixels per GUI unit for a screen of w x h pixels: min(w/1060, h/714) on phones,
    // min(w/842, h/665, clamp(h/825, 0.65, 2.5)) elsewhere.
    static float ScaleFor(float w, float h, bool phone);
    // The scale of the current screen.
    static float LessonScale();
    // Phone layouts and touch paths are on (a phone, or --phone on a desktop).
    static bool Phone();
    // The width of a lesson column for a screen `width` units wide: clamp(0.273 w, 289, 377).
    static float LessonWidth(float width);

    // --- State of the current event ---------------------------------------------------------------
    float scale = 1;                  // pixels per GUI unit, set by the overlay root
    float width = 0, height = 0;      // the screen in GUI units
    Command pending = Command::None;  // dispatched by the next update; the last writer wins
    bool objectGlow = true;           // usable objects glow ("Devezer.InteractionGlow")
    bool touchInProgress = false;     // a touch is being replayed as a mouse event...
    Vector2 dispatchedPosition{};     // ...at this screen position (pixels, origin top left)
    platform::TextStyle type{};       // the shared style of Text: middle left, word wrap on

    // The pointer in the drawing matrix's units: the replayed touch while one is painted, else
    // the current event's mouse position.
    Vector2 PanelPointer() const;
    bool Hover(Rect r) const;

    // --- Shapes -----------------------------------------------------------------------------------
    // A filled rect with rounded corners (radius clamped to half the shorter side). Repaint only.
    static void Fill(Rect r, Color colour, float radius);
    // A dark card with a brass rim and a drop shadow.
    static void Card(Rect r);
    // A parchment leaf with a brass rule along its top and a drop shadow.
    static void Leaf(Rect r);
    // A soft glow of five discs around a point, while objects glow; repaint only.
    void PointGlow(Vector2 centre, float radius) const;
    // An open book, 24 x 18 units about (x, y).
    static void BookIcon(float x, float y, Color colour);
    // The sun over the horizon, 34 x 23 units about (x, y).
    static void Sun(float x, float y);
    // Turns later drawing by degrees (clockwise on the screen) about pivot. The caller restores
    // the drawing matrix (platform::MatrixScope).
    static void Rotate(float degrees, Vector2 pivot);

    // --- Text -------------------------------------------------------------------------------------
    // Fits text into r: wrapped at spaces to the rect's width, shrunk one point at a time from
    // size until it fits or reaches minimum (then clipped). Right to left draws middle right,
    // centred middle centre, else middle left; russianNotes draws left-to-right study text in
    // the Russian faces. Returns the height used (lines x line height rounded up, + 2), whether
    // or not it draws: a caller measures with draw false and lays out from the result. Drawn in
    // the rect's own height when centred or when the text is taller than the rect.
    float Write(Rect r, std::string_view text, const platform::Font* font, int size, Color colour,
                bool rightToLeft, bool centred, bool draw = true, int minimum = MinimumSize);
    // Write, set in the middle of r's height (a title in a row): measured, then drawn in its own
    // height centred on r's middle line.
    float WriteMiddle(Rect r, std::string_view text, const platform::Font* font, int size, Color colour,
                      bool rightToLeft);
    // The text wrapped into lines no wider than width units at size, in display order (right to
    // left text reversed by VisualLine), joined by line feeds. Cached by (text, size, width,
    // font, direction); the reference is valid until the next call.
    const std::string& Lines(std::string_view text, int size, int width, const platform::Font* font,
                             bool rightToLeft);
    std::size_t WrapCacheSize() const { return breaks.size(); }
    // Hebrew while Hebrew notes are on (right to left), else Translate of the English text.
    void Caption(Rect r, std::string_view english, std::string_view hebrew, int size, Color colour, bool bold,
                 bool centred);
    // A plain label at size + 1, wrapped by the style, not fitted, not reordered.
    void Text(Rect r, std::string_view text, int size, Color colour, bool bold, bool centred);
    // The label a phone shows: without a trailing key hint after two spaces ("Pause     Space"
    // shows "Pause"); other labels as they are.
    static std::string_view TouchLabel(std::string_view label);
    // Appends n in decimal, with a leading zero below 10 when twoDigits ("07").
    static void AppendNumber(std::string& out, int n, bool twoDigits = false);
    // Lays out a modal page of w x h units in the middle of the screen, shrunk to leave margin
    // units free across and down and never enlarged: multiplies the drawing matrix (the caller
    // restores it, platform::MatrixScope).
    void CentrePage(float w, float h, float marginX, float marginY) const;
    // The x of a box of width w inside the span [left, left + span): as given, or mirrored while
    // Hebrew notes are on.
    float MirrorX(float x, float w, float left, float span) const;

    // --- Controls ---------------------------------------------------------------------------------
    // A left-button press inside r posts cmd and uses the event; nothing else happens.
    void Click(Rect r, Command cmd);
    // A key button: the key cap (desktops) and the label; primary in Brass, else Pool.
    void ChoiceKey(Rect r, std::string_view key, std::string_view english, std::string_view hebrew,
                   Command cmd, bool primary);
    // A switch: light style (on light sheets) or dark; active in Jade (light) or Brass (dark).
    void SwitchButton(Rect r, std::string_view english, std::string_view hebrew, Command cmd, bool active,
                      bool light);
    // The three study languages as segments; the active one in Jade.
    void StudySwitch(float x, float y, float w, float h);
    // A small button with a short label: accent in Brass, else Pool.
    void Button(Rect r, std::string_view text, Command cmd, bool accent);

    // The bold or regular study face for left-to-right text in the study language.
    const platform::Font* StudyFace(bool bold) const;

private:
    struct WrapKey {
        std::string text;
        int size, width;
        const platform::Font* font;
        bool rightToLeft;
    };
    struct WrapProbe {
        std::string_view text;
        int size, width;
        const platform::Font* font;
        bool rightToLeft;
    };
    struct WrapHash {
        using is_transparent = void;
        std::size_t operator()(const WrapProbe& k) const;
        std::size_t operator()(const WrapKey& k) const {
            return (*this)(WrapProbe{k.text, k.size, k.width, k.font, k.rightToLeft});
        }
    };
    struct WrapEqual {
        using is_transparent = void;
        static WrapProbe View(const WrapKey& k) { return {k.text, k.size, k.width, k.font, k.rightToLeft}; }
        static const WrapProbe& View(const WrapProbe& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const WrapProbe x = View(a), y = View(b);
            return x.text == y.text && x.size == y.size && x.width == y.width && x.font == y.font &&
                   x.rightToLeft == y.rightToLeft;
        }
    };

    // The face a text is drawn in: the Russian faces stand in for the study faces while Russian
    // notes are on and the text runs left to right.
    const platform::Font* Face(const platform::Font* font, bool rightToLeft) const;

    platform::TextStyle pen{};  // the one style of Write: clipping on, word wrap off
    std::unordered_map<WrapKey, std::string, WrapHash, WrapEqual> breaks;  // the wrap cache
};

}  // namespace devezer
