// The program's own look written out as a resource pack, for a pack maker to start from: its
// note pictures, hold atlases drawn at the size play shows them, the burst as a sheet of frames,
// its hit sounds and an info.yml giving every key.
#pragma once

#include <filesystem>

namespace tovi {

// Writes the pack into `folder`, which must not exist yet or be empty; its name is the folder's.
// The files are made beside it and put in place together. Raises FileError (nothing is left
// behind) when the folder holds anything or cannot be written.
void ExportOwnSkin(const std::filesystem::path& folder);

} // namespace tovi
