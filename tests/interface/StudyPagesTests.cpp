// The study side of the interface in recording mode on the headless morning: the settings
// switches and the choices they store, the language dialog's scripts, the study book's bounds,
// the review quiz over every chapter and set, the sources and what opens them, the side note
// and the rise card, and every page laid out at desktop and phone sizes in the three languages.
#include <cmath>
#include <functional>

#include "content/SourceLibrary.h"
#include "interface/PreferenceKeys.h"
#include "platform/core/Application.h"
#include "platform/io/Browser.h"
#include "tests/interface/GuiHarness.h"
#include "tests/interface/InterfaceHarness.h"

namespace devezer::testing {
namespace {

using C = Command;
using platform::GuiEventType;
using platform::GuiRecord;
using platform::Rect;
using platform::Vector2;

// Runs each test on one headless player whose interface paints into a recorder instead of a
// window. A test brings the player to a state by commands or by setting fields, repaints, and then
// reads the recorded texts and fills or presses a point of the page. A press on a switch or a row
// leaves its command in pending, and m.Frame() carries it out, so a result is checked after the
// frame and the bare request before it. Page positions depend on the player's width and height, so
// a repaint has to come before they are worked out.
class StudyPages : public ::testing::Test {
protected:
    void SetUp() override { Use({1280, 720, false}); }
    void TearDown() override {
        platform::Application::SetPhone(false);
        // The phone flag and the headless browser are process-wide and outlive the fixture, so
        // they are put back here; left on, they would change the tests that run afterwards. The
        // screen size is set anew by SetUp.
        platform::Browser::SetHeadless(false);
    }
    // May be called again in the middle of a test: the player and its state stay as they are, and
    // the new size shows from the next repaint.
    void Use(Screen s) {
        screen = s;
        platform::Application::SetPhone(s.phone);
        platform::Device::SetScreen(s.w, s.h, 96);
    }
    void Repaint() {
        gui.Repaint([&] { p.PaintRuzuvod(); });
    }
    // A left press at a point in GUI units of the screen; the event as it came out.
    platform::GuiEvent Press(Vector2 at) {
        // The recorder takes mouse positions in pixels, so the point is multiplied by the scale:
        // at a scale of 1.5 the point (100, 40) is pressed at (150, 60). The scale is read at each
        // press because Use can change the screen between two of them.
        const float s = StudyKit::LessonScale();
        return gui.Mouse(GuiEventType::MouseDown, {at.x * s, at.y * s}, [&] { p.PaintRuzuvod(); });
    }
    // A point of a modal page of w x h units, centred and shrunk as the page is (after a repaint).
    Vector2 OnPage(float w, float h, float margin, float marginY, Vector2 at) const {
        // The page shrinks by the tighter of its two directions and never grows. For the book,
        // 1040 x 676 with margins 30 and 26, in 800 x 600 units: 770 / 1040 = 0.74 and 574 / 676 =
        // 0.85, so k is 0.74 and the left edge lies at (800 - 770) / 2 = 15. In 1280 x 720 units k
        // stays 1 and the left edge is 120.
        const float k = std::min({1.0f, (p.width - margin) / w, (p.height - marginY) / h});
        return {(p.width - w * k) / 2 + at.x * k, (p.height - h * k) / 2 + at.y * k};
    }
    // The size and margins have to match those the page is laid out with; otherwise presses drift
    // off their targets as soon as the page shrinks.
    Vector2 OnBook(float x, float y) const { return OnPage(1040, 676, 30, 26, {x, y}); }
    Vector2 OnSettings(float x, float y) const { return OnPage(952, 638, 30, 30, {x, y}); }
    // A part of a text is enough and case counts: "sources" is found in "Read more & sources" but
    // not in "Sources for this lesson". After a change of state the answer is stale until the next
    // repaint.
    bool Drawn(const std::string& text) const {
        for (const std::string& t : gui.Texts())
            if (t.find(text) != std::string::npos) return true;
        return false;
    }

