#include "platform/io/Preferences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/io/JsonValues.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

PreferenceStore::PreferenceStore(fs::path storeFile) : file(std::move(storeFile)) { Load(); }

fs::path PreferenceStore::DefaultFile() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "devezer" / "preferences.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config" / "devezer" / "preferences.json";
    return fs::temp_directory_path() / "devezer" / "preferences.json";
}

namespace {
// One entry of the file: {"i": whole number} or {"f": number} or {"s": text}. Throws with what
// is wrong; an entry with none of the three is skipped.
std::optional<PreferenceStore::Value> EntryValue(const std::string& key, const json& entry) {
    auto bad = [&](const char* what) { return std::runtime_error("the value of \"" + key + "\" " + what); };
    if (!entry.is_object()) throw bad("is not an object");
    if (const auto i = entry.find("i"); i != entry.end()) {
        if (!i->is_number_integer()) throw bad("is not a whole number");
        if (const std::optional<int> v = JsonInt(*i)) return *v;
        throw bad("is out of range");
    }
    if (const auto f = entry.find("f"); f != entry.end()) {
        if (!f->is_number()) throw bad("is not a number");
        if (const std::optional<float> v = JsonFloat(*f)) return *v;
        throw bad("is out of range");
    }
    if (const auto t = entry.find("s"); t != entry.end()) {
        if (!t->is_string()) throw bad("is not text");
        return t->get<std::string>();
    }
    return std::nullopt;
}
}  // namespace

PreferenceStore::Values PreferenceStore::ReadValues(std::string_view text) {
    const json doc = json::parse(text);
    if (!doc.is_object()) throw std::runtime_error("the file is not a JSON object");
    const auto all = doc.find("values");
    if (all == doc.end() || !all->is_object()) throw std::runtime_error("the file has no \"values\" object");
    Values values;
    for (const auto& [key, entry] : all->items())
        if (auto value = EntryValue(key, entry)) values[key] = std::move(*value);
    return values;
}

namespace {
// Holds the advisory lock of the folder a store's file is kept in, for as long as it lives: the
// games that share the file read, change and write it one at a time. Without a folder that can
// be opened, nothing is locked.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder)
        : fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd < 0) return;
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() {
        if (fd >= 0) ::close(fd);  // closing the folder lets the lock go
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd;
};

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

PreferenceStore::Read PreferenceStore::ReadFile(Values& into, std::string& why) const {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return Read::Absent;
    if (ec) {
        why = "could not be read (" + ec.message() + ")";
        return Read::Unreadable;
    }
    if (status.type() == fs::file_type::directory) {
        why = "is a folder";
        return Read::Unreadable;
    }
    if (status.type() != fs::file_type::regular) {
        why = "is not a regular file";
        return Read::Unreadable;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "could not be read (" + std::generic_category().message(errno) + ")";
        return Read::Unreadable;
    }
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        why = "could not be read (" + ec.message() + ")";
        return Read::Unreadable;
    }
    if (size > LargestFile) {
        why = "the file is far too large for preferences";
        return Read::Bad;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        why = "could not be read";
        return Read::Unreadable;
    }
    try {
        into = ReadValues(std::move(buffer).str());
    } catch (const std::exception& e) {
        why = e.what();
        return Read::Bad;
    }
    return Read::Found;
}

bool PreferenceStore::Reread(Values& into) {
    std::string why;
    switch (ReadFile(into, why)) {
        case Read::Found: return true;
        case Read::Absent: return false;
        case Read::Unreadable:
            writable = false;
            Log::Warning("The preferences file " + file.string() + " " + why +
                         "; defaults are used and nothing is saved there.");
            return false;
        case Read::Bad: break;
    }
    into.clear();
    std::string aside, reason;
    if (SetAside(aside, reason)) {
        Log::Warning("The preferences file " + file.string() + " could not be read and was set aside as " + aside +
                     "; defaults are used. " + why);
    } else {
        writable = false;
        Log::Warning("The preferences file " + file.string() + " could not be read (" + why +
                     ") and could not be set aside (" + reason + "); defaults are used and nothing is saved there.");
    }
    return false;
}

