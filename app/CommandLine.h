#pragma once
// The devezer command line.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace devezer {

struct CommandLine {
    platform::EngineOptions options;
    bool help = false;
};

// Parses the arguments after the program name. Throws std::invalid_argument with a message
// naming the bad argument.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
const char* Usage();

}  // namespace devezer
