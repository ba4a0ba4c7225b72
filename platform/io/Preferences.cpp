#include "platform/io/Preferences.h"

#include <fcntl.h>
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
// A store this game writes is a few kilobytes; anything much larger is not one of ours.
constexpr std::uintmax_t largestStore = 4u << 20;

// One entry of the file: {"i": whole number} or {"f": number} or {"s": text}. Throws with what
// is wrong; an entry with none of the three is skipped.
std::optional<PreferenceStore::Value> EntryValue(const std::string& key, const json& entry) {
    auto bad = [&](const char* what) { return std::runtime_error("the value of \"" + key + "\" " + what); };
    if (!entry.is_object()) throw bad("is not an object");
    if (const auto i = entry.find("i"); i != entry.end()) {
        if (!i->is_number_integer()) throw bad("is not a whole number");
        if (i->is_number_unsigned()) {
            const auto v = i->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) throw bad("is out of range");
            return static_cast<int>(v);
        }
        const auto v = i->get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            throw bad("is out of range");
        return static_cast<int>(v);
    }
    if (const auto f = entry.find("f"); f != entry.end()) {
        if (!f->is_number()) throw bad("is not a number");
        const double v = f->get<double>();
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
            throw bad("is out of range");
        return static_cast<float>(v);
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

void PreferenceStore::Load() {
    values.clear();
    writable = true;
    if (file.empty()) return;
    const std::string name = file.string();
    auto leaveAlone = [&](const std::string& why) {
        writable = false;
        Log::Warning("The preferences file " + name + " " + why +
                     "; defaults are used and nothing is saved there.");
    };
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return;
    if (ec) return leaveAlone("could not be read (" + ec.message() + ")");
    if (status.type() == fs::file_type::directory) return leaveAlone("is a folder");
    if (status.type() != fs::file_type::regular) return leaveAlone("is not a regular file");

    std::ifstream in(file, std::ios::binary);
    if (!in) return leaveAlone("could not be read (" + std::generic_category().message(errno) + ")");
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return leaveAlone("could not be read (" + ec.message() + ")");
    std::string text;
    if (size <= largestStore) {
        std::stringstream buffer;
        buffer << in.rdbuf();
        if (in.bad()) return leaveAlone("could not be read");
        text = std::move(buffer).str();
    }
    in.close();
    try {
        if (size > largestStore) throw std::runtime_error("the file is far too large for preferences");
        values = ReadValues(text);
    } catch (const std::exception& e) {
        values.clear();
        std::string aside, reason;
        if (SetAside(aside, reason)) {
            Log::Warning("The preferences file " + name + " could not be read and was set aside as " + aside +
                         "; defaults are used. " + e.what());
        } else {
            leaveAlone("could not be read (" + std::string(e.what()) + ") and could not be set aside (" +
                       reason + ")");
        }
    }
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

namespace {
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

void PreferenceStore::Save() {
    if (file.empty()) return;
    if (!writable) {
        saved = false;
        return;
    }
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
    const std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path temp = file;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    if (fd >= 0) ok = (::close(fd) == 0) && ok;
    if (ok) {
        fs::rename(temp, file, ec);
        ok = !ec;
        const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    if (!ok) {
        fs::remove(temp, ec);
        if (saved) Log::Warning("The preferences could not be saved to " + file.string() + ".");
    }
    saved = ok;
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

void PreferenceStore::SetInt(std::string_view key, int value) {
    values[std::string(key)] = value;
    Save();
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Warning("The preference " + std::string(key) + " was not changed: " + std::to_string(value) +
                     " is not a finite number.");
        return;
    }
    values[std::string(key)] = value;
    Save();
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    values[std::string(key)] = std::string(value);
    Save();
}

bool PreferenceStore::Has(std::string_view key) const { return values.find(key) != values.end(); }

void PreferenceStore::Delete(std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) return;
    values.erase(it);
    Save();
}

void PreferenceStore::DeleteAll() {
    values.clear();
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
