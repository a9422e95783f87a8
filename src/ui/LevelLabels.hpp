// The texts the menu shows for a level: from its pack info once the level has been read and has
// one, otherwise from its folder name.
#pragma once

#include "ui/LevelDetails.hpp"
#include "ui/LevelLibrary.hpp"
#include "ui/SongPreview.hpp"

#include <optional>
#include <string>

namespace tovi {

struct LevelLabels {
    std::string title;
    // The descriptive fields (a pack's composer and charter), joined by a middle dot; empty when
    // there are none.
    std::string fields;
    // "Lv.12", or a pack's own level text ("HD Lv.13"); empty when there is no level.
    std::string level;
    // The level text is the level's own: it is shown alone, without the menu's class.
    bool ownDifficulty{false};
};

LevelLabels LabelsOf(const LevelEntry& entry, const LevelDetails* details);

// The song a selected pack previews; nothing for a level without a pack or without its music.
std::optional<PreviewSong> PreviewOf(const LevelDetails* details);

} // namespace tovi
