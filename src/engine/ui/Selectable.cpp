/*
 * Decides whether a control may react, from its own state and the canvas groups above it.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/SceneObject.hpp"
#include "engine/ui/CanvasGroup.hpp"

namespace tovi::ui {

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) {
        return false;
    }
    // Starts at the control's own object, so a group there counts too.
    for (const SceneObject* at = &object(); at != nullptr; at = at->parent()) {
        if (const auto* group = at->GetComponent<CanvasGroup>(); group != nullptr && !group->interactable) {
            return false;
        }
    }
    return true;
}

} // namespace tovi::ui