    Screen screen{};
    StudyMorning<> m;
    // Refers into m, so m has to be declared first: members are initialised in the order they are
    // declared.
    RuzuvodPlayer& p = *m.player;
    GuiRun gui;
};

// --- Settings ---------------------------------------------------------------------------------------

TEST_F(StudyPages, EverySettingsSwitchStoresItsChoiceAtOnce) {
    m.Send(C::Settings);
    ASSERT_TRUE(p.options);
    Repaint();
    // The page's left edge is 302 units into the card, the switches' track 239 units further.
    constexpr float left = 302, track = left + 239;
    struct Case {
        const char* what;
        // Each point is built from the row's left edge, the offset of the switch and a step into
        // it. The script in the first case is the fifth of a row spaced 94 apart: 302 + 153 + 94 *
        // 4 + 44 = 875.
        Vector2 at;  // card units
        std::string_view key;
        int stored;
    } cases[] = {
        {"the prayer text in Cyrillic", {left + 153 + 94 * 4 + 44, 126}, prefs::PrayerScript, 4},
        {"no step explanations", {track + 193 + 90, 214}, prefs::StudyPanel, 0},
        {"no reading highlight", {track + 193 + 90, 258}, prefs::FollowWords, 0},
        {"recall practice", {track + 193 + 90, 302}, prefs::StudyRecall, 1},
        {"the wider view", {track + 193 + 90, 346}, prefs::CloseViews, 0},
        {"half speed", {track + 193 + 90, 390}, prefs::SlowActions, 1},
        {"the room only", {track + 257 + 60, 434}, prefs::AudioMix, 2},
        {"the voice only", {track + 128 + 60, 434}, prefs::AudioMix, 1},
        {"no object glow", {left + 521 + 47, 600}, prefs::InteractionGlow, 0},
        {"the object glow again", {left + 421 + 47, 600}, prefs::InteractionGlow, 1},
        {"Russian study notes", {left + 419 + 2 + 2 * 65.67f + 30, 51}, prefs::StudyLanguage, 2},
    };
    // The cases share one player and run in order, so each starts from what the earlier ones
    // stored: the glow is switched on again from the 0 of the case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::GuiEvent e = Press(OnSettings(c.at.x, c.at.y));
        EXPECT_EQ(e.type, GuiEventType::Used);
        // The press has only posted the command; this frame carries it out and writes the choice,
        // so the stored value is read after it.
        m.Frame();
        EXPECT_EQ(m.Saved(c.key), c.stored) << "saved at once";
        EXPECT_TRUE(p.options) << "the panel stays open";
        Repaint();
    }
    // In a two-way row the active switch posts nothing: the notes stay hidden.
    Press(OnSettings(track + 193 + 90, 214));
    // No frame has run since the press, so a command it had posted would still be waiting here.
    EXPECT_EQ(p.pending, C::None);
    EXPECT_FALSE(p.showNotes);
}

// The close button's words depend on what lies under the panel: "Resume" when it was opened from
// play, "Back to study" when it was opened over the book.
TEST_F(StudyPages, TheSettingsSayHowTheyWereOpenedAndShowNoSoundWhileMuted) {
    m.Send(C::Settings);
    Repaint();
    EXPECT_TRUE(Drawn("Resume"));
    EXPECT_TRUE(Drawn("Mute sound"));
    m.Send(C::Mute);
    Repaint();
    EXPECT_TRUE(Drawn("Unmute"));
    int soundSwitchesActive = 0;
    for (const GuiRecord& f : gui.Of(GuiRecord::Kind::Fill)) {
        const Rect r = OnScreen(f);
        const float s = StudyKit::LessonScale();
        // The top of the sound row: 541 is 302 + 239, the start of the track, and 414 is 20 above
        // the height at which the settings test presses these switches. Only the y is compared, so
        // a switch anywhere along the row counts.
        const Vector2 row = OnSettings(541, 414);
        // The recorded rectangle is in pixels and the row in GUI units, hence the division by the
        // scale. A fill with hardly any red and a clear share of green is taken for an active
        // switch.
        if (std::abs(r.y / s - row.y) < 1 && f.color.r < 0.1f && f.color.g > 0.3f) ++soundSwitchesActive;
    }
    EXPECT_EQ(soundSwitchesActive, 0) << "no mix shows active while everything is silent";
    // The first Settings closes the panel, Journal opens the book, and the second Settings opens
    // the panel again, now over the book.
    m.Send(C::Settings);
    m.Send(C::Journal);
    m.Send(C::Settings);
    Repaint();
    EXPECT_TRUE(Drawn("Back to study")) << "opened from the book";
}

// With the commentary book read the hint tells of studying a word, in the notes' language and
// for the platform; without it, only of replaying words, vowels, pausing and stepping.
TEST_F(StudyPages, TheSettingsHintTellsOfTheCommentaryOnlyWhenItIsLoaded) {
    ASSERT_FALSE(p.commentary.empty()) << "the game's commentary book is read at creation";
    struct Case {
        bool phone;
        StudyLocale language;
        bool commentary;
        const char* hint;
    } cases[] = {
        {false, StudyLocale::English, true, "Hover for meaning. Click to pause and study. B shows vowels."},
        {true, StudyLocale::English, true, "Tap a word to pause and study. Hear Hebrew plays the selection."},
        {false, StudyLocale::Russian, true, "Наведите на слово для перевода."},
        {true, StudyLocale::Russian, true, "Коснитесь слова для разбора."},
        {false, StudyLocale::English, false, "Space pauses. The period key steps through a paused action."},
        {true, StudyLocale::English, false, "Tap a phrase or a Hebrew word to hear it again."},
    };
    // A copy, because the loop empties the player's own book for the cases without commentary and
    // has to put it back for those with it.
    const CommentaryBook book = p.commentary;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        Use({1280, 720, c.phone});
        p.SelectStudyLanguage(c.language);
        p.commentary = c.commentary ? book : CommentaryBook{};
        EXPECT_EQ(p.CommentaryLoaded(), c.commentary);
        // Set directly because the Settings command toggles: sent once per case, it would close
        // the panel in every second one.
        p.options = true;
        Repaint();
        EXPECT_TRUE(Drawn(c.hint));
        // Checks the absence too: the two English commentary hints may appear only in the first
        // two cases, so neither the Russian notes nor an empty book may show them.
        EXPECT_EQ(Drawn("Hover for meaning") || Drawn("Tap a word to pause"), c.commentary && c.language == StudyLocale::English);
    }
}

