// FIXME: Stand-in until zip extraction and import land.
#pragma once

#include <filesystem>

namespace tovi {

void UnpackDroppedArchives(const std::filesystem::path& resources);
std::filesystem::path MoveFolderIntoLibrary(const std::filesystem::path& folder,
                                            const std::filesystem::path& resources);
std::filesystem::path ImportIntoLibrary(const std::filesystem::path& source, const std::filesystem::path& resources);

} // namespace tovi
