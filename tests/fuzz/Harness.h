#pragma once
// Shared by the harnesses: a reader is run on the fuzzer's bytes, the errors it documents for
// bad data are the expected answer, and anything else (a crash, an abort, undefined behaviour
// under the sanitizers, an error of another kind) escapes to the fuzzer as a fault.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/core/Errors.h"

#define DEVEZER_FUZZ_ENTRY extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)

namespace devezer::fuzz {

inline std::span<const std::uint8_t> Bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Runs read(); the platform's data and format errors, and the error types given, are the
// expected answer to bad bytes and are swallowed.
template <class Read>
void Guard(Read& read) {
    try {
        read();
    } catch (const platform::InvalidDataError&) {
    } catch (const platform::FormatError&) {
    }
}

template <class First, class... Rest, class Read>
void Guard(Read& read) {
    try {
        Guard<Rest...>(read);
    } catch (const First&) {
    }
}

template <class... Expected, class Read>
int Expect(Read&& read) {
    Guard<Expected...>(read);
    return 0;
}

}  // namespace devezer::fuzz
