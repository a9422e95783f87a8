// The menu scene's launcher: the first time in a run it sets up the persistent interface (the
// panel registry adopts the scene's "UIRoot"); every later time the menu scene opens it shows the
// kept menu panel again and drops the scene's own copy of the interface, so only one exists.
#pragma once

#include "engine/Component.hpp"

#include <functional>

namespace tovi {

class GameLauncher final : public Behaviour {
public:
    static inline bool isLuanched{false};
    // Times the menu scene opened again after the first launch.
    static inline int returns{0};
    // Runs once, on the first launch's first frame after the menu panel: a level asked for on
    // the command line starts here.
    static inline std::function<void()> onFirstLaunch;

    void Awake() override;
    void Start() override;

private:
    bool first_{false};
};

} // namespace tovi
