// The room the side note and the lesson card take beside the 3D view, and the small
// predicates and captions the play panels share.
#include <algorithm>

#include "controller/RuzuvodPlayer.h"
#include "platform/io/Device.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"

namespace devezer {

// --- Margins -------------------------------------------------------------------------------------------

float RuzuvodPlayer::NoteRoom() const {
    if (noteRoom < 0) return showNotes && !cleanView ? 1 : 0;  // before the first easing step
    return platform::Smooth01(noteRoom);
}

float RuzuvodPlayer::CardRoom() const {
    if (cardRoom < 0) return cleanView ? 0 : 1;
    return platform::Smooth01(cardRoom);
}

float RuzuvodPlayer::WideMargin() const {
    const platform::Camera* camera = platform::Camera::Main();
    const float aspect = camera ? camera->Aspect() : CameraAspect();
    return aspect > 1.3f ? NoteRoom() : 0;
}

float RuzuvodPlayer::LeafWidth() const { return std::clamp(0.234f * width, 256.0f, 343.0f); }

bool RuzuvodPlayer::ShowRiseGuide() const {
    return riseGuide && stage == Stage::Rise && duration > 0 && !watching && !approach && !cleanView;
}

bool RuzuvodPlayer::HasMargin() const {
    if (!(showNotes || ShowRiseGuide()) || PrivateAction()) return false;
    return width >= 1050 || (!Reciting() && !WardrobeOpen() && stage != Stage::ChoosePlace);
}

// --- Shared predicates and captions of the play panels
// -------------------------------------------------------

bool RuzuvodPlayer::RisingNow() const {
    return stage == Stage::Rise && duration > 0 && !watching && !approach;
}

bool RuzuvodPlayer::InPassage() const { return stage == Stage::Bathroom && duration > 0 && !approach; }

std::string_view RuzuvodPlayer::PrayerCaption() const {
    switch (script) {
        case Script::English:
            return "Prayers · English";
        case Script::Hebrew:
            return "Prayers · Hebrew";
        case Script::Transliteration:
            return "Prayers · Transliteration";
        case Script::Russian:
            return "Prayers · Russian";
        case Script::Cyrillic:
            return "Prayers · Cyrillic";
    }
    return "Prayers · Transliteration";
}

std::string_view RuzuvodPlayer::PrayerCaptionHe() const {
    switch (script) {
        case Script::English:
            return "תפילה · אנגלית";
        case Script::Hebrew:
            return "תפילה · עברית";
        case Script::Russian:
            return "תפילה · רוסית";
        case Script::Cyrillic:
            return "תפילה · תעתיק רוסי";
        default:
            return "תפילה · תעתיק לטיני";
    }
}

platform::Rect RuzuvodPlayer::WashViewRow(float w) {
    const float rowWidth = std::min(w - 356, 566.0f);
    return {w - 24 - rowWidth, Phone() ? 82.0f : 72.0f, rowWidth, Phone() ? 53.0f : 42.0f};
}

std::string_view RuzuvodPlayer::RecallTitle() const {
    if (stage == Stage::BedWash || stage == Stage::Wash)
        return hebrewNotes ? "על איזו יד שופכים?" : "Which hand receives?";
    if (WardrobeOpen()) return hebrewNotes ? "איזה צד עכשיו?" : "Which side next?";
    if (count > 1) return hebrewNotes ? "איזה שרוך קושרים?" : "Which lace next?";
    return hebrewNotes ? "איזו נעל נועלים?" : "Which shoe goes on?";
}

std::string_view RuzuvodPlayer::PassTitle() const {
    return hebrewNotes ? "העברת הצד השמאלי" : "Pass the left side";
}

}  // namespace devezer
