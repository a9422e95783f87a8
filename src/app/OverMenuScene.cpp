// The result scene, loaded on top of the play scene when a level ends.
#include "app/Scenes.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "play/OverUI.hpp"

namespace tovi {

void BuildOverMenu() {
    SceneObject& root = SceneObject::Create("OverUI");
    root.AddComponent<ui::Canvas>().sortingOrder = 10;
    root.AddComponent<OverUI>();
}

} // namespace tovi
