// The hit effects' look: which pictures each burst is made of and how it moves. The play scene
// dresses its hit-effect manager with it; the benchmarks use the same.
#pragma once

#include "effects/HitEffectManager.hpp"
#include "engine/Sprite.hpp"

#include <array>
#include <memory>
#include <vector>

namespace tovi {

struct HitEffectTemplates {
    Factory<HitEffect> perfect;
    Factory<HitEffect> good;
    // By note kind.
    std::array<Factory<HitEffect>, 4> bad;
};

// The program's own: a square that grows and turns with sparks flying out; a Bad shows the
// note's ghost in red.
HitEffectTemplates OwnHitEffects();

// A skin's: its sheet's frames played once over `duration` at `scale` (1: a frame's pixels the
// size of the skin's note pixels), tinted by the two colours or not, turning with the line or
// not, with or without sparks; a Bad shows the skin's note picture in red.
struct SheetEffects {
    std::shared_ptr<const std::vector<std::shared_ptr<const Sprite>>> frames;
    float duration{0.5f};
    float scale{1};
    bool rotate{false};
    bool particles{true};
    Color perfect{1, 1, 1, 1};
    Color good{1, 1, 1, 1};
    std::array<std::shared_ptr<const Sprite>, 4> notes;
};
HitEffectTemplates SheetHitEffects(const SheetEffects& sheet);

// Adds the batch that draws the manager's bursts and gives it the program's own templates.
void DressHitEffects(HitEffectManager& manager);

} // namespace tovi