// --- The language dialog ----------------------------------------------------------------------------------

TEST(LanguageDialog, ConfirmingALanguageStoresItsScriptByTheRules) {
    // The rule behind the table: confirming the language already stored keeps the chosen script,
    // while any other takes the script of the new language, 0 for English, 1 for Hebrew and 3 for
    // Russian. Russian keeps its script only if the readings mark is stored as well. In the third
    // case no language is stored, so Hebrew does not count as a repeat and script 0 becomes 1.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string_view, int>> stored;
        Command confirm;
        int script;
        bool russianReadings;
    } cases[] = {
        {"English the first time ever stores the English script", {}, C::StudyEnglish, 0, false},
        {"Hebrew again keeps the script the player chose",
         {{prefs::StudyLanguage, 1}, {prefs::PrayerScript, 2}},
         C::StudyHebrew,
         2,
         false},
        {"Hebrew after English takes the Hebrew script", {{prefs::PrayerScript, 0}}, C::StudyHebrew, 1, false},
        {"Russian the first time takes the Russian readings", {}, C::StudyRussian, 3, true},
        {"Russian again keeps a chosen script once the readings were set",
         {{prefs::StudyLanguage, 2}, {prefs::PrayerScript, 4}, {prefs::RussianReadings, 1}},
         C::StudyRussian,
         4,
         true},
        {"Russian again, the readings never set, takes the Russian script",
         {{prefs::StudyLanguage, 2}, {prefs::PrayerScript, 4}},
         C::StudyRussian,
         3,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store comes first and is filled before the player is created, so that the player
        // starts from these choices. Both are built anew for each case, and nothing stored by one
        // reaches the next.
        StoredChoices choices;
        for (auto [key, value] : c.stored) choices.Store().SetInt(key, value);
        Morning<> m;
        RuzuvodPlayer& p = *m.player;
        EXPECT_FALSE(p.choosingLanguage) << "not in a run without a window";
        // Opened by hand, since a run without a window does not ask for the language by itself.
        p.choosingLanguage = true;
        m.Send(c.confirm);
        EXPECT_FALSE(p.choosingLanguage);
        EXPECT_TRUE(p.showingWelcome);
        EXPECT_TRUE(RuzuvodPlayer::languageChosen);
        EXPECT_EQ(static_cast<int>(p.script), c.script);
        EXPECT_EQ(choices.Saved(prefs::PrayerScript), c.script);
        // The second argument is the value for a key that was never written, so the cases that
        // leave the readings alone compare 0 with 0.
        EXPECT_EQ(choices.Saved(prefs::RussianReadings, 0), c.russianReadings ? 1 : 0);
        EXPECT_EQ(choices.Saved(prefs::StudyLanguage), static_cast<int>(p.StudyLanguage()));
        EXPECT_EQ(m.audio->Count(Cue::Tap), 1);
        m.Send(C::Use);
        EXPECT_FALSE(p.ReadingDialogOpen()) << "the welcome closes with Use";
    }
    // The choice is remembered in a static member that outlives every player made here, so it is
    // cleared for the tests that follow.
    RuzuvodPlayer::ResetLanguageChoice();
}

// The languages form a ring in the order English, Hebrew, Russian: Previous from English wraps
// round to Russian, and Next from there comes back to English.
TEST(LanguageDialog, TheArrowsMoveTheFocusWithoutConfirming) {
    StoredChoices choices;
    Morning<> m;
    RuzuvodPlayer& p = *m.player;
    p.choosingLanguage = true;
    p.focusedLanguage = StudyLocale::English;
    m.Send(C::Previous);
    EXPECT_EQ(p.focusedLanguage, StudyLocale::Russian);
    m.Send(C::Next);
    EXPECT_EQ(p.focusedLanguage, StudyLocale::English);
    m.Send(C::Use);
    m.Send(C::Journal);
    EXPECT_TRUE(p.choosingLanguage) << "every other command waits";
    EXPECT_FALSE(p.journal);
    // Moves the focus from English to Hebrew, so the Hebrew notes below show that confirming takes
    // the focused language and not the one in use before.
    m.Send(C::Next);
    m.Send(C::ConfirmLanguage);
    EXPECT_TRUE(p.hebrewNotes);
    EXPECT_FALSE(p.choosingLanguage);
    RuzuvodPlayer::ResetLanguageChoice();
}

