#include "platform/io/Device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/core/Application.h"

namespace platform {

namespace {
struct DeviceState {
    int width = 1280, height = 720;
    float dpi = 96;
    GraphicsCaps graphics;
    int sleepTimeout = -2;
    int apiLevel = 0;
};
DeviceState& State() {
    static DeviceState s;
    return s;
}
}  // namespace

int Device::SystemMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
}

int Device::ProcessorCount() {
    const unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<int>(n) : 1;
}

std::string Device::OperatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "unknown";
    return std::string(u.sysname) + " " + u.release;
}

int Device::ApiLevel() { return State().apiLevel; }
void Device::SetApiLevel(int level) { State().apiLevel = level; }

const std::string& Device::AppVersion() { return Application::Version(); }

std::string Device::UserPicturesFolder() {
    namespace fs = std::filesystem;
    if (const char* home = std::getenv("HOME"); home && *home) {
        const fs::path pictures = fs::path(home) / "Pictures";
        return pictures.string();
    }
    return (fs::temp_directory_path() / "Pictures").string();
}

int Device::ScreenWidth() { return State().width; }
int Device::ScreenHeight() { return State().height; }
float Device::Dpi() { return State().dpi; }
void Device::SetScreen(int width, int height, float dpi) {
    State().width = width;
    State().height = height;
    State().dpi = dpi;
}

const GraphicsCaps& Device::Graphics() { return State().graphics; }
void Device::SetGraphics(const GraphicsCaps& caps) { State().graphics = caps; }
int Device::SleepTimeout() { return State().sleepTimeout; }
void Device::SetSleepTimeout(int value) { State().sleepTimeout = value; }

}  // namespace platform
