// The folder name a pack with its files at the root is given: its title, made safe to be one
// name in the library on any file system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

// The title as one folder name: separators, characters other systems forbid and control
// characters become "_", surrounding spaces and leading or trailing dots go (a leading dot would
// hide the level), and it is cut to at most kMaxFolderNameBytes at a character boundary. Nothing
// when no name is left.
std::optional<std::string> SafeFolderName(std::string_view title);

// The safe name of the title in the folder's pack info; nothing without a pack, a title, or a
// readable info file. The folder is a temporary one an archive was unpacked into: a warning about
// the info file names the archive instead.
std::optional<std::string> PackFolderName(const std::filesystem::path& folder,
                                          const std::filesystem::path& archive);

inline constexpr size_t kMaxFolderNameBytes = 200;

} // namespace tovi