// --- The study book ----------------------------------------------------------------------------------------

TEST_F(StudyPages, TheBookShowsALessonWhateverIndexItIsGiven) {
    m.Send(C::Journal);
    const int last = static_cast<int>(p.lessons.size()) - 1;
    // One index below the range, both of its ends and one far above it. -3 has to show the first
    // lesson, with "1 / " and the count in the page bar, and last + 40 the last lesson.
    for (int index : {-3, 0, last, last + 40}) {
        SCOPED_TRACE(index);
        p.selected = index;
        Repaint();
        const int at = std::clamp(index, 0, last);
        EXPECT_TRUE(Drawn(p.lessons[static_cast<std::size_t>(at)].title));
        EXPECT_TRUE(Drawn(std::to_string(at + 1) + " / " + std::to_string(last + 1))) << "the page bar";
    }
}

TEST_F(StudyPages, ALongChapterIsListedEightLessonsAPage) {
    int chapter = 0, longest = 0;
    for (int ch = 0; ch < ChapterCount; ++ch) {
        // AtEndOfChapter gives the index just past the chapter's last lesson, so the difference is
        // the number of lessons.
        const int n = p.AtEndOfChapter(ch) - p.firstInChapter[static_cast<std::size_t>(ch)];
        if (n > longest) longest = n, chapter = ch;
    }
    // More than 16 lessons make at least three pages, so the way to the last page passes one that
    // is neither first nor last.
    ASSERT_GT(longest, 16);
    m.Send(C::Journal);
    // The Chapter command reads its target from jumpTo, so the field has to be set before the
    // command is sent.
    p.jumpTo = chapter;
    m.Send(C::Chapter);
    ASSERT_TRUE(p.contents);
    const std::string total = "   /   " + std::to_string(longest);
    // Adding 7 rounds the division up: 17 lessons give 24 / 8 = 3 pages, and 16 would give 23 / 8
    // = 2.
    const std::string pages = " / " + std::to_string((longest + 7) / 8);
    Repaint();
    EXPECT_TRUE(Drawn("1 – 8" + total));
    EXPECT_TRUE(Drawn("1" + pages));
    EXPECT_FALSE(Drawn("Previous"));
    for (int page = 1; page < (longest + 7) / 8; ++page) m.Send(C::Next);
    Repaint();
    // The zero-based position of the first lesson on the last page. With 17 lessons it is (16 / 8)
    // * 8 = 16 and the caption reads "17 – 17"; with 24 it is also 16 and the caption reads "17 –
    // 24". Taking 1 off first keeps a full last page from counting as a page further.
    const int lastFirst = ((longest - 1) / 8) * 8;
    EXPECT_TRUE(Drawn(std::to_string(lastFirst + 1) + " – " + std::to_string(longest) + total));
    EXPECT_FALSE(Drawn("Next")) << "no Next on the last page";
    // A row picked opens its lesson.
    Press(OnBook(291 + 300, 183 + 21));
    EXPECT_EQ(p.pending, C::Pick);
    m.Frame();
    EXPECT_FALSE(p.contents);
    EXPECT_EQ(p.selected, p.firstInChapter[static_cast<std::size_t>(chapter)] + lastFirst);
}

// --- Sources -------------------------------------------------------------------------------------------------

TEST_F(StudyPages, ASourceOpensItsAddressInTheLanguageOfTheNotes) {
    platform::Browser::SetHeadless(true);  // the opener logs the address instead of starting a browser
    m.Send(C::Journal);
    m.Send(C::Sources);
    ASSERT_TRUE(p.sourcePage);
    const std::span<const int> cited = p.CitedSources();
    ASSERT_FALSE(cited.empty());
    const Reference& first = Library()[static_cast<std::size_t>(cited.front())];
    Repaint();
    EXPECT_TRUE(Press(OnBook(291 + 200, 239 + 23)).type == GuiEventType::Used);
    // The address is opened during the press itself, so no frame is needed before this check.
    EXPECT_EQ(platform::Browser::LastOpened(), first.address);
    p.SelectStudyLanguage(StudyLocale::Hebrew);
    Repaint();
    Press(OnBook(291 + 400, 239 + 23));
    EXPECT_EQ(platform::Browser::LastOpened(), first.addressHe);

    // With Russian notes the preview opens instead; its links open through the same opener.
    p.SelectStudyLanguage(StudyLocale::Russian);
    Repaint();
    Press(OnBook(291 + 200, 239 + 23));
    ASSERT_EQ(p.sourcePreview, cited.front());
    Repaint();
    const Vector2 c{p.width / 2, p.height / 2};
    // The preview is centred on the screen and not scaled like the book: its corner lies 338 left
    // of the middle and 159 above it, and its content starts 28 further in and 18 further down.
    const float left = c.x - 338 + 28, top = c.y - 159 + 18;
    Press({left + 225 + 100, top + 222 + 25});
    EXPECT_EQ(platform::Browser::LastOpened(), first.address) << "the source itself";
    const std::string_view russian = p.RussianSourceLink(cited.front());
    // For a source without a Russian page a press on this spot closes the preview, and the checks
    // that follow need it open, so the press is left out.
    if (!russian.empty()) {
        Press({left + 100, top + 222 + 25});
        EXPECT_EQ(platform::Browser::LastOpened(), russian) << "the Russian page";
    }
    Press({left + 300, top + 150});
    EXPECT_EQ(p.sourcePreview, cited.front()) << "a press on the leaf keeps it open";
    Press({10, 10});
    EXPECT_EQ(p.sourcePreview, -1) << "a press on the dimmed scene closes it";
}

