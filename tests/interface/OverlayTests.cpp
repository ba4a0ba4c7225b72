// The overlay root in recording mode on the headless morning: what is drawn where at every
// stage, on both routes, in the three study languages, on a desktop and a phone; the drawing
// matrix after a throw; the bedside tap and the scene presses; the header tabs at narrow sizes.
#include <functional>
#include <regex>

#include "content/VisualLine.h"
#include "controller/Features.h"

#include "clothing/Dressing.h"
#include "platform/core/Application.h"
#include "tests/interface/GuiHarness.h"
#include "tests/interface/InterfaceHarness.h"

namespace devezer::testing {
namespace {

using platform::GuiEventType;
using platform::GuiRecord;
using platform::Rect;
using platform::Vector2;

class PickingPlayer : public RuzuvodPlayer {
public:
    void SideNote() override {
        if (throwInSideNote) throw std::runtime_error("a panel failed");
    }
    bool throwInSideNote = false;
};

class Overlay : public ::testing::Test {
protected:
    void TearDown() override { platform::Application::SetPhone(false); }
    void Use(Screen s) {
        platform::Application::SetPhone(s.phone);
        platform::Device::SetScreen(s.w, s.h, 96);
    }
    void Repaint() {
        gui.Repaint([&] { p.PaintRuzuvod(); });
    }
    // A left press at a point in GUI units; the event as it came out.
    platform::GuiEvent Press(Vector2 at, GuiEventType type = GuiEventType::MouseDown) {
        const float s = StudyKit::LessonScale();
        return gui.Mouse(type, {at.x * s, at.y * s}, [&] { p.PaintRuzuvod(); });
    }
    void AtStation() {
        const Station& at = p.Target();
        m.Place(at.stand);
    }

