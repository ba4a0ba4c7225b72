#pragma once
// The immediate-mode interface: components paint it in OnGui, once per GUI event, through
// the static functions of Gui. Drawing happens only on the repaint event (other events draw
// nothing, so the same code can paint and hit-test); measuring works on every event.
//
// Coordinates are the drawing matrix's: at the start of every event the matrix is the
// identity, so one unit is one screen pixel, origin top left, y down. Positive angles turn
// clockwise on the screen (x toward y). Every size given to a draw call (rects, corner radii,
// font sizes) is in the matrix's units and follows it on screen.
//
// Main thread only; valid only while a GuiContext is current (the GUI layer makes its own
// current while it runs the GUI phase).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/GuiEvent.h"
#include "platform/math/Color.h"
#include "platform/math/Geometry.h"
#include "platform/math/Matrix4x4.h"
#include "platform/render/Overlay.h"

namespace platform {

class Font;
class GlyphAtlas;
class GuiTextureHost;
class Texture;

enum class TextAlign {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

// How a label is set. Text is drawn left to right in the order given, lines split at line
// feeds and, with wordWrap, at spaces to fit the rect's width.
struct TextStyle {
    const Font* font = nullptr;  // not owned; nothing is drawn or measured without one
    float fontSize = 14;         // em size, in the drawing matrix's units
    TextAlign alignment = TextAlign::UpperLeft;
    bool wordWrap = false;
    bool clipping = false;       // nothing of the text outside its rect is drawn
    Color textColor = Color::White();
};

// One call, as the recording mode lists it.
struct GuiRecord {
    enum class Kind { Fill, Texture, Text, Measure, PushClip, PopClip };
    Kind kind = Kind::Fill;
    Rect rect{};                       // in the drawing matrix's coordinates (Measure: width limit in width)
    Matrix4x4 matrix{};                // the drawing matrix at the call
    Color color{};                     // after the global tint
    float radius = 0;
    const Texture* texture = nullptr;
    Rect uv{};
    std::string text;
    const Font* font = nullptr;
    float fontSize = 0;
    TextAlign alignment = TextAlign::UpperLeft;
    bool wordWrap = false, clipping = false;
    Vector2 size{};                    // Measure: the result; Text: the drawn text's size
};

// Recording mode: set on a context, it lists every draw call of repaint events and every
// measurement, so layouts can be checked without a GPU.
struct GuiRecorder {
    std::vector<GuiRecord> records;
    void Clear() { records.clear(); }
    std::vector<GuiRecord> Of(GuiRecord::Kind kind) const;
};

// The state of one interface: the current event, the drawing matrix and its saved copies,
// the tint, the clip stack, the overlay being built and the glyph atlas.
class GuiContext {
public:
    GuiContext();
    ~GuiContext();
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;

    static GuiContext* Current();
    static void MakeCurrent(GuiContext* context);

    // Where atlas pages get their textures (not owned; must outlive the context or be reset).
    void SetTextureHost(GuiTextureHost* host);
    // Recording mode on (a recorder, not owned) or off (nullptr).
    void SetRecorder(GuiRecorder* recorder) { this->recorder = recorder; }
    GuiRecorder* Recorder() const { return recorder; }

    // A frame: BeginFrame, then BeginEvent/EndEvent around each event (the repaint last),
    // then EndFrame, after which Overlay() holds what the repaint drew.
    void BeginFrame();
    void BeginEvent(GuiEvent& event);
    void EndEvent();
    void EndFrame();

    const OverlayBatch& Overlay() const { return batch; }
    GlyphAtlas& Atlas() { return *atlas; }

    // A rehearsal: an unseen repaint of what the interface expects to show next. It draws
    // nothing; labels shape their lines and queue their glyphs, at every quarter-pixel offset,
    // for the atlas to render ahead.
    void SetRehearsing(bool on) { rehearsing = on; }
    bool Rehearsing() const { return rehearsing; }
    // A component asks for a rehearsal (Gui::RequestRehearsal); the layer takes the request
    // when it has time for one, so frames with nothing new to rehearse run none.
    void RequestRehearsal() { rehearsalWanted = true; }
    bool TakeRehearsalRequest() {
        const bool wanted = rehearsalWanted;
        rehearsalWanted = false;
        return wanted;
    }
    bool RehearsalWanted() const { return rehearsalWanted; }

private:
    friend class Gui;
    friend class SyntheticEvent;
    friend struct GuiPainter;

