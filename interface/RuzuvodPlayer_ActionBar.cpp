// The action bar's painter: the snapshot of the morning the text selector reads, and the card,
// texts, marks, progress and buttons it returns.
#include "character/BedroomWalk.h"
#include "clothing/Dressing.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/ActionBarText.h"
#include "platform/gui/Gui.h"

namespace devezer {

namespace {
ActionBarState Snapshot(const RuzuvodPlayer& p, const Page& page) {
    ActionBarState s;
    s.stage = p.stage;
    s.count = p.count;
    s.elapsed = p.elapsed;
    s.duration = p.duration;
    s.timeHere = p.timeHere;
    s.retry = p.retry;
    s.approach = p.approach;
    s.journey = p.journey;
    s.guiding = p.walk && p.walk->Guiding();
    s.sittingAfter = p.sittingAfter;
    s.actionHeld = p.actionHeld;
    s.reciting = p.Reciting();
    s.bathroomRoute = p.bathroomRoute;
    s.wardrobeOpen = p.WardrobeOpen();
    s.manualCloth = p.manualCloth;
    s.clothFree = p.clothFree;
    s.clothPassed = p.clothPassed;
    s.hebrew = p.hebrewNotes;
    s.phone = RuzuvodPlayer::Phone();
    s.nearby = p.Nearby();
    s.canWatch = p.CanWatch();
    s.recall = p.RecallQuestion();
    s.rightNext = p.RightNext();
    s.waitingForCloth = p.WaitingForCloth();
    s.turning = p.Turning();
    s.inPassage = p.InPassage();
    s.destination = p.Destination();
    s.dressingSteps = Dressing::Count;
    s.action = page.action;
    s.hint = page.hint;
    const int live = p.LivePage(p.stage, p.count, p.line, p.Reciting(), p.WardrobeOpen());
    if (live >= 0 && live < static_cast<int>(p.lessons.size()))
        s.lessonTitleHe = p.lessons[static_cast<std::size_t>(live)].titleHe;
    s.recallTitle = p.RecallTitle();
    s.passTitle = p.PassTitle();
    return s;
}
}  // namespace

ActionBarView RuzuvodPlayer::BarView(const Page& page) const {
    return SelectActionBar(Snapshot(*this, page), width, height);
}

void RuzuvodPlayer::ActionBar() {
    const Page page = Current();
    const ActionBarView v = BarView(page);
    const Rect card = v.card;
    Card(card);
    auto text = [&](std::string_view t) { return v.hebrew ? t : Translate(t); };
    Write({card.x + 22, card.y + 9, v.textWidth, 31}, text(v.title), studyBold.get(), 23, Paper, v.hebrew,
          false);
    Write({card.x + 22, card.y + 39, v.textWidth, v.hintHeight}, text(v.hint), studyText.get(), 17,
          v.retrying ? Brass : Foam, v.hebrew, false);
    for (int i = 0; i < v.marks; ++i)
        Fill({card.x + 22 + 22 * static_cast<float>(i), card.y + 76, 17, 3},
             i < v.done    ? Brass
             : i == v.done ? Foam
                           : Pool,
             2);

    const float right = card.x + card.width;
    if (v.progress == ActionBarView::Progress::Small) {
        Fill({right - 95, card.y + 42, 72, 5}, Pool, 3);
        Fill({right - 95, card.y + 42, 72 * v.progressValue, 5}, Brass, 3);
    } else if (v.progress == ActionBarView::Progress::Wide) {
        Fill({right - 180, card.y + 67, 158, 4}, Pool, 2);
        Fill({right - 180, card.y + 67, 158 * v.progressValue, 4}, Brass, 2);
    }
    for (int i = 0; i < v.buttonCount; ++i) {
        const BarButton& b = v.buttons[static_cast<std::size_t>(i)];
        switch (b.kind) {
            case BarButton::Kind::Key:
                ChoiceKey(b.at, b.key, b.english, b.hebrew, b.command, b.primary);
                break;
            case BarButton::Kind::Small:
                Button(b.at, b.key, b.command, b.primary);
                break;
            case BarButton::Kind::Touch:
                ContinueTouch(b.at);
                break;
        }
    }
    if (v.cardUses) Click(card, Command::Use);
    platform::GuiEvent& e = platform::Gui::Current();
    if (v.swallowsPress && e.type == platform::GuiEventType::MouseDown && Hover(card)) e.Use();
}

void RuzuvodPlayer::ContinueTouch(Rect area) {
    const auto [english, hebrew] = ContinueLabel(stage);
    Fill(area, Brass, 8);
    Write(area, hebrewNotes ? hebrew : Translate(english), studyBold.get(), 20, Ink, hebrewNotes, true);
    Click(area, Command::Use);
}

std::string_view RuzuvodPlayer::HebrewHint() const {
    ActionBarState s;
    s.stage = stage;
    s.count = count;
    s.retry = retry;
    s.rightNext = RightNext();
    s.wardrobeOpen = WardrobeOpen();
    s.bathroomRoute = bathroomRoute;
    return devezer::HebrewHint(s);
}

std::string_view RuzuvodPlayer::DestinationName() const { return devezer::DestinationName(Destination()); }

}  // namespace devezer
