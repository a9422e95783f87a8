// The panel registry: every registered panel lives under the persistent UI root and is shown or
// hidden by its object's name. A panel that a reloaded scene brings again is destroyed with its
// container, so the first copies stay the only ones.
#pragma once

#include "engine/Error.hpp"
#include "engine/Object.hpp"
#include "framework/BasePanel.hpp"
#include "framework/Singleton.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tovi {

class SceneObject;

enum class E_UI_Layer { Bot = 0, Mit = 1, Top = 2 };

// The scene where the panel registry is first used has no object named "UIRoot".
class UIRootError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "UIRootError"; }
};

class UIManager : public Singleton<UIManager> {
public:
    // Adopts the active object named "UIRoot": renamed "UI_Root" and made persistent. Raises
    // UIRootError when there is none.
    UIManager();

    void RegisterPanel(BasePanel& panel);
    // A name that is not registered does nothing.
    void ShowPanel(std::string_view panelName);
    void HidePanel(std::string_view panelName);
    // ShowMe, then the callback with the panel as a T (nullptr when it is not one); the layer is
    // not used.
    template <class T>
    void ShowPanel(std::string_view panelName, E_UI_Layer layer, const std::function<void(T*)>& callback) {
        (void)layer;
        BasePanel* panel = GetPanel(panelName);
        if (panel == nullptr) {
            return;
        }
        panel->ShowMe();
        if (callback) {
            callback(dynamic_cast<T*>(panel));
        }
    }
    void HideAllPanels();

    // The registered panel, or nullptr (also when its object has been destroyed).
    BasePanel* GetPanel(std::string_view panelName) const;
    SceneObject* UIRoot() const { return uiRoot_.get(); }

    std::map<std::string, Ref<BasePanel>, std::less<>> panelDic;

private:
    Ref<SceneObject> uiRoot_;
};

} // namespace tovi
