// Reads a level's effects file, "extra.json": its tempo list (times everywhere in the file are
// beats written [whole, numerator, denominator], turned into seconds by that list), its effects
// and its background videos, into ChartEffects.
//
// A bad file never makes the level unplayable and nothing here raises: an effect or a video that
// cannot be used is left out with a warning naming its field ("extra.json: effects[2].vars.power:
// expected a number; the effect is left out") or its file ("effects[1].shader: \"/../x.glsl\" is
// outside the level folder"), a parameter the shader does not have is warned of and not used, and
// a file that cannot be used at all (not JSON, a bad tempo list) gives one warning and no effects.
// The reader only collects the warnings; level reading gives them to the log.
#pragma once

#include "chart/Chart.hpp"
#include "chart/ChartEffects.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovi {

inline constexpr std::string_view kExtraFileName = "extra.json";

// Hand-written effects files are a few kilobytes; custom shaders a few more.
inline constexpr uintmax_t kMaxExtraFileBytes = uintmax_t{16} << 20;
inline constexpr uintmax_t kMaxShaderFileBytes = uintmax_t{1} << 20;

// The effects of the folder's extra.json; nothing when the folder has none. `chartTempo` (the
// chart's own tempo list, in beats) stands in when the file has effects or videos but no tempo
// list. Custom shaders and videos are looked for inside `folder`.
std::optional<ChartEffects> ReadLevelEffects(const std::string& folder, std::span<const BpmGroup> chartTempo);

// The same for a text already read; `folder` is where its shaders and videos are looked for.
ChartEffects ReadExtraJson(std::string_view text, const std::string& folder,
                           std::span<const BpmGroup> chartTempo);

} // namespace tovi
