// The result screen's pictures, drawn by code: the eight rank badges, a hexagon in the rank's
// colours carrying its letters (a star for the all-Perfect rank).
#pragma once

#include "engine/Sprite.hpp"
#include "play/ResultRank.hpp"

#include <memory>

namespace tovi::pictures {

// A square badge, kRankBadgeSize pixels, transparent outside the hexagon.
constexpr int kRankBadgeSize = 240;
std::shared_ptr<const Sprite> RankBadge(Rank rank);

} // namespace tovi::pictures