TEST(Sources, OnlyWebAddressesAreEverHandedToTheOpener) {
    for (const Reference& ref : Library()) {
        EXPECT_TRUE(platform::Browser::IsOpenableUrl(ref.address)) << ref.address;
        EXPECT_TRUE(platform::Browser::IsOpenableUrl(ref.addressHe)) << ref.addressHe;
    }
    StoredChoices choices;
    Morning<> m;
    for (const auto& [index, link] : m.player->sourceLinksRu) {
        // The index is used to look up the library, so it has to lie between 0 and LibrarySize -
        // 1.
        EXPECT_TRUE(index >= 0 && index < LibrarySize) << index;
        EXPECT_TRUE(platform::Browser::IsOpenableUrl(link)) << link;
    }
    for (const auto& [index, note] : m.player->sourceNotesRu) EXPECT_TRUE(index >= 0 && index < LibrarySize) << index;
    // Headless mode comes first, so that an address wrongly let through would be logged and not
    // started on the machine that runs the test.
    platform::Browser::SetHeadless(true);
    EXPECT_FALSE(platform::Browser::Open("file:///etc/passwd"));
    EXPECT_FALSE(platform::Browser::Open("javascript:alert(1)"));
    platform::Browser::SetHeadless(false);
}

TEST_F(StudyPages, ASourceWithoutARussianNoteOrPagePreviewsWhatThereIs) {
    int missing = -1;
    for (int i = 0; i < LibrarySize && missing < 0; ++i)
        if (p.RussianSourceLink(i).empty()) missing = i;
    // The case depends on the content: once each source has a Russian page there is nothing left
    // to try, and the test is skipped instead of failing.
    if (missing < 0) GTEST_SKIP() << "every source has a Russian page";
    p.SelectStudyLanguage(StudyLocale::Russian);
    // Called directly, because the source found need not be among those the current lesson cites.
    p.OpenSource(missing);
    ASSERT_EQ(p.sourcePreview, missing);
    Repaint();
    EXPECT_TRUE(Drawn("По теме на русском"));
    const Vector2 c{p.width / 2, p.height / 2};
    Press({c.x - 338 + 28 + 100, c.y - 159 + 18 + 222 + 25});
    EXPECT_EQ(p.sourcePreview, -1) << "a link without a page closes the preview";
}

TEST_F(StudyPages, AnEntryWithoutCitationsListsNoSourceAndTheButtonsKeepTheirBox) {
    m.Send(C::Journal);
    m.Send(C::Sources);
    p.entries[static_cast<std::size_t>(p.selected)].index = 99;  // a step the citation map does not know
    EXPECT_TRUE(p.CitedSources().empty());
    Repaint();
    EXPECT_TRUE(Drawn("Sources for this lesson"));
    EXPECT_TRUE(Drawn("Back to lesson"));
    for (const GuiRecord& t : gui.Of(GuiRecord::Kind::Text))
        for (const Reference& ref : Library()) EXPECT_NE(t.text, ref.name);

    // The source buttons: only the caption without sources; evenly shrunk, never above 49, with many.
    auto buttons = [&](std::vector<int> list, float h) {
        // Each call records a fresh repaint of the buttons alone, so the fills returned are the
        // buttons and the texts read afterwards belong to the same list.
        gui.Repaint([&] { p.SourceButtons(10, 10, 300, h, list); });
        std::vector<Rect> rects;
        for (const GuiRecord& f : gui.Of(GuiRecord::Kind::Fill)) rects.push_back(f.rect);
        return rects;
    };
    // With an empty list there is no height to share out: no button may be drawn, and the caption
    // is the single text left.
    EXPECT_TRUE(buttons({}, 200).empty());
    EXPECT_EQ(gui.Texts().size(), 1u);
    for (const Rect& r : buttons({1, 2}, 400)) EXPECT_FLOAT_EQ(r.height, 49);
    const auto many = buttons({1, 2, 3, 4, 5, 6, 7}, 200);
    ASSERT_EQ(many.size(), 7u);
    for (const Rect& r : many) {
        EXPECT_TRUE(std::isfinite(r.y) && std::isfinite(r.height));
        // The height of 200 less 28 leaves 172, shared by seven buttons with 4 taken off each: 172
        // / 7 - 4 is about 20.6. Two buttons in 400 would get 372 / 2 - 4 = 182, and there the
        // limit of 49 applies.
        EXPECT_NEAR(r.height, 172.0f / 7 - 4, 1e-3f);
        EXPECT_LE(r.y + r.height, 10 + 200 + 1e-3f);
    }
}

