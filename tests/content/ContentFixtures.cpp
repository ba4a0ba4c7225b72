#include "ContentFixtures.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "clothing/Dressing.h"
#include "content/MotionLessons.h"
#include "content/SourceLibrary.h"
#include "platform/io/Resources.h"

namespace devezer::test {

namespace fs = std::filesystem;

ResourceFolder::ResourceFolder() {
    static std::atomic<int> serial{0};
    root = fs::temp_directory_path() /
           ("devezer-content-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(root);
    fs::create_directories(root);
    oldRoots = platform::Resources::Roots();
    // The generated fonts, linked in; nothing else of the generated folder (its word cues and
    // voices) is seen.
    const fs::path generated = DEVEZER_GENERATED_DIR;
    fs::create_directory_symlink(generated / "Fonts", root / "Fonts");
    fs::create_directories(root / "Study");
    for (const fs::directory_entry& e : fs::directory_iterator(generated / "Study"))
        if (e.path().extension() == ".ttf")
            fs::create_symlink(e.path(), root / "Study" / e.path().filename());
    platform::Resources::SetRoots({root});
    store = std::make_unique<platform::PreferenceStore>(root / "preferences.json");
    platform::Preferences::Use(store.get());
}

ResourceFolder::~ResourceFolder() {
    platform::Preferences::Use(nullptr);
    platform::Resources::SetRoots(oldRoots);
    std::error_code ec;
    fs::remove_all(root, ec);
}

void ResourceFolder::Write(const std::string& name, const std::string& text) const {
    const fs::path file = root / (name + ".txt");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void ResourceFolder::WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const fs::path file = root / (name + ".bytes");
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::string Cells(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
    return line;
}

const std::vector<std::pair<Stage, std::string>>& PrayerKeys() {
    static const std::vector<std::pair<Stage, std::string>> keys = [] {
        std::vector<std::pair<Stage, std::string>> k;
        const auto add = [&](Stage s, std::initializer_list<const char*> names) {
            for (const char* n : names) k.emplace_back(s, n);
        };
        add(Stage::Thanks, {"modeh_ani"});
        add(Stage::Netilah, {"netilas_yodayim"});
        add(Stage::Asher, {"asher_formed", "asher_life", "asher_healer"});
        add(Stage::Soul, {"soul_pure", "soul_life", "soul_thanks", "soul_return"});
        add(Stage::Devezer, {"discernment", "sight", "release", "upright", "clothes", "strength", "earth", "steps",
                             "needs", "might", "glory", "jewish", "free", "male", "sleep", "will_torah", "will_trials",
                             "will_close", "will_favor", "will_good", "guard_people", "guard_speech", "guard_harm",
                             "guard_justice"});
        add(Stage::Torah, {"torah_words", "torah_sweet", "torah_children", "torah_teacher", "torah_gift"});
        add(Stage::Learn, {"kohanim_varnak", "kohanim_guard", "kohanim_grace", "kohanim_peace", "kohanim_name",
                           "eilu_measure", "eilu_fruit", "eilu_family", "eilu_care", "eilu_peace"});
        return k;
    }();
    return keys;
}

GarmentSteps Garments() {
    GarmentSteps steps;
    for (int i = 0; i < Dressing::Count; ++i) {
        steps.actions.emplace_back(Dressing::Action(i));
        steps.hints.emplace_back(Dressing::Hint(i));
    }
    return steps;
}

void WriteCompleteTables(const ResourceFolder& folder) {
    std::string prayers, prayersRu;
    for (const auto& [stage, key] : PrayerKeys()) {
        prayers += Cells({std::string(StageName(stage)), key, "Title " + key, "en " + key, "he " + key, "tr " + key}) + "\n";
        prayersRu += Cells({key, "Заголовок " + key, "ru " + key, "кир " + key}) + "\n";
    }
    folder.Write("Siddur/Prayers", prayers);
    folder.Write("Siddur/PrayersRu", prayersRu);

    std::string he, ru;
    for (const auto& [key, rows] : References()) {
        const std::string name = std::string(StageName(key.first)) + "." + std::to_string(key.second);
        he += Cells({name, "Law", "כותרת " + name, "ליד המיטה~במקלחת", "מנהג", "מקור"}) + "\n";
        ru += Cells({name, "", "Заголовок " + name, "у кровати~в душевой", "обычай", "источник"}) + "\n";
    }
    folder.Write("Study/Lessons", he);
    folder.Write("Study/LessonsRu", ru);

    const char* review[8][3] = {{"Wake", "Reflect", "Thanks"},     {"BedCup", "BedWash.0", "Rise"},
                                {"Drain", "Freshen.0", "Bathroom"}, {"Refill", "Wash.0", "Dry.1"},
                                {"Netilah", "Asher.0", "Soul.0"},   {"ChoosePlace", "Dress.-1", "Footwear.2"},
                                {"Devezer.0", "Torah.0", "Learn.0"}, {"Pack", "Door", "Ready"}};
    std::string cases;
    for (const auto& chapter : review)
        for (const char* key : chapter)
            cases += Cells({key, "2", "q", "ש", "a", "א", "b", "ב", "c", "ג", "why", "למה"}) + "\n";
    folder.Write("Study/Review", cases);

    std::string rise;
    for (std::string_view name : MotionLessons::riseNames)
        rise += Cells({std::string(name), "t", "כ", "a", "פ", "r", "ס", "8, 39"}) + "\n";
    folder.Write("Study/RiseNotes", rise);

    for (const char* table : {"Study/InterfaceRu", "Study/BookRu", "Study/DetailsRu"}) folder.Write(table, "");
}

std::vector<std::string_view> MotionLessonTexts(bool hebrew) {
    using M = MotionLessons;
    std::vector<std::string_view> texts;
    const auto english = {&M::gripsEN, &M::pourEN, &M::drainEN, &M::drainCause, &M::onEN, &M::tieEN,
                          &M::thresholdEN, &M::thresholdCredit, &M::sinkEN[0], &M::sinkEN[1], &M::sinkEN[2],
                          &M::sinkEN[3], &M::settingEN, &M::preparedEN, &M::teachingEN};
    const auto hebrewTitles = {&M::gripsHE, &M::pourHE, &M::drainHE, &M::drainCauseHe, &M::onHE, &M::tieHE,
                               &M::thresholdHE, &M::thresholdCreditHe, &M::sinkHE[0], &M::sinkHE[1], &M::sinkHE[2],
                               &M::sinkHE[3], &M::settingHE, &M::preparedHE, &M::teachingHE};
    for (const auto* titles : hebrew ? hebrewTitles : english)
        for (auto t : *titles) texts.push_back(t);
    for (const auto& card : M::sinkCards) {
        texts.push_back(card[hebrew ? 1 : 0]);
        texts.push_back(card[hebrew ? 3 : 2]);
    }
    for (auto t : hebrew ? M::roundHE : M::roundEN) texts.push_back(t);
    return texts;
}

GameContent::GameContent() {
    WriteCompleteTables(fixtures);
    platform::Resources::SetRoots({DEVEZER_ASSETS_DIR, fixtures.Path(), DEVEZER_GENERATED_DIR});
    content.LoadSiddur();
    content.LoadLessons(false, Garments());
}

const Passage* GameContent::Find(std::string_view key) const {
    for (const auto& [at, passages] : content.sections)
        for (const Passage& p : passages)
            if (p.key == key) return &p;
    return nullptr;
}

}  // namespace devezer::test
