/*
 * Registers a panel and indexes the controls below it by object name, one pass per control type;
 * GetControl finds nothing until Awake has run.
 */
#include "framework/BasePanel.hpp"

#include "engine/SceneObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Toggle.hpp"
#include "framework/UIManager.hpp"

namespace tovi {

template <class T>
void BasePanel::FindChildrenControl() {
    std::vector<T*> found;
    object().GetComponentsInChildren(found);
    for (T* control : found) {
        // Controls sharing a name are appended in pass order: an object "Play" with a Button and
        // an Image yields both, Button first.
        controlDic[control->object().name()].emplace_back(*control);
    }
}

void BasePanel::Awake() {
    UIManager::Instance().RegisterPanel(*this);
    FindChildrenControl<ui::Button>();
    FindChildrenControl<ui::Image>();
    FindChildrenControl<ui::Text>();
    FindChildrenControl<ui::Toggle>();
    FindChildrenControl<ui::ScrollRect>();
    FindChildrenControl<ui::Slider>();
}

void BasePanel::ShowMe() {
    object().SetActive(true);
}

void BasePanel::HideMe() {
    object().SetActive(false);
}

} // namespace tovi
