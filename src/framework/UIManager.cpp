/*
 * Maps object names to weakly held panels. Construction claims the root object, RegisterPanel
 * moves new panels under it, and the show and hide calls go through the map, skipping panels that
 * no longer exist.
 */
#include "framework/UIManager.hpp"

#include "engine/SceneObject.hpp"

namespace tovi {

UIManager::UIManager() {
    SceneObject* root = SceneObject::Find("UIRoot");
    if (root == nullptr) {
        throw UIRootError("the panel registry needs a scene object named \"UIRoot\"");
    }
    root->SetName("UI_Root");
    root->MarkPersistent();
    uiRoot_ = root;
}

void UIManager::RegisterPanel(BasePanel& panel) {
    SceneObject& object = panel.object();
    bool known = panelDic.contains(object.name());
    for (const auto& [name, registered] : panelDic) {
        // The name test alone would miss a panel stored under an earlier name of its object, so
        // identity is compared too.
        known = known || registered.Is(&panel);
    }
    if (known) {
        if (SceneObject* container = object.parent()) {
            Destroy(*container);
        }
        Destroy(object);
        return;
    }
    if (SceneObject* root = uiRoot_.get()) {
        object.SetParent(root, true);
    }
    // The key is the object's name at this moment; renaming the object later does not change the
    // name it is looked up by.
    panelDic.emplace(object.name(), Ref<BasePanel>(panel));
}

BasePanel* UIManager::GetPanel(std::string_view panelName) const {
    const auto entry = panelDic.find(panelName);
    return entry != panelDic.end() ? entry->second.get() : nullptr;
}

void UIManager::ShowPanel(std::string_view panelName) {
    if (BasePanel* panel = GetPanel(panelName)) {
        panel->ShowMe();
    }
}

void UIManager::HidePanel(std::string_view panelName) {
    if (BasePanel* panel = GetPanel(panelName)) {
        panel->HideMe();
    }
}

void UIManager::HideAllPanels() {
    for (const auto& [name, panel] : panelDic) {
        if (BasePanel* live = panel.get()) {
            live->HideMe();
        }
    }
}

} // namespace tovi