// --- The review quiz -------------------------------------------------------------------------------------------

TEST_F(StudyPages, EveryChapterOfEverySetIsAskedMarkedAndSummedUp) {
    m.Send(C::Review);
    ASSERT_TRUE(p.reviewOpen);
    EXPECT_TRUE(p.reviewFromPlay);
    for (int set = 0; set < ReviewSets; ++set) {
        // Only the NextSet at the end of the loop moves to another set, so this catches a set that
        // was skipped or shown twice.
        ASSERT_EQ(p.caseSet, set);
        for (int ch = 0; ch < ChapterCount; ++ch) {
            SCOPED_TRACE("set " + std::to_string(set) + " chapter " + std::to_string(ch));
            p.OpenCase(ch);
            const RuzuvodCase& item = p.CurrentCase();
            Repaint();
            EXPECT_TRUE(Drawn(item.Text(0, false).substr(0, 12))) << "the question";
            EXPECT_TRUE(Drawn("What would you do?"));
            // Takes the next of the three answers and starts again after the last: 1 gives 2, 2
            // gives 3 and 3 gives 1. It is never the correct one and never 0, which stands for no
            // answer. The rows are 66 apart, so answer 2 is pressed at 110 + 132 + 28 = 270.
            const int wrong = item.correct % 3 + 1;
            Press(OnBook(291 + 300, 110 + 66.0f * wrong + 28));
            m.Frame();
            EXPECT_EQ(p.Answer(), wrong);
            Repaint();
            EXPECT_TRUE(Drawn("Your choice"));
            EXPECT_TRUE(Drawn("Correct"));
            EXPECT_TRUE(Drawn("A detail to remember"));
            Press(OnBook(291 + 200, 110 + 66.0f * item.correct + 28));
            EXPECT_EQ(p.pending, C::None) << "an answer stands until Try again";
            m.Send(C::TryAgain);
            Press(OnBook(291 + 300, 110 + 66.0f * item.correct + 28));
            m.Frame();
            Repaint();
            EXPECT_TRUE(Drawn("Why this fits"));
            if (ch == ChapterCount - 1 && set == 0) {
                // One chapter is left wrong in the first set, so the summary asks to revisit it.
                m.Send(C::TryAgain);
                // The chapter has just been answered correctly and an answer stands, so the wrong
                // row takes a press only after Try again has cleared it.
                Press(OnBook(291 + 300, 110 + 66.0f * wrong + 28));
                m.Frame();
            }
        }
        // Counts answers whether right or wrong, so the first set with its one wrong answer is
        // complete too.
        EXPECT_EQ(p.Answered(), ChapterCount);
        m.Send(C::Next);
        ASSERT_TRUE(p.caseSummary);
        Repaint();
        EXPECT_TRUE(Drawn("One morning in eight questions"));
        EXPECT_TRUE(Drawn("Revisit") == (set == 0));
        EXPECT_TRUE(Drawn("Change set"));
        m.Send(C::NextSet);
    }
    m.Send(C::Review);
    EXPECT_FALSE(p.reviewOpen);
    EXPECT_FALSE(p.journal) << "opened from play, back to play";

    // Opened from the book, it goes back to the book as it was.
    m.Send(C::Journal);
    // The contents page is opened before the review so that going back has something to restore
    // that differs from a freshly opened book.
    m.Send(C::Contents);
    m.Send(C::Review);
    Repaint();
    EXPECT_TRUE(Drawn("Back to book"));
    m.Send(C::PageBack);
    EXPECT_TRUE(p.journal);
    EXPECT_TRUE(p.contents);
}

TEST_F(StudyPages, LeavingAReviewThatWasNeverOpenedRestoresTheInitialBook) {
    // These values differ from the initial ones on purpose: without a review there is no saved
    // place to return to, so leaving it has to overwrite them with the first lesson and no side
    // page.
    p.selected = 17;
    p.contents = p.sourcePage = true;
    p.EndReview(false);
    EXPECT_EQ(p.selected, 0);
    EXPECT_FALSE(p.contents || p.sourcePage || p.inspecting);
    EXPECT_TRUE(p.journal);
    Repaint();
    EXPECT_TRUE(Drawn(p.lessons.front().title));
}

