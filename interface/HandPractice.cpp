#include "interface/HandPractice.h"

#include <algorithm>
#include <cmath>

#include "content/MotionLessons.h"
#include "interface/DragPath.h"
#include "platform/math/MathUtil.h"

namespace devezer {

using platform::Vector2;
using C = Command;

float HandPracticeState::Played() const {
    const float span = HandEnd() - HandStart();
    if (span <= 0) return 0;
    return std::clamp((samplePosition - HandStart()) / span, 0.0f, 1.0f);
}

void HandPracticeState::Reset(bool bedside) {
    gripPlay = gripDrag = handPicked = handHint = watchSources = watchRun = false;
    gripGoal = 0;
    samplePour = 0;
    handBeat = bedside ? 0 : 2;
    samplePosition = bedside ? 0.348f : 0.0f;
}

void HandPracticeState::SetGripMode() {
    const bool waiting = AtHandle();
    gripGoal = 0;
    gripPlay = gripDrag = false;
    guideCup = !guideCup;
    if (waiting && !watchSources) watchRun = true;
}

HandPracticeState::Outcome HandPracticeState::Take(Command cmd) {
    switch (cmd) {
        case C::Use:
        case C::Left:
        case C::Right:
            if (AnswerOpen()) {
                const bool right = cmd != C::Left;
                if (right != PickRight()) {
                    handHint = true;
                    return Outcome::Hold;
                }
                watchRun = handPicked = true;
                handHint = false;
            }
            return Outcome::Step;
        case C::Guide:
            if (handPicked && !watchSources) {
                if (AtHandle()) {
                    gripPlay = true;
                    gripDrag = false;
                    gripGoal = samplePosition;
                }
                watchRun = !watchRun;
            } else if (!handPicked && handBeat <= 7 && !watchSources) {
                handHint = !handHint;
            }
            return Outcome::Step;
        case C::Journal:
            if (watchSources) {
                watchSources = false;
                return Outcome::Hold;
            }
            return Outcome::Leave;
        case C::Practice: return Outcome::Leave;
        case C::Restart: return Outcome::Restart;
        case C::StudyLanguage:
        case C::StudyEnglish:
        case C::StudyHebrew:
        case C::StudyRussian: return Outcome::Language;
        case C::Slower:
            watchFullSpeed = !watchFullSpeed;
            return Outcome::Step;
        case C::Follow:
            if (handBeat <= 7 && !watchSources) SetGripMode();
            return Outcome::Hold;
        case C::Advance:
            if (handPicked && !watchSources) {
                gripDrag = watchRun = false;
                gripGoal = samplePosition;
                Move(1.0f / 30);
            }
            return Outcome::Hold;
        case C::Sources:
            gripDrag = watchRun = false;
            gripGoal = samplePosition;
            watchSources = !watchSources;
            return Outcome::Hold;
        case C::Examine: return Outcome::Resume;
        default: return Outcome::Step;
    }
}

void HandPracticeState::Animate(float seconds) {
    if (watchSources || handBeat > 7 || !handPicked) return;
    if (guideCup && handBeat != 1 && !gripPlay && samplePosition < GripUntil()) {
        const float p = samplePosition, q = p + seconds / ActionSeconds();
        if (p < GripFrom()) {
            if (watchRun) samplePosition = std::min(GripFrom(), q);
            if (samplePosition >= GripFrom()) watchRun = false;  // the beat waits at the handle
            return;
        }
        watchRun = false;
        if (p < gripGoal) {
            samplePosition = std::min(gripGoal, q);
            if (samplePosition >= GripUntil()) {
                watchRun = gripPlay = true;
                gripDrag = false;
                Move(0);
            }
        }
        return;
    }
    if (watchRun) Move(seconds);
}

void HandPracticeState::Move(float seconds) {
    if (!handPicked || handBeat > 7) return;
    samplePosition = std::min(samplePosition + seconds / ActionSeconds(), HandEnd());
    if (samplePosition < HandEnd()) return;
    gripPlay = gripDrag = handPicked = handHint = watchRun = false;
    gripGoal = 0;
    ++handBeat;
    if (handBeat == Finished) return;  // the last pour stays shown at its end
    samplePour = std::max(handBeat - 2, 0);
    samplePosition = HandStart();
}

void HandPracticeState::PointAlong(const std::array<Vector2, 33>& dots, Vector2 p) {
    const auto [best, fraction] = NearestOnPath(dots, p, 0.0001f);
    if (best > 2704) return;  // more than 52 units from the path
    const float snap = std::clamp(0.21f * Vector2::Distance(dots[0], dots[32]), 7.0f, 21.0f);
    const bool end = Vector2::Distance(p, dots[32]) <= snap || fraction > 0.982f;
    const float goal = end ? GripUntil() : GripFrom() + fraction * (GripUntil() - GripFrom());
    gripGoal = std::max(gripGoal, goal);
}

bool HandPracticeState::BadgeLit(int sign, bool hovered) const {
    return hovered || (handHint && (sign > 0) == PickRight());
}

platform::Rect HandPracticeState::BadgeRect(int sign, Vector2 mark, float W, float H) {
    const float least = std::clamp(0.273f * W, 289.0f, 377.0f) + 43;
    const float x = std::clamp(sign < 0 ? mark.x - 143 : mark.x + 30, least, std::max(least, W - 137));
    const float y = std::clamp(mark.y - 21, 19.0f, std::max(19.0f, H - 205));
    return {x, y, 113, 42};
}

float HandPracticeState::PracticeField(float W, float H, float card) {
    const float aspect = std::max(W - card - 40, 1.0f) / std::max(H, 1.0f);
    const float field = 2 * std::atan(std::tan(0.5f * 67 * platform::Deg2Rad) / aspect) * platform::Rad2Deg;
    return std::max(field, 55.0f);
}

platform::Vector3 HandPracticeState::PracticeFraming(float W, float H, float card, float v, float shift) {
    (void)W;
    return {(card * 0.94f - shift) / H * v, 84 / H * v, 1};
}

float HandPracticeState::FramingShift(float W) const {
    if (Handling() || samplePour != 0) return 0;
    const float x = std::clamp((samplePosition - 0.266f) / 0.302f, 0.0f, 1.0f);
    const float eased = x * x * (3 - 2 * x);
    return std::clamp((1020 - W) / 178, 0.0f, 1.0f) * 58 * (1 - eased);
}

// --- Texts ---------------------------------------------------------------------------------------

namespace {
struct Pair {
    std::string_view en, he;
    std::string_view In(bool he_) const { return he_ ? he : en; }
};
}  // namespace

std::string_view HandPracticeState::Title(bool he) const {
    if (handBeat == 0) return Pair{"The filled cup", "הספל המלא"}.In(he);
    if (handBeat == 1) return Pair{"Changing hands", "העברה מיד ליד"}.In(he);
    if (handBeat >= Finished) return Pair{"Three rounds", "שלושה סבבים"}.In(he);
    const auto round = static_cast<std::size_t>(std::clamp(samplePour / 2, 0, 2));
    return he ? MotionLessons::roundHE[round] : MotionLessons::roundEN[round];
}

std::string_view HandPracticeState::Question(bool he) const {
    if (handBeat >= Finished)
        return Pair{"Both hands received water three times.", "על כל יד נשפכו מים שלוש פעמים."}.In(he);
    if (AtHandle()) return Pair{"Drag the ring to the dot.", "גררו את הטבעת אל הנקודה."}.In(he);
    if (handPicked) {
        if (handBeat == 0) return Pair{"Lift with the right hand.", "מרימים ביד ימין."}.In(he);
        if (handBeat == 1) return Pair{"Take the weight in the left hand.", "מעבירים את המשקל ליד שמאל."}.In(he);
        if (handBeat % 2 == 0) return Pair{"Pour onto the right hand.", "יוצקים על יד ימין."}.In(he);
        return Pair{"Pour onto the left hand.", "יוצקים על יד שמאל."}.In(he);
    }
    if (handBeat == 0) return Pair{"Which hand takes the cup first?", "איזו יד לוקחת את הספל תחילה?"}.In(he);
    if (handBeat == 1) return Pair{"Which hand takes the other handle?", "איזו יד אוחזת בידית השנייה?"}.In(he);
    if (handBeat == 2) return Pair{"Which hand receives water first?", "על איזו יד יוצקים תחילה?"}.In(he);
    return Pair{"Which hand receives the next pour?", "על איזו יד יוצקים כעת?"}.In(he);
}

std::string_view HandPracticeState::Note(bool he) const {
    if (handBeat >= Finished)
        return Pair{"One pour on the right and one on the left make a round. Practising leaves your morning where "
                    "you paused it.",
                    "נטילה אחת על ימין ואחת על שמאל הן סבב אחד. בסיום התרגול חוזרים לנקודה שבה עצרתם."}
            .In(he);
    if (handHint || handPicked) {
        if (handBeat == 0)
            return Pair{"The right hand takes the cup first. The Zohar associates the right side with kindness.",
                        "יד ימין לוקחת את הספל תחילה. על פי הזוהר צד ימין קשור למידת החסד."}
                .In(he);
        if (handBeat == 1)
            return Pair{"Pass the cup to the left. The right hand can then receive water first.",
                        "מעבירים את הספל לשמאל כדי שיהיה אפשר ליטול תחילה את יד ימין."}
                .In(he);
        if (handBeat % 2 == 0)
            return Pair{"Hold the cup in the left hand. Pour over the right hand up to the wrist.",
                        "אוחזים בספל ביד שמאל ויוצקים על יד ימין עד פרק היד."}
                .In(he);
        return Pair{"The right hand now holds the cup. Pour over the left hand to complete this round.",
                    "כעת יד ימין אוחזת בספל. יוצקים על יד שמאל להשלמת הסבב."}
            .In(he);
    }
    if (handBeat == 0)
        return Pair{"Choose a handle on the screen. Here the chair keeps the water within reach of the bed.",
                    "בחרו בידית על המסך. כאן הכיסא מאפשר להגיע למים בלי לרדת מהמיטה."}
            .In(he);
    if (handBeat == 1)
        return Pair{"The cup is clear of the basin. Choose the hand that will hold it for the first pour.",
                    "הספל כבר מעל שפת הקערה. בחרו ביד שתחזיק אותו בזמן הנטילה הראשונה."}
            .In(he);
    if (handBeat == 2)
        return Pair{"Choose the hand that will open under the cup. The other hand does the pouring.",
                    "בחרו ביד שתיפתח מתחת לספל. היד השנייה תשפוך את המים."}
            .In(he);
    if (handBeat % 2 == 1)
        return Pair{"Water just reached the right hand. Alternate hands with every pour.",
                    "המים הגיעו כעת ליד ימין. מחליפים יד אחרי כל שפיכה."}
            .In(he);
    return Pair{"Water just reached the left hand. Alternate hands with every pour.",
                "המים הגיעו כעת ליד שמאל. מחליפים יד אחרי כל שפיכה."}
        .In(he);
}

std::string_view HandPracticeState::Heading(bool he) const {
    if (handBeat >= Finished) return Pair{"Remember", "לזכור"}.In(he);
    if (handHint) return Pair{"Try this", "רמז"}.In(he);
    if (handPicked) return Pair{"Why this hand", "מדוע יד זו"}.In(he);
    return Pair{"What to watch", "למה לשים לב"}.In(he);
}

std::string_view HandPracticeState::Credit(bool he) const {
    if (Handling()) return Pair{"Shulchan Aruch HaRav · Orach Chayim 4:10", "שולחן ערוך הרב · סימן ד סעיף י"}.In(he);
    return Pair{"Shulchan Aruch HaRav · Orach Chayim 4:4, 10", "שולחן ערוך הרב · סימן ד סעיפים ד, י"}.In(he);
}

}  // namespace devezer
