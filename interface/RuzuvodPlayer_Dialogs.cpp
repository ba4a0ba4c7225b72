// The reading dialogs: the first-start choice of the study language, the welcome panel after
// it, and the Russian preview of a cited source; the voice selector the welcome panel and the
// settings share; opening a source. The dialogs cover the screen and take every event while
// open; their buttons post commands, except the preview's links, which open at once.
//
// Sections: the Russian source tables; the language choice; the dialog frame; the language
// panel; the welcome panel; the voice selector; opening a source and its preview.
#include <algorithm>
#include <cctype>

#include "content/SourceLibrary.h"
#include "content/VisualLine.h"
#include "controller/RuzuvodPlayer.h"
#include "interface/PreferenceKeys.h"
#include "platform/core/Application.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/gui/Gui.h"
#include "platform/io/Browser.h"
#include "platform/io/Device.h"
#include "platform/io/Preferences.h"
#include "platform/io/Resources.h"

namespace devezer {

using platform::Gui;
using platform::Preferences;
using platform::Rect;
using C = Command;

namespace {
constexpr std::string_view sourceNotesTable = "Study/SourcesRu";
constexpr std::string_view sourceLinksTable = "Study/LinksRu";

// A library row number as the Russian tables write it: a decimal integer, with an optional
// sign and blanks around it.
int RowNumber(std::string_view cell, std::string_view table) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!cell.empty() && blank(cell.front())) cell.remove_prefix(1);
    while (!cell.empty() && blank(cell.back())) cell.remove_suffix(1);
    bool negative = false;
    if (!cell.empty() && (cell.front() == '+' || cell.front() == '-')) {
        negative = cell.front() == '-';
        cell.remove_prefix(1);
    }
    if (cell.empty() || cell.size() > 9 || !std::all_of(cell.begin(), cell.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        }))
        throw platform::FormatError("Expected a source number in " + std::string(table));
    int n = 0;
    for (char c : cell) n = n * 10 + (c - '0');
    return negative ? -n : n;
}

void ReadSourceTable(std::string_view table, std::map<int, std::string>& into) {
    for (const Row& row : TextRows(std::string(table))) {
        if (row.size() < 2) throw platform::FormatError("Expected a source number and a text in " + std::string(table));
        const int index = RowNumber(row[0], table);
        if (!into.emplace(index, row[1]).second)
            throw platform::InvalidDataError("Source " + std::to_string(index) + " given twice in " + std::string(table));
    }
}

bool LeftPress() {
    const platform::GuiEvent& e = Gui::Current();
    return e.type == platform::GuiEventType::MouseDown && e.button == 0;
}
}  // namespace

// --- The Russian source tables --------------------------------------------------------------------------

std::string_view RuzuvodPlayer::RussianSourceNote(int index) const {
    const auto found = sourceNotesRu.find(index);
    return found == sourceNotesRu.end() ? std::string_view{} : std::string_view(found->second);
}

std::string_view RuzuvodPlayer::RussianSourceLink(int index) const {
    const auto found = sourceLinksRu.find(index);
    return found == sourceLinksRu.end() ? std::string_view{} : std::string_view(found->second);
}

// --- The language choice -----------------------------------------------------------------------------------

void RuzuvodPlayer::BeginLanguageChoice() {
    ReadSourceTable(sourceNotesTable, sourceNotesRu);
    // The Russian links are optional: without their table (or with a broken one) a Russian note
    // offers no link.
    sourceLinksRu.clear();
    if (!platform::Resources::Exists(sourceLinksTable)) {
        platform::Log::Warning("The Russian notes on sources offer no links: " + std::string(sourceLinksTable) +
                               " is missing");
    } else {
        try {
            ReadSourceTable(sourceLinksTable, sourceLinksRu);
        } catch (const std::runtime_error& e) {
            sourceLinksRu.clear();
            platform::Log::Warning(std::string("The Russian notes on sources offer no links. ") + e.what());
        }
    }
    focusedLanguage = StudyLanguage();
    choosingLanguage = !languageChosen && !platform::Application::IsBatchMode();
}

