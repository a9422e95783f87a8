// The hit effects' look: which pictures each burst is made of and how it moves. The play scene
// dresses its hit-effect manager with it; the benchmarks use the same.
#pragma once

#include "effects/HitEffectManager.hpp"

namespace tovi {

void DressHitEffects(HitEffectManager& manager);

} // namespace tovi
