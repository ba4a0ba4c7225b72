#include "platform/io/Resources.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {
// The folders, replaced whole: a file read on another thread (a sound or the skin beads read
// ahead) walks the list it took while the main thread may set another.
struct RootFolders {
    std::mutex lock;
    std::shared_ptr<const std::vector<fs::path>> list = std::make_shared<const std::vector<fs::path>>();
};
RootFolders& Folders() {
    static RootFolders folders;
    return folders;
}
std::shared_ptr<const std::vector<fs::path>> RootList() {
    RootFolders& f = Folders();
    const std::lock_guard<std::mutex> hold(f.lock);
    return f.list;
}

constexpr std::string_view kTextExtensions[] = {".txt", ".tsv", ".json", ".csv", ".shader", ".glsl", ".md"};
constexpr std::string_view kByteExtensions[] = {".bytes", ".bin", ".dat"};
}  // namespace

std::string Resources::Named(std::string_view path, std::string_view message) {
    // A resource path: no spaces, at least one slash, then ": ".
    const std::size_t colon = message.find(": ");
    const std::string_view head = message.substr(0, colon);
    if (colon != std::string_view::npos && head.find('/') != std::string_view::npos &&
        head.find(' ') == std::string_view::npos)
        return std::string(message);
    return std::string(path) + ": " + std::string(message);
}

void Resources::SetRoots(std::vector<fs::path> roots) {
    auto list = std::make_shared<const std::vector<fs::path>>(std::move(roots));
    RootFolders& f = Folders();
    const std::lock_guard<std::mutex> hold(f.lock);
    f.list = std::move(list);
}
std::vector<fs::path> Resources::Roots() { return *RootList(); }

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    if (path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<fs::path> Resources::Locate(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (!IsSafePath(path)) return std::nullopt;
    std::error_code ec;
    const std::shared_ptr<const std::vector<fs::path>> roots = RootList();
    for (const fs::path& root : *roots) {
        const fs::path base = root / fs::path(std::string(path));
        for (std::string_view ext : extensions) {
            fs::path candidate = base;
            candidate += std::string(ext);
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
        if (fs::is_regular_file(base, ec)) return base;
        const fs::path dir = base.parent_path();
        const std::string stem = base.filename().string();
        if (!fs::is_directory(dir, ec)) continue;
        std::optional<fs::path> best;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            const fs::path& p = entry.path();
            if (p.stem().string() != stem || !p.has_extension()) continue;
            if (!best || p.filename() < best->filename()) best = p;  // deterministic pick
        }
        if (best) return best;
    }
    return std::nullopt;
}

bool Resources::Exists(std::string_view path) { return Locate(path).has_value(); }

std::optional<std::vector<std::uint8_t>> Resources::ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    const auto file = Locate(path, {kTextExtensions[0], kTextExtensions[1], kTextExtensions[2], kTextExtensions[3],
                                    kTextExtensions[4], kTextExtensions[5], kTextExtensions[6]});
    if (!file) return std::nullopt;
    auto bytes = ReadFile(*file);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
    return text;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view path) {
    const auto file = Locate(path, {kByteExtensions[0], kByteExtensions[1], kByteExtensions[2]});
    if (!file) return std::nullopt;
    return ReadFile(*file);
}

}  // namespace platform
