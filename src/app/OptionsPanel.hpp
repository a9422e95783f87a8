// The settings panel's authored layout, over the menu.
#pragma once

namespace tovi {

class SceneObject;

// Builds the panel "Options" under root; it starts hidden.
void BuildOptionsPanel(SceneObject& root);

} // namespace tovi
