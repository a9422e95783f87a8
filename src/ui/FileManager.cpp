/*
 * Asks the setting table for the library folder on each call.
 */
#include "ui/FileManager.hpp"

#include "util/SettingTable.hpp"

namespace tovi {

std::string FileManager::ResourcesPath() {
    return ReadSetting(&SettingsSnapshot::resourcesPath);
}

} // namespace tovi
