#pragma once
// Resources by path without extension ("Study/Lessons", "Interiors/BasinWalk"), searched in the
// hand-made asset folder and then in the generated one. A resource path never leaves its root:
// absolute paths and ".." segments are refused.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Errors.h"

namespace platform {

class Resources {
public:
    // The folders searched, in order. Set once by the runner (tests may set their own); a search
    // on another thread keeps the folders it began with.
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static std::vector<std::filesystem::path> Roots();

    // The file for a resource path: the path with one of the extensions (in order), else the
    // path as written, else any file of that stem. nullopt when nothing matches.
    static std::optional<std::filesystem::path> Locate(std::string_view path,
                                                       std::initializer_list<std::string_view> extensions = {});
    static bool Exists(std::string_view path);
    // UTF-8 text (a byte-order mark is dropped); nullopt when absent or unreadable.
    static std::optional<std::string> LoadText(std::string_view path);
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path);

    static bool IsSafePath(std::string_view path);
    static std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& file);

    // Runs a reader of the resource at `path` and returns what it returns; the data and format
    // errors it throws come out of the same kind, naming the resource: path + ": " + message.
    // A message that already begins with a resource path ("Character/Groom: …", from a reader
    // of another resource it reads in turn) is kept as it is.
    template <class Read>
    static decltype(auto) Reading(std::string_view path, Read&& read) {
        try {
            return read();
        } catch (const EndOfDataError& e) {
            throw EndOfDataError(Named(path, e.what()));
        } catch (const InvalidDataError& e) {
            throw InvalidDataError(Named(path, e.what()));
        } catch (const FormatError& e) {
            throw FormatError(Named(path, e.what()));
        }
    }
    static std::string Named(std::string_view path, std::string_view message);
};

}  // namespace platform
