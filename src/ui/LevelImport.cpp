#include "ui/LevelImport.hpp"

#include "engine/Error.hpp"

namespace tovi {

void UnpackDroppedArchives(const std::filesystem::path&) {}

std::filesystem::path MoveFolderIntoLibrary(const std::filesystem::path& folder,
                                            const std::filesystem::path& resources) {
    const std::filesystem::path target = resources / folder.filename();
    std::filesystem::rename(folder, target);
    return target;
}

std::filesystem::path ImportIntoLibrary(const std::filesystem::path& source, const std::filesystem::path& resources) {
    const std::filesystem::path target = resources / source.filename();
    std::filesystem::copy(source, target, std::filesystem::copy_options::recursive);
    return target;
}

} // namespace tovi
