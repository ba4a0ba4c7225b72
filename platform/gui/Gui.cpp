// The interface context: events, the drawing matrix, tint and clips. Shapes are built in
// GuiShapes.cpp, text in GuiText.cpp.
#include "platform/gui/Gui.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/GlyphAtlas.h"

namespace platform {

namespace {
GuiContext* currentContext = nullptr;

// One shared event, reset on each call, so whatever a caller wrote into it is gone by the next
// call. Its type Used makes IsRepaint false outside an event.
GuiEvent& Outside() {
    static GuiEvent none;
    none = GuiEvent{};
    none.type = GuiEventType::Used;
    return none;
}
}  // namespace

std::vector<GuiRecord> GuiRecorder::Of(GuiRecord::Kind kind) const {
    std::vector<GuiRecord> out;
    for (const GuiRecord& r : records)
        if (r.kind == kind) out.push_back(r);
    return out;
}

GuiContext::GuiContext() : atlas(std::make_unique<GlyphAtlas>()) {}

GuiContext::~GuiContext() {
    // Another context may be current by now, so the pointer is cleared only when it would dangle.
    if (currentContext == this) currentContext = nullptr;
}

GuiContext* GuiContext::Current() { return currentContext; }
void GuiContext::MakeCurrent(GuiContext* context) { currentContext = context; }

void GuiContext::SetTextureHost(GuiTextureHost* host) { atlas->SetHost(host); }

void GuiContext::BeginFrame() {
    // Glyph places may change when the atlas restarts, so last frame's batch is dropped in the
    // same step. Until then Overlay() still holds it.
    atlas->BeginFrame();
    batch.Clear();
}

void GuiContext::BeginEvent(GuiEvent& e) {
    // The caller's event is referenced, not copied: it must live until EndEvent, and Use() marks
    // the caller's own object. The resets below keep an unbalanced push, a tint or a matrix from
    // leaking into the next event.
    event = &e;
    matrix = Matrix4x4::Identity();
    savedMatrices.clear();
    tint = Color::White();
    clips.clear();
}

void GuiContext::EndEvent() {
    event = nullptr;
    savedMatrices.clear();
    clips.clear();
}

// Runs after the last event, so that glyphs first rendered during the repaint reach the host's
// textures too.
void GuiContext::EndFrame() { atlas->Upload(); }

// ---------------------------------------------------------------------------------- events

GuiEvent& Gui::Current() {
    GuiContext* c = currentContext;
    return c && c->event ? *c->event : Outside();
}

bool Gui::Rehearsing() { return currentContext && currentContext->rehearsing && currentContext->event; }

void Gui::RequestRehearsal() {
    if (currentContext) currentContext->RequestRehearsal();
}

void Gui::SetCurrent(GuiEvent* e) {
    if (currentContext) currentContext->event = e;
}

Vector2 Gui::MousePosition() {
    const Vector2 screen = Current().screenPosition;
    if (!currentContext) return screen;
    // The inverse takes a screen point back to drawing units: after Translate by (100, 0) and
    // Scale by 2, screen x 120 gives (120 - 100) / 2 = 10.
    return currentContext->matrix.Inverse().MultiplyPoint3x4(Vector3(screen, 0)).XY();
}

// The matrix is saved but left as it is, so the synthetic event starts in the same coordinates.
// The synthetic flag stays set on e after the scope.
SyntheticEvent::SyntheticEvent(GuiEvent& e) : previous(nullptr), matrix(Gui::Matrix()) {
    if (currentContext) previous = currentContext->event;
    e.synthetic = true;
    Gui::SetCurrent(&e);
}

SyntheticEvent::~SyntheticEvent() {
    Gui::SetCurrent(previous);
    Gui::SetMatrix(matrix);
}

// ---------------------------------------------------------------------------------- matrix

const Matrix4x4& Gui::Matrix() {
    static const Matrix4x4 identity{};
    return currentContext ? currentContext->matrix : identity;
}

void Gui::SetMatrix(const Matrix4x4& m) {
    if (currentContext) currentContext->matrix = m;
}

void Gui::Translate(Vector2 offset) { SetMatrix(Matrix() * Matrix4x4::Translate({offset.x, offset.y, 0})); }

void Gui::Scale(Vector2 scale) { SetMatrix(Matrix() * Matrix4x4::Scale({scale.x, scale.y, 1})); }

// The rightmost factor acts first: the pivot is moved to the origin, the turn applied, and the
// pivot moved back. At 90 degrees about (10, 10), the point (20, 10) becomes (10, 0), then (0,
// 10), and ends at (10, 20).
void Gui::RotateAroundPivot(float degrees, Vector2 pivot) {
    const float a = degrees * Deg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    Matrix4x4 turn;
    turn(0, 0) = c, turn(0, 1) = -s;
    turn(1, 0) = s, turn(1, 1) = c;
    SetMatrix(Matrix() * Matrix4x4::Translate({pivot.x, pivot.y, 0}) * turn *
              Matrix4x4::Translate({-pivot.x, -pivot.y, 0}));
}

void Gui::ScaleAroundPivot(Vector2 scale, Vector2 pivot) {
    SetMatrix(Matrix() * Matrix4x4::Translate({pivot.x, pivot.y, 0}) * Matrix4x4::Scale({scale.x, scale.y, 1}) *
              Matrix4x4::Translate({-pivot.x, -pivot.y, 0}));
}

void Gui::PushMatrix() {
    if (currentContext) currentContext->savedMatrices.push_back(currentContext->matrix);
}

void Gui::PopMatrix() {
    if (!currentContext || currentContext->savedMatrices.empty()) return;
    currentContext->matrix = currentContext->savedMatrices.back();
    currentContext->savedMatrices.pop_back();
}

// ------------------------------------------------------------------------------------ tint

Color Gui::GetColor() { return currentContext ? currentContext->tint : Color::White(); }

void Gui::SetColor(Color color) {
    if (currentContext) currentContext->tint = color;
}

// ---------------------------------------------------------------------------------- clips

void Gui::PushClip(Rect rect) {
    GuiContext* c = currentContext;
    if (!c) return;
    const Matrix4x4& m = c->matrix;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // Under a rotation any corner can be the extreme one, so all four are transformed.
    for (Vector2 corner : {rect.Position(), Vector2{rect.XMax(), rect.y}, Vector2{rect.x, rect.YMax()},
                           Vector2{rect.XMax(), rect.YMax()}}) {
        const Vector2 p = m.MultiplyPoint3x4(Vector3(corner, 0)).XY();
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // Pixels whose centres lie inside.
    int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
    // Edges at 10.4 and 20.6 round to 10 and 21, which keeps pixels 10 to 20, with centres 10.5 to
    // 20.5.
    int ix1 = static_cast<int>(std::lround(x1)), iy1 = static_cast<int>(std::lround(y1));
    GuiContext::Clip clip;
    if (!c->clips.empty()) {
        // The top clip already holds the intersection with those below it, so it alone is
        // compared. An empty outer clip makes this one empty too.
        const GuiContext::Clip& outer = c->clips.back();
        clip.empty = outer.empty;
        ix0 = std::max(ix0, outer.pixels.x), iy0 = std::max(iy0, outer.pixels.y);
        ix1 = std::min(ix1, outer.pixels.x + outer.pixels.width);
        iy1 = std::min(iy1, outer.pixels.y + outer.pixels.height);
    }
    if (ix1 <= ix0 || iy1 <= iy0 || !std::isfinite(x0) || !std::isfinite(y1)) {
        clip.empty = true;
        ix1 = ix0, iy1 = iy0;
    }
    clip.pixels = {ix0, iy0, ix1 - ix0, iy1 - iy0};
    // Empty clips are pushed as well, so that a later PopClip removes this clip and not an outer
    // one.
    c->clips.push_back(clip);
    if (c->recorder && IsRepaint()) {
        GuiRecord r;
        r.kind = GuiRecord::Kind::PushClip;
        r.rect = rect;
        r.matrix = m;
        c->recorder->records.push_back(r);
    }
}

void Gui::PopClip() {
    GuiContext* c = currentContext;
    if (!c || c->clips.empty()) return;
    c->clips.pop_back();
    if (c->recorder && IsRepaint()) {
        GuiRecord r;
        r.kind = GuiRecord::Kind::PopClip;
        r.matrix = c->matrix;
        c->recorder->records.push_back(r);
    }
}

}  // namespace platform
