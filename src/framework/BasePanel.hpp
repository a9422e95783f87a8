// Base of every menu screen: registers itself with UIManager under its object's name when it is
// created, and files the controls found on its active children by child name, so a panel finds
// its controls without scene references.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

class BasePanel : public Behaviour {
public:
    // Registers the panel, then collects its controls. Panels that override it call it first.
    void Awake() override;

    // The first control of type T among the children named controlName, or nullptr.
    template <class T>
    T* GetControl(std::string_view controlName) const {
        const auto entry = controlDic.find(controlName);
        if (entry == controlDic.end()) {
            return nullptr;
        }
        for (const Ref<Behaviour>& control : entry->second) {
            if (auto* match = dynamic_cast<T*>(control.get())) {
                return match;
            }
        }
        return nullptr;
    }

    // Activate / deactivate the panel's object; panels override them and call the base.
    virtual void ShowMe();
    virtual void HideMe();

protected:
    std::map<std::string, std::vector<Ref<Behaviour>>, std::less<>> controlDic;

private:
    template <class T>
    void FindChildrenControl();
};

} // namespace tovi
