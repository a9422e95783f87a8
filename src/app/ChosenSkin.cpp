/*
 * Finds a skin by name, reads its pack and remembers the result between plays. ChosenSkinLook asks
 * LoadSkinLook for the skin in the run's settings, falls back to the program's own look on an
 * Error, and records what it gave for WornSkinLook. The state lives in three function statics
 * without a lock: the last pack read, the look last worn and the last complaint shown.
 */
#include "app/ChosenSkin.hpp"

#include "engine/Log.hpp"
#include "play/RunSettings.hpp"
#include "ui/ResourcePack.hpp"
#include "ui/SkinLibrary.hpp"
#include "util/ShortMessage.hpp"

#include <filesystem>
#include <set>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// What tells a pack's files apart from the ones read before: every file's name, size and time.
std::string PackStamp(const fs::path& path) {
    std::string stamp;
    const auto add = [&stamp](const fs::path& file) {
        // With an error code, a file that cannot be examined does not throw here.
        std::error_code error;
        stamp += file.filename().string();
        stamp += ' ' + std::to_string(fs::file_size(file, error)) + ' ' +
                 std::to_string(fs::last_write_time(file, error).time_since_epoch().count()) + '\n';
    };
    std::error_code error;
    if (!fs::is_directory(path, error)) {
        add(path);
        return stamp;
    }
    // Folder iteration has no fixed order; sorting gives unchanged files the same stamp each time.
    std::set<fs::path> files;
    for (fs::recursive_directory_iterator entry(path, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        files.insert(entry->path());
    }
    for (const fs::path& file : files) {
        add(file);
    }
    return stamp;
}

// One remembered pack; reading another replaces it.
struct Worn {
    fs::path path;
    std::string stamp;
    SkinLookPtr look;
};

Worn& LastRead() {
    static Worn worn;
    return worn;
}

SkinLookPtr& LastWorn() {
    static SkinLookPtr worn;
    return worn;
}

// The last reason given for a skin that cannot be used, so it is told once, not every play.
std::string& LastTold() {
    static std::string told;
    return told;
}

} // namespace

SkinLookPtr LoadSkinLook(std::string_view name) {
    if (name.empty() || name == kDefaultSkin) {
        return OwnSkinLook();
    }
    const SkinEntry entry = UsableSkin(SkinsFolder(), name);
    Worn& last = LastRead();
    std::string stamp = PackStamp(entry.path);
    if (last.look && last.path == entry.path && last.stamp == stamp && last.look->name == name) {
        return last.look;
    }
    try {
        // The new value is complete before it is assigned, so a pack that fails to load leaves the
        // remembered one intact.
        last = {entry.path, std::move(stamp), MakeSkinLook(LoadResourcePack(entry.path))};
    } catch (const Error& e) {
        throw ResourcePackError("ResourcePack: the skin " + std::string(name) +
                                " cannot be used: " + e.what());
    }
    for (const std::string& warning : last.look->warnings) {
        Log::Warning("Skin " + std::string(name) + ": " + warning);
    }
    return last.look;
}

SkinLookPtr ChosenSkinLook() {
    const std::string name = RunSettings::ForPlay().resourcePack;
    try {
        LastWorn() = LoadSkinLook(name);
        // Forgetting the complaint after a success lets the same failure be shown again later.
        LastTold().clear();
    } catch (const Error& e) {
        const std::string message = std::string(e.what()) + "; playing with the program's own look";
        Log::Warning(message);
        if (LastTold() != message) {
            Utils::AndroidToastStringShow(message);
            LastTold() = message;
        }
        LastWorn() = OwnSkinLook();
    }
    return LastWorn();
}

SkinLookPtr WornSkinLook() {
    return LastWorn() ? LastWorn() : OwnSkinLook();
}

} // namespace tovi
