#pragma once
// Error types that carry the exact message the game shows or logs.
#include <stdexcept>
#include <string>

namespace platform {

// Required data is missing, malformed or inconsistent ("Expected BAS1", "Voice word order").
class InvalidDataError : public std::runtime_error {
public:
    explicit InvalidDataError(const std::string& message) : std::runtime_error(message) {}
};

// A text or number could not be parsed in the format it must have.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

// A reader was asked for more bytes than its buffer holds.
class EndOfDataError : public InvalidDataError {
public:
    explicit EndOfDataError(const std::string& message = "Unexpected end of data") : InvalidDataError(message) {}
};

}  // namespace platform
