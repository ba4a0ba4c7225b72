#pragma once
// The whole generator: every file it makes, by path under the generated asset folder.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

using Outputs = std::map<std::string, std::vector<std::uint8_t>>;

// Builds everything in memory. Deterministic: the same bytes on every call.
Outputs GenerateAll();

}  // namespace assetgen