void PreferenceStore::Load() {
    values.clear();
    changes.clear();
    clearedAll = false;
    writable = true;
    if (file.empty()) return;
    // Another game saving at the same moment finishes first: its file is read whole or not yet.
    const FolderLock lock(file.parent_path());
    Reread(values);
}

bool PreferenceStore::SetAside(std::string& aside, std::string& reason) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Never over an earlier bad file set aside in the same second.
    std::error_code ec;
    for (int n = 0; n < 100; ++n) {
        fs::path to = file;
        to += ".corrupt-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "");
        if (fs::exists(fs::symlink_status(to, ec))) continue;
        fs::rename(file, to, ec);
        if (ec) {
            reason = ec.message();
            return false;
        }
        aside = to.filename().string();
        return true;
    }
    reason = "too many files set aside already";
    return false;
}

std::string PreferenceStore::Text(const Values& values) {
    json doc;
    doc["version"] = 1;
    json& out = doc["values"];
    out = json::object();
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value))
            out[key] = {{"i", *i}};
        else if (const float* f = std::get_if<float>(&value))
            out[key] = {{"f", *f}};
        else
            out[key] = {{"s", std::get<std::string>(value)}};
    }
    // Text that is not UTF-8 is written with replacement characters rather than failing.
    return doc.dump(1, ' ', false, json::error_handler_t::replace);
}

void PreferenceStore::Save() {
    if (file.empty()) return;
    if (!writable) {
        saved = false;
        return;
    }
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Read, change and write under the folder's lock, so that another game's choices saved
    // since this one last looked are kept beside this one's.
    const FolderLock lock(file.parent_path());
    Values merged;
    if (!clearedAll) Reread(merged);
    if (!writable) {
        saved = false;
        return;
    }
    for (const auto& [key, value] : changes) {
        if (value)
            merged[key] = *value;
        else
            merged.erase(key);
    }
    const std::string text = Text(merged);
    // What the next start would refuse is not written: the file keeps what it had.
    if (text.size() > LargestFile) {
        if (saved)
            Log::Warning("The preferences could not be saved to " + file.string() + ": they would take " +
                         std::to_string(text.size()) + " bytes, more than the " + std::to_string(LargestFile) +
                         " a preferences file may hold.");
        saved = false;
        return;
    }
    // A name of this process's own beside the file, renamed over it once it is whole.
    fs::path temp = file;
    temp += ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    if (ok) {
        fs::rename(temp, file, ec);
        ok = !ec;
        const int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    if (!ok) {
        fs::remove(temp, ec);
        if (saved) Log::Warning("The preferences could not be saved to " + file.string() + ".");
        saved = false;
        return;
    }
    values = std::move(merged);
    changes.clear();
    clearedAll = false;
    saved = true;
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float PreferenceStore::GetFloat(std::string_view key, float fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return std::string(fallback);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
}

void PreferenceStore::Change(std::string_view key, std::optional<Value> value) {
    if (value)
        values[std::string(key)] = *value;
    else if (const auto it = values.find(key); it != values.end())
        values.erase(it);
    changes[std::string(key)] = std::move(value);
    Save();
}

void PreferenceStore::SetInt(std::string_view key, int value) { Change(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Warning("The preference " + std::string(key) + " was not changed: " + std::to_string(value) +
                     " is not a finite number.");
        return;
    }
    Change(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) { Change(key, std::string(value)); }

bool PreferenceStore::Has(std::string_view key) const { return values.find(key) != values.end(); }

void PreferenceStore::Delete(std::string_view key) {
    if (values.find(key) == values.end()) return;
    Change(key, std::nullopt);
}

void PreferenceStore::DeleteAll() {
    values.clear();
    changes.clear();
    clearedAll = true;
    Save();
}

namespace {
PreferenceStore* current = nullptr;
}

void Preferences::Use(PreferenceStore* store) { current = store; }

PreferenceStore& Preferences::Store() {
    if (current) return *current;
    static PreferenceStore memoryOnly{fs::path{}};  // nothing saved until the runner opens a file
    return memoryOnly;
}

}  // namespace platform
