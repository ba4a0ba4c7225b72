// The quilt contact map ("Interiors/Duvet"), read against a quilt of as many vertices as the file
// names (at most 65,536, all at the origin, so that the rest check can pass).
#include <stdexcept>
#include <vector>

#include "clothing/BeddingFiles.h"
#include "tests/fuzz/Harness.h"

DEVEZER_FUZZ_ENTRY {
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < 4 && i < size; ++i) count |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    const std::vector<platform::Vector3> rest(count <= 65536 ? count : 0);
    return devezer::fuzz::Expect<std::overflow_error>(
        [&] { devezer::ReadQuiltMap(devezer::fuzz::Bytes(data, size), rest); });
}
