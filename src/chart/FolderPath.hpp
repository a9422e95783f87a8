// File names that a chart supplies (line pictures, the illustration) are joined to the level
// folder only when they stay inside it: an absolute name, or one that climbs out through "..",
// is refused, so a chart cannot make the program open files elsewhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

// Whether `name` is a relative path that never climbs above its starting folder.
bool StaysInsideFolder(std::string_view name);

// Whether `path`, with every link on the way followed, lies inside `folder` (and is not the folder
// itself); false when either cannot be resolved.
bool ResolvesInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

// folder + separator + name when the name stays inside the folder, otherwise nothing and a log
// warning naming `what` ("line picture", "illustration").
std::optional<std::string> PathInsideFolder(std::string_view folder, std::string_view separator,
                                            std::string_view name, std::string_view what);

} // namespace tovi
