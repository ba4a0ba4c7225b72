#pragma once
// Errors of the content loaders beyond the platform's data and format errors.
#include <stdexcept>
#include <string>

namespace devezer {

// A table lookup by key found no row: a lesson row missing for an index entry, a review case
// naming no index entry, a passage without its Russian row, a word cue without its phrase counts.
class MissingKeyError : public std::out_of_range {
public:
    explicit MissingKeyError(const std::string& message) : std::out_of_range(message) {}
};

// A running sum left the range of its byte (the Russian phrase ends of a word clock).
class OverflowError : public std::overflow_error {
public:
    explicit OverflowError(const std::string& message) : std::overflow_error(message) {}
};

}  // namespace devezer
