#include "app/PlaySettings.hpp"

#include "app/ChosenSkin.hpp"
#include "engine/DataFolder.hpp"
#include "engine/prefs/Prefs.hpp"
#include "ui/SkinLibrary.hpp"

namespace tovi {

void ApplyPlaySettings(const PlayOptions& options) {
    if (options.dataDir) {
        DataFolder::Set(*options.dataDir);
    }
    Prefs::UseFile();
    if (options.keyboard) {
        Prefs::OverrideInt("KeyboardPlay", 1);
    }
    if (options.skin) {
        if (*options.skin != kDefaultSkin) {
            UsableSkin(SkinsFolder(), *options.skin);
        }
        Prefs::OverrideString(kSkinSetting, *options.skin);
    }
    // Hyper mode is judged by a player, never by autoplay: both together are neither.
    if (options.autoplay && options.hyper) {
        Prefs::OverrideInt("AutoPlay", 0);
        Prefs::OverrideInt("HyperMode", 0);
    } else if (options.autoplay) {
        Prefs::OverrideInt("AutoPlay", 1);
    } else if (options.hyper) {
        Prefs::OverrideInt("HyperMode", 1);
        Prefs::OverrideInt("AutoPlay", 0);
    }
}

std::string PlaySettingsNotice(const PlayOptions& options) {
    if (options.autoplay && options.hyper) {
        return "toviplayer: --autoplay and --hyper together turn both off (hyper mode is never played by "
               "autoplay); playing with neither\n";
    }
    return {};
}

LaunchRequest LaunchRequestFor(const PlayOptions& options) {
    LaunchRequest request;
    request.builtin = options.builtin;
    request.practice = options.practice;
    if (options.levelFolder) {
        request.levelFolder = *options.levelFolder;
    }
    return request;
}

} // namespace tovi
