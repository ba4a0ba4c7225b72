// The controller's own handlers of the dispatch chain: the commentary's hold on the reading, the
// rising lesson, watch closely, the picture level, the review quiz with its state, and the
// study book's browser, with the still picture's permission. The chain itself is in
// RuzuvodPlayer_Dispatch.cpp; the voice handler is with the recitation.
//
// Sections: the commentary; the still picture's permission; the rising lesson; watch closely;
// the picture level; the review quiz; the study book.
#include <algorithm>
#include <cmath>

#include "content/MotionLessons.h"
#include "controller/Features.h"
#include "controller/RuzuvodPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"

namespace devezer {

using C = Command;

namespace {
constexpr int contentsPage = 8;              // entries on a contents page
constexpr float stopReached = 0.001f;        // s: a rise stop counts as reached this early
constexpr float sampleFrames = 30;           // frames per second of a single step while watching
constexpr float longestSampleStep = 0.089f;  // s of the unscaled step the sample may take at once

bool InRange(C cmd, C first, C last) { return cmd >= first && cmd <= last; }
bool Pours(Stage s) { return s == Stage::BedWash || s == Stage::Wash; }
}  // namespace

// --- The commentary ------------------------------------------------------------------------------------

bool RuzuvodPlayer::CommentaryCommand(Command cmd) {
    if (cmd == C::OpenCommentary) {
        if (!CurrentCommentary()) return commentaryHeld;
        if (pronunciation) pronunciation->Stop();
        paused = true;
        commentaryOpen = true;
        selectedHebrew = requestedSelection;
        commentaryHeld = true;
        Freeze();
        return true;
    }
    if (!commentaryHeld) return false;
    // While a commentary holds the reading it takes every command.
    switch (cmd) {
        case C::Language:
        case C::English:
        case C::Hebrew:
        case C::Transliteration:
        case C::Russian:
        case C::Cyrillic:
            SelectText(cmd);
            break;
        case C::StudyLanguage:
        case C::StudyEnglish:
        case C::StudyHebrew:
        case C::StudyRussian:
            StudyControls(cmd);
            break;
        case C::Mute:
        case C::Vowels:
            LearningCommand(cmd);
            if (voiceMuted && pronunciation) pronunciation->Stop();
            break;
        case C::Pronounce:
            if (commentaryOpen) PronounceSelection();
            break;
        case C::ResumeReading:
            CloseCommentary();
            paused = false;
            Freeze();
            break;
        case C::Journal:
        case C::DismissCommentary:
            if (pronunciation) pronunciation->Stop();
            commentaryOpen = false;
            if (atEnd) {
                CloseCommentary();
                paused = false;
                Freeze();
            }
            break;
        default:
            break;
    }
    return true;
}

// --- The still picture's permission ---------------------------------------------------------------

bool RuzuvodPlayer::CanStudyFrame() const {
    if (!Features::StillPicture()) return false;
    if (PrivateAction() || WardrobeOpen() || journal || options) return false;
    if (stage == Stage::Bathroom || stage == Stage::ChoosePlace || stage == Stage::Dress) return false;
    if (fade > 0 || restoreAfterWatch || watchDragging) return false;
    return view && view->IsActiveAndEnabled() && !view->TargetTexture() && pipeline && lens;
}

// --- The rising lesson -------------------------------------------------------------------------------

float RuzuvodPlayer::RiseStop(int i) {
    const auto at = static_cast<std::size_t>(i);
    return MotionLessons::riseTimes.at(at) + MotionLessons::riseSettle.at(at);
}

int RuzuvodPlayer::RiseMoment() const {
    for (int i = static_cast<int>(MotionLessons::riseTimes.size()) - 1; i >= 0; --i)
        if (elapsed + stopReached >= MotionLessons::riseTimes[static_cast<std::size_t>(i)]) return i;
    return 0;
}

bool RuzuvodPlayer::RiseInput(Command command) {
    if (stage != Stage::Rise || journal || watching || still || options) return false;
    // The rising stops at the moment the lesson points at.
    if (riseTarget >= 0 && elapsed >= RiseStop(riseTarget)) {
        riseTarget = -1;
        riseSheet = 0;
        actionHeld = true;
        Freeze();
    }
    auto closeLesson = [this] {
        riseGuide = false;
        riseTarget = -1;
        riseSheet = 0;
    };
    if (command == C::Guide || command == C::Photo) {
        closeLesson();
        return false;
    }
    if (command == C::Notes) {
        const bool taken = riseGuide && !showNotes;
        closeLesson();
        return taken;
    }
    if (command == C::Examine && !cleanView) {
        if (riseTarget >= 0) return true;
        if (duration <= 0) Interact(C::Use);
        if (stage != Stage::Rise || duration <= 0 || watching || approach) return true;
        const int stops = static_cast<int>(MotionLessons::riseTimes.size());
        int i = actionHeld && elapsed >= MotionLessons::riseTimes[0] ? RiseMoment() + 1 : 0;
        while (i < stops && elapsed >= RiseStop(i)) ++i;
        riseSheet = 0;
        riseGuide = i < stops;
        riseTarget = i < stops ? i : -1;
        if (actionHeld) {
            actionHeld = false;  // the rising runs on to that moment
            Freeze();
        }
        return true;
    }
    if (!actionHeld || !(showNotes || riseGuide)) return false;
    switch (command) {
        case C::Previous:
            riseSheet = 0;
            return true;
        case C::Next:
            riseSheet = 1;
            return true;
        case C::Sources:
            riseSheet = 2;
            return true;
        case C::Advance:
            riseSheet = 0;
            return false;  // the single step goes on
        default:
            return false;
    }
}

// --- Watch closely -------------------------------------------------------------------------------------

bool RuzuvodPlayer::WatchCommand(Command cmd) {
    if (!watching) {
        if (cmd != C::Examine || !CanWatch()) return false;
        Watch(true);
        return watching;  // taken once watch closely has opened
    }
    if (rehearsing) {
        HandCommand(cmd);
        return true;
    }
    const int a = static_cast<int>(cmd) - static_cast<int>(C::PourOne);
    // The commands every stage shares; each goes straight on to the sample clock.
    bool handled = true;
    if (cmd == C::Journal) {
        if (watchSources)
            watchSources = false;
        else
            Watch(false);
    } else if (cmd == C::Examine) {
        Watch(false);
    } else if (cmd == C::Practice && (stage == Stage::BedCup || Pours(stage))) {
        BeginHands();
    } else if (stage == Stage::Wake) {
        BedsideCommand(cmd);
        return true;  // the bedside study has no sample clock
    } else if (stage == Stage::Footwear && InRange(cmd, C::PourOne, C::PourFour)) {
        if (!ShoeStepShown(a)) return true;  // a step the shoes cannot show yet
        const int before = sampleShoe;
        sampleShoe = a;
        if ((a > 1) != (before / 2 == 1)) samplePosition = Moment(a > 1 ? 2 : 1);
        watchRun = watchSources = false;
    } else if (stage == Stage::Footwear &&
               (cmd == C::PourFive || cmd == C::PourSix || cmd == C::Left || cmd == C::Right)) {
        studyLeft = cmd == C::Left || cmd == C::PourSix;
        watchRun = watchSources = false;
    } else {
        handled = false;
    }

    if (!handled) {
        if (a >= 0 && a <= 5 && Pours(stage)) {
            samplePour = a;
            watchRun = false;
        } else if (InRange(cmd, C::FocusOne, C::FocusFour) || (a >= 0 && a <= 3 && !Pours(stage))) {
            watchRun = watchSources = false;
            samplePosition = Moment(InRange(cmd, C::FocusOne, C::FocusFour)
                                        ? static_cast<int>(cmd) - static_cast<int>(C::FocusOne)
                                        : a);
        } else if (cmd == C::Guide) {
            if (samplePosition >= 0.9998f) samplePosition = 0;
            watchSources = false;
            watchRun = !watchRun;
        } else if (cmd == C::Previous || cmd == C::Next) {
            const int d = Detail();
            samplePosition = Moment(cmd == C::Previous ? (d + 3) % 4 : (d + 1) % 4);
            watchRun = watchSources = false;
        } else if (InRange(cmd, C::StudyLanguage, C::StudyRussian)) {
            StudyControls(cmd);
        } else if (cmd == C::CloseViews) {
            // normal → high → hands → normal
            const bool high = !watchHigh && !watchHands;
            watchHands = watchHigh;
            watchHigh = high;
        } else if (cmd == C::Slower) {
            watchFullSpeed = !watchFullSpeed;
        } else if (cmd == C::Advance) {
            watchRun = false;
            samplePosition = std::min(1.0f, samplePosition + 1 / (sampleFrames * SampleDuration()));
        } else if (cmd == C::Sources) {
            watchRun = false;
            watchSources = !watchSources;
        } else if (cmd == C::Seek) {
            watchRun = false;
            samplePosition = seekPosition;
        }
    }

    // The sample clock (the bedside study has none).
    if (watching && watchRun && stage != Stage::Wake) {
        samplePosition += std::min(UnscaledStep(), longestSampleStep) * WatchRate() / SampleDuration();
        if (samplePosition >= 1) {
            samplePosition = 1;
            watchRun = false;
        }
    }
    return true;
}

// --- The picture level ---------------------------------------------------------------------------------

bool RuzuvodPlayer::SelectPicture(Command command) {
    int index = 0;
    switch (command) {
        case C::Picture:
            index = (picture + 1) % 4;
            break;
        case C::Cinema:
            index = 0;
            break;
        case C::High:
            index = 1;
            break;
        case C::Smooth:
            index = 2;
            break;
        case C::Ultra:
            index = 3;
            break;
        default:
            return false;
    }
    Picture(index, true);
    return true;
}

// --- The review quiz -------------------------------------------------------------------------------------

int RuzuvodPlayer::Answered() const {
    int done = 0;
    for (const auto& chapter : answers) done += chapter[static_cast<std::size_t>(caseSet)] != 0 ? 1 : 0;
    return done;
}

int RuzuvodPlayer::Answer() const {
    return answers[static_cast<std::size_t>(caseChapter)][static_cast<std::size_t>(caseSet)];
}

void RuzuvodPlayer::OpenCase(int c) {
    caseChapter = ((c % ChapterCount) + ChapterCount) % ChapterCount;
    selected = cases[static_cast<std::size_t>(caseChapter)][static_cast<std::size_t>(caseSet)].lesson;
    caseSummary = false;
    sourcePage = false;
}

void RuzuvodPlayer::AdvanceCase() {
    for (int k = 1; k <= ChapterCount; ++k) {
        const int ch = (caseChapter + k) % ChapterCount;
        if (answers[static_cast<std::size_t>(ch)][static_cast<std::size_t>(caseSet)] == 0) {
            OpenCase(ch);
            return;
        }
    }
    sourcePage = false;
    caseSummary = true;
}

void RuzuvodPlayer::EndReview(bool resume) {
    journal = !resume;
    selected = previousStudy.selected;
    contents = previousStudy.contents;
    sourcePage = previousStudy.sourcePage;
    inspecting = previousStudy.inspecting;
    reviewOpen = false;
    Freeze();
    if (sounds) sounds->Play(RuzuvodAudio::Cue::Tap, 1);
}

bool RuzuvodPlayer::ReviewCommand(Command cmd) {
    if (options) return false;
    if (!reviewOpen) {
        if (cmd != C::Review) return false;
        reviewFromPlay = !journal;
        if (!journal) {
            foldPlaying = foldSliding = false;
            foldLeaf = -1;
            selected = bookmark = LivePage(stage, count, line, Reciting(), WardrobeOpen());
            inspecting = contents = sourcePage = false;
        }
        previousStudy = {selected, contents, sourcePage, inspecting};
        reviewOpen = true;
        journal = true;
        inspecting = contents = sourcePage = false;
        const bool fromTheEnd = reviewFromPlay && stage == Stage::Ready;
        const bool lesson = selected >= 0 && selected < static_cast<int>(lessons.size());
        OpenCase(fromTheEnd || !lesson ? 0 : lessons[static_cast<std::size_t>(selected)].chapter);
        if (Answered() == static_cast<int>(Parts.size())) caseSummary = true;
        Freeze();
        if (sounds) sounds->Play(RuzuvodAudio::Cue::Tap, 1);
        return true;
    }
    const bool answered = Answer() != 0;
    auto& cell = answers[static_cast<std::size_t>(caseChapter)][static_cast<std::size_t>(caseSet)];
    switch (cmd) {
        case C::Mute:
        case C::StudyLanguage:
        case C::StudyEnglish:
        case C::StudyHebrew:
        case C::StudyRussian:
        case C::Settings:
            return false;  // the later handlers take them
        case C::Use:
        case C::Right:
        case C::Guide:
        case C::Next:
            if (sourcePage)
                sourcePage = false;
            else if (caseSummary || answered)
                AdvanceCase();
            else if (cmd == C::Next)
                OpenCase(caseChapter + 1);
            break;
        case C::Previous:
            if (sourcePage)
                sourcePage = false;
            else
                OpenCase(caseChapter - 1);
            break;
        case C::Journal:
            EndReview(true);
            break;
        case C::Chapter:
            OpenCase(jumpTo);
            break;
        case C::Sources:
            if (!caseSummary && answered) sourcePage = !sourcePage;
            break;
        case C::PageBack:
            if (sourcePage)
                sourcePage = false;
            else
                EndReview(reviewFromPlay);
            break;
        case C::Review:
            EndReview(reviewFromPlay);
            break;
        case C::OptionOne:
        case C::OptionTwo:
        case C::OptionThree:
            if (!caseSummary && !sourcePage && !answered) {
                cell = static_cast<int>(cmd) - static_cast<int>(C::OptionOne) + 1;
                if (sounds) sounds->Play(RuzuvodAudio::Cue::Tap, 1);
            }
            break;
        case C::TryAgain:
            if (!caseSummary && !sourcePage) cell = 0;
            break;
        case C::NextSet:
            caseSet = (caseSet + 1) % ReviewSets;
            OpenCase(0);
            if (Answer() != 0) AdvanceCase();
            break;
        case C::ReviewList:
            caseSummary = true;
            sourcePage = false;
            break;
        case C::ReadCase:
            if (!caseSummary && answered) {
                reviewOpen = false;  // the book stays open on the lesson page
                inspecting = contents = sourcePage = false;
            }
            break;
        default:
            break;
    }
    return true;
}

// --- The study book ----------------------------------------------------------------------------------------

void RuzuvodPlayer::Browse(Command cmd) {
    const int last = static_cast<int>(entries.size()) - 1;
    auto firstOf = [this](int chapter) {
        return firstInChapter[static_cast<std::size_t>(std::clamp(chapter, 0, ChapterCount - 1))];
    };
    if (cmd == C::Chapter) {
        firstShown = selected = firstOf(jumpTo);
        contents = true;
        sourcePage = false;
        return;
    }
    if (cmd == C::CurrentNote) {
        contents = sourcePage = false;
        selected = bookmark;
        return;
    }
    const bool lesson = selected >= 0 && selected < static_cast<int>(lessons.size());
    const int ch = lesson ? lessons[static_cast<std::size_t>(selected)].chapter : 0;
    const int first = firstOf(ch);
    switch (cmd) {
        case C::Use:
        case C::PageBack:
            contents = sourcePage = false;
            break;
        case C::Previous:
        case C::Next: {
            const int step = cmd == C::Next ? 1 : -1;
            if (contents) {
                const int c = firstShown + contentsPage * step;
                if (c >= first && c < AtEndOfChapter(ch)) firstShown = selected = c;
            } else if (last >= 0) {
                selected = std::clamp(selected + step, 0, last);
            }
            break;
        }
        case C::Contents:
            sourcePage = false;
            contents = !contents;
            firstShown = first + ((selected - first) / contentsPage) * contentsPage;
            break;
        case C::Sources:
            contents = false;
            sourcePage = !sourcePage;
            break;
        case C::Pick:
            if (contents && pick >= firstShown &&
                pick < std::min(firstShown + contentsPage, AtEndOfChapter(ch))) {
                contents = false;
                selected = pick;
            }
            break;
        default:
            break;
    }
}

}  // namespace devezer
