// Base of the program's own exceptions: a message plus the name of its kind, so the places that
// show an error to the player can print both ("Chart read error : " + kind + message).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tovi {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    virtual std::string_view Kind() const noexcept = 0;

    // The full description: "Kind: message".
    std::string Describe() const { return std::string(Kind()) + ": " + what(); }
};

// A file or folder that could not be read or written.
class FileError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "FileError"; }
};

} // namespace tovi
