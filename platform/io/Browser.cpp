#include "platform/io/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

namespace platform {

namespace {
bool headlessMode = false;
std::string lastOpened;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

bool Browser::IsOpenableUrl(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == '-') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

void Browser::SetHeadless(bool headless) { headlessMode = headless; }
const std::string& Browser::LastOpened() { return lastOpened; }

bool Browser::Open(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Refused to open an address that is not http or https.");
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
