#pragma once
// Writing a generator's files into the generated asset folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace devezer::tools {

// Writes every file under `folder` by its resource path, each through a temporary file renamed
// into place. A file whose bytes have not changed is left alone, so its time stamp does not
// change either. Returns how many were written; throws std::runtime_error when one cannot be.
std::size_t WriteChangedFiles(const std::filesystem::path& folder,
                              const std::map<std::string, std::vector<std::uint8_t>>& files);

}  // namespace devezer::tools
