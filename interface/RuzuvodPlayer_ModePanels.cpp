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

}  // namespace devezer
