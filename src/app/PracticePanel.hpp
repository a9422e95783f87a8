// The practice panel's authored layout, over the menu.
#pragma once

namespace tovi {

class SceneObject;

// Builds the panel "Practice" under root; it starts hidden.
void BuildPracticePanel(SceneObject& root);

} // namespace tovi
