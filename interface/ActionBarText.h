#pragma once
// What the action bar says and offers in one situation: a pure function from a snapshot of the
// morning's state to the bar's card, title, hint, marks, progress and buttons. The controller's
// ActionBar takes the snapshot and paints the result; tests read the result directly.
//
// Texts are views of static text or of the snapshot's own strings. Without Hebrew notes they
// are English and pass through Translate when painted; with Hebrew notes they are Hebrew, in
// logical order, written right to left. Positions are GUI units, origin top left.
#include <array>
#include <string_view>

#include "controller/Enumerations.h"
#include "platform/math/Geometry.h"

namespace devezer {

struct ActionBarState {
    Stage stage = Stage::Wake;
    int count = 0;
    float elapsed = 0, duration = 0;  // the action clock; duration > 0 while an action runs
    float timeHere = 0;               // seconds since the step began: the card slides in
    float retry = 0;                  // the retry hint's countdown
    bool approach = false;            // walking to the station before the action
    bool journey = false;             // a guided walk asked for with Guide
    bool guiding = false;             // the walking component is guiding
    bool sittingAfter = false, actionHeld = false, reciting = false, bathroomRoute = false;
    bool wardrobeOpen = false, manualCloth = false, clothFree = false, clothPassed = false;
    bool passing = false;  // a garment passes behind the back
    bool hebrew = false, phone = false;
    bool nearby = false, canWatch = false, recall = false, rightNext = false, waitingForCloth = false;
    bool turning = false;    // a page of the prayer book is being turned
    bool inPassage = false;  // the bathroom passage runs
    Place destination = Place::Bed;
    int dressingSteps = 0;           // the garment steps of the change
    std::string_view action, hint;   // the task page of the step
    std::string_view lessonTitleHe;  // the Hebrew title of the step's lesson
    std::string_view recallTitle;    // the recall question in the study language's text
    std::string_view passTitle;      // the title while a garment passes behind the back
};

struct BarButton {
    enum class Kind { Key, Small, Touch };  // ChoiceKey, the kit's Button, the phone's continue
    Kind kind = Kind::Key;
    platform::Rect at{};
    std::string_view key, english, hebrew;  // Small: key is the label; Touch: labels by stage
    Command command = Command::None;
    bool primary = false;
};

struct ActionBarView {
    platform::Rect card{};
    std::string_view title, hint;
    bool hebrew = false;    // the texts are Hebrew, right to left
    bool retrying = false;  // the hint shows in Brass
    float textWidth = 0;
    float hintHeight = 42;
    int marks = 0;  // side-choice marks; those before `done` are finished
    int done = 0;
    enum class Progress { None, Small, Wide };
    Progress progress = Progress::None;
    float progressValue = 0;  // 0..1
    std::array<BarButton, 3> buttons{};
    int buttonCount = 0;
    bool cardUses = false;       // the whole card clicks Use
    bool swallowsPress = false;  // a press on the card is used (it never reaches the bedside tap)
};

ActionBarView SelectActionBar(const ActionBarState& state, float width, float height);

// The Hebrew guidance line of the situation.
std::string_view HebrewHint(const ActionBarState& state);
// The Hebrew name of a destination.
std::string_view DestinationName(Place place);
// The phone continue button's label for a stage, English and Hebrew.
std::pair<std::string_view, std::string_view> ContinueLabel(Stage stage);

// The phrases that send the player to a place or tell that he is walking there, one row per
// station, in English (Russian through the caption table) and Hebrew.
struct DestinationPhrase {
    std::string_view go, walking, goHe, walkingHe;
};
const DestinationPhrase& Destination(Place place);

}  // namespace devezer
