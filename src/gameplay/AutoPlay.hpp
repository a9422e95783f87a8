// Autoplay: with the stored "AutoPlay" at 1 every real note is hit Perfect on the first frame
// after its time, and every hold is carried from its head to its end with its effects.
#pragma once

#include "engine/Component.hpp"
#include "framework/Singleton.hpp"

#include <vector>

namespace tovi {

class Hold;

class AutoPlay final : public SceneSingleton<AutoPlay> {
public:
    // Carries one hold: takes over its per-frame update until it ends. Holders are kept by
    // autoplay itself (in a list made once), so carrying a hold creates nothing during play.
    struct AutoHolder {
        float holdEffectTimer{0};
        Ref<Hold> hold;
        bool played{false};

        // Switches the hold's own update off.
        void Take(Hold& taken);
        // One frame; true once the hold has ended and been scored.
        bool Update();
    };

    // Autoplay is on ("auto" in the stored setting's words).
    bool isAuto{false};
    std::vector<AutoHolder> autoHolders;

    void OnCreate() override;
    void Update() override;

private:
    // Notes are taken in time order; everything before the cursor has been seen.
    size_t cursor_{0};
};

} // namespace tovi
