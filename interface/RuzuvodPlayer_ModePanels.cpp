// The panels of the study modes and the still picture that the overlay root calls in their
// places. Each belongs to a feature with a panel of its own (watch closely, the garment card,
// the still picture); until that feature exists its panel draws nothing. The touch pad is drawn
// with the touches (controller/RuzuvodPlayer_Touch.cpp); the settings, the study book, the
// reading dialogs and the side note have files of their own, and the reading text and its
// commentary are with the content they show (content/RuzuvodPlayer_ReadingPanel.cpp and
// content/RuzuvodPlayer_Commentary.cpp).
#include <algorithm>
#include <string>

#include "controller/RuzuvodPlayer.h"
#include "interface/StudyPause.h"
#include "platform/gui/Gui.h"
#include "platform/render/Graphics.h"

namespace devezer {

using platform::Gui;
using platform::Rect;

void RuzuvodPlayer::GarmentPanel() {}

}  // namespace devezer