void RuzuvodPlayer::LanguageInput(Command cmd) {
    const int focus = static_cast<int>(focusedLanguage);
    switch (cmd) {
        case C::Previous:
            focusedLanguage = static_cast<StudyLocale>((focus + 2) % 3);
            return;
        case C::Next:
        case C::StudyLanguage:
            focusedLanguage = static_cast<StudyLocale>((focus + 1) % 3);
            return;
        case C::StudyEnglish:
            focusedLanguage = StudyLocale::English;
            break;
        case C::StudyHebrew:
            focusedLanguage = StudyLocale::Hebrew;
            break;
        case C::StudyRussian:
            focusedLanguage = StudyLocale::Russian;
            break;
        case C::ConfirmLanguage:
            break;
        default:
            return;
    }

    // Confirm the focused language, with the prayer script that goes with it.
    const StudyLocale chosen = focusedLanguage;
    const Script matching = chosen == StudyLocale::Hebrew    ? Script::Hebrew
                            : chosen == StudyLocale::Russian ? Script::Russian
                                                             : Script::English;
    auto storeScript = [this](Script s) {
        script = s;
        Preferences::SetInt(prefs::PrayerScript, static_cast<int>(s));
    };
    if (chosen != StudyLanguage() || !Preferences::Has(prefs::PrayerScript)) {
        storeScript(matching);
        if (chosen == StudyLocale::Russian) Preferences::SetInt(prefs::RussianReadings, 1);
    } else if (chosen == StudyLocale::Russian) {
        // Confirming Russian again keeps a script the player chose, once Russian readings were set.
        if (!Preferences::Has(prefs::RussianReadings)) storeScript(Script::Russian);
        Preferences::SetInt(prefs::RussianReadings, 1);
    }
    SelectStudyLanguage(chosen);
    Preferences::SetInt(prefs::StudyLanguage, static_cast<int>(chosen));
    choosingLanguage = false;
    showingWelcome = true;
    languageChosen = true;
    if (sounds) sounds->Play(RuzuvodAudio::Cue::Tap, 1);
}

// --- The dialog frame -----------------------------------------------------------------------------------------

void RuzuvodPlayer::DrawReadingDialog() {
    platform::MatrixScope keep;
    scale = LessonScale();
    width = static_cast<float>(platform::Device::ScreenWidth()) / scale;
    height = static_cast<float>(platform::Device::ScreenHeight()) / scale;
    Gui::SetMatrix(platform::Matrix4x4::Scale({scale, scale, 1}));
    Fill({0, 0, width, height},
         showingWelcome ? Color{0.044f, 0.075f, 0.102f, 1} : Color{0.02f, 0.05f, 0.07f, 0.44f}, 0);
    const float cx = width / 2, cy = height / 2;
    if (showingWelcome)
        WelcomePanel(cx, cy);
    else if (choosingLanguage)
        LanguagePanel(cx, cy);
    else
        SourcePanel(cx, cy);
}

// --- The language panel ---------------------------------------------------------------------------------------

void RuzuvodPlayer::LanguagePanel(float cx, float cy) {
    Card({cx - 328, cy - 143, 656, 226});
    Sun(cx, cy - 104);
    Fill({cx - 278, cy - 105, 240, 1}, Pool, 0);
    Fill({cx + 38, cy - 105, 240, 1}, Pool, 0);

    struct Tile {
        std::string_view prompt, label, digit;
        Command command;
    };
    static constexpr Tile tiles[] = {{"Choose a language", "English", "1", C::StudyEnglish},
                                     {"בחרו שפה", "עברית", "2", C::StudyHebrew},
                                     {"Выберите язык", "Русский", "3", C::StudyRussian}};
    const bool phone = Phone();
    const platform::Font* russianText = russian && russian->text ? russian->text.get() : studyText.get();
    const platform::Font* russianBold = russian && russian->bold ? russian->bold.get() : studyBold.get();
    for (int i = 0; i < 3; ++i) {
        const Tile& tile = tiles[i];
        const float x = cx + 198 * static_cast<float>(i) - 291;
        const Rect body{x, cy - 33, 186, 66};
        const bool hovered = !phone && Hover(body);
        const bool focused = static_cast<int>(focusedLanguage) == i;
        const bool hebrew = i == 1, cyrillic = i == 2;
        Write({x, cy - 79, 186, 37}, tile.prompt, cyrillic ? russianText : studyText.get(), 19, Foam, hebrew, true);
        Fill(body, hovered ? Paper : focused ? Brass : Pool, 9);
        const Color ink = hovered || focused ? Print : Paper;
        Rect label{x, cy - 30, 186, 60};
        if (!phone) {
            const Rect cap{x + 12, cy - 13, 26, 26};
            Fill(cap, {ink.r, ink.g, ink.b, 0.13f}, 6);
            Write(cap, tile.digit, studyBold.get(), 16, ink, false, true);
            label = {x + 40, cy - 30, 133, 60};
        }
        Write(label, tile.label, cyrillic ? russianBold : studyBold.get(), 26, ink, hebrew, true);
        Click(body, tile.command);
    }
}

