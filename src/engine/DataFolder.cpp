/*
 * Chooses the data folder once, from the environment or from Set, and remembers it for later
 * calls.
 */
#include "engine/DataFolder.hpp"

#include "engine/Error.hpp"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace tovi {
namespace {

std::optional<std::filesystem::path> g_folder;

std::filesystem::path DefaultFolder() {
    // Only an absolute path is accepted; an empty or relative value falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "ToviPlayer";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "ToviPlayer";
    }
    return std::filesystem::current_path() / "ToviPlayer-data";
}

} // namespace

std::filesystem::path DataFolder::Where() {
    // The environment is read only while no folder is set, so later changes to it are ignored.
    if (!g_folder) {
        g_folder = DefaultFolder();
    }
    return *g_folder;
}

std::filesystem::path DataFolder::Path() {
    Where();
    std::error_code ec;
    // Runs on every call, so a folder removed meanwhile is made again; an existing one is no
    // error.
    std::filesystem::create_directories(*g_folder, ec);
    if (ec) {
        throw FileError("cannot create the data folder " + g_folder->string() + ": " + ec.message());
    }
    return *g_folder;
}

void DataFolder::Set(std::filesystem::path folder) {
    g_folder = std::move(folder);
}

} // namespace tovi
