// Whole-file reads with the program's error messages.
#pragma once

#include "engine/Error.hpp"
#include "engine/InputFile.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

// A file over the size its kind may have, refused before it is read whole.
class FileTooLargeError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "FileTooLargeError"; }
};

// The most a read takes: `bytes`, and what the file is, for the message ("a chart file").
struct ReadLimit {
    uintmax_t bytes{0};
    std::string_view what;
};

// Spare room a limited read leaves after the bytes it returns (zeroed): the JSON parser reads
// ahead of a text in blocks of up to this many bytes, and reads a text with that room in place.
inline constexpr size_t kReadAheadBytes = 64;

// The file's bytes; raises FileError naming the path when it cannot be read or is no regular file
// (a FIFO, a device: see InputFile).
std::string ReadAllBytes(const std::filesystem::path& path);
// The same for a file from outside: a file larger than the limit raises FileTooLargeError before
// it is read, and one that grows past the limit while it is read stops there.
std::string ReadAllBytes(const std::filesystem::path& path, const ReadLimit& limit);

// The file as UTF-8 text: a UTF-8 byte-order mark is dropped and UTF-16 text with a byte-order
// mark is converted, so the text never starts with a mark.
std::string ReadAllText(const std::filesystem::path& path);
std::string ReadAllText(const std::filesystem::path& path, const ReadLimit& limit);

// The decoding step of ReadAllText, on bytes already in memory.
std::string DecodeText(std::string bytes);

// A regular file from outside read in pieces, from its start as often as asked: the bytes
// ReadAllBytes(path, limit) gives, without holding them whole.
class FilePieces {
public:
    // Raises what ReadAllBytes(path, limit) raises before it reads.
    FilePieces(const std::filesystem::path& path, const ReadLimit& limit);

    // Back to the first byte.
    void Rewind();
    // The next bytes into `into`, as many as fit unless the file ends first; 0 at its end.
    // Raises FileTooLargeError past the limit, FileError when reading fails or when the file
    // is not the same length as at its first read.
    size_t Read(char* into, size_t room);

private:
    std::filesystem::path path_;
    ReadLimit limit_;
    InputFile file_;
    uintmax_t read_{0};
    bool ended_{false};
    // The length found by the first read to its end.
    std::optional<uintmax_t> length_;
};

} // namespace tovi
