#include "platform/io/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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

void PreferenceStore::Load() {
    values.clear();
    if (file.empty()) return;
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    try {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const json doc = json::parse(text.str());
        for (const auto& [key, entry] : doc.at("values").items()) {
            if (entry.contains("i"))
                values[key] = entry.at("i").get<int>();
            else if (entry.contains("f"))
                values[key] = entry.at("f").get<float>();
            else if (entry.contains("s"))
                values[key] = entry.at("s").get<std::string>();
        }
    } catch (const std::exception& e) {
        values.clear();
        const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        fs::path aside = file;
        aside += ".corrupt-" + std::to_string(stamp);
        fs::rename(file, aside, ec);
        Log::Warning("The preferences could not be read and were set aside (" + aside.filename().string() +
                     "); defaults are used. " + e.what());
    }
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
    const std::string text = doc.dump(1);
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
