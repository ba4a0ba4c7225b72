// Whether the study book shows a garment step, and the garment-step viewer on its page: the four
// key moments of the step as tabs, its study picture at any instant, a slider and a slow
// playback at 0.46 of the step's speed.
#include <algorithm>
#include <exception>
#include <string>

#include "clothing/Dressing.h"
#include "clothing/GarmentStudio.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "platform/gui/Gui.h"
#include "platform/render/RenderTexture.h"

namespace devezer {

using C = Command;
using platform::Gui;
using platform::GuiEventType;
using platform::Rect;

namespace {
constexpr float slowRate = 0.46f;  // the slow playback, of the step's own speed
bool Gathering(int step) { return step == 6 || step == 10; }
}  // namespace

bool RuzuvodPlayer::GarmentPage() const {
    if (selected < 0 || selected >= static_cast<int>(entries.size())) return false;
    const Entry& e = entries[static_cast<std::size_t>(selected)];
    return e.at == Stage::Dress && e.index >= 0;
}

bool RuzuvodPlayer::InFold() const {
    return journal && !reviewOpen && !options && selected == foldLeaf && GarmentPage();
}

bool RuzuvodPlayer::ViewingFold() const { return InFold() && !contents && !sourcePage; }

int RuzuvodPlayer::FoldNumber() const {
    if (foldLeaf < 0 || foldLeaf >= static_cast<int>(entries.size())) return 0;
    return std::clamp(entries[static_cast<std::size_t>(foldLeaf)].index, 0, Dressing::Count - 1);
}

int RuzuvodPlayer::FoldIndex() const {
    if (Gathering(FoldNumber())) return foldTime < 0.264f ? 0 : foldTime < 0.499f ? 1 : foldTime < 0.876f ? 2 : 3;
    if (clothNotes.empty()) return 0;
    for (int k = 0; k < 3; ++k)
        if (2 * foldTime < FoldAt(k).at + FoldAt(k + 1).at) return k;
    return 3;
}

const FoldPoint& RuzuvodPlayer::FoldAt(int k) const {
    return clothNotes.at(static_cast<std::size_t>(FoldNumber() * 4 + std::clamp(k, 0, 3)));
}

void RuzuvodPlayer::VisitFold(float at) {
    if (clothNotes.empty()) {
        const std::optional<std::string> text = platform::Resources::LoadText("Study/GarmentSteps");
        if (!text) throw platform::FormatError("Check garment study file");
        clothNotes = FoldPoint::Read(*text, Dressing::Count);  // a table that fails leaves none
    }
    foldPlaying = foldSliding = inspecting = contents = sourcePage = pulling = false;
    foldLeaf = selected;
    foldTime = std::clamp(at, 0.0f, 1.0f);
}

void RuzuvodPlayer::CloseFold() {
    foldPlaying = foldSliding = false;
    foldLeaf = -1;
}

bool RuzuvodPlayer::HasFoldViewer() const { return true; }

RuzuvodPlayer::FoldCitation RuzuvodPlayer::ShownFold() const {
    if (clothNotes.empty() || foldLeaf < 0) return {};
    const FoldPoint& f = FoldAt(FoldIndex());
    return {f.refs, f.en, f.he};
}

bool RuzuvodPlayer::FoldControl(Command cmd) {
    if (options || reviewOpen) return false;
    if (cmd == C::Examine) {
        const bool fromPlay = !journal;
        if (fromPlay) {
            if (!WardrobeOpen()) return false;
            CloseFold();
            selected = bookmark = LivePage(stage, count, line, Reciting(), WardrobeOpen());
            inspecting = contents = sourcePage = false;
            journal = true;
            Freeze();
        }
        if (!GarmentPage() || contents) {
            // From play on the wardrobe's set-up page the book opens there, without a viewer.
            if (fromPlay && sounds) sounds->Play(RuzuvodAudio::Cue::Tap, 1);
            return fromPlay;
        }
        if (InFold() && sourcePage) {
            sourcePage = false;
        } else if (InFold()) {
            CloseFold();
        } else {
            const bool live = WardrobeOpen() && Busy() &&
                              selected == LivePage(stage, count, line, Reciting(), WardrobeOpen());
            VisitFold(live ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 0.0f);
        }
        if (sounds) sounds->Play(RuzuvodAudio::Cue::Tap, 1);
        return true;
    }
    if (!journal || !InFold()) return false;
    const bool sources = sourcePage;
    switch (cmd) {
    case C::Previous:
    case C::Next: {
        const int next = selected + (cmd == C::Next ? 1 : -1);
        if (next >= 0 && next < static_cast<int>(entries.size()) &&
            entries[static_cast<std::size_t>(next)].at == Stage::Dress &&
            entries[static_cast<std::size_t>(next)].index >= 0) {
            selected = next;
            VisitFold(0);
            return true;
        }
        CloseFold();
        return false;
    }
    case C::Journal:
    case C::CurrentNote:
    case C::Chapter:
    case C::Contents:
        CloseFold();
        return false;
    case C::Settings:
    case C::Sources:
        foldPlaying = foldSliding = false;
        return false;
    case C::Use:
    case C::PageBack:
        if (sources)
            sourcePage = false;
        else
            CloseFold();
        return true;
    case C::FocusOne:
    case C::FocusTwo:
    case C::FocusThree:
    case C::FocusFour:
        if (sources) return false;
        foldTime = FoldAt(static_cast<int>(cmd) - static_cast<int>(C::FocusOne)).at;
        foldPlaying = foldSliding = false;
        return true;
    case C::StepFoldBack:
    case C::Advance: {
        if (sources) return false;
        const float frame = 1 / (Dressing::Duration(FoldNumber()) * 30);
        foldTime = std::clamp(foldTime + (cmd == C::Advance ? frame : -frame), 0.0f, 1.0f);
        foldPlaying = foldSliding = false;
        return true;
    }
    case C::Guide:
        if (sources) return false;
        if (foldTime >= 0.9999f) foldTime = 0;
        foldSliding = false;
        foldPlaying = !foldPlaying;
        return true;
    default:
        return false;
    }
}

void RuzuvodPlayer::UpdateFold() {
    if (!ViewingFold()) return;
    if (!journalStudio) {
        if (foldStudioFailed) return;
        try {
            journalStudio = std::make_unique<GarmentStudio>();
        } catch (const std::exception& e) {
            // The viewer keeps its tabs, texts and slider without the picture.
            platform::Log::Warning(std::string("The garment viewer has no study picture. ") + e.what());
            foldStudioFailed = true;
            return;
        }
    }
    if (foldPlaying) {
        const float step = UnscaledStep();
        foldTime += step * slowRate / Dressing::Duration(FoldNumber());
        if (foldTime >= 1) {
            foldTime = 1;
            foldPlaying = false;
        }
    }
    journalStudio->Render(FoldNumber(), foldTime, false);
}

void RuzuvodPlayer::DrawFold(float x) {
    if (clothNotes.empty()) return;
    const bool he = hebrewNotes;
    const int step = FoldNumber();
    const int current = FoldIndex();
    const float p = he ? x + 389 : x;
    const float t = he ? x : x + 343;
    const auto text = [&](const std::string& english, const std::string& hebrew) -> std::string_view {
        return he ? std::string_view(hebrew) : Translate(english);
    };
    const bool repaint = Gui::IsRepaint();

    // The moment tabs.
    for (int k = 0; k < 4; ++k) {
        const float tx = x + 180.0f * static_cast<float>(he ? 3 - k : k);
        const Rect tab{tx, 144, 173, 43};
        const bool now = k == current;
        if (repaint) {
            Fill(tab, now ? Jade : Hover(tab) ? Color{0.81f, 0.87f, 0.81f, 1} : Color{0.91f, 0.904f, 0.84f, 1}, 7);
            const float bx = he ? tx + 142 : tx + 7;
            Fill({bx, 154, 23, 23}, now ? Brass : Paper, 12);
            Write({bx, 153, 23, 25}, std::to_string(k + 1), studyBold.get(), 16, Print, false, true, true, 14);
            Write({he ? tx + 5 : tx + 32, 146, 136, 40}, text(FoldAt(k).en, FoldAt(k).he), studyBold.get(), 17,
                  now ? Paper : Print, he, true, true, 14);
        }
        Click(tab, static_cast<Command>(static_cast<int>(C::FocusOne) + k));
    }

    // The picture card with the leading landmark.
    if (repaint) {
        Fill({p, 201, 324, 247}, Pool, 12);
        if (journalStudio && journalStudio->Image())
            Gui::DrawTexture({p + 21, 206, 282, 235}, journalStudio->Image());
        if (journalStudio && journalStudio->Tracks()) {
            const int side = Gathering(step) ? -1 : Dressing::IsRight(step) ? 1 : -1;
            const platform::Vector2 q = journalStudio->Point(step, side, foldTime);
            const Rect c = GarmentStudio::Clothing;
            const float s = 282 / c.width;
            const platform::Vector2 m{p + 21 + s * (q.x - c.x), 206 + s * (q.y - c.y)};
            const float radii[] = {9, 7, 4, 2};
            const Color colours[] = {Print, Brass, Jade, Paper};
            for (int i = 0; i < 4; ++i) Fill({m.x - radii[i], m.y - radii[i], 2 * radii[i], 2 * radii[i]}, colours[i], radii[i]);
        }

        // The text column of the current moment.
        const FoldPoint& f = FoldAt(current);
        Write({t, 199, 370, 32}, text(f.en, f.he), studyTitle.get(), 24, Jade, he, false, true, 14);
        Write({t, 236, 370, 85}, text(f.step, f.stepHe), studyText.get(), 20, Print, he, false, true, 14);
        Fill({t, 326, 369, 1}, Rule, 0);
        Caption({t, 331, 370, 24}, "Why this moment matters", "הטעם לשלב הזה", 17, Copper, true, false);
        Write({t, 360, 370, 91}, text(f.reason, f.reasonHe), studyText.get(), 19, Print, he, false, true, 14);
        Caption({t, 457, 370, 31}, "Your left and right · Drag to explore", "ימין ושמאל שלכם · גררו לעיון", 16, Jade,
                true, false);
    }

    // The slider: a press on its band, or a drag or release while it is held.
    platform::GuiEvent& e = Gui::Current();
    if (e.button == 0) {
        const platform::Vector2 pointer = PanelPointer();
        const bool press = e.type == GuiEventType::MouseDown && pointer.x >= p && pointer.x < p + 324 &&
                           pointer.y >= 452 && pointer.y < 497;
        const bool held = foldSliding && (e.type == GuiEventType::MouseDrag || e.type == GuiEventType::MouseUp);
        if (press || held) {
            foldPlaying = false;
            const float d = std::clamp((pointer.x - (p + 14)) / 296, 0.0f, 1.0f);
            foldTime = he ? 1 - d : d;
            foldSliding = e.type != GuiEventType::MouseUp;
            e.Use();
        }
    }
    if (repaint) {
        const auto pos = [he](float v) { return 296 * (he ? 1 - v : v); };
        Fill({p + 14, 471, 296, 5}, Rule, 3);
        const float h = p + 14 + pos(foldTime);
        if (foldTime > 0.001f) Fill({he ? h : p + 14, 471, 296 * foldTime, 5}, Jade, 3);
        for (int k = 0; k < 4; ++k) Fill({p + 14 + pos(FoldAt(k).at) - 4, 469, 9, 9}, Copper, 5);
        Fill({h - 10, 463, 21, 21}, Print, 11);
        Fill({h - 7, 466, 15, 15}, Brass, 8);
    }

    // The switches.
    if (foldPlaying)
        SwitchButton({p, 508, 324, 43}, "Pause     Space", "השהיה     רווח", C::Guide, true, true);
    else if (foldTime >= 0.9999f)
        SwitchButton({p, 508, 324, 43}, "Replay     Space", "שוב     רווח", C::Guide, true, true);
    else
        SwitchButton({p, 508, 324, 43}, "Play slowly     Space", "תנועה איטית     רווח", C::Guide, true, true);
    SwitchButton({he ? t + 194 : t, 508, 176, 43}, "Sources    S", "מקורות    S", C::Sources, false, true);
    SwitchButton({he ? t : t + 184, 508, 186, 43}, "Lesson    I", "להסבר    I", C::Examine, false, true);
}

}  // namespace devezer
