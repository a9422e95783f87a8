// Writing a file so that it is replaced whole or not at all, and nothing but it is touched: the
// bytes go to a new file made exclusively in the target's folder (never through a link), are
// flushed to the disk, and the new file is renamed over the target. A target that exists and is
// not a regular file (a folder, a FIFO, a device) is refused, as is a link that leads to one; a
// link to a regular file has that file replaced.
//
//     OutputFile file(path);          // FileError: "cannot write PATH: it is a folder"
//     file.Write(bytes);
//     file.Commit();                  // until then the target is as it was
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

class OutputFile {
public:
    // Raises FileError naming the target when it cannot be written or is not a regular file.
    explicit OutputFile(const std::filesystem::path& target);
    // Removes the new file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Open for writing (and seeking) until Commit; for libraries that write through one.
    int descriptor() const { return descriptor_; }
    // The path as given, for messages.
    const std::filesystem::path& target() const { return target_; }

    // Raises FileError when the bytes cannot all be written.
    void Write(std::string_view bytes);
    // Flushes the new file and renames it over the target. Raises FileError when that fails;
    // the target is then as it was.
    void Commit();

private:
    [[noreturn]] void Fail(const std::string& reason) const;
    void Discard() noexcept;

    std::filesystem::path target_;
    // Where the rename goes: the target, or the file its link leads to.
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    int descriptor_{-1};
};

// Why `path` cannot be written as a file ("it is a folder", "it is a FIFO (named pipe)", "it is
// a symbolic link that leads nowhere", ...); nothing when it is absent, a regular file or a link
// to one.
std::optional<std::string> WhyNotARegularFile(const std::filesystem::path& path);

// The whole of `bytes` into `target` through an OutputFile.
void WriteFileWhole(const std::filesystem::path& target, std::string_view bytes);

// The temporary an OutputFile writes to is named ".tovi-output-PID-START-RANDOM.NAME.part" beside
// its target NAME, after the process that writes it (see ProcessOwnedNames.hpp).
inline constexpr std::string_view kOutputFilePrefix = ".tovi-output-";

// Removes from `folder` the temporaries that OutputFiles of processes that have ended left behind
// (a killed render); those of running processes stay. Returns how many went.
size_t RemoveOutputLeftovers(const std::filesystem::path& folder);

// Renames `from` to `to` only when nothing is at `to` (not even a dangling link): false, with
// nothing moved, when something is. Raises FileError for any other failure.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace tovi
