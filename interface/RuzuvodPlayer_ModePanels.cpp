// The panels of the study modes, the dialogs and the still picture that the overlay root calls
// in their places. Each belongs to a feature with a panel of its own (watch closely, the
// settings, the study book, the garment card, the reading dialogs, the still picture, the side
// note, the reading text and its commentary); until that feature exists its panel draws
// nothing. The touch pad is drawn with the touches (controller/RuzuvodPlayer_Touch.cpp).
#include "controller/RuzuvodPlayer.h"

namespace devezer {

void RuzuvodPlayer::MotionLesson() {}
void RuzuvodPlayer::SettingsPanel() {}
void RuzuvodPlayer::Journal() {}
void RuzuvodPlayer::GarmentPanel() {}
void RuzuvodPlayer::DrawReadingDialog() {}
void RuzuvodPlayer::DrawStill() {}
void RuzuvodPlayer::SideNote() {}
void RuzuvodPlayer::DrawReading(platform::Rect) {}
void RuzuvodPlayer::CommentaryPanel(float, float, float) {}
void RuzuvodPlayer::CommentaryActions(float, float, float) {}

}  // namespace devezer