// --- The side note and the rise card ------------------------------------------------------------------------

TEST_F(StudyPages, TheSideNoteTeachesTheStepOrAsksTheRecallQuestion) {
    p.showNotes = true;
    Repaint();
    ASSERT_TRUE(p.HasMargin());
    EXPECT_TRUE(Drawn(p.lessons.front().title));
    EXPECT_TRUE(Drawn("Read more & sources")) << "on waking the closer look never shows";
    EXPECT_FALSE(Drawn("A closer look"));

    // A press on the card's parchment stays on it; one below the card reaches the scene.
    p.stage = Stage::Reflect;
    Repaint();
    float bottom = 0;
    // The card has no fixed height, so its lower edge is taken from the record; the last fill in
    // the parchment colour decides.
    for (const GuiRecord& f : gui.Of(GuiRecord::Kind::Fill))
        if (f.color.r == StudyKit::Parchment.r && f.color.b == StudyKit::Parchment.b) bottom = f.rect.YMax();
    // Had no parchment been found, bottom would be 0 and the press meant for the scene would land
    // at height 60, above the card, proving nothing.
    ASSERT_GT(bottom, 200);
    EXPECT_EQ(Press({24 + 100, 106 + 30}).type, GuiEventType::Used);
    EXPECT_NE(Press({24 + 100, bottom + 60}).type, GuiEventType::Used);
    EXPECT_EQ(p.pending, C::None);

    // The recall question: the prompt and only the answer's button.
    p.stage = Stage::BedWash;
    p.practice = true;
    p.revealed = false;
    // Target is read after the stage has been set, so the player is put at the place that belongs
    // to the bed wash.
    m.Place(p.Target().stand);
    ASSERT_TRUE(p.RecallQuestion());
    Repaint();
    EXPECT_TRUE(Drawn("Which hand receives?"));
    EXPECT_TRUE(Drawn("Show the answer"));
    EXPECT_FALSE(Drawn("sources"));
    m.Send(C::Reveal);
    EXPECT_TRUE(p.revealed);
}

TEST_F(StudyPages, TheStudyLanguageCyclesAndIsStored) {
    const StudyLocale order[] = {StudyLocale::Hebrew, StudyLocale::Russian, StudyLocale::English};
    // Starts from English, so three steps go once round the ring and end on English again.
    p.SelectStudyLanguage(StudyLocale::English);
    for (StudyLocale next : order) {
        m.Send(C::StudyLanguage);
        EXPECT_EQ(p.StudyLanguage(), next);
        EXPECT_EQ(m.Saved(prefs::StudyLanguage), static_cast<int>(next));
    }
    m.Send(C::StudyRussian);
    m.Send(C::StudyRussian);
    EXPECT_EQ(m.Saved(prefs::StudyLanguage), 2) << "stored even when it does not change";
    m.Send(C::Notes);
    EXPECT_EQ(m.Saved(prefs::StudyPanel), 0);
    // Shown beforehand, so that the check after Practice proves that switching recall on hides the
    // answer again.
    p.revealed = true;
    m.Send(C::Practice);
    EXPECT_FALSE(p.revealed);
    EXPECT_EQ(m.Saved(prefs::StudyRecall), 1);
}

