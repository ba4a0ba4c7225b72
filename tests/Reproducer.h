#pragma once
// The bytes of a file that once broke a reader, kept under tests/fuzz/reproducers (the folder of
// the reader's harness, then the file): empty when it is not there.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace devezer::testing {

inline std::vector<std::uint8_t> Reproducer(std::string_view path) {
    std::ifstream in(std::filesystem::path(DEVEZER_SOURCE_DIR) / "tests/fuzz/reproducers" / path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace devezer::testing