    StudyMorning<PickingPlayer> m;
    PickingPlayer& p = *m.player;
    ShownPick& pick = ShowPick(p);  // the picking pass shows object pick.id everywhere
    GuiRun gui;
};

const Screen screens[] = {{1280, 720, false}, {2400, 1080, true}, {1024, 768, true}};
constexpr StudyLocale languages[] = {StudyLocale::English, StudyLocale::Hebrew, StudyLocale::Russian};

std::string Where(const RuzuvodPlayer& p, const std::string& what, Screen screen) {
    return std::string(StageName(p.stage)) + " " + what + " in language " +
           std::to_string(static_cast<int>(p.StudyLanguage())) +
           (p.bathroomRoute ? " on the shower-room route " : " ") + std::to_string(screen.w) + "x" +
           std::to_string(screen.h);
}

TEST_F(Overlay, EveryStageDrawsItsPanelsInsideTheScreenAndTheirCards) {
    int checked = 0;
    for (const Screen& screen : screens)
        for (bool route : {false, true})
            for (StudyLocale language : languages)
                for (int st = 0; st < StageCount; ++st)
                    for (int situation = 0; situation < 3; ++situation) {
                        Use(screen);
                        p.SelectStudyLanguage(language);
                        p.bathroomRoute = route;
                        p.stage = static_cast<Stage>(st);
                        p.count = 0;
                        p.SetWardrobeOpen(p.stage == Stage::Dress && situation > 0);
                        p.duration = situation == 2 ? 2 : 0;
                        p.elapsed = situation == 2 ? 1 : 0;
                        p.timeHere = 1;
                        if (situation == 1 && !p.InBed())
                            m.Place({0, 0, 3});  // away from the station
                        else
                            AtStation();
                        Repaint();
                        const std::string where = Where(p, "situation " + std::to_string(situation), screen);
                        ExpectTextsInPanels(gui, screen, p.scale, language == StudyLocale::Russian, where);
                        // The bottom panel of play sits in the bottom band.
                        bool bottom = false;
                        for (const GuiRecord& f : gui.Of(GuiRecord::Kind::Fill))
                            if (OnScreen(f).YMax() > screen.h - 30 * p.scale) bottom = true;
                        EXPECT_TRUE(bottom) << where;
                        ++checked;
                    }
    EXPECT_EQ(checked, 3 * 2 * 3 * StageCount * 3);
}

TEST_F(Overlay, TheWashingPanelsThePrayerCardAndTheFadeFitTheirCards) {
    std::vector<Passage> passages(3);
    for (Passage& passage : passages) passage.titleRu = "Утренняя молитва";
    struct Case {
        const char* what;
        Stage stage;
        std::function<void(PickingPlayer&)> set;
    } cases[] = {
        {"the wash result", Stage::BedWash, [](PickingPlayer& p) { p.washComplete = true; }},
        {"the wash result at the sink", Stage::Wash, [](PickingPlayer& p) { p.washComplete = true; }},
        {"the wash playing by itself", Stage::BedWash,
         [](PickingPlayer& p) { p.washAutoplay = true, p.duration = 1.47f, p.count = 3; }},
        {"the wash held", Stage::Wash,
         [](PickingPlayer& p) { p.washAutoplay = p.actionHeld = true, p.duration = 1.47f; }},
        {"setting the cup down", Stage::Rise,
         [](PickingPlayer& p) { p.washAutoplay = true, p.duration = 10.64f; }},
        {"the rise held", Stage::Rise,
         [](PickingPlayer& p) { p.actionHeld = true, p.duration = 10.64f, p.elapsed = 4; }},
        {"a refill to choose", Stage::Refill, [](PickingPlayer&) {}},
        {"a recitation", Stage::Thanks,
         [&](PickingPlayer& p) { p.reading = &passages, p.line = 1, p.duration = 4, p.elapsed = 1; }},
        {"the last passage, paused", Stage::Soul,
         [&](PickingPlayer& p) { p.reading = &passages, p.line = 2, p.paused = true; }},
        {"a Hebrew recitation at its end", Stage::Devezer,
         [&](PickingPlayer& p) { p.reading = &passages, p.script = Script::Hebrew, p.atEnd = true; }},
        {"the private moment", Stage::Bathroom,
         [](PickingPlayer& p) { p.duration = 13.742f, p.elapsed = 7, p.fade = 1; }},
        {"the picture notice", Stage::Drain,
         [](PickingPlayer& p) { p.changedPicture = platform::Time::UnscaledTime(); }},
    };
    for (const Screen& screen : screens)
        for (StudyLocale language : languages)
            for (const Case& c : cases) {
                Use(screen);
                p.washComplete = p.washAutoplay = p.actionHeld = p.paused = p.atEnd = false;
                p.duration = p.elapsed = p.fade = 0;
                p.reading = nullptr;
                p.line = p.count = 0;
                p.script = Script::English;
                p.changedPicture = -10;
                p.SelectStudyLanguage(language);
                p.stage = c.stage;
                AtStation();
                c.set(p);
                Repaint();
                ExpectTextsInPanels(gui, screen, p.scale, language == StudyLocale::Russian,
                                    Where(p, c.what, screen));
            }
    p.reading = nullptr;
}

TEST_F(Overlay, TheDrawingMatrixComesBackAfterAPanelThrows) {
    Use({1280, 720, false});
    p.throwInSideNote = true;
    const platform::Matrix4x4 before = platform::Matrix4x4::Translate({3, 4, 0});
    gui.Repaint([&] {
        platform::Gui::SetMatrix(before);
        EXPECT_THROW(p.PaintRuzuvod(), std::runtime_error);
        EXPECT_EQ(platform::Gui::Matrix(), before);
    });
}

TEST_F(Overlay, TheBedsideTapOpensTheStudyBelowTheHeaderBand) {
    if (!Features::BedsideStudy()) GTEST_SKIP() << "the bedside study is not built: nothing in bed is offered";
    Use({1280, 720, false});
    ASSERT_TRUE(p.CanWatch());
    struct Case {
        float y;
        Command pendingBefore, pendingAfter;
        bool used;
    } cases[] = {{300, Command::None, Command::AtBedside, true},
                 {100, Command::None, Command::None, false},
                 {300, Command::Guide, Command::Guide, true}};
    for (const Case& c : cases) {
        p.pending = c.pendingBefore;
        const platform::GuiEvent e = Press({300, c.y});
        EXPECT_EQ(p.pending, c.pendingAfter) << c.y;
        EXPECT_EQ(e.type == GuiEventType::Used, c.used) << c.y;
    }
    p.pending = Command::None;
    Press({300, 300});
    EXPECT_NEAR(p.tapPoint.x, 300 / p.width, 1e-5f);
    EXPECT_NEAR(p.tapPoint.y, 1 - 300 / p.height, 1e-5f);
    // A press on the waking card never reaches the bedside.
    p.pending = Command::None;
    Press({p.width / 2 - 200, p.height - 60});
    EXPECT_EQ(p.pending, Command::None);
}

TEST_F(Overlay, ACloseUpPressMovedMoreThanFourUnitsIsADragAndPicksNothing) {
    if (!Features::BedsideStudy()) GTEST_SKIP() << "the bedside study is not built: nothing in bed is offered";
    Use({1280, 720, false});
    ASSERT_EQ(p.stage, Stage::Wake);
    p.watching = true;
    p.bedsideClose = true;
    // A press in the close-up stays a tap, and picks, while it has moved 4 GUI units or less.
    for (const float moved : {0.0f, 2.0f, 3.9f, 4.1f, 6.0f, 20.0f}) {
        p.pending = Command::None;
        const Vector2 at{700, 400};
        Press(at);
        Press({at.x + moved, at.y}, GuiEventType::MouseDrag);
        Press({at.x + moved, at.y}, GuiEventType::MouseUp);
        EXPECT_EQ(p.pending, moved <= 4 ? Command::AtBedside : Command::None) << "moved " << moved;
    }
    // Once a drag, always a drag: brought back to where it began, it still picks nothing.
    p.pending = Command::None;
    Press({700, 400});
    Press({720, 400}, GuiEventType::MouseDrag);
    Press({701, 400}, GuiEventType::MouseDrag);
    Press({701, 400}, GuiEventType::MouseUp);
    EXPECT_EQ(p.pending, Command::None) << "a drag brought back";
}

TEST_F(Overlay, ScenePressesAreTakenBetweenTheHeaderAndTheBar) {
    Use({1280, 720, false});
    p.stage = Stage::BedCup;
    Repaint();
    for (float y : {80.0f, 95.0f, p.height - 125, p.height - 100}) {
        p.pressStop = 0;
        Press({p.width / 2, y});
        const bool inBand = y > 91 && y < p.height - 120;
        EXPECT_EQ(p.pressStop != 0, inBand) << y;
    }
    p.pressStop = 0;
    pick.id = 3;
    Press({p.width / 2, 300});
    EXPECT_EQ(p.pressStop, 0) << "only the objects 1 and 2 start a press";
    pick.id = 1;
    p.pending = Command::Guide;
    Press({p.width / 2, 300});
    EXPECT_EQ(p.pressStop, 0) << "nor while a command is pending";
}

TEST_F(Overlay, AReleaseWithinTheTapLimitActsOnTheObject) {
    struct Case {
        bool phone;
        Stage stage;
        int id;
        float moved;  // GUI units between press and release
        Command sent;
    } cases[] = {
        {false, Stage::BedCup, 1, 5.9f, Command::Use},  {false, Stage::BedCup, 1, 6.1f, Command::None},
        {true, Stage::BedCup, 2, 12.9f, Command::Use},  {true, Stage::BedCup, 2, 13.1f, Command::None},
        {false, Stage::BedWash, 1, 0, Command::Left},   {false, Stage::BedWash, 2, 0, Command::Right},
        {false, Stage::Footwear, 2, 3, Command::Right}, {false, Stage::Pack, 2, 0, Command::Use}};
    for (const Case& c : cases) {
        Use({1280, 720, c.phone});
        p.stage = c.stage;
        pick.id = c.id;
        p.pending = Command::None;
        AtStation();
        ASSERT_GE(p.ObjectStop(), 2) << StageName(c.stage);
        const Vector2 at{p.width / 2, 300};
        Repaint();
        Press(at);
        ASSERT_NE(p.pressStop, 0);
        Press({at.x + c.moved, at.y}, GuiEventType::MouseDrag);
        Press({at.x + c.moved, at.y}, GuiEventType::MouseUp);
        EXPECT_EQ(p.pending, c.sent) << StageName(c.stage) << " moved " << c.moved << " phone " << c.phone;
        EXPECT_EQ(p.pressStop, 0);
    }
    // A press is abandoned when the step changes under it.
    Use({1280, 720, false});
    p.stage = Stage::BedCup;
    p.pending = Command::None;
    Press({p.width / 2, 300});
    p.count = 1;
    Press({p.width / 2, 300}, GuiEventType::MouseUp);
    EXPECT_EQ(p.pending, Command::None);
}

TEST_F(Overlay, AClickOnTheBarActsAsItsKey) {
    Use({1280, 720, false});
    p.stage = Stage::BedWash;
    p.count = 1;
    Repaint();
    const float x = (p.width - 697) / 2 + 697, y = p.height - 115 + 23;
    Press({x - 268 + 50, y + 20});
    EXPECT_EQ(p.pending, Command::Left);
    p.pending = Command::None;
    Press({x - 139 + 50, y + 20});
    EXPECT_EQ(p.pending, Command::Right);
}

// The header's labels along its top row, left to right.
std::vector<std::string> HeaderRow(const GuiRun& gui, float scale) {
    std::vector<std::pair<float, std::string>> row;
    for (const GuiRecord& t : gui.Of(GuiRecord::Kind::Text)) {
        const Rect r = OnScreen(t);
        if (r.y < 80 * scale && r.x > 300 * scale) row.emplace_back(r.x, t.text);
    }
    std::sort(row.begin(), row.end());
    std::vector<std::string> out;
    for (auto& [x, text] : row) out.push_back(std::regex_replace(text, std::regex("\n"), " "));
    return out;
}

TEST_F(Overlay, PhoneTabsDropFromTheRightEndOfTheList) {
    p.stage = Stage::BedWash;
    p.showNotes = false;  // the study language takes a tab
    p.practice = true;
    Use({1024, 768, true});  // 1060 units wide, the narrowest a phone gets
    Repaint();
    std::vector<std::string> row{"Recall", VisualLine("עברית"), "Notes", "Study", "Settings"};
    if (Features::WatchClosely()) row.insert(row.begin() + 1, "Watch closely");
    EXPECT_EQ(HeaderRow(gui, p.scale), row) << "the prayer script does not fit";
    Use({2400, 1080, true});
    Repaint();
    EXPECT_EQ(HeaderRow(gui, p.scale).size(), row.size() + 1) << "a wide phone has room for every tab";
}

TEST_F(Overlay, ANarrowDesktopMovesTheBedsideButtonUnderTheHeader) {
    if (!Features::BedsideStudy()) GTEST_SKIP() << "the bedside study is not built: no Bedside button";
    Use({600, 600, false});
    Repaint();
    bool below = false;
    for (const GuiRecord& t : gui.Of(GuiRecord::Kind::Text))
        if (t.text == "Bedside") below = OnScreen(t).y >= 73 * p.scale;
    EXPECT_TRUE(below);
    Use({1280, 720, false});
    Repaint();
    for (const GuiRecord& t : gui.Of(GuiRecord::Kind::Text))
        if (t.text == "Bedside") {
            EXPECT_LT(OnScreen(t).y, 70 * p.scale);
        }
}

// Each offer of a study feature shows exactly while its feature is built: the header's tabs, the
// Wake hint and the settings' lines of F9 and Zoom; the side note's watch button and the phone's
// Zoom tab ask CanWatch and CanStudyFrame, which ask the features.
TEST_F(Overlay, EachFeatureIsOfferedOnlyOnceItIsBuilt) {
    struct Case {
        const char* what;
        Screen screen;
        Stage stage;
        bool options;
        std::vector<std::string> offers;
        bool built;
    } cases[] = {
        {"the header's bedside tab", {1280, 720, false}, Stage::Wake, false, {"Bedside"}, Features::BedsideStudy()},
        {"under a narrow header", {600, 600, false}, Stage::Wake, false, {"Bedside"}, Features::BedsideStudy()},
        {"the Wake hint", {1280, 720, false}, Stage::Wake, false,
         {"Click the cup, basin, chair or bed to explore."}, Features::BedsideStudy()},
        {"the phone's Wake hint", {2400, 1080, true}, Stage::Wake, false,
         {"Tap the cup, basin, chair or bed to explore."}, Features::BedsideStudy()},
        {"the header's watch tab", {1280, 720, false}, Stage::BedWash, false, {"Watch closely"},
         Features::WatchClosely()},
        {"the phone's watch tabs", {2400, 1080, true}, Stage::Footwear, false, {"Watch closely", "Watch"},
         Features::WatchClosely()},
        {"the settings' F9 line", {1280, 720, false}, Stage::BedCup, true, {"F9", "Pause & zoom"},
         Features::StillControls()},
        {"the phone settings' Zoom line", {2400, 1080, true}, Stage::BedCup, true, {"Zoom", "Pause and inspect"},
         Features::StillControls()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.screen);
        p.stage = c.stage;
        p.count = 0;
        p.showNotes = true;
        p.options = p.journal = c.options;
        if (!p.InBed()) AtStation();
        Repaint();
        const auto texts = gui.Texts();
        bool shown = false;
        for (const std::string& offer : c.offers)
            shown = shown || std::find(texts.begin(), texts.end(), offer) != texts.end();
        EXPECT_EQ(shown, c.built);
    }
    // The phone's Zoom tab shows while a still picture may be taken, which needs its feature.
    if (!Features::StillPicture()) {
        EXPECT_FALSE(p.CanStudyFrame()) << "no Zoom tab";
    }
}

TEST_F(Overlay, TheCleanViewShowsOnlyThePlaceChoiceTheEndAndTheFade) {
    Use({1280, 720, false});
    p.cleanView = true;
    for (Stage s : {Stage::Thanks, Stage::ChoosePlace, Stage::Ready}) {
        p.stage = s;
        Repaint();
        EXPECT_EQ(gui.Of(GuiRecord::Kind::Fill).empty(), s == Stage::Thanks) << StageName(s);
    }
    p.stage = Stage::Bathroom;
    p.fade = 0.9f;
    Repaint();
    const auto texts = gui.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "A moment of privacy"), texts.end());
}

TEST_F(Overlay, ThePrayerCardShowsNoNaNAtTheStartOfARecitation) {
    Use({1280, 720, false});
    p.stage = Stage::Thanks;
    const std::vector<Passage> passages(2);
    p.reading = &passages;
    p.duration = 0;
    p.elapsed = 0;
    Repaint();
    for (const GuiRecord& f : gui.Of(GuiRecord::Kind::Fill)) EXPECT_TRUE(std::isfinite(f.rect.width));
    const auto texts = gui.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1 / 2"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Next"), texts.end()) << "not the last passage";
    p.reading = nullptr;
}

}  // namespace
}  // namespace devezer::testing
