// The player bar: a click slides it open or closed, an eighth (opening) or a sixteenth (closing)
// of the remaining way each frame, through a per-frame listener. Its state is kept for the
// program's run, so it shows as it was left whenever the menu comes back.
#pragma once

#include "engine/Callback.hpp"
#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

namespace tovi {

class PlayerBarCtrl final : public Behaviour {
public:
    // The bar is open (false when the program starts).
    static inline bool isOn{false};

    Ref<ui::RectTransform> rect;
    // Its length in characters sets how far the bar hides.
    Ref<ui::Text> text;

    // Re-applies the kept state: it flips isOn and then clicks.
    void Start() override;
    void OnDestroy() override;
    void Click();

    // The per-frame steps, public for tests.
    void Opening();
    void Closing();

private:
    Callback<void()> OpeningAction() { return Callback<void()>::Bind(this, &PlayerBarCtrl::Opening); }
    Callback<void()> ClosingAction() { return Callback<void()>::Bind(this, &PlayerBarCtrl::Closing); }
    bool opening_{false};
    bool closing_{false};
};

} // namespace tovi
