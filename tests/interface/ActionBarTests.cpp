// The action bar's text selector: what it says and offers in each situation, in English and in
// Hebrew, and that every English text it builds has its Russian caption.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "clothing/Dressing.h"
#include "interface/ActionBarText.h"
#include "tests/controller/ControllerHarness.h"

namespace devezer::testing {
namespace {

using C = Command;

constexpr float W = 1466, H = 825;  // a 1280 x 720 window in GUI units

ActionBarState Near(Stage stage, int count = 0) {
    ActionBarState s;
    s.stage = stage;
    s.count = count;
    s.nearby = true;
    s.timeHere = 1;
    s.action = "the step";
    s.hint = "its hint";
    s.dressingSteps = Dressing::Count;
    s.destination = Place::Sink;
    return s;
}

std::vector<std::string_view> Labels(const ActionBarView& v) {
    std::vector<std::string_view> out;
    for (int i = 0; i < v.buttonCount; ++i) {
        const BarButton& b = v.buttons[static_cast<std::size_t>(i)];
        out.push_back(b.kind == BarButton::Kind::Small ? b.key : b.english);
    }
    return out;
}

TEST(ActionBar, SaysWhatThePlayerDoesNow) {
    struct Case {
        const char* what;
        ActionBarState state;
        std::string_view title, hint;
    };
    auto with = [](ActionBarState s, auto&& change) {
        change(s);
        return s;
    };
    const Case cases[] = {
        {"the task page", Near(Stage::Thanks), "the step", "its hint"},
        {"waking beside the objects", with(Near(Stage::Wake), [](auto& s) { s.canWatch = true; }), "the step",
         "Click the cup, basin, chair or bed to explore."},
        {"waking on a phone", with(Near(Stage::Wake), [](auto& s) { s.canWatch = s.phone = true; }),
         "the step", "Tap the cup, basin, chair or bed to explore."},
        {"sitting up after thanks", with(Near(Stage::Thanks), [](auto& s) { s.sittingAfter = true; }),
         "Sit up slowly", "Keep both feet on the bed until you’ve washed."},
        {"the first pour", with(Near(Stage::BedWash), [](auto& s) { s.rightNext = true; }),
         "Pour over the right hand", "Pass the cup to the left. Wash the right hand."},
        {"the wrong hand", with(Near(Stage::Wash, 3), [](auto& s) { s.retry = 2.4f; }),
         "Pour over the left hand", "Try the left hand. Alternate after each pour."},
        {"the shoes on", with(Near(Stage::Footwear, 0), [](auto& s) { s.rightNext = true; }),
         "Put on the right shoe", "Leave the laces loose until both shoes are on."},
        {"the laces", Near(Stage::Footwear, 2), "Tie the left shoe",
         "Start with the side where you bind tefillin."},
        {"away from the washstand", with(Near(Stage::Drain), [](auto& s) { s.nearby = false; }),
         "Go to the washstand", "WASD    Move      /      Drag    Look around"},
        {"walking to the WC",
         with(Near(Stage::Bathroom),
              [](auto& s) { s.nearby = false, s.guiding = true, s.destination = Place::Bathroom; }),
         "Walking to the WC entrance", "WASD    Move      /      Drag    Look around"},
        {"refused for distance",
         with(Near(Stage::Pack),
              [](auto& s) { s.nearby = false, s.retry = 2, s.destination = Place::Bench; }),
         "Go to the entry bench", "Move closer to interact."},
        {"the passage, the second door",
         with(Near(Stage::Bathroom),
              [](auto& s) { s.inPassage = true, s.duration = 13.742f, s.elapsed = 4; }),
         "Enter alone", "The doors slide shut behind him."},
        {"the passage, on the way back",
         with(Near(Stage::Bathroom),
              [](auto& s) { s.inPassage = true, s.duration = 13.742f, s.elapsed = 11; }),
         "Return to the washstand", "After the soap wash, refill the cup at the outer sink."},
        {"the recall question",
         with(Near(Stage::BedWash, 2),
              [](auto& s) { s.recall = true, s.recallTitle = "Which hand receives?"; }),
         "Which hand receives?", "Choose the character’s side. Press P for guidance."},
        {"a held demonstration",
         with(Near(Stage::Rise), [](auto& s) { s.duration = 10.64f, s.elapsed = 3, s.actionHeld = true; }),
         "the step", "Press the period key to see the next movement."},
        {"rubbing after dressing",
         with(Near(Stage::AfterDress), [](auto& s) { s.duration = 4.38f, s.elapsed = 2; }), "the step",
         "Rub the palms together."},
        {"a dragged gathering step waits",
         with(Near(Stage::Dress, 6),
              [](auto& s) {
                  s.wardrobeOpen = true, s.duration = 5, s.manualCloth = true, s.waitingForCloth = true,
                  s.clothPassed = true;
              }),
         "the step", "Keep the right side. Pass the left behind you."},
    };
    for (const Case& c : cases) {
        const ActionBarView v = SelectActionBar(c.state, W, H);
        EXPECT_EQ(v.title, c.title) << c.what;
        EXPECT_EQ(v.hint, c.hint) << c.what;
    }
}

TEST(ActionBar, PoursAreCountedTwoByTwo) {
    const std::pair<int, std::string_view> rounds[] = {{1, "Round 1 of 3"},
                                                       {2, "Round 2 of 3"},
                                                       {3, "Round 2 of 3"},
                                                       {4, "Round 3 of 3"},
                                                       {5, "Round 3 of 3"}};
    for (auto [count, round] : rounds)
        EXPECT_TRUE(SelectActionBar(Near(Stage::BedWash, count), W, H).hint.starts_with(round)) << count;
}

TEST(ActionBar, OffersTheButtonsOfTheSituation) {
    struct Case {
        const char* what;
        ActionBarState state;
        std::vector<std::string_view> labels;
        float cardWidth;
    };
    ActionBarState wake = Near(Stage::Wake);
    ActionBarState reflect = Near(Stage::Reflect);
    ActionBarState pour = Near(Stage::BedWash, 1);
    ActionBarState far = Near(Stage::Drain);
    far.nearby = false;
    ActionBarState held = Near(Stage::Rise);
    held.duration = 10.64f, held.actionHeld = true;
    ActionBarState heldPhone = held;
    heldPhone.phone = true;
    ActionBarState sink = Near(Stage::Refill);
    ActionBarState sinkPhone = sink;
    sinkPhone.phone = true;
    ActionBarState dressing = Near(Stage::Dress, 6);
    dressing.wardrobeOpen = true, dressing.duration = 5, dressing.manualCloth = true;
    const Case cases[] = {
        {"waking", wake, {"Wake up"}, 604},
        {"lying still", reflect, {"On my side", "Sit up"}, 743},
        {"a pour", pour, {"Left", "Right"}, 697},
        {"away", far, {"Guide me"}, 604},
        {"held", held, {".", "Resume"}, 604},
        {"held on a phone", heldPhone, {"Step", "Resume"}, 604},
        {"at the sink", sink, {"E"}, 604},
        {"at the sink on a phone", sinkPhone, {"Fill cup"}, 604},
        {"a dragged garment", dressing, {"Complete"}, 697},
    };
    for (const Case& c : cases) {
        const ActionBarView v = SelectActionBar(c.state, W, H);
        EXPECT_EQ(Labels(v), c.labels) << c.what;
        EXPECT_EQ(v.card.width, c.cardWidth) << c.what;
        EXPECT_FLOAT_EQ(v.card.x, (W - c.cardWidth) / 2) << c.what;
    }
    // Waking swallows a press on the card; elsewhere without a side the whole card is Use.
    EXPECT_TRUE(SelectActionBar(wake, W, H).swallowsPress);
    EXPECT_TRUE(SelectActionBar(sink, W, H).cardUses);
    // The side that acts next is primary; in the recall question neither is.
    pour.rightNext = false;
    ActionBarView v = SelectActionBar(pour, W, H);
    EXPECT_TRUE(v.buttons[0].primary && !v.buttons[1].primary);
    EXPECT_EQ(v.marks, 6);
    EXPECT_EQ(v.done, 1);
    pour.recall = true;
    v = SelectActionBar(pour, W, H);
    EXPECT_FALSE(v.buttons[0].primary || v.buttons[1].primary);
    // While held the texts leave room for Step and Resume.
    EXPECT_EQ(SelectActionBar(held, W, H).textWidth, 604 - 280);
    EXPECT_EQ(SelectActionBar(heldPhone, W, H).textWidth, 604 - 302);
    held.actionHeld = false;
    EXPECT_EQ(SelectActionBar(held, W, H).textWidth, 604 - 222);
}

TEST(ActionBar, SlidesUpSixUnitsAtTheStartOfAStep) {
    ActionBarState s = Near(Stage::Thanks);
    s.timeHere = 0;
    EXPECT_FLOAT_EQ(SelectActionBar(s, W, H).card.y, H - 109);
    s.timeHere = 0.11f;
    EXPECT_FLOAT_EQ(SelectActionBar(s, W, H).card.y, H - 112);
    s.timeHere = 0.22f;
    EXPECT_FLOAT_EQ(SelectActionBar(s, W, H).card.y, H - 115);
}

TEST(ActionBar, SpeaksHebrewWithHebrewNotes) {
    ActionBarState s = Near(Stage::Devezer);
    s.hebrew = true;
    s.lessonTitleHe = "כותרת";
    EXPECT_EQ(SelectActionBar(s, W, H).title, "ברכות השחר");
    EXPECT_EQ(SelectActionBar(s, W, H).hint, "אומרים את הברכות כסדרן מתוך הסידור.");
    s.stage = Stage::Asher;
    EXPECT_EQ(SelectActionBar(s, W, H).title, "כותרת");
    s.stage = Stage::Wash;
    s.retry = 2.4f;
    s.rightNext = true;
    EXPECT_EQ(SelectActionBar(s, W, H).hint, "נסו שוב בצד ימין של הדמות.");
    s.stage = Stage::Drain;
    s.nearby = false;
    s.retry = 0;
    EXPECT_EQ(SelectActionBar(s, W, H).title, "גשו אל הכיור");
    s.stage = static_cast<Stage>(40);
    EXPECT_EQ(HebrewHint(s), "יש זמן לקריאת שמע ולתפילה.") << "a stage outside the table";
    for (int p = 0; p < PlaceCount; ++p) {
        const DestinationPhrase& d = Destination(static_cast<Place>(p));
        EXPECT_EQ(d.goHe, "גשו אל " + std::string(DestinationName(static_cast<Place>(p))));
        EXPECT_EQ(d.walkingHe, "בדרך אל " + std::string(DestinationName(static_cast<Place>(p))));
    }
}

// The steps a stage takes.
int Steps(Stage s) {
    switch (s) {
        case Stage::BedWash:
        case Stage::Wash:
            return 6;
        case Stage::Dress:
            return Dressing::Count;
        case Stage::Fringes:
        case Stage::Footwear:
            return 4;
        case Stage::Freshen:
        case Stage::Dry:
            return 2;
        case Stage::Devezer:
            return 3;
        default:
            return 1;
    }
}

// Every English text the bar can show, over every stage and situation, on both routes, has its
// Russian caption; the task pages of the steps included.
TEST(ActionBar, EveryEnglishTextHasItsRussianCaption) {
    Morning<> m;  // the game's own tables
    const RuzuvodPlayer& p = *m.player;
    ASSERT_TRUE(p.russian);
    std::set<std::string> missing;
    auto check = [&](std::string_view text) {
        if (!text.empty() && !p.russian->Has(text)) missing.emplace(text);
    };
    for (bool route : {false, true})
        for (int st = 0; st < StageCount; ++st)
            for (int count = 0; count < Steps(static_cast<Stage>(st)); ++count)
                for (int situation = 0; situation < 64; ++situation) {
                    ActionBarState s = Near(static_cast<Stage>(st), count);
                    s.bathroomRoute = route;
                    s.wardrobeOpen = s.stage == Stage::Dress && (situation & 1);
                    const Page page =
                        p.TaskPage(s.stage, s.stage == Stage::Dress && !s.wardrobeOpen ? -1 : count, route);
                    s.action = page.action;
                    s.hint = page.hint;
                    s.nearby = !(situation & 2);
                    s.guiding = situation & 4;
                    s.retry = situation & 8 ? 2 : 0;
                    s.rightNext = situation & 16;
                    s.phone = situation & 32;
                    s.canWatch = true;
                    s.recallTitle = "Which hand receives?";
                    s.passTitle = "Pass the left side";
                    for (int run = 0; run < 4; ++run) {
                        s.duration = run ? 5 : 0;
                        s.elapsed = run * 1.6f;
                        s.actionHeld = run == 2;
                        s.manualCloth = s.waitingForCloth = s.sittingAfter = run == 3;
                        s.inPassage = s.stage == Stage::Bathroom && run;
                        s.elapsed = run == 3 ? 11 : s.elapsed;
                        for (bool recall : {false, true}) {
                            s.recall = recall;
                            const ActionBarView v = SelectActionBar(s, W, H);
                            check(v.title);
                            check(v.hint);
                            for (int b = 0; b < v.buttonCount; ++b)
                                check(v.buttons[static_cast<std::size_t>(b)].english);
                        }
                    }
                    check(ContinueLabel(s.stage).first);
                }
    for (const std::string& text : missing) ADD_FAILURE() << "no Russian caption for \"" << text << "\"";
}

}  // namespace
}  // namespace devezer::testing
