/*
 * Carries a player's parsed options into a run. ApplyPlaySettings sets the shared state (data
 * folder, settings store, RunSettings::choices) and EndPlaySettings puts the choices back to their
 * defaults, so the two belong around a run. RunChoicesFor and LaunchRequestFor are plain
 * conversions that touch no shared state.
 */
#include "app/PlaySettings.hpp"

#include "engine/DataFolder.hpp"
#include "engine/prefs/Prefs.hpp"
#include "play/RunSettings.hpp"
#include "ui/SkinLibrary.hpp"

namespace tovi {

RunChoices RunChoicesFor(const PlayOptions& options) {
    RunChoices choices;
    if (options.keyboard) {
        choices.keyboardPlay = true;
    }
    // Either switch decides both toggles; the pair's rule turns both asked for into neither.
    if (options.autoplay || options.hyper) {
        choices.autoPlay = options.autoplay;
        choices.hyperMode = options.hyper;
    }
    choices.dspBuffer = options.dspBuffer;
    choices.skin = options.skin;
    return choices;
}

void ApplyPlaySettings(const PlayOptions& options) {
    if (options.dataDir) {
        // Has to come before the store is opened below, so that the store is the chosen folder's.
        DataFolder::Set(*options.dataDir);
    }
    Prefs::UseFile();
    if (options.skin && *options.skin != kDefaultSkin) {
        // Called for its exception alone: a skin that cannot be used raises here, before the run's
        // choices are replaced.
        UsableSkin(SkinsFolder(), *options.skin);
    }
    RunSettings::choices = RunChoicesFor(options);
}

void EndPlaySettings() {
    RunSettings::choices = {};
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
    request.preview = options.preview;
    request.startAt = options.startAt;
    request.startPaused = options.startPaused;
    if (options.levelFolder) {
        request.levelFolder = *options.levelFolder;
    }
    return request;
}

} // namespace tovi
