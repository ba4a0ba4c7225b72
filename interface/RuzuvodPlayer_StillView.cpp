// The still picture over the whole screen: the part of it the zoom and pan show, the pointer's
// scroll zoom, drag pan, taps that refocus or pick a bedside item, the focus mark, the status
// card and the control bar, and the note card with the lesson of the moment beside the picture.
// The touch side (a pinch pans and zooms it) is here too.
#include <algorithm>
#include <cmath>
#include <string>

#include "content/MotionLessons.h"
#include "content/SourceLibrary.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/StudyPause.h"
#include "interface/WatchTexts.h"
#include "platform/core/Time.h"
#include "platform/gui/Gui.h"
#include "platform/render/Graphics.h"

namespace devezer {

using platform::Gui;
using platform::GuiEvent;
using platform::GuiEventType;
using C = Command;

namespace {
bool Inside(platform::Rect r, platform::Vector2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}
}  // namespace

void RuzuvodPlayer::DrawStill() {
    if (!still || !still->image) return;
    StudyPause& s = *still;
    GuiEvent& e = Gui::Current();
    const bool pointer = e.type == GuiEventType::MouseDown || e.type == GuiEventType::MouseUp ||
                         e.type == GuiEventType::MouseDrag || e.type == GuiEventType::ScrollWheel;
    if (!pointer && e.type != GuiEventType::Repaint) return;
    if (pointer) s.touched = platform::Time::RealtimeSinceStartup();
    const platform::Texture* texture = s.image->Image();
    if (!texture) return;
    scale = LessonScale();
    if (scale <= 0) return;
    width = static_cast<float>(platform::Graphics::ScreenWidth()) / scale;
    height = static_cast<float>(platform::Graphics::ScreenHeight()) / scale;
    platform::MatrixScope keep;  // restored on every way out, a throw included
    Gui::Scale({scale, scale});

    const float tw = static_cast<float>(s.image->Width()), th = static_cast<float>(s.image->Height());
    const float fit = std::min(width / tw, height / th);
    const Rect R{(width - fit * tw) / 2, (height - fit * th) / 2, fit * tw, fit * th};
    if (Gui::IsRepaint()) {
        Fill({0, 0, width, height}, {0, 0, 0, 1}, 0);
        const float side = 1 / s.zoom;
        Gui::DrawTexture(R, texture, {s.centre.x - 0.5f * side, s.centre.y - 0.5f * side, side, side});
        LensMark(R);
    }
    if (!s.hide) StillControls({(width - 808) / 2, height - 89, 808, 66});
    if (e.type == GuiEventType::Used) return;

    const Vector2 p = PanelPointer();
    const bool inside = Inside(R, p);
    const Vector2 m{R.x + R.width / 2, R.y + R.height / 2};
    const float slop = Phone() ? 12.0f : 4.0f;
    switch (e.type) {
        case GuiEventType::ScrollWheel:
            if (inside) {
                const float d = std::clamp(e.delta.y / -9, -1.0f, 1.0f);
                s.Zoom(std::exp2(d), {(p.x - m.x) / R.width, (m.y - p.y) / R.height});
                e.Use();
            }
            break;
        case GuiEventType::MouseDown:
            if (e.button == 1) {
                s.carry = false;
                s.hide = !s.hide;
                e.Use();
            } else if (e.button == 0 && inside) {
                const bool focusing = !s.hide && s.image->Focusing() && s.image->CanFocus();
                s.picking = focusing || (!s.hide && stage == Stage::Wake && s.note && e.clickCount <= 1);
                if (e.clickCount > 1 && !focusing) s.Zoom(0, {});
                s.grip = s.pressed = p;
                s.drag = true;
                e.Use();
            }
            break;
        case GuiEventType::MouseDrag:
            if (s.drag) {
                if (Vector2::Distance(p, s.pressed) > slop) s.picking = false;
                s.Pan(-(p.x - s.grip.x) / R.width, (p.y - s.grip.y) / R.height);
                s.grip = p;
                e.Use();
            }
            break;
        case GuiEventType::MouseUp:
            if (s.drag && s.picking && inside && e.button == 0 && Vector2::Distance(p, s.pressed) <= slop &&
                pending == C::None) {
                s.target = s.centre + Vector2{(p.x - m.x) / R.width / s.zoom, (m.y - p.y) / R.height / s.zoom};
                pending = C::SelectLens;
                e.Use();
            }
            s.picking = s.drag = false;
            break;
        default: break;
    }
}

void RuzuvodPlayer::LensMark(Rect R) {
    const StudyPause& s = *still;
    const StudyImage& image = *s.image;
    if (s.hide || !image.Focusing()) return;
    if (!image.Developing() && !(image.Focused() && platform::Time::RealtimeSinceStartup() < s.markUntil)) return;
    const Vector2 c{R.x + R.width / 2 + R.width * (image.Point().x - s.centre.x) * s.zoom,
                    R.y + R.height / 2 - R.height * s.zoom * (image.Point().y - s.centre.y)};
    if (!Inside(R, c)) return;
    for (int i = 0; i < 4; ++i) {
        const float sx = i % 2 == 1 ? 1.0f : -1.0f, sy = i < 2 ? -1.0f : 1.0f;
        const Vector2 a = c + Vector2{sx, sy} * 18;
        for (const int g : {1, 0}) {
            const float k = static_cast<float>(g) + 1;
            const Color colour = g == 1 ? Ink : image.Developing() ? Brass : Paper;
            Fill({sx > 0 ? a.x - k - 10 : a.x - k, a.y - k, 2 * k + 10, 2 * k}, colour, 1);
            Fill({a.x - k, sy > 0 ? a.y - k - 10 : a.y - k, 2 * k, 2 * k + 10}, colour, 1);
        }
    }
}

void RuzuvodPlayer::StillControls(Rect bar) {
    StudyPause& s = *still;
    const StudyImage& image = *s.image;
    const bool focus = image.CanFocus();
    const float cw = focus ? 622.0f : 478.0f;
    const Rect status{width / 2 - cw / 2, 21, cw, 64};
    Card(status);
    const float x1 = status.x + 18;
    const bool phone = Phone();
    if (!image.Ready()) {
        if (image.Developing())
            Caption({x1, 28, 442, 33}, "Refining the image", "שיפור חדות התמונה", 19, Paper, true, true);
        else
            Caption({x1, 28, 442, 33}, "Bringing the details into focus", "מיקוד התמונה", 19, Paper, true, true);
        Fill({x1, 68, 442, 4}, Pool, 2);
        Fill({x1, 68, 442 * std::clamp(image.Progress(), 0.0f, 1.0f), 4}, Brass, 2);
    } else if (!image.Saved().empty()) {
        if (phone && image.LocalOnly())
            Caption({x1, 28, 442, 24}, "Saved in the game’s Pictures folder", "התמונה נשמרה בתיקיית התמונות של המשחק", 17,
                    Brass, true, true);
        else
            Caption({x1, 28, 442, 24}, "Saved in Pictures / Tavrosa", "התמונה נשמרה בתיקיית התמונות של המשחק", 17, Brass,
                    true, true);
        Write({x1, 52, 442, 26}, image.Saved(), studyText.get(), 16, Paper, false, true);
    } else {
        if (!image.Focusing() || image.Failed()) {
            composed.clear();
            AppendNumber(composed, image.Width());
            composed += " × ";
            AppendNumber(composed, image.Height());
            Write({x1, 28, 442, 25}, composed, studyBold.get(), 18, Brass, false, true);
        } else if (image.Focused()) {
            Caption({x1, 28, 442, 24}, "Choose another detail", "אפשר לבחור פרט אחר", 18, Brass, true, true);
        } else {
            Caption({x1, 28, 442, 24}, "Choose a detail", "בחרו פרט למיקוד", 18, Brass, true, true);
        }
        const Rect line{x1, 52, 442, 26};
        if (image.Failed())
            Caption(line, "Could not save in Pictures. Try again.", "השמירה בתיקיית התמונות נכשלה. נסו שוב.", 17, Paper,
                    false, true);
        else if (!image.Focusing() && stage == Stage::Wake && s.note)
            Caption(line,
                    phone ? "Tap the chair, basin, cup or bed to read its note."
                          : "Click the chair, basin, cup or bed to read its note.",
                    "לחצו על הכיסא, הקערה, הספל או המיטה להסבר.", 17, Paper, false, true);
        else if (!image.Focusing())
            Caption(line,
                    phone ? "Pinch to zoom. Drag to move. Tap % to reset."
                          : "Scroll to zoom. Drag to move. Double-click to reset.",
                    phone ? "הגדילו בשתי אצבעות. גררו להזזה. הקישו על האחוזים לאיפוס."
                          : "גללו להגדלה. גררו כדי להזיז. לחצו פעמיים לאיפוס.",
                    17, Paper, false, true);
        else
            Caption(line,
                    phone ? "Tap any detail to bring it into focus."
                          : "Click a surface or press Enter to focus at the centre.",
                    phone ? "הקישו על פרט בתמונה כדי למקד." : "לחצו על פרט בתמונה או על אנטר למיקוד במרכז.", 17, Paper,
                    false, true);
    }
    if (focus) {
        if (image.Focusing())
            ChoiceKey({x1 + 450, 32, 141, 42}, "F", "All sharp", "הכול חד", C::FocusLens, true);
        else
            ChoiceKey({x1 + 450, 32, 141, 42}, "F", "Focus", "מיקוד", C::FocusLens, false);
    }
    if (s.note) StillNote();

    Card(bar);
    const float bx = bar.x + 12, by = bar.y + 12;
    Button({bx, by, 44, 42}, "−", C::ZoomOut, false);
    composed.clear();
    AppendNumber(composed, static_cast<int>(std::nearbyint(s.zoom * 100)));
    composed += '%';
    Button({bx + 48, by, 70, 42}, composed, C::Fit, false);
    Button({bx + 122, by, 44, 42}, "+", C::ZoomIn, false);
    ChoiceKey({bx + 178, by, 113, 42}, "N", "Notes", "הסבר", C::Notes, s.note);
    ChoiceKey({bx + 298, by, 121, 42}, "H", "", "", C::StudyLanguage, false);
    ChoiceKey({bx + 426, by, 103, 42}, "F8", "Hide", "הסתרה", C::Photo, false);
    const Rect save{bx + 536, by, 108, 42};
    const bool offered = image.Ready() && image.Saved().empty();
    if (!offered) {
        Fill(save, Shade, 8);
    } else {
        Fill(save, Hover(save) ? Jade : Pool, 8);
        Click(save, C::SaveStill);
    }
    if (!image.Saved().empty())
        Caption(save, "Saved", "נשמר", 17, offered ? Paper : Foam, true, true);
    else
        Caption(save, "Save PNG", "שמירה", 17, offered ? Paper : Foam, true, true);
    ChoiceKey({bx + 651, by, 133, 42}, "F9", "Back", "חזרה", C::Still, true);

    GuiEvent& e = Gui::Current();
    if (e.type == GuiEventType::MouseDown && (Hover(bar) || Hover(status))) e.Use();
}

// --- The note card -------------------------------------------------------------------------------

void RuzuvodPlayer::StillNote() {
    StudyPause& s = *still;
    const bool he = hebrewNotes;
    const bool question = (!watching && RecallQuestion()) ||
                          (rehearsing && handBeat <= 7 && !handPicked && !handHint);
    if (question) s.sheet = 0;
    const int page = StillPage();
    const StillTexts texts = StillLesson(page);
    const std::span<const int> sources = StillSources(page);
    const std::string_view body = s.sheet == 1 && !texts.reason.empty() ? texts.reason : texts.text;

    const float w = std::clamp(0.281f * width, 321.0f, 402.0f), i = w - 40;
    const float hh = Write({0, 0, i, 75}, texts.title, studyTitle.get(), 25, Print, he, false, false);
    const float M = height - 218;
    const float b = hh + (question ? 65 : 104);
    const float r = M - b - 21;
    const float q = s.sheet == 2 ? 51 * static_cast<float>(sources.size()) + 29
                                 : Write({0, 0, i, r}, body, studyText.get(), he ? 21 : 19, Print, he, false, false);
    const float H = std::min(M, b + q + 18);
    const Vector2 F{std::max(width - w - 44, 0.0f), std::max(height - H - 217, 0.0f)};
    const Vector2 at = s.placed ? s.place : Vector2{he ? 1.0f : 0.0f, 1};
    const Vector2 P{F.x * at.x + 22, F.y * at.y + 96};
    s.paper = {P.x, P.y, w, H};

    Leaf(s.paper);
    SwitchButton({he ? P.x + 14 : P.x + w - 89, P.y + 8, 75, 32}, "Move   V", "הזזה   V", C::CloseViews, false, false);
    Write({he ? P.x + 95 : P.x + 20, P.y + 12, i - 75, 28}, texts.kicker, studyBold.get(), 16, Jade, he, false);

    GuiEvent& e = Gui::Current();
    const Vector2 p = PanelPointer();
    if (e.type == GuiEventType::MouseDown && e.button == 0 && Inside(s.paper, p) && p.y < P.y + hh + 48) {
        s.carry = true;
        s.offset = p - P;
        s.drag = s.picking = false;
        e.Use();
    } else if (s.carry && e.type == GuiEventType::MouseDrag) {
        if (F.x > 0) s.place.x = std::clamp((p.x - s.offset.x - 22) / F.x, 0.0f, 1.0f);
        else s.place.x = at.x;
        if (F.y > 0) s.place.y = std::clamp((p.y - s.offset.y - 96) / F.y, 0.0f, 1.0f);
        else s.place.y = at.y;
        s.placed = true;
        e.Use();
    } else if (s.carry && e.type == GuiEventType::MouseUp) {
        s.carry = false;
        e.Use();
    }

    Write({P.x + 20, P.y + 41, i, hh}, texts.title, studyTitle.get(), 25, Print, he, false);
    if (!question) {
        const float c = (i + 5) / 3;
        const float y = P.y + hh + 54;
        auto key = [&](int k) { return Rect{P.x + 20 + c * static_cast<float>(he ? 2 - k : k), y, c - 5, 36}; };
        SwitchButton(key(0), "Step", "השלב", C::Previous, s.sheet == 0, true);
        SwitchButton(key(1), "Why", "הטעם", C::Next, s.sheet == 1, true);
        SwitchButton(key(2), "Sources", "מקורות", s.sheet == 2 ? C::None : C::Sources, s.sheet == 2, true);
    }
    const Rect area{P.x + 20, P.y + b, i, std::min(r, q)};
    if (s.sheet == 2 && !question)
        SourceButtons(area.x, area.y, area.width, area.height, sources);
    else
        Write(area, body, studyText.get(), he ? 21 : 19, Print, he, false);
    if (e.type == GuiEventType::MouseDown && Inside(s.paper, p)) e.Use();
}

// --- Which lesson --------------------------------------------------------------------------------

int RuzuvodPlayer::StillPage() const {
    if (watching) {
        LessonKey key{stage, count};
        if (rehearsing && handBeat < 2)
            key = {Stage::BedCup, 0};
        else if (rehearsing)
            key = {stage < Stage::Drain ? Stage::BedWash : Stage::Wash, samplePour};
        else if (stage == Stage::BedWash || stage == Stage::Wash)
            key = {stage, samplePour};
        else if (stage == Stage::Footwear)
            key = {Stage::Footwear, sampleShoe ^ (studyLeft ? 1 : 0)};
        const auto found = topicNumber.find(key);
        if (found != topicNumber.end()) return found->second;
    }
    return LivePage(stage, count, line, Reciting(), WardrobeOpen());
}

int RuzuvodPlayer::StillSubject() const {
    if (stage != Stage::Wake) return -1;
    if (still && still->subject >= 0) return still->subject;
    return watching ? bedsideItem : -1;
}

RuzuvodPlayer::StillTexts RuzuvodPlayer::StillLesson(int index) const {
    const bool he = hebrewNotes;
    auto say = [&](std::string_view en, std::string_view hebrew) { return he ? hebrew : Translate(en); };
    if (stage == Stage::Rise && duration > 0 && !watching && !approach) {
        stillRise = RiseLesson(RiseMoment());
        return {stillRise.heading, stillRise.title, stillRise.action, stillRise.reason};
    }
    if (rehearsing) return {say("Hand practice", "תרגול הנטילה"), HandsTitle(), HandQuestion(), HandsNote()};
    const int n = StillSubject();
    if (stage == Stage::Wake && n >= 0) {
        const auto k = static_cast<std::size_t>(std::clamp(n, 0, 3));
        return {say(MotionLessons::settingEN[k], MotionLessons::settingHE[k]),
                say(MotionLessons::preparedEN[k], MotionLessons::preparedHE[k]), Arrangement(n), Purpose(n)};
    }
    if (watching && stage == Stage::Footwear) {
        const auto& rule = WatchTexts::shoeOnRules[static_cast<std::size_t>(std::clamp(sampleShoe, 0, 1))][studyLeft ? 1 : 0];
        return {studyLeft ? say("Left-handed example", "דוגמה לאיטר") : say("Right-handed example", "דוגמה לימני"),
                HandTitle(), MotionLine(Detail()), he ? rule.he : Translate(rule.en)};
    }
    if (watching && stage != Stage::Wake) {
        const auto titles = MomentTitles(he, true);
        const std::string_view kicker = titles[static_cast<std::size_t>(Detail())];
        return {he ? kicker : Translate(kicker), HandTitle(), MotionLine(Detail()), MotionReason()};
    }
    if (RecallQuestion()) return {say("Your turn", "עכשיו תורך"), RecallTitle(), RecallPrompt(), {}};
    if (index < 0 || index >= static_cast<int>(lessons.size())) return {};
    const Lesson& l = lessons[static_cast<std::size_t>(index)];
    const StudyNote& note = LessonText(l);
    return {he ? std::string_view(l.kindHe) : Translate(l.kind), LessonTitle(l), note.law, note.custom};
}

std::span<const int> RuzuvodPlayer::StillSources(int index) const {
    if (watching) return MovementSources();
    if (index < 0 || index >= static_cast<int>(entries.size())) return {};
    const Entry& entry = entries[static_cast<std::size_t>(index)];
    const auto found = References().find({entry.at, entry.index});
    if (found == References().end()) return {};
    return found->second;
}

// --- The touch side --------------------------------------------------------------------------------

bool RuzuvodPlayer::StillTakesPinch() const { return still && still->image && still->image->Ready() && !still->carry; }

void RuzuvodPlayer::PinchedStill(platform::Vector2 pan, float zoom, platform::Vector2 pivot, bool moved) {
    if (!still) return;
    still->touched = platform::Time::RealtimeSinceStartup();
    still->drag = still->picking = false;
    if (!moved) return;
    still->Zoom(zoom, pivot);
    still->Pan(pan.x, pan.y);
}

bool RuzuvodPlayer::StillHidden() const { return still && still->hide; }

void RuzuvodPlayer::ReleaseStillPointer() {
    if (!still) return;
    still->drag = still->picking = still->carry = false;
}

}  // namespace devezer
