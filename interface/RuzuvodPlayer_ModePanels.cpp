// The panels of the study modes and the still picture that the overlay root calls in their
// places: the garment card of the dressing steps and the still picture. The touch pad is drawn
// with the touches (controller/RuzuvodPlayer_Touch.cpp); the settings, the study book, the
// reading dialogs and the side note have files of their own, and the reading text and its
// commentary are with the content they show (content/RuzuvodPlayer_ReadingPanel.cpp and
// content/RuzuvodPlayer_Commentary.cpp).
#include <algorithm>
#include <string>

#include "clothing/Dressing.h"
#include "clothing/GarmentStudio.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/StudyPause.h"
#include "platform/gui/Gui.h"
#include "platform/render/Graphics.h"

namespace devezer {

using platform::Gui;
using platform::Rect;

// The garment card of the current dressing step at the right edge of the screen, with its study
// picture. While no action runs, the side under the pointer is lit and a press on a label, a pin
// or the garment chooses it, as Q and E do. In drag mode a step waits inside its goal window
// until the pin is pulled along the path of the garment's leading landmark.
void RuzuvodPlayer::GarmentPanel() {
    if (!studio || stage != Stage::Dress) return;
    const int index = std::clamp(count, 0, Dressing::Count - 1);
    const bool active = !journal && !options && !watching && fade <= 0;
    const bool eligible = active && !Busy();
    const bool modeKey = studio->Tracks() && (!Busy() || Sewing());
    const platform::Vector2 centre = Dressing::Centre(width, height);
    const float size = Dressing::Size(width, height);
    const platform::Vector2 pointer = PanelPointer();
    const platform::Vector2 spot{(pointer.x - centre.x) / size, (pointer.y - centre.y) / size};
    const int hover = eligible ? Dressing::At(index, studio.get(), spot) : 0;
    const bool waiting = active && WaitingForCloth();
    Dressing::Draw(width, height, index, studio.get(), bathroomRoute, RecallQuestion(), hebrewNotes, hover, eligible,
                   waiting, russianNotes ? russian.get() : nullptr);
    if (!active) {
        pulling = false;
        return;
    }
    if (modeKey) {
        const Rect k = ClothSwitch(hebrewNotes);
        const Rect r{centre.x + size * k.x, centre.y + size * k.y, size * k.width, size * k.height};
        if (guideClothing)
            ChoiceKey(r, "G", "Auto", "אוטומטי", Command::Follow, true);
        else
            ChoiceKey(r, "G", "Drag cloth", "גרירה", Command::Follow, false);
    }
    platform::GuiEvent& e = Gui::Current();
    if (eligible && hover != 0 && e.type == platform::GuiEventType::MouseDown && e.button == 0) {
        pending = hover > 0 ? Command::Right : Command::Left;
        e.Use();
        return;
    }
    if (!waiting) {
        pulling = false;
        return;
    }
    const float c = ClothStart(), d = ClothEnd();
    const int sign = Leading();
    for (int i = 0; i <= 32; ++i)
        clothPath[static_cast<std::size_t>(i)] =
            studio->Point(index, sign, c + (d - c) * static_cast<float>(i) / 32);
    const platform::Vector2 pin = studio->Point(index, sign, std::clamp(Progress(), c, d));
    if (Gui::IsRepaint()) DrawStroke(centre, size, pin, c, d);
    if (e.button != 0) return;
    if (e.type == platform::GuiEventType::MouseDown) {
        pulling = size * platform::Vector2::Distance(spot, pin) <= std::max(30 * size, 25.0f);
        if (!pulling) return;
        offsetCloth = pin - spot;
        e.Use();
    } else if ((e.type == platform::GuiEventType::MouseDrag || e.type == platform::GuiEventType::MouseUp) && pulling) {
        SlideCloth(spot + offsetCloth);
        if (e.type == platform::GuiEventType::MouseUp) pulling = false;
        e.Use();
    }
}

Rect RuzuvodPlayer::ClothSwitch(bool rightToLeft) { return {rightToLeft ? 143.0f : -316.0f, -209, 173, 43}; }

void RuzuvodPlayer::DrawStroke(platform::Vector2 origin, float size, platform::Vector2 pin, float start,
                               float end) const {
    const float k = std::max(size, 0.78f);
    const auto disc = [&](platform::Vector2 p, float r, platform::Color colour) {
        const platform::Vector2 c = origin + p * size;
        Fill({c.x - r * k, c.y - r * k, 2 * r * k, 2 * r * k}, colour, r * k);
    };
    const float progress = Busy() ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 0.0f;
    const float passed = start == end ? 0.0f : 32 * std::clamp((progress - start) / (end - start), 0.0f, 1.0f);
    const platform::Vector2 tip = clothPath[32];
    platform::Vector2 last = pin;
    for (int i = 1; i <= 31; ++i) {
        if (static_cast<float>(i) <= passed) continue;
        const platform::Vector2 p = clothPath[static_cast<std::size_t>(i)];
        if ((p - last).SqrMagnitude() < 68 || (p - tip).SqrMagnitude() < 130) continue;
        disc(p, 3.57f, Ink);
        disc(p, 2.2f, Brass);
        last = p;
    }
    disc(tip, 10.25f, Ink);
    disc(tip, 7.75f, Paper);
    disc(tip, 5.5f, Pool);
    PointGlow(origin + pin * size, 19 * k);
    disc(pin, 19, Ink);
    disc(pin, 16, pulling ? Paper : Brass);
    disc(pin, 12, Pool);
    disc(pin, 4, pulling ? Paper : Brass);
}

}  // namespace devezer
