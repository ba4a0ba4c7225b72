#pragma once
// The warning log. Every entry goes to standard error and to a bounded in-memory list that
// tests read. Safe to call from any thread.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level = LogLevel::Warning;
    std::string message;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);

    // Entries kept since start-up or the last Clear (the newest 4096).
    static std::vector<LogEntry> Entries();
    static int Count(LogLevel level);
    static void Clear();
    // Whether entries are also printed to standard error (on by default).
    static void SetEcho(bool echo);
};

}  // namespace platform