TEST_F(StudyPages, TheRiseCardCountsItsSevenMovements) {
    p.stage = Stage::Rise;
    p.showNotes = true;
    // Together with the held action this makes a rise that stands still, so the movement shown
    // depends only on the elapsed value set below.
    p.duration = 10;
    p.actionHeld = true;
    ASSERT_TRUE(p.RisePaused());
    auto bars = [&] {
        std::vector<platform::Color> out;
        // The card's top is at 106, so its bars must end above 106 + 392 = 498. Height alone would
        // not tell them apart, as other fills are 4 high as well.
        for (const GuiRecord& f : gui.Of(GuiRecord::Kind::Fill))
            if (std::abs(f.rect.height - 4) < 1e-3f && f.rect.y > 150 && f.rect.YMax() < 106 + 392)
                out.push_back(f.color);  // the card's bars, not the header's marks or the playback track
        return out;
    };
    auto same = [](platform::Color a, platform::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    p.elapsed = 0;
    Repaint();
    auto first = bars();
    ASSERT_EQ(first.size(), 7u);
    EXPECT_TRUE(same(first[0], StudyKit::Copper));
    for (int k = 1; k < 7; ++k) EXPECT_TRUE(same(first[static_cast<std::size_t>(k)], StudyKit::Rule));
    EXPECT_TRUE(Drawn("Next movement"));
    // Just short of the full 10, which falls in the seventh and last movement, index 6. The six
    // before it are done and drawn in jade, the current one is copper, and those still to come had
    // the rule colour at the start.
    p.elapsed = 9.9f;
    ASSERT_EQ(p.RiseMoment(), 6);
    Repaint();
    auto last = bars();
    ASSERT_EQ(last.size(), 7u);
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(same(last[static_cast<std::size_t>(k)], StudyKit::Jade));
    EXPECT_TRUE(same(last[6], StudyKit::Copper));
    EXPECT_TRUE(Drawn("Finish standing"));
    p.riseSheet = 2;
    Repaint();
    EXPECT_TRUE(Drawn("Open in browser")) << "the sources sheet";
}

// --- Layouts ------------------------------------------------------------------------------------------------------

TEST_F(StudyPages, EveryPageFitsItsPanelsOnDesktopsAndPhonesInEachLanguage) {
    const Screen screens[] = {{1280, 720, false}, {800, 600, false}, {2400, 1080, true}, {1024, 768, true}};
    struct Page {
        const char* name;
        std::function<void()> open;
    };
    // Every page starts from here or from book, which calls it, so the flags set for one page do
    // not leave its panel open over the next.
    auto play = [&] {
        p.journal = p.options = p.reviewOpen = p.contents = p.sourcePage = p.caseSummary = false;
        p.aboutPhone = false;
        p.choosingLanguage = p.showingWelcome = false;
        p.sourcePreview = -1;
        p.stage = Stage::Wake;
        p.duration = 0;
        p.actionHeld = false;
        p.selected = 0;
    };
    auto book = [&] {
        play();
        p.journal = true;
    };
    const Page pages[] = {
        {"the side note", [&] { play(); }},
        {"the rise card",
         [&] {
             play();
             p.stage = Stage::Rise;
             p.duration = 10;
             p.actionHeld = true;
             p.riseSheet = 1;
         }},
        {"the lesson", [&] { book(); }},
        {"a long lesson",
         [&] {
             book();
             p.selected = static_cast<int>(p.lessons.size()) / 2;
         }},
        {"the contents",
         [&] {
             book();
             p.contents = true;
             p.firstShown = 0;
         }},
        {"the sources",
         [&] {
             book();
             p.sourcePage = true;
         }},
        {"a question",
         [&] {
             book();
             p.reviewOpen = true;
             p.OpenCase(3);
             // 0 stands for no answer yet. It is written each time because the same player goes
             // through all the screens and languages; the first index is the chapter opened just
             // above.
             p.answers[3][0] = 0;
         }},
        {"an answered question",
         [&] {
             book();
             p.reviewOpen = true;
             p.OpenCase(5);
             p.answers[5][0] = 2;
         }},
        {"the summary",
         [&] {
             book();
             p.reviewOpen = true;
             p.caseSummary = true;
         }},
        {"the settings",
         [&] {
             book();
             p.options = true;
         }},
        {"the language dialog",
         [&] {
             play();
             p.choosingLanguage = true;
         }},
        {"the welcome",
         [&] {
             play();
             p.showingWelcome = true;
         }},
    };
    // Four screens in three languages make twelve rounds on one player. The size is set before the
    // language and before any page, so each repaint lays its page out for the current screen.
    for (const Screen& s : screens)
        for (StudyLocale language : {StudyLocale::English, StudyLocale::Hebrew, StudyLocale::Russian}) {
            Use(s);
            p.SelectStudyLanguage(language);
            const bool russian = language == StudyLocale::Russian;
            const std::string where = std::to_string(s.w) + "x" + std::to_string(s.h) + " in language " +
                                      std::to_string(static_cast<int>(language)) + ": ";
            for (const Page& page : pages) {
                page.open();
                Repaint();
                ExpectTextsInPanels(gui, s, StudyKit::LessonScale(), russian, where + page.name);
            }
            // The about page is a phone page. It lies on the settings, so options has to be set
            // along with aboutPhone.
            if (s.phone)
                for (int article = 0; article < 3; ++article) {
                    book();
                    p.options = p.aboutPhone = true;
                    p.phoneArticle = article;
                    Repaint();
                    // Checked in Hebrew as well, where the text around it runs from right to left:
                    // the name has to come out with its letters in reading order.
                    EXPECT_TRUE(Drawn("Quenlith")) << where << "the edition's Latin name, left to right";
                    ExpectTextsInPanels(gui, s, StudyKit::LessonScale(), russian,
                                        where + "the about page, article " + std::to_string(article));
                }
            // The preview belongs to the Russian notes; in the other two languages a source opens
            // its address directly.
            if (russian) {
                play();
                p.sourcePreview = 3;
                Repaint();
                ExpectTextsInPanels(gui, s, StudyKit::LessonScale(), true, where + "the source preview");
            }
        }
    p.aboutPhone = false;
}

}  // namespace
}  // namespace devezer::testing
