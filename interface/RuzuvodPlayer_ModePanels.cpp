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
// or the garment chooses it, as Q and E do.
void RuzuvodPlayer::GarmentPanel() {
    if (!studio || stage != Stage::Dress) return;
    const int index = std::clamp(count, 0, Dressing::Count - 1);
    const bool eligible = !Busy();
    int hover = 0;
    if (eligible) {
        const platform::Vector2 centre = Dressing::Centre(width, height);
        const float size = Dressing::Size(width, height);
        const platform::Vector2 pointer = PanelPointer();
        hover = Dressing::At(index, studio.get(), {(pointer.x - centre.x) / size, (pointer.y - centre.y) / size});
        platform::GuiEvent& e = Gui::Current();
        if (hover != 0 && e.type == platform::GuiEventType::MouseDown && e.button == 0) {
            pending = hover < 0 ? Command::Left : Command::Right;
            e.Use();
            return;
        }
    }
    Dressing::Draw(width, height, index, studio.get(), bathroomRoute, RecallQuestion(), hebrewNotes, hover, eligible,
                   guideClothing, russianNotes ? russian.get() : nullptr);
}

// The still picture over the whole screen, and one card below it: how far the picture has
// developed, then its save button and where it was saved (or why it could not be), and the key
// that goes back to the morning.
void RuzuvodPlayer::DrawStill() {
    const StudyImage* image = still ? still->image.get() : nullptr;
    if (!image) return;
    const float w = static_cast<float>(platform::Graphics::ScreenWidth());
    const float h = static_cast<float>(platform::Graphics::ScreenHeight());
    if (const platform::Texture* t = image->Image(); t && Gui::IsRepaint()) {
        Fill({0, 0, w, h}, {0, 0, 0, 1}, 0);
        const float fit = std::min(w / static_cast<float>(image->Width()), h / static_cast<float>(image->Height()));
        const float pw = image->Width() * fit, ph = image->Height() * fit;
        Gui::DrawTexture({(w - pw) / 2, (h - ph) / 2, pw, ph}, t, {0, 0, 1, 1});
    }
    scale = LessonScale();
    width = w / scale;
    height = h / scale;
    platform::MatrixScope keep;
    Gui::Scale({scale, scale});

    const float cw = std::min(width - 24, 760.0f), ch = 64;
    const Rect card{(width - cw) / 2, height - ch - 18, cw, ch};
    Card(card);
    float right = card.x + card.width - 12;
    const Rect back{right - 118, card.y + 12, 118, 40};
    ChoiceKey(back, "F9", "Back", "חזרה", Command::Still, false);
    right = back.x - 8;
    std::string line, lineHe;
    if (!image->Ready()) {
        const int percent = static_cast<int>(image->Progress() * 100 + 0.5f);
        line = "Developing the still picture: " + std::to_string(percent) + " %";
        lineHe = "התמונה מתפתחת: " + std::to_string(percent) + " %";
    } else {
        const bool saved = !image->Saved().empty();
        const Rect save{right - 132, card.y + 12, 132, 40};
        if (saved) {
            Fill(save, Shade, 8);
            Caption(save, "Saved", "נשמר", 17, Foam, true, true);
        } else {
            Fill(save, Hover(save) ? Jade : Pool, 8);
            Caption(save, "Save PNG", "שמירה", 17, Paper, true, true);
            Click(save, Command::SaveStill);
        }
        right = save.x - 8;
        if (saved) {
            const std::string folder = image->SavedFolder().string();
            line = "Saved as " + image->Saved() + " in " + folder;
            lineHe = "נשמר בשם " + image->Saved() + " בתיקייה " + folder;
        } else if (image->Failed()) {
            line = "Could not save: " + image->Failure() + ". Try again.";
            lineHe = "השמירה נכשלה: " + image->Failure() + ". נסו שוב.";
        } else {
            line = "The still picture is ready.";
            lineHe = "התמונה מוכנה.";
        }
    }
    Caption({card.x + 16, card.y + 8, right - card.x - 24, ch - 16}, line, lineHe, 15, Paper, false, false);
}

}  // namespace devezer
