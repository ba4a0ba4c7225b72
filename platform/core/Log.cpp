#include "platform/core/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace platform {

namespace {
constexpr std::size_t kKeep = 4096;

struct LogState {
    std::mutex mutex;
    std::deque<LogEntry> entries;
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.echo) {
        const char* tag = level == LogLevel::Info ? "info" : (level == LogLevel::Warning ? "warning" : "error");
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
    }
    s.entries.push_back({level, std::string(message)});
    if (s.entries.size() > kKeep) s.entries.pop_front();
}
}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

std::vector<LogEntry> Log::Entries() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return {s.entries.begin(), s.entries.end()};
}

int Log::Count(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int n = 0;
    for (const LogEntry& e : s.entries) n += e.level == level;
    return n;
}

void Log::Clear() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

void Log::SetEcho(bool echo) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

}  // namespace platform
