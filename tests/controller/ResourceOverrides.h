#pragma once
// Resources of a test that hide, cut or replace some of the game's own files.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/io/Resources.h"

namespace devezer::testing {

// A folder of resources that hides or replaces some of the game's own; removed when done.
class Overrides {
public:
    Overrides()
        : folder(std::filesystem::temp_directory_path() /
                 ("devezer-overrides-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder / "Study");
    }
    ~Overrides() { std::filesystem::remove_all(folder); }
    void Write(const std::string& path, const std::string& text) const {
        std::ofstream(folder / path) << text;
    }
    // The game's file `path` (from its own or its generated folder) cut to `keep` of its bytes,
    // put before the game's folders.
    void Cut(const std::string& path, double keep) const {
        for (const char* root : {DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR}) {
            const std::filesystem::path from = std::filesystem::path(root) / path;
            if (!std::filesystem::exists(from)) continue;
            std::ifstream in(from, std::ios::binary);
            std::string bytes{std::istreambuf_iterator<char>(in), {}};
            bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep));
            std::filesystem::create_directories((folder / path).parent_path());
            std::ofstream(folder / path, std::ios::binary) << bytes;
        }
        platform::Resources::SetRoots({folder, DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR});
    }
    // The game's folders with the file `path` gone (every other file is linked from them), set
    // as the resource folders and returned.
    std::vector<std::filesystem::path> Hide(const std::string& path) const {
        std::vector<std::filesystem::path> roots;
        for (const char* root : {DEVEZER_ASSETS_DIR, DEVEZER_GENERATED_DIR}) {
            roots.push_back(folder / ("without-" + std::to_string(roots.size())));
            Mirror(root, roots.back(), path);
        }
        platform::Resources::SetRoots(roots);
        return roots;
    }

    std::filesystem::path folder;

private:
    static void Mirror(const std::filesystem::path& from, const std::filesystem::path& to,
                       const std::filesystem::path& hidden) {
        std::filesystem::create_directories(to);
        const std::string first = hidden.begin()->string();
        const std::filesystem::path rest = hidden.lexically_relative(first);
        for (const auto& entry : std::filesystem::directory_iterator(from)) {
            const std::string name = entry.path().filename().string();
            if (name == first && rest != ".") Mirror(entry.path(), to / name, rest);
            else if (name != first) std::filesystem::create_symlink(entry.path(), to / name);
        }
    }
};

}  // namespace devezer::testing
