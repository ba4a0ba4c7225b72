#include "platform/io/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

namespace platform {

namespace {
bool headlessMode = false;
std::string lastOpened;

// The next code point of UTF-8 text, or -1 for a byte sequence that is not UTF-8 (overlong,
// cut short, a surrogate, past U+10FFFF).
long NextCodePoint(std::string_view s, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    const int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || at + static_cast<std::size_t>(extra) > s.size()) return -1;
    long c = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((byte(at) & 0xC0) != 0x80) return -1;
        c = (c << 6) | (byte(at++) & 0x3F);
    }
    constexpr long least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    return c;
}

// Characters that change what a reader sees of an address without being part of it: controls
// (C0, DEL and C1), white space and invisible breaks, the marks, embeddings, overrides and
// isolates of bidirectional text, the combining grapheme joiner, the Mongolian vowel separator
// and the tag characters.
bool Hidden(long c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x034F || c == 0x061C || c == 0x1680 ||
           c == 0x180E || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE007F);
}

std::string CodePointName(long c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(c));
    return name;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

std::string Browser::Refusal(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return "it is not an http or https address";
    if (rest.empty() || rest.front() == '/' || rest.front() == '-') return "it names no host after its scheme";
    for (std::size_t at = 0; at < url.size();) {
        const std::size_t start = at;
        const long c = NextCodePoint(url, at);
        if (c < 0) return "it is not valid UTF-8 (at byte " + std::to_string(start) + ")";
        if (Hidden(c))
            return "it holds " + CodePointName(c) + " at byte " + std::to_string(start) +
                   ", a space, control or invisible character that changes how it reads";
    }
    return {};
}

bool Browser::IsOpenableUrl(std::string_view url) { return Refusal(url).empty(); }

void Browser::SetHeadless(bool headless) { headlessMode = headless; }
const std::string& Browser::LastOpened() { return lastOpened; }

bool Browser::Open(std::string_view url) {
    if (const std::string why = Refusal(url); !why.empty()) {
        // The address itself is not written out: what it holds may change how the log reads.
        Log::Warning("Refused to open an address: " + why + ".");
        return false;
    }
    lastOpened = std::string(url);
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (headlessMode || ((!display || !*display) && (!wayland || !*wayland))) {
        Log::Info("Open in a browser: " + lastOpened);
        return true;
    }
    std::string program = "xdg-open";
    std::string argument = lastOpened;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("No browser could be started for " + lastOpened);
        return false;
    }
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace platform
