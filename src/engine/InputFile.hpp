// Opening a file from outside for reading. A FIFO without a writer, or a device, would make a
// plain open or read wait for ever, so the file is opened without blocking and refused unless it
// is a regular file (a link to one counts), with a message naming it. Every reader of a file the
// program did not make itself opens it here: charts, line and info files, pictures, music,
// touch scripts, replays, and what level folders add (effects, shaders, videos, skins).
//
//     InputFile file(path);           // FileError: "cannot read PATH: it is a FIFO (named pipe)"
//     file.Read(buffer, room);
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace tovi {

class InputFile {
public:
    // Raises FileError naming the path when it is absent, cannot be opened or is no regular file.
    explicit InputFile(const std::filesystem::path& path);
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Open for reading (and seeking); for libraries that read through one.
    int descriptor() const { return descriptor_; }
    const std::filesystem::path& path() const { return path_; }
    // The size the file had when it was opened.
    uintmax_t size() const { return size_; }

    // The next bytes into `into`, as many as fit unless the file ends first; 0 at its end.
    // Raises FileError naming the path when reading fails.
    size_t Read(char* into, size_t room);
    // Back to the first byte.
    void Rewind();

private:
    std::filesystem::path path_;
    int descriptor_{-1};
    uintmax_t size_{0};
};

// What a node other than a regular file is, for messages: "it is a folder", "it is a FIFO (named
// pipe)", "it is a character device", ...
std::string NodeKind(mode_t mode);

} // namespace tovi
