// Base of the program's own exceptions: a message plus the name of its kind, so the places that
// show an error to the player can print both ("Chart read error : " + kind + message), and an
// optional detail: the finer cause, which the command line prints under the message.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tovi {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::string detail = {})
        : std::runtime_error(message), detail_(std::move(detail)) {}

    virtual std::string_view Kind() const noexcept = 0;

    // Empty when the message says it all.
    const std::string& Detail() const noexcept { return detail_; }

    // The full description: "Kind: message".
    std::string Describe() const { return std::string(Kind()) + ": " + what(); }

private:
    std::string detail_;
};

// A file or folder that could not be read or written.
class FileError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "FileError"; }
};

} // namespace tovi
