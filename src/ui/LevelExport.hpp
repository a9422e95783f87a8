// Passing a level on: a level folder (a pack, or a level that came from an archive) written to
// one .pez archive that any import reads back as the same level.
#pragma once

#include "engine/Error.hpp"
#include "ui/LevelDetails.hpp"
#include "ui/LevelLibrary.hpp"

#include <filesystem>
#include <string>

namespace tovi {

// The info.yml an export carries: what the menu shows of the level (title, composer, charter,
// level text, a pack's tags), the files it plays (chart, a pack's music, the illustration) named
// inside the folder, and what a pack says of its play (offset, preview, aspect ratio, background
// dim, line length, hold cover).
std::string ExportedPackInfo(const LevelEntry& entry, const LevelDetails& details);

// Writes the level folder to the archive `target`: the level's files at the archive's root (its
// folders kept), with the info.yml above in place of its own pack info. Only the folder's own
// plain files go in: symbolic links, special files and hidden files (a name starting with a dot)
// are left out, so nothing from outside the folder is ever written. Raises FileError for a
// level that cannot be played or an archive that cannot be written (the target is then as it
// was).
void ExportLevel(const std::filesystem::path& levelFolder, const std::filesystem::path& target);

} // namespace tovi
