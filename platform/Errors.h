#pragma once
#include <stdexcept>
#include <string>

namespace platform {

// A failure that the original toolkit would raise as a run-time error
// (read past the end of a file, an unwritable file, ...). Window code that
// traps errors catches this type; everywhere else it is a fault.
class RuntimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when a text holds a character that code page 932 cannot hold.
class EncodingError : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

}  // namespace platform
