// The bedside study: before he wakes, the chair, the basin, the natlah and the bed prepared the
// night before, one explained at a time on the lesson sheet, with numbered marks on the wide
// view, a card to choose the object, and a close-up of each that the pointer or the keys turn.
//
// Sections: choosing the object; the texts; the study view; the marks; the close-up's look; the
// camera.
#include <algorithm>
#include <cmath>

#include "content/MotionLessons.h"
#include "controller/ObjectGlow.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/LessonCameras.h"
#include "interface/WatchTexts.h"
#include "platform/gui/Gui.h"
#include "platform/io/Device.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "washing/WashChair.h"

namespace devezer {

using platform::Gui;
using platform::GuiEventType;
using platform::Vector2;
using platform::Vector3;
using C = Command;

namespace {
// The look limits of each close-up, degrees: yaw min, yaw max, pitch min, pitch max.
struct Sight {
    float yawLow, yawHigh, pitchLow, pitchHigh;
};
constexpr std::array<Sight, 4> sights = {{{-53, 31, -3, 39}, {-87, 43, -16, 32}, {-99, 66, -21, 27}, {-31, 21, -14, 20}}};

// Where the marks point, about the bowl point, and where their labels stand from there (units).
struct Mark {
    Vector3 at;
    Vector2 label;
};
constexpr std::array<Mark, 4> marks = {{{{0.341f, 0.381f, -0.156f}, {-96, -42}},
                                         {{-0.023f, 0.061f, 0.204f}, {-105, 61}},
                                         {{0, 0.103f, 0}, {91, -82}},
                                         {{-0.594f, 0.102f, -0.028f}, {-32, 89}}}};

constexpr float tapSlop = 16;  // squared GUI units a tap may move and stay a tap
bool LeftButton(const platform::GuiEvent& e) { return e.button == 0; }
}  // namespace

// --- Choosing the object -------------------------------------------------------------------------

int RuzuvodPlayer::PointedObject(Vector2 uv) {
    if (stage != Stage::Wake || !view) return -1;
    if (!objectPicker) objectPicker = std::make_unique<BedsidePointer>(*this);
    return objectPicker->Test(*view, uv);
}

void RuzuvodPlayer::OpenObject() {
    if (stage != Stage::Wake || !CanWatch() || fade > 0) return;
    if (watching ? watchSources : cleanView) return;
    const int i = PointedObject(tapPoint);
    if (i < 0) return;
    bool close = true;
    if (!watching) {
        Watch(true);
        if (!watching) return;
    } else if (!bedsideClose) {
        close = i == bedsideItem;
    }
    if (!(bedsideClose && bedsideItem == i)) CentreView(true);
    bedsideClose = close;
    bedsideItem = i;
}

void RuzuvodPlayer::CentreView(bool jump) {
    tapping = movingBedside = false;
    bedTarget = {};
    if (jump) bedAngle = {};
}

void RuzuvodPlayer::BedsideCommand(Command cmd) {
    const int a = static_cast<int>(cmd) - static_cast<int>(C::PourOne);
    const int f = static_cast<int>(cmd) - static_cast<int>(C::FocusOne);
    if (cmd == C::Guide || cmd == C::CloseViews) {
        CentreView(true);
        bedsideClose = !bedsideClose;
    } else if (cmd == C::Restart) {
        CentreView(false);
    } else if (cmd == C::Next || cmd == C::Previous) {
        CentreView(true);
        bedsideItem = (bedsideItem + (cmd == C::Next ? 1 : 3)) % 4;
        watchSources = false;
    } else if (cmd >= C::StudyLanguage && cmd <= C::StudyRussian) {
        StudyControls(cmd);
    } else if (cmd == C::Sources) {
        movingBedside = false;
        watchSources = !watchSources;
    } else if ((a >= 0 && a <= 3) || (f >= 0 && f <= 3)) {
        const int n = a >= 0 && a <= 3 ? a : f;
        if (n == bedsideItem && !watchSources) bedsideClose = !bedsideClose;
        CentreView(true);
        bedsideItem = n;
        watchSources = false;
    }
}

Vector2 RuzuvodPlayer::SightRange(int index, Vector2 requested) {
    const Sight& s = sights[static_cast<std::size_t>(index >= 0 && index < 3 ? index : 3)];
    return {std::clamp(requested.x, s.yawLow, s.yawHigh), std::clamp(requested.y, s.pitchLow, s.pitchHigh)};
}

// --- The texts -------------------------------------------------------------------------------------

std::string_view RuzuvodPlayer::Arrangement(int item) const {
    const auto& p = WatchTexts::arrangement[static_cast<std::size_t>(std::clamp(item, 0, 3))];
    return hebrewNotes ? p.he : Translate(p.en);
}

std::string_view RuzuvodPlayer::Purpose(int item) const {
    const auto& p = WatchTexts::purpose[static_cast<std::size_t>(std::clamp(item, 0, 3))];
    return hebrewNotes ? p.he : Translate(p.en);
}

// --- The study view ------------------------------------------------------------------------------

void RuzuvodPlayer::BedsideStudyView() {
    using L = MotionLessons;
    const bool he = hebrewNotes;
    const float W = width, H = height;
    BedsideLook();
    const Vector3 B = BowlPoint();
    for (int n = 0; n < 4; ++n) {
        const Mark& m = marks[static_cast<std::size_t>(n)];
        BedsideMark(n, B + m.at, m.label.x, m.label.y);
    }

    const float w = LessonWidth(W);
    const float L0 = std::min(H - 199, 529.0f);
    Leaf({24, 24, w, L0});
    const float s = std::min(0.47f * w, 161.0f);
    StudySwitch(he ? 39 : w + 24 - s - 15, 39, s, 34);
    Caption({he ? s + 46 : 44, 40, w - 40 - s - 2, 31}, "At home", "בבית", 17, Copper, true, false);
    Caption({44, 83, w - 40, 40}, "Beside the bed", "ליד המיטה", 27, Print, true, false);
    Fill({44, 136, w - 40, 1}, Rule, 0);
    const float b = L0 + 24 - 59;
    const auto item = static_cast<std::size_t>(std::clamp(bedsideItem, 0, 3));
    if (watchSources) {
        SourceButtons(44, 155, w - 40, b - 24 - 144, MovementSources());
    } else {
        const float half = (b - 150 - 99) / 2;
        Caption({44, 150, w - 40, 32}, L::preparedEN[item], L::preparedHE[item], 21, Jade, true, false);
        Write({44, 189, w - 40, half}, Arrangement(bedsideItem), studyText.get(), 19, Print, he, false);
        const float r = half + 199;
        Fill({44, r, w - 40, 1}, Rule, 0);
        Caption({44, r + 9, w - 40, 29}, L::teachingEN[item], L::teachingHE[item], 18, Copper, false, false);
        Write({44, r + 42, w - 40, half}, Purpose(bedsideItem), studyText.get(), 18, Print, he, false);
    }
    SheetFoot({41, b, w - 34, 41}, {"Back to the bedside", "חזרה להסבר"}, {24, L0 + 36, w, 41},
              bedsideClose ? WatchTexts::Pair{"Wide view", "מבט רחב"} : WatchTexts::Pair{"Close-up", "תקריב"},
              {"Return", "חזרה"});

    // The object card.
    const float cw = std::min(W - 48, 817.0f), cx = (W - cw) / 2;
    Card({cx, H - 98, cw, 74});
    const float q = (cw - 20) / 4;
    for (int i = 0; i < 4; ++i) {
        const auto at = static_cast<std::size_t>(i);
        ChoiceKey({cx + 14 + q * static_cast<float>(he ? 3 - i : i), H - 83, q - 8, 44}, L::pourNumber[at],
                  L::settingEN[at], L::settingHE[at], static_cast<C>(static_cast<int>(C::FocusOne) + i),
                  i == bedsideItem);
    }

    // A tap in the scene of the wide view picks the object under it.
    platform::GuiEvent& e = Gui::Current();
    const Vector2 p = PanelPointer();
    if (!bedsideClose && !watchSources && e.type == GuiEventType::MouseDown && LeftButton(e) && p.x > w + 39 &&
        p.y < H - 107) {
        if (pending == C::None) {
            pending = C::AtBedside;
            tapPoint = {p.x / W, 1 - p.y / H};
        }
        e.Use();
    }
}

Vector3 RuzuvodPlayer::BowlPoint() const { return (rig ? rig->Position() : Vector3{}) + WashChair::Bowl; }

// --- The marks --------------------------------------------------------------------------------------

void RuzuvodPlayer::BedsideMark(int n, Vector3 world, float dx, float dy) {
    if (bedsideClose || watchSources || !view) return;
    const Vector3 v = view->WorldToViewportPoint(world);
    if (v.z <= 0) return;  // behind the camera
    const float W = width, H = height;
    const float px = v.x * W, py = (1 - v.y) * H;
    const float share = 0.273f * W;
    const float edge = share < 289 ? 317 : std::min(share, 377.0f) + 28;
    if (px < edge || px > W - 6 || py < 6 || py > H - 114) return;
    const float left = share < 289 ? 354 : std::min(share, 377.0f) + 65;
    const Vector2 label{std::clamp(px + dx, left, W - 36), std::clamp(py + dy, 39.0f, H - 154)};
    const Rect hit{label.x - 24, label.y - 24, 48, 48};
    const bool shown = n == bedsideItem, hover = Hover(hit);
    const Color colour = shown ? Brass : hover ? Paper : Foam;
    auto circle = [](Vector2 c, float r, Color col) { Fill({c.x - r, c.y - r, 2 * r, 2 * r}, col, r); };
    if (Gui::IsRepaint()) {
        const Vector2 d = label - Vector2{px, py};
        const float length = d.Magnitude();
        {
            platform::MatrixScope keep;
            Rotate(std::atan2(d.y, d.x) * platform::Rad2Deg, {px, py});
            Fill({px, py - 1.9f, length, 3.8f}, Shade, 1.9f);
            Fill({px, py - 0.86f, length, 1.72f}, colour, 0.86f);
        }
        circle({px, py}, 5, Ink);
        circle({px, py}, 3.5f, colour);
        PointGlow(label, 20);
        circle(label, 21, Shade);
        circle(label, hover ? 19.5f : 18, colour);
        circle(label, 16.4f, shown ? Brass : hover ? Jade : Ink);
        Write(hit, MotionLessons::pourNumber[static_cast<std::size_t>(n)], studyBold.get(), 19, shown ? Ink : Paper,
              false, true);
    }
    Click(hit, static_cast<C>(static_cast<int>(C::FocusOne) + n));
}

// --- The close-up's look ------------------------------------------------------------------------------

void RuzuvodPlayer::BedsideLook() {
    if (!bedsideClose || watchSources) {
        movingBedside = false;
        return;
    }
    const float W = width, H = height;
    const Rect centre{W - 181, 24, 157, 40};
    ChoiceKey(centre, "R", "Center view", "מרכוז", C::Restart, false);
    Fill({W - 376, 24, 187, 40}, Ink, 8);
    Caption({W - 376, 24, 187, 40}, "Drag to look around", "גררו לשינוי הזווית", 17, Paper, true, true);

    platform::GuiEvent& e = Gui::Current();
    const Vector2 p = PanelPointer();
    if (e.type == GuiEventType::MouseUp) {
        if (LeftButton(e) && movingBedside && tapping && (p - anchorBedside).SqrMagnitude() <= tapSlop) {
            if (pending == C::None) {
                pending = C::AtBedside;
                tapPoint = {p.x / W, 1 - p.y / H};
            }
            e.Use();
        }
        tapping = movingBedside = false;
        return;
    }
    if (!LeftButton(e)) return;
    if (e.type == GuiEventType::MouseDown && p.x > LessonWidth(W) + 39 && p.y < H - 107 &&
        !(p.x >= centre.x && p.x < centre.XMax() && p.y >= centre.y && p.y < centre.YMax())) {
        if (e.clickCount >= 2) {
            CentreView(false);
        } else {
            tapping = movingBedside = true;
            anchorBedside = p;
            dragOrigin = bedTarget;
        }
        e.Use();
    } else if (e.type == GuiEventType::MouseDrag && movingBedside) {
        const Vector2 d = p - anchorBedside;
        if (d.SqrMagnitude() > tapSlop) tapping = false;
        bedTarget = SightRange(bedsideItem, {dragOrigin.x - 0.275f * d.x, dragOrigin.y + 0.183f * d.y});
        e.Use();
    }
}

// --- The camera ------------------------------------------------------------------------------------------

void RuzuvodPlayer::BedsideCamera() {
    if (!view) return;
    float horizontal = 0;
    lesson::Shot shot = lesson::Bedside(bedsideClose, bedsideItem, BowlPoint(), horizontal);
    if (bedsideClose) OrbitBedside(shot.eye, shot.aim);
    const float scaleNow = LessonScale();
    const float wide = static_cast<float>(platform::Device::ScreenWidth()) / scaleNow;
    const float tall = static_cast<float>(platform::Device::ScreenHeight()) / scaleNow;
    const lesson::Framed framed = lesson::Frame(shot, horizontal, wide, tall, lesson::bedsideFrame);
    view->GetTransform().SetPositionAndRotation(shot.eye, framed.rotation);
    view->SetFieldOfView(framed.field);
    const float s = Vector3::Distance(shot.eye, shot.aim);
    const bool near = bedsideClose && bedsideItem < 3;
    SetFocus(s + (near ? 0.162f : 0.54f), s + (near ? 0.464f : 1.188f), 0.958f);
}

void RuzuvodPlayer::OrbitBedside(Vector3& eye, Vector3 aim) {
    const float dt = std::min(UnscaledStep(), 0.1f);
    const platform::InputState& keys = platform::Input::Current();
    if (keys.KeyboardPresent() && !movingBedside && !watchSources) {
        auto held = [&](platform::Key k) { return keys.GetKey(k) ? 1.0f : 0.0f; };
        bedTarget.x += 63 * dt * (held(platform::Key::D) - held(platform::Key::A));
        bedTarget.y += 41 * dt * (held(platform::Key::UpArrow) - held(platform::Key::DownArrow));
        bedTarget = SightRange(bedsideItem, bedTarget);
    }
    const float k = 1 - std::exp(-dt * (movingBedside ? 23.0f : 14.0f));
    bedAngle = bedAngle + (bedTarget - bedAngle) * k;
    if ((bedTarget - bedAngle).SqrMagnitude() < 0.000072f) bedAngle = bedTarget;
    eye = lesson::Orbit(eye, aim, bedAngle.x, bedAngle.y);
}

}  // namespace devezer
