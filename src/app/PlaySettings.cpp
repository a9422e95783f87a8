#include "app/PlaySettings.hpp"

#include "engine/DataFolder.hpp"
#include "engine/prefs/Prefs.hpp"

namespace tovi {

void ApplyPlaySettings(const PlayOptions& options) {
    if (options.dataDir) {
        DataFolder::Set(*options.dataDir);
    }
    Prefs::UseFile();
    if (options.autoplay) {
        Prefs::OverrideInt("AutoPlay", 1);
    }
    // Hyper mode is judged by a player, never by autoplay.
    if (options.hyper) {
        Prefs::OverrideInt("HyperMode", 1);
        Prefs::OverrideInt("AutoPlay", 0);
    }
}

LaunchRequest LaunchRequestFor(const PlayOptions& options) {
    LaunchRequest request;
    request.builtin = options.builtin;
    if (options.levelFolder) {
        request.levelFolder = *options.levelFolder;
    }
    return request;
}

} // namespace tovi
