#pragma once
// Small resource folders for the content loaders' tests, and the prayer keys of the morning in
// recitation order.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/StudyContent.h"
#include "platform/io/Preferences.h"

namespace devezer::test {

// A fresh folder used as the only resource root while it lives (the generated fonts linked in),
// with its own preferences.
class ResourceFolder {
public:
    ResourceFolder();
    ~ResourceFolder();
    // Writes "name.txt" (name is a resource path such as "Study/Review").
    void Write(const std::string& name, const std::string& text) const;
    void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    const std::filesystem::path& Path() const { return root; }
    platform::PreferenceStore& Preferences() { return *store; }

private:
    std::filesystem::path root;
    std::unique_ptr<platform::PreferenceStore> store;
    std::vector<std::filesystem::path> oldRoots;
};

// The passages of the prayer stages, in recitation order, with the stage each belongs to.
const std::vector<std::pair<Stage, std::string>>& PrayerKeys();

// The garment steps of the change, from the dressing table.
GarmentSteps Garments();

// Complete, minimal tables for the whole index: prayers, Russian prayers, both lesson tables
// (with "~" cells for the route), 24 review cases, the rise notes and empty caption tables.
void WriteCompleteTables(const ResourceFolder& folder);

// Joins cells with TABs.
std::string Cells(const std::vector<std::string>& cells);

// The texts of the motion lessons' tables in one language (English, or Hebrew when `hebrew`):
// the moment titles and credits, the washstand cards' instructions and reasons, the rounds.
std::vector<std::string_view> MotionLessonTexts(bool hebrew);

// The game's own tables under assets/, loaded through the same checks as at start-up. The
// complete fixture tables lie behind them (the real folder is searched first) so that a missing
// table is reported by name rather than as a load failure.
struct GameContent {
    ResourceFolder fixtures;
    StudyContent content;
    GameContent();
    // The passage of a key, or null.
    const Passage* Find(std::string_view key) const;
};

}  // namespace devezer::test
