/*
 * Tells the first opening of the menu scene from later ones by the static isLuanched, while first_
 * marks the one launcher whose Start may call onFirstLaunch.
 */
#include "ui/GameLauncher.hpp"

#include "engine/SceneObject.hpp"
#include "framework/UIManager.hpp"

namespace tovi {

void GameLauncher::Awake() {
    if (!isLuanched) {
        isLuanched = true;
        first_ = true;
        UIManager::Instance();
        return;
    }
    ++returns;
    UIManager::Instance().ShowPanel("Menu");
    if (SceneObject* fresh = SceneObject::Find("UIRoot"); fresh != nullptr && !fresh->IsDestroying()) {
        Destroy(*fresh);
    }
}

void GameLauncher::Start() {
    if (first_ && onFirstLaunch) {
        onFirstLaunch();
    }
}

} // namespace tovi
