// Writing a zip archive whole or not at all: it is built beside its target under a temporary
// name that says which process builds it (so what a killed export leaves is cleared by the next
// one into that folder), flushed, and renamed over the target once complete.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

struct ZipWriteEntry {
    // The entry's name in the archive, folders separated by "/".
    std::string name;
    // The regular file whose bytes it holds, or, when absent, `bytes`.
    std::optional<std::filesystem::path> file;
    std::string bytes;
};

// Writes the entries, in order, to the archive `target`. A target that exists and is not a
// regular file (a folder, a FIFO) is refused; a link at the target is replaced, never written
// through. Raises FileError naming the target; the target is then as it was.
void WriteZipArchive(const std::filesystem::path& target, const std::vector<ZipWriteEntry>& entries);

} // namespace tovi