// --- The welcome panel -----------------------------------------------------------------------------------------

void RuzuvodPlayer::WelcomePanel(float cx, float cy) {
    const bool he = hebrewNotes;
    {
        platform::MatrixScope keep;
        Gui::Translate({cx, cy - 236});
        Gui::Scale({2.5f, 2.5f});
        Sun(0, 0);
    }
    Fill({cx - 236, cy - 234, 175, 2}, Pool, 0);
    Fill({cx + 61, cy - 234, 175, 2}, Pool, 0);

    const float w = std::min(2 * cx - 64, 1000.0f), x = cx - w / 2;
    if (he) {
        // The Latin name inside the Hebrew line keeps its own order: the line is put into
        // display order here and written left to right.
        static const std::string title = "!״Tavrosa״ " + VisualLine("ברוכים הבאים למשחק");
        Write({x, cy - 194, w, 78}, title, studyTitle.get(), 54, Paper, false, true);
    } else {
        Write({x, cy - 194, w, 78}, Translate("Welcome to Tavrosa!"), studyTitle.get(), 54, Paper, false, true);
    }
    Caption({x, cy - 96, w, 80},
            "Whether you’re Jewish or simply curious about Jewish life, we’re glad you’re here.\nWe hope this game makes "
            "it a little easier for Jews to observe Halacha (Jewish law) each day.",
            "בין שאתם יהודים ובין שבאתם להכיר את היהדות מתוך סקרנות, אנחנו שמחים שאתם כאן!\nאנחנו מקווים שהמשחק יקל "
            "על יהודים לקיים את ההלכה בחיי היום־יום.",
            27, Paper, false, true);
    Caption({x, cy - 4, w, 52}, "This game is awaiting rabbinical review.", "המשחק ממתין לבדיקה רבנית.", 30, Brass,
            true, true);
    if (he) {
        Write({x, cy + 62, w, 40}, HebrewSupport(), studyText.get(), 23, Foam, false, true);
    } else {
        composed = Translate("If you’d like to support the game’s creator, you can donate at");
        composed += ' ';
        composed += MakerDomain;
        Write({x, cy + 62, w, 40}, composed, studyText.get(), 23, Foam, false, true);
    }
    VoiceSelector(cx - 310, cy + 134, false);
    if (Phone())
        ChoiceKey({cx - 118, cy + 211, 236, 60}, "", "Continue", "המשך", C::Use, true);
    else
        Write({x, cy + 211, w, 60}, he ? std::string_view(HebrewContinue()) : Translate("Press E to continue"),
              studyBold.get(), 26, Brass, false, true);
}

// --- The voice selector ----------------------------------------------------------------------------------------

