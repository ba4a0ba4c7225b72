// The panels of play: the header with its tabs, the washing-camera row, the direction marker,
// the place choice, the prayer card, the washing panels, the rise playback, the end card, the
// wash result and the picture notice. Each draws in GUI units inside width x height and posts
// at most one command. Where a Russian text is written beside an English one, the panel passes
// it in place of the English while Russian notes are on.
#include <algorithm>
#include <cmath>
#include <string>

#include "controller/Features.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/core/Time.h"
#include "platform/gui/Gui.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"

namespace devezer {

using platform::Gui;
using platform::Rect;
using platform::Vector2;
using platform::Vector3;
using C = Command;

namespace {
// elapsed / duration clamped to 0..1, and 0 while no action has a length: a recitation starts
// with a duration of 0 and must not show a NaN.
float Share(float elapsed, float duration) {
    return duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 0;
}

// The progress track of a panel and its Brass share.
void Track(Rect r, float share, float radius) {
    StudyKit::Fill(r, StudyKit::Pool, radius);
    StudyKit::Fill({r.x, r.y, r.width * share, r.height}, StudyKit::Brass, radius);
}
}  // namespace

// --- Header -------------------------------------------------------------------------------------------

void RuzuvodPlayer::Header() {
    const float cw = width < 1080 ? 238 : 273;
    Card({24, 23, cw, 69});
    Sun(55, 60);
    const int part = std::clamp(Current().part, 0, static_cast<int>(Parts.size()) - 1);
    Caption({83, 30, cw - 95, 31}, Parts[static_cast<std::size_t>(part)],
            HebrewParts[static_cast<std::size_t>(part)], 21, Paper, true, true);
    const float step = (cw - 101) / 8;
    for (int i = 0; i < static_cast<int>(Parts.size()); ++i)
        Fill({84 + step * static_cast<float>(i), 69, step - 4, 4},
             i <= part ? Brass : Color{0.21f, 0.35f, 0.38f, 1}, 2);

    HeaderSigns(width - 24, Phone() ? 82 : 72);

    const bool sided =
        stage == Stage::BedWash || stage == Stage::Wash || stage == Stage::Footwear || WardrobeOpen();
    const bool recallOffered = !washAutoplay && (sided || practice);
    const bool margin = HasMargin();
    float x = width - 24;
    if (Phone()) {
        // Tabs from the right edge leftwards while the budget lasts; the first that does not fit
        // ends the row, so tabs drop from the right end of the list.
        float budget = x - cw - 42;
        bool full = false;
        auto tab = [&](float slot, std::string_view english, std::string_view hebrew, Command cmd,
                       bool selected) {
            if (full || budget < slot) {
                full = true;
                return;
            }
            ChoiceKey({x - slot, 23, slot, 51}, "", english, hebrew, cmd, selected);
            x -= slot + 8;
            budget -= slot + 8;
        };
        tab(111, "Settings", "הגדרות", C::Settings, false);
        tab(92, "Study", "עיון", C::Journal, false);
        tab(97, "Notes", "הסבר", C::Notes, showNotes);
        if (!margin) tab(108, "", "", C::StudyLanguage, false);
        if (CanWatch()) {
            if (stage == Stage::Wake)
                tab(119, "Bedside", "ליד המיטה", C::Examine, false);
            else if (WashViewActive())
                tab(119, "Watch closely", "מבט מקרוב", C::Examine, false);
            else
                tab(119, "Watch", "צפייה", C::Examine, false);
        } else if (stage == Stage::Rise && !margin && !washAutoplay) {
            tab(139, "Rise guide", "קימה בשלבים", C::Examine, false);
        } else if (stage == Stage::Fringes && !Reciting() && HasCornerModel()) {
            tab(106, "Inspect", "בדיקה", C::Examine, false);
        }
        if (recallOffered) tab(111, "Recall", "תרגול", C::Practice, practice);
        if (Features::StillControls() && CanStudyFrame()) tab(96, "Zoom", "הגדלה", C::Still, false);
        if (!Reciting() && !WardrobeOpen()) tab(206, PrayerCaption(), PrayerCaptionHe(), C::Language, false);
        return;
    }

    auto control = [&](float extent, std::string_view key, std::string_view english, std::string_view hebrew,
                       Command cmd, bool primary) {
        ChoiceKey({x - extent, 24, extent, 40}, key, english, hebrew, cmd, primary);
        x -= extent + 8;
    };
    control(139, "F1", "Settings", "הגדרות", C::Settings, false);
    control(127, "Tab", "Study", "עיון", C::Journal, false);
    if (showNotes)
        control(118, "N", "Notes", "הסבר", C::Notes, true);
    else
        control(118, "N", "Show notes", "להציג הסבר", C::Notes, false);
    if (!margin) control(118, "H", "", "", C::StudyLanguage, false);
    if (CanWatch() && x > cw + 189) {
        if (stage == Stage::Wake)
            control(156, "I", "Bedside", "ליד המיטה", C::Examine, false);
        else
            control(156, "I", "Watch closely", "מבט מקרוב", C::Examine, false);
    } else if (CanWatch() && stage == Stage::Wake) {
        ChoiceKey({width - 180, 74, 156, 41}, "I", "Bedside", "ליד המיטה", C::Examine, false);
    } else if (stage == Stage::Rise && !margin && !washAutoplay && x > cw + 189) {
        control(156, "I", "Rise guide", "קימה בשלבים", C::Examine, false);
    }
    if (recallOffered && x > cw + 204) {
        if (practice)
            control(148, "P", "Recall on", "תרגול פעיל", C::Practice, true);
        else
            control(148, "P", "Try recall", "תרגול", C::Practice, false);
    }
    if (!Reciting() && !WardrobeOpen() && x - cw > 279)
        ChoiceKey({width >= 1168 ? cw + 36 : x - 230, 24, 230, 40}, "L", PrayerCaption(), PrayerCaptionHe(),
                  C::Language, false);
}

// The small signs under the header's row, right-aligned at right: the sound is muted, the
// actions are slowed down.
void RuzuvodPlayer::HeaderSigns(float right, float y) {
    struct Sign {
        bool on;
        std::string_view english, russian, hebrew;
    };
    const Sign signs[] = {{Silent(), "Muted", "Без звука", "מושתק"}, {slowActions, "Slow", "Медленно", "האטה"}};
    for (const Sign& s : signs) {
        if (!s.on) continue;
        const float w = russianNotes ? 112 : 76;
        const Rect r{right - w, y, w, 26};
        Card(r);
        Caption(r, russianNotes ? s.russian : s.english, s.hebrew, 15, Brass, true, true);
        right -= w + 6;
    }
}

// --- Washing camera, direction, place choice ---------------------------------------------------------------

void RuzuvodPlayer::WashViewSelector() {
    const Rect r = WashViewRow(width);
    Fill(r, Ink, 9);
    float label = 86;
    if (r.width >= 542) {
        Caption({r.x, r.y, 86, r.height}, "Camera", "מצלמה", 17, Foam, true, true);
    } else {
        label = 40;
        const float cx = r.x + 20, cy = r.y + r.height / 2;
        Fill({cx - 10, cy - 7, 20, 14}, Foam, 3);
        Fill({cx - 5, cy - 10, 10, 5}, Foam, 2);
        Fill({cx - 5, cy - 5, 10, 10}, Ink, 5);
        Fill({cx - 2, cy - 2, 4, 4}, Foam, 2);
    }
    const float a = (r.width - label) / 3;
    struct View {
        std::string_view key, english, russian, hebrew;
        Command cmd;
        WashView view;
    };
    static constexpr View views[] = {
        {"1", "First person", "От 1-го лица", "גוף ראשון", C::WashFirst, WashView::FirstPerson},
        {"2", "Third person", "От 3-го лица", "גוף שלישי", C::WashThird, WashView::ThirdPerson},
        {"3", "Cinematic", "Кино", "קולנועי", C::WashCinema, WashView::Cinematic},
    };
    for (int i = 0; i < 3; ++i) {
        const View& v = views[i];
        ChoiceKey({r.x + label + static_cast<float>(i) * a, r.y + 2, a - 3, r.height - 4}, v.key,
                  russianNotes ? v.russian : v.english, v.hebrew, v.cmd, washView == v.view);
    }
    platform::GuiEvent& e = Gui::Current();
    if (e.type == platform::GuiEventType::MouseDown && Hover(r)) e.Use();  // it never reaches the scene
}

void RuzuvodPlayer::Direction() {
    const platform::Camera* camera = platform::Camera::Main();
    if (!camera) return;
    const Station& at = Target();
    const Vector3 self = GetTransform().Position();
    constexpr float doorwayX = -2.49f;
    const bool otherRoom = (at.stand.x < doorwayX) != (self.x < doorwayX);
    const Vector3 target = otherRoom ? Vector3{doorwayX, 1.33f, 1.05f} : at.focus;

    float left = 56;
    if (HasMargin()) left = 0.234f * width < 256 ? 312 : std::min(0.234f * width, 343.0f) + 56;
    const Vector3 screen = camera->WorldToScreenPoint(target);
    const float px = screen.x / scale, py = height - screen.y / scale;
    if (screen.z >= 0.1f && px >= left && px <= width - 56 && py >= 116 && py <= height - 170) {
        const float bob = 3 * std::sin(2 * breath);
        platform::MatrixScope keep;
        Rotate(45, {px, py + bob});
        Fill({px - 12, py - 12 + bob, 24, 24}, Ink, 5);
        Fill({px - 7, py - 7 + bob, 14, 14}, Brass, 2);
        return;
    }
    const Vector3 toward = target - self;
    const bool onRight = Vector3::Dot(camera->GetTransform().Right(), toward) >= 0;
    const float x = onRight ? width - 52 - 19 : left - 19;
    Fill({x, 0.49f * height - 19, 38, 38}, Ink, 19);
    Text({x, 0.49f * height - 21, 38, 38}, onRight ? "›" : "‹", 32, Brass, true, true);
}

void RuzuvodPlayer::PlaceChoice() {
    const float w = std::min(width - 36, 710.0f);
    float x = (width - w) / 2;
    if (showNotes && width >= 1050 && width < 1430) x += 147;  // clear of the side note
    x = std::clamp(x, 18.0f, std::max(18.0f, width - w - 18));
    const float y = height - 242;
    Card({x, y, w, 216});
    Caption({x + 22, y + 13, w - 44, 35}, "Where will you change?", "היכן מחליפים בגדים?", 26, Paper, true,
            true);
    Caption({x + 22, y + 50, w - 44, 32}, "First collect your clothes. Both routes protect your privacy.",
            "ראשית לוקחים את הבגדים מהארון. בשתי הדרכים נשמרת הפרטיות.", 18, Foam, false, true);
    const float c = (w - 64) / 2;
    ChoiceKey({x + 24, y + 95, c, 48}, "E", "Under the sheet", "מתחת לסדין", C::Use, true);
    ChoiceKey({x + 40 + c, y + 95, c, 48}, "Q", "Private shower room", "בחדר המקלחת", C::Left, false);
    Caption({x + 24, y + 149, c, 51}, "Keep a sheet over you while you change.",
            "הגוף נשאר מכוסה בסדין בזמן ההחלפה.", 16, Paper, false, true);
    Caption({x + 40 + c, y + 149, c, 51}, "Change behind the screen, outside the WC.",
            "מחליפים מאחורי מחיצה, בנפרד מבית הכיסא.", 16, Paper, false, true);
}

// --- Prayer card ------------------------------------------------------------------------------------------

void RuzuvodPlayer::LanguageTab(float x, float y, float w, std::string_view title, std::string_view he,
                                Script choice, Command cmd) {
    const Rect r = Phone() ? Rect{x, y - 5, w, 43} : Rect{x, y, w, 33};
    const bool chosen = script == choice;
    Fill(r, chosen ? Paper : Hover(r) ? Pool : Color{0.08f, 0.205f, 0.24f, 1}, 8);
    Caption(r, title, he, 17, chosen ? Ink : Foam, true, true);
    Click(r, cmd);
}

void RuzuvodPlayer::PrayerCard() {
    if (!reading) return;
    const float w = std::min(width - 36, 810.0f);
    const float h = height < 620 ? 236 : 259;
    const float x = (width - w) / 2, y = height - h - 18;
    Card({x, y, w, h});
    const float a = x + w - 483;
    const bool hebrewScript = script == Script::Hebrew;
    const int passages = static_cast<int>(reading->size());
    const bool inList = line >= 0 && line < passages;

    std::string_view title;
    if (russianNotes && inList) {
        title = (*reading)[static_cast<std::size_t>(line)].titleRu;
    } else {
        const int page = LivePage(stage, count, line, true, WardrobeOpen());
        if (page >= 0 && page < static_cast<int>(lessons.size())) {
            const Lesson& lesson = lessons[static_cast<std::size_t>(page)];
            title = hebrewNotes ? lesson.titleHe : std::string_view(lesson.title);
        }
    }
    Write({x + 22, y + 5, w - 483 - (hebrewScript ? 132.0f : 32.0f), 44}, title, studyBold.get(), 19, Brass,
          hebrewNotes, false);
    if (hebrewScript)
        ChoiceKey({a - 101, Phone() ? y + 6 : y + 11, 95, Phone() ? 43.0f : 33.0f}, "B", "Vowels", "ניקוד",
                  C::Vowels, pointed);
    LanguageTab(a, y + 11, 97, "English", "אנגלית", Script::English, C::English);
    LanguageTab(a + 102, y + 11, 73, "Hebrew", "עברית", Script::Hebrew, C::Hebrew);
    LanguageTab(a + 180, y + 11, 86, "Latin", "תעתיק לטיני", Script::Transliteration, C::Transliteration);
    LanguageTab(a + 271, y + 11, 83, "Russian", "רוסית", Script::Russian, C::Russian);
    LanguageTab(a + 359, y + 11, 102, "Cyrillic", "תעתיק רוסי", Script::Cyrillic, C::Cyrillic);

    Fill({x + 22, y + 54, w - 44, 1}, Pool, 0);
    commentaryHover = false;
    DrawReading({x + 29, y + 63, w - 58, h - 152});
    if (commentaryOpen || commentaryHover) CommentaryPanel(x, y, w);

    const float b = y + h - 78;
    Track({x + 22, b, w - 44, 4}, Share(elapsed, duration), 2);
    const bool muted = voiceMuted;
    std::string_view en = "Reading", he = "קריאה";
    if (atEnd)
        en = "Complete", he = "הסתיים";
    else if (paused)
        en = "Paused", he = "מושהה";
    else if (muted)
        en = "Muted", he = "מושתק";
    Write({x + 22, b + 10, 80, 25}, hebrewNotes ? he : Translate(en), studyBold.get(), 16, Foam, hebrewNotes,
          false);
    if (passages > 1) {
        const std::string counter = std::to_string(line + 1) + " / " + std::to_string(passages);
        Text({x + 119, b + 10, 69, 25}, counter, 15, Foam, true, false);
    }

    if (commentaryHeld) {
        CommentaryActions(x, b, w);
        return;
    }
    const Rect hint{x + 22, b + 35, 172, 38};
    if (CurrentCommentary()) {
        std::string_view text =
            hebrewNotes ? (Phone() ? "לחצו על מילה לעיון" : "רחפו או לחצו על מילה")
            : russianNotes ? (Phone() ? "Коснитесь слова для разбора" : "Наведите или нажмите на слово")
                           : (Phone() ? "Tap a word to study" : "Hover or click a word");
        Write(hint, text, studyText.get(), 15, Brass, hebrewNotes, false);
    } else if (timeline) {
        const bool words = timeline->FollowsWords(script);
        const bool desktopPause = paused && !Phone();
        std::string_view english = Phone() ? (words ? "Tap a word to replay" : "Tap a phrase to replay")
                                   : desktopPause
                                       ? (words ? "Use arrows to study words" : "Use arrows to study phrases")
                                       : (words ? "Click a word to replay" : "Click a phrase to replay");
        std::string_view hebrew = desktopPause ? (words ? "עברו בין מילים בחצים" : "עברו בין ביטויים בחצים")
                                               : (words ? "לחצו על מילה להשמעה" : "לחצו על ביטוי להשמעה");
        Caption(hint, english, hebrew, 15, Brass, false, false);
    }

    const float bx = x + w - 494, by = b + 16;
    static constexpr std::string_view voiceEn[] = {"Voice · EN", "Voice · HE", "Voice · RU"};
    static constexpr std::string_view voiceHe[] = {"קול · אנגלית", "קול · עברית", "קול · רוסית"};
    const auto voiceIndex = static_cast<std::size_t>(std::clamp(static_cast<int>(voiceLanguage), 0, 2));
    SwitchButton({bx - 112, by, 105, 42}, voiceEn[voiceIndex], voiceHe[voiceIndex], C::NextVoice, false,
                 false);
    if (line > 0) ChoiceKey({bx, by, 99, 42}, "Q", "Back", "הקודם", C::Left, false);
    ChoiceKey({bx + 107, by, 105, 42}, "R", "Replay", "שוב", C::Restart, false);
    if (!atEnd) {
        if (paused)
            ChoiceKey({bx + 220, by, 128, 42}, "Space", "Play", "המשך", C::Guide, false);
        else
            ChoiceKey({bx + 220, by, 128, 42}, "Space", "Pause", "עצירה", C::Guide, false);
    }
    const bool last = passages == line + 1;
    if (last)
        ChoiceKey({bx + 356, by, 117, 42}, "E", "Continue", "המשך", C::Use, true);
    else
        ChoiceKey({bx + 356, by, 117, 42}, "E", "Next", "הבא", C::Use, true);
}

// --- The washing panels and the rise ---------------------------------------------------------------------

void RuzuvodPlayer::WashModePanel() {
    const float w = Phone() && WalkByTouch() ? std::min(width - 412, 708.0f) : 708;
    const float x = (width - w) / 2, y = height - 115;
    Card({x, y, w, 91});
    const float m = x + w - 151, tw = w - 342;
    Caption({x + 20, y + 9, tw, 31}, Current().action, stage < Stage::Drain ? "לקיחת הספל" : "מילוי הספל", 22,
            Paper, true, false);
    Caption({x + 20, y + 40, tw, 42},
            russianNotes ? "Выбирайте руку для каждого обливания или посмотрите весь порядок."
                         : "Choose a hand for each pour or watch all six.",
            "בחרו בכל פעם על איזו יד לצקת, או צפו בכל שש השפיכות.", 17, Foam, false, false);
    const float bh = Phone() ? 53 : 45, by = y + 45.5f - bh / 2;
    ChoiceKey({m - 157, by, 147, bh}, "C", russianNotes ? "Смотреть всё" : "Watch all", "צפייה ברצף",
              C::WatchWash, false);
    ChoiceKey({m, by, 131, bh}, "E", russianNotes ? "Играть" : "Play", "לשחק", C::Use, true);
}

void RuzuvodPlayer::WashPreviewBar() {
    const float x = (width - 654) / 2, y = height - 115;
    Card({x, y, 654, 91});
    const bool washing = stage == Stage::BedWash || stage == Stage::Wash;
    const bool settingDown =
        stage == Stage::Rise || (stage == Stage::Wash && count == 5 && elapsed >= PourSeconds);
    const Page page = Current();
    std::string_view title = page.action;
    if (settingDown)
        title = hebrewNotes ? "הנחת הספל" : russianNotes ? "Возвращаем кружку" : "Setting down the cup";
    else if (washing && RightNext())
        title = hebrewNotes    ? "שפיכה על יד ימין"
                : russianNotes ? "Омовение правой руки"
                               : "Washing the right hand";
    else if (washing)
        title = hebrewNotes    ? "שפיכה על יד שמאל"
                : russianNotes ? "Омовение левой руки"
                               : "Washing the left hand";
    else if (hebrewNotes)
        title = stage < Stage::Drain ? "לקיחת הספל" : "מילוי הספל";
    const float tw = actionHeld ? 342 : 437;
    Write({x + 21, y + 7, tw, 31}, hebrewNotes ? title : Translate(title), studyBold.get(), 22, Paper,
          hebrewNotes, false);
    Caption({x + 21, y + 40, tw, 25}, russianNotes ? "Просмотр омовения" : "Watching the full wash",
            "צפייה בנטילה המלאה", 17, Foam, false, false);
    for (int i = 0; i < 6; ++i) {
        Color mark = Pool;
        if (settingDown)
            mark = Brass;
        else if (washing)
            mark = i < count ? Brass : i == count ? Foam : Pool;
        Fill({x + 22 + 24 * static_cast<float>(i), y + 73, 19, 4}, mark, 2);
    }
    const float bh = Phone() ? 53 : 45, by = y + (91 - bh) / 2, bx = x + 654 - 181;
    if (actionHeld) {
        ChoiceKey({bx - 101, by, 93, bh}, ".", "Step", "צעד", C::Advance, false);
        ChoiceKey({bx, by, 160, bh}, "Space", "Resume", "המשך", C::Guide, true);
    } else {
        ChoiceKey({bx, by, 160, bh}, "Space", "Pause", "עצירה", C::Guide, false);
    }
}

void RuzuvodPlayer::RisePlayback() {
    const float w = std::clamp(0.255f * width, 298.0f, 356.0f);
    const float y = height - 121, iw = w - 28;
    Card({24, y, w, 97});
    const bool toTheEnd = actionHeld && HasMargin() && RiseMoment() < 6;
    if (toTheEnd)
        Caption({38, y + 5, iw, 25}, "Resume plays to the end", "המשך ברצף עד סוף הקימה", 18, Paper, true,
                true);
    else
        Caption({38, y + 5, iw, 25}, "Lift the basin and stand", "הרמת הקערה וקימה", 18, Paper, true, true);
    if (actionHeld) {
        const float sb = std::nearbyint(iw * 0.39f);  // halves go to the even neighbour
        ChoiceKey({38, y + 33, sb, 45}, ".", "Step", "צעד", C::Advance, false);
        ChoiceKey({46 + sb, y + 33, iw - sb - 8, 45}, "Space", "Resume", "המשך", C::Guide, true);
    } else {
        ChoiceKey({38, y + 33, iw, 45}, "Space", "Pause", "עצירה", C::Guide, false);
    }
    Track({38, y + 85, iw, 4}, Share(elapsed, duration), 2);
}

// --- The end, the wash result and the picture notice
// -----------------------------------------------------------

void RuzuvodPlayer::EndCard() {
    const float s = platform::Smooth01(timeHere / 0.6f);
    const float x = (width - 610) / 2, y = height - 208 + (1 - s) * 22;
    Card({x, y, 610, 174});
    const Page page = Current();
    Caption({x, y + 11, 610, 26}, "RUZUVOD COMPLETE     /     8 OF 8", "הושלמו שמונת שלבי הבוקר", 16, Brass,
            true, true);
    Caption({x, y + 35, 610, 40}, page.action, "מוכנים לצאת למקווה", 29, Paper, true, true);
    Caption({x + 14, y + 73, 582, 27}, page.hint, "הלבוש והברכות הושלמו, והמגבת בתיק.", 18, Foam, false,
            true);
    ChoiceKey({x + 33, y + 114, 159, 40}, "Tab", "Study", "עיון", C::Journal, false);
    ChoiceKey({x + 202, y + 114, 174, 40}, "K", "Review", "חזרה על הלימוד", C::Review, false);
    ChoiceKey({x + 386, y + 114, 191, 40}, "R", "Play again", "התחלה מחדש", C::Restart, true);
}

void RuzuvodPlayer::WashResultPanel() {
    const float x = (width - 622) / 2, y = height - 184;
    Card({x, y, 622, 160});
    StudySwitch(MirrorX(x + 420, 182, x, 622), y + 18, 182, 34);
    const float tx = MirrorX(x + 22, 384, x, 622);
    Caption({tx, y + 10, 384, 32}, russianNotes ? "Омовение завершено" : "Washing complete", "הנטילה הושלמה",
            24, Paper, true, false);
    if (stage < Stage::Drain)
        Caption({tx, y + 44, 384, 32}, russianNotes ? "Далее — поднять таз." : "Next, lift the basin.",
                "השלב הבא הוא הרמת הקערה.", 17, Foam, false, false);
    else
        Caption({tx, y + 44, 384, 32}, russianNotes ? "Далее — по желанию потереть руки." : "Next, an optional rub of the hands.",
                "השלב הבא: שפשוף הידיים, למי שנוהג כך.", 17, Foam, false, false);
    Fill({x + 22, y + 79, 578, 1}, Pool, 0);
    ChoiceKey({x + 21, y + 92, 161, 50}, "R", "Replay", "צפייה חוזרת", C::WashReplay, false);
    ChoiceKey({x + 192, y + 92, 216, 50}, "Q", russianNotes ? "Попробовать самому" : "Try it myself",
              "לנסות בעצמי", C::WashTry, false);
    ChoiceKey({x + 418, y + 92, 183, 50}, "E", "Continue", "המשך", C::WashContinue, true);
}

void RuzuvodPlayer::PictureNotice() {
    if (platform::Time::UnscaledTime() - changedPicture > 1.84f || cleanView || PrivateAction()) return;
    const float x = width - 239;
    const float y = WashViewActive() ? WashViewRow(width).YMax() + 8 : 73;
    Fill({x, y, 215, 40}, Ink, 8);
    if (!Phone()) {
        Fill({x + 8, y + 7, 39, 26}, Pool, 5);
        Write({x + 8, y + 7, 39, 26}, "F2", studyBold.get(), 16, Paper, false, true);
    }
    static constexpr std::string_view english[] = {"Cinematic", "High detail", "Smooth", "Ultra"};
    static constexpr std::string_view hebrew[] = {"איכות קולנוע", "איכות גבוהה", "תנועה חלקה", "איכות מרבית"};
    const auto level = static_cast<std::size_t>(std::clamp(picture, 0, 3));
    Caption({Phone() ? x : x + 47, y, Phone() ? 215.0f : 159.0f, 40}, english[level], hebrew[level], 18,
            Brass, true, true);
}

}  // namespace devezer