    GuiEvent* event = nullptr;
    Matrix4x4 matrix{};
    std::vector<Matrix4x4> savedMatrices;
    Color tint = Color::White();
    struct Clip {
        RectInt pixels{};
        bool empty = false;
    };
    std::vector<Clip> clips;
    OverlayBatch batch;
    std::unique_ptr<GlyphAtlas> atlas;
    GuiRecorder* recorder = nullptr;
    bool rehearsing = false;
    bool rehearsalWanted = false;
};

class Gui {
public:
    // ---- events
    // The event being handled; outside an event, a used event that nothing reacts to.
    static GuiEvent& Current();
    // Replaces the current event (nullptr: none). Prefer SyntheticEvent, which restores.
    static void SetCurrent(GuiEvent* event);
    // The pointer of the current event in the drawing matrix's coordinates.
    static Vector2 MousePosition();
    static void Use() { Current().Use(); }
    static bool IsRepaint() { return Current().type == GuiEventType::Repaint; }
    // The repaint is a rehearsal (see GuiContext::SetRehearsing): a component paints what it
    // expects to show next, or nothing.
    static bool Rehearsing();
    // Asks for a rehearsal in this frame or a later one with time to spare.
    static void RequestRehearsal();

    // ---- the drawing matrix
    static const Matrix4x4& Matrix();
    static void SetMatrix(const Matrix4x4& matrix);
    // Each multiplies the matrix on the right: later drawing is moved, scaled or turned.
    static void Translate(Vector2 offset);
    static void Scale(Vector2 scale);
    static void RotateAroundPivot(float degrees, Vector2 pivot);
    static void ScaleAroundPivot(Vector2 scale, Vector2 pivot);
    // Saves the matrix; PopMatrix restores the last saved one (MatrixScope does both).
    static void PushMatrix();
    static void PopMatrix();

    // ---- tint: multiplies the colour of everything drawn
    static Color GetColor();
    static void SetColor(Color color);

    // ---- clipping: drawing is limited to the rect (in the matrix's coordinates; under a
    // rotation, to its bounding box on screen) and to every clip pushed before it.
    static void PushClip(Rect rect);
    static void PopClip();

    // ---- drawing (repaint events only), alpha-blended
    // A filled rectangle with rounded corners (radius clamped to half the shorter side).
    static void DrawRect(Rect rect, Color color, float radius = 0);
    // A texture (or render texture) over rect, tinted. uv is the part shown in texture
    // coordinates, origin at the texture's bottom left: its top edge lands on the rect's top.
    static void DrawTexture(Rect rect, const Texture* texture, Rect uv = {0, 0, 1, 1},
                            Color tint = Color::White(), float radius = 0);
    static void Label(Rect rect, std::string_view text, const TextStyle& style);

    // ---- measuring (any event)
    // Width of the widest line and the lines' total height, without wrapping.
    static Vector2 CalcSize(std::string_view text, const TextStyle& style);
    // Height of the text wrapped at spaces to width (when the style wraps).
    static float CalcHeight(std::string_view text, float width, const TextStyle& style);
    // The lines a label of this width shows: split at line feeds, and at spaces when wrapping.
    static std::vector<std::string> Lines(std::string_view text, float width, const TextStyle& style);
};

// Saves the drawing matrix and restores it at the end of the scope, exceptions included.
class MatrixScope {
public:
    MatrixScope() : saved(Gui::Matrix()) {}
    ~MatrixScope() { Gui::SetMatrix(saved); }
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;

private:
    Matrix4x4 saved;
};

// Makes a synthetic event current for the scope (a touch replayed as a mouse press, say);
// the real event and the drawing matrix come back when the scope ends, exceptions included.
class SyntheticEvent {
public:
    explicit SyntheticEvent(GuiEvent& event);
    ~SyntheticEvent();
    SyntheticEvent(const SyntheticEvent&) = delete;
    SyntheticEvent& operator=(const SyntheticEvent&) = delete;

private:
    GuiEvent* previous;
    Matrix4x4 matrix;
};

}  // namespace platform
