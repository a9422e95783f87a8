// The update-log panel's authored layout, over the menu.
#pragma once

namespace tovi {

class SceneObject;

// Builds the panel "UpdateLog" under root; it starts hidden.
void BuildUpdateLogPanel(SceneObject& root);

} // namespace tovi
