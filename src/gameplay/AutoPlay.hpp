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
    // Carries one hold: takes over its per-frame update until it ends.
    class AutoHolder final : public Behaviour {
    public:
        float holdEffectTimer{0};
        Ref<Hold> hold;
        bool played{false};

        void Awake() override;
        void Update() override;
    };

    // Autoplay is on ("auto" in the stored setting's words).
    bool isAuto{false};
    static inline std::vector<Ref<AutoHolder>> autoHolders;

    void OnCreate() override;
    void Update() override;

private:
    // Notes are taken in time order; everything before the cursor has been seen.
    size_t cursor_{0};
};

} // namespace tovi
