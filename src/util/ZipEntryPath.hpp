// Where an entry of an archive goes, read from its name: the folders to make below the target
// and the file to write, with backslashes taken as separators. A name that would leave the
// target is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovi {

struct ZipEntryPath {
    // The name with every backslash turned into "/", for messages.
    std::string text;
    // Outermost first; "." and empty segments are left out.
    std::vector<std::string> folders;
    // Empty for an entry that only makes folders (its name ends with a separator).
    std::string file;
};

// Raises FileError for an absolute name or one with a ".." segment.
ZipEntryPath ParseZipEntryName(std::string_view name);

} // namespace tovi
