/*
 * Picks the level library's folder: a stored setting is returned as it is, and the default serves
 * only when none is stored.
 */
#include "ui/FileManager.hpp"

#include "engine/DataFolder.hpp"
#include "engine/prefs/Prefs.hpp"

namespace tovi {

std::string FileManager::DefaultResourcesPath() {
    return (DataFolder::Path() / "Tracks").string();
}

std::string FileManager::ResourcesPath() {
    if (Prefs::HasKey("ResourcesPath")) {
        return Prefs::GetString("ResourcesPath");
    }
    return DefaultResourcesPath();
}

} // namespace tovi