void RuzuvodPlayer::VoiceSelector(float left, float y, bool light) {
    const bool he = hebrewNotes;
    const float x0 = he ? left + 400 : left;
    const float area = he ? left : left + 239;
    if (light) {
        Caption({x0, y, 219, 39}, "Voice language", "שפת הקריינות", 19, Print, true, false);
    } else if (Phone()) {
        Caption({x0, y, 219, 48}, "Voice language", "שפת הקריינות", 21, Paper, true, true);
    } else {
        const Rect key{he ? x0 + 185 : x0, y + 7, 34, 34};
        Fill(key, Hover(key) ? Jade : Pool, 6);
        Write(key, "J", studyBold.get(), 18, Paper, false, true);
        Click(key, C::NextVoice);
        Caption({he ? x0 : x0 + 42, y, 177, 48}, "Voice language", "שפת הקריינות", 21, Paper, true, true);
    }

    struct Option {
        std::string_view english, hebrew;
        Command command;
    };
    static constexpr Option options[] = {{"English", "אנגלית", C::VoiceEnglish},
                                         {"Hebrew", "עברית", C::VoiceHebrew},
                                         {"Russian", "רוסית", C::VoiceRussian}};
    for (int i = 0; i < 3; ++i) {
        const auto language = static_cast<StudyLocale>(i);
        const float x = area + 129 * static_cast<float>(he ? 2 - i : i);
        const Option& o = options[i];
        if (HasVoice(language)) {
            SwitchButton({x, y, 124, light ? 39.0f : 48.0f}, o.english, o.hebrew, o.command, voiceLanguage == language,
                         light);
        } else {
            Caption({x, y, 124, 21}, o.english, o.hebrew, 16, light ? Print : Foam, false, true);
            Caption({x, y + 19, 124, 20}, "Unavailable", "לא זמין", 14, light ? Jade : Foam, false, true);
        }
    }
}

// --- Opening a source and its preview ------------------------------------------------------------------------

void RuzuvodPlayer::OpenSource(int index) {
    if (index < 0 || index >= LibrarySize) return;
    if (russianNotes) {
        sourcePreview = index;
        return;
    }
    const Reference& ref = Library()[static_cast<std::size_t>(index)];
    platform::Browser::Open(hebrewNotes ? ref.addressHe : ref.address);
}

void RuzuvodPlayer::SourcePanel(float cx, float cy) {
    if (sourcePreview < 0 || sourcePreview >= LibrarySize) {
        sourcePreview = -1;
        return;
    }
    const Reference& ref = Library()[static_cast<std::size_t>(sourcePreview)];
    const platform::Font* title = russian && russian->title ? russian->title.get() : studyTitle.get();
    const platform::Font* text = russian && russian->text ? russian->text.get() : studyText.get();
    const platform::Font* bold = russian && russian->bold ? russian->bold.get() : studyBold.get();

    const Rect leaf{cx - 338, cy - 159, 676, 318};
    Leaf(leaf);
    const float left = leaf.x + 28, top = leaf.y + 18;
    Write({left, top, 620, 65}, Translate(ref.name), title, 26, Print, false, true);
    Fill({left, top + 72, 620, 1}, Rule, 0);
    Write({left, top + 84, 620, 91}, RussianSourceNote(sourcePreview), text, 22, Print, false, false);
    Write({left, top + 182, 620, 31}, "Открыть в браузере", bold, 17, Jade, false, false);

    composed = "Источник · ";
    composed += ref.host;
    struct Link {
        float offset, width;
        std::string_view label, target;
    };
    const Link links[] = {{0, 215, "По теме на русском", RussianSourceLink(sourcePreview)},
                          {225, 243, composed, ref.address},
                          {478, 142, "Назад", {}}};
    for (const Link& link : links) {
        const Rect r{left + link.offset, top + 222, link.width, 50};
        const bool hovered = Hover(r), target = !link.target.empty();
        Fill(r, hovered ? Jade : target ? Color{0.88f, 0.91f, 0.84f, 1} : Pool, 7);
        Write(r, link.label, bold, 18, hovered || !target ? Paper : Print, false, true);
        if (hovered && LeftPress()) {
            Gui::Current().Use();
            if (target)
                platform::Browser::Open(link.target);
            else
                sourcePreview = -1;
            return;
        }
    }
    if (LeftPress() && !Hover(leaf)) {
        Gui::Current().Use();
        sourcePreview = -1;
    }
}

}  // namespace devezer
