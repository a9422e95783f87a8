#include "play/PlayRequest.hpp"

#include "engine/SceneManager.hpp"
#include "play/LevelInfo.hpp"
#include "play/RunSettings.hpp"

namespace tovi {

const PackInfo* PlayRequest::pack() const {
    return level != nullptr && level->pack ? &*level->pack : nullptr;
}

void PlayRequest::SettleChoices() {
    if (preview) {
        autoPlay = true;
        hyper = false;
        keyboard = false;
        return;
    }
    // Hyper mode is judged by a player, never by autoplay.
    if (autoPlay && hyper) {
        autoPlay = false;
        hyper = false;
    }
}

PlayRequest StoredPlayRequest(std::shared_ptr<const LevelInfo> level) {
    PlayRequest request;
    request.level = std::move(level);
    request.settings = RunSettings::ForPlay();
    request.autoPlay = request.settings.autoPlay;
    request.hyper = request.settings.hyperMode;
    request.keyboard = request.settings.keyboardPlay;
    request.SettleChoices();
    return request;
}

void StartPlayScene(PlayRequest request) {
    // A single load of the play scene also drops the result scene loaded on top of it.
    SceneManager::LoadSceneAsync("GamePlay", LoadSceneMode::Single, std::move(request));
}

} // namespace tovi
