#pragma once
// The preference store: integer, float and string values by key. Every change is saved at
// once: the whole store is written to a temporary file of this process's own beside it,
// flushed, and renamed over the old one, so a crash leaves either the old or the new file,
// never a broken one. Two games may share one file (a second window, a start while another
// runs): reading it, and each save's reading, changing and writing, hold an advisory lock on
// its folder, and a save writes this store's changes over the file as it then is, so neither
// loses the other's choices and no start reads a file another is writing. A store that would
// be larger than a start reads (LargestFile) is not written, with a warning.
//
// A file whose contents are not a store (bad JSON, a value of the wrong type or out of range)
// is set aside under a new name with a warning, and the defaults apply. A path that is a
// folder or another non-file, a file that cannot be read, or a bad file that cannot be set
// aside is left exactly as it is: the warning says so, the defaults apply and nothing is
// written there for the rest of the run (the values are kept in memory).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

class PreferenceStore {
public:
    // Opens (or starts) the store in `file`.
    explicit PreferenceStore(std::filesystem::path file);

    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    void SetInt(std::string_view key, int value);
    // A value that is not finite (NaN, infinity) is refused with a warning; the key keeps
    // what it had.
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool Has(std::string_view key) const;
    void Delete(std::string_view key);
    void DeleteAll();

    const std::filesystem::path& File() const { return file; }
    // False after a save failed or was withheld (the warning was logged; the values stay in
    // memory).
    bool LastSaveSucceeded() const { return saved; }
    // False when the file is left alone for this run: nothing is ever written to it.
    bool Writable() const { return writable; }

    // The default location: $XDG_CONFIG_HOME/devezer/preferences.json, else
    // ~/.config/devezer/preferences.json.
    static std::filesystem::path DefaultFile();

    // The values of a store's text. Throws std::runtime_error (or the JSON parser's error) with
    // what is wrong when the text is not a store.
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;
    static Values ReadValues(std::string_view text);
    // The text the store's file holds for values.
    static std::string Text(const Values& values);
    // A store this game writes is a few kilobytes; a larger file is refused as not one of ours.
    static constexpr std::uintmax_t LargestFile = 4u << 20;

private:
    enum class Read { Found, Absent, Bad, Unreadable };
    // The file's values, or why there are none.
    Read ReadFile(Values& into, std::string& why) const;
    // The file's values into `into`: false when there is no file, or when it is bad (then set
    // aside with a warning) or cannot be read (then left alone for the rest of the run).
    bool Reread(Values& into);
    void Load();
    void Save();
    // Sets (or with no value deletes) a key in memory and saves the change.
    void Change(std::string_view key, std::optional<Value> value);
    // Renames a bad file out of the way; false, with the reason, when it could not be.
    bool SetAside(std::string& aside, std::string& reason);

    std::filesystem::path file;
    Values values;
    // What this store changed since it last saved (no value: deleted), and whether it was
    // emptied: a save writes these over the file as it is then.
    std::map<std::string, std::optional<Value>, std::less<>> changes;
    bool clearedAll = false;
    bool saved = true;
    bool writable = true;
};

// The store the game uses; the runner opens it at start-up.
class Preferences {
public:
    static void Use(PreferenceStore* store);
    static PreferenceStore& Store();

    static int GetInt(std::string_view key, int fallback = 0) { return Store().GetInt(key, fallback); }
    static float GetFloat(std::string_view key, float fallback = 0) { return Store().GetFloat(key, fallback); }
    static std::string GetString(std::string_view key, std::string_view fallback = {}) {
        return Store().GetString(key, fallback);
    }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static bool Has(std::string_view key) { return Store().Has(key); }
    static void Delete(std::string_view key) { Store().Delete(key); }
};

}  // namespace platform
