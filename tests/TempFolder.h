#pragma once
// A fresh folder of its own in the system's temporary folder, removed with everything in it
// when the object goes out of scope, so a test leaves nothing behind even when it fails half
// way (a failed assertion returns from the test, which runs the destructor).
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace devezer::testing {

class TempFolder {
public:
    // The folder is named "devezer-" + name + a unique suffix.
    explicit TempFolder(const std::string& name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("devezer-" + name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("No temporary folder for " + name);
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have made parts of it read-only; they are opened up again to be removed.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return path / child; }
    operator const std::filesystem::path&() const { return path; }

private:
    std::filesystem::path path;
};

}  // namespace devezer::testing
