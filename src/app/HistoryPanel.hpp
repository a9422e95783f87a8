// The history panel's authored layout, over the menu.
#pragma once

namespace tovi {

class SceneObject;

// Builds the panel "History" under root; it starts hidden.
void BuildHistoryPanel(SceneObject& root);

} // namespace tovi
