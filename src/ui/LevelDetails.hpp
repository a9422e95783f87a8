// What the menu shows of a level beyond its folder name: whether it can be played, its chart's
// format and identity, its illustration reduced, and the best score stored for it. Reading a
// folder is slow (the whole chart is read), so it runs off the main thread; the stored best is
// looked up on the main thread, where the settings store lives.
#pragma once

#include "engine/Image.hpp"
#include "play/ChartFormat.hpp"
#include "play/PackInfo.hpp"
#include "play/ResultRank.hpp"
#include "play/ScoreManager.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tovi {

// The list's small pictures and the details panel's large one, both 16 : 9.
constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 90;
constexpr int kPreviewWidth = 960;
constexpr int kPreviewHeight = 540;

struct LevelDetails {
    // Why the level cannot be played, in the player's words; absent when it can.
    std::optional<std::string> problem;
    std::optional<ChartFormat> format;
    // The chart's digest and its number of notes that are judged: together the key of its best.
    std::string md5;
    int32_t noteCount{0};
    // The chart file read, and the illustration.
    std::string chartFile;
    std::optional<std::string> illustrationFile;
    // What the level's pack info says, when it is a pack.
    std::optional<PackInfo> pack;
    std::shared_ptr<const Image> thumbnail;
    // Only when asked for: the illustration at the details panel's size.
    std::shared_ptr<const Image> preview;
};

// Reads the folder as level loading does, quietly (nothing is shown to the player). Never raises:
// a level that cannot be read gives its problem.
LevelDetails ReadLevelDetails(const std::filesystem::path& folder, bool withPreview);

// The illustration at the details panel's size; nullptr when it cannot be read.
std::shared_ptr<const Image> ReadLevelPreview(const std::string& illustrationFile);

struct StoredBest {
    int32_t score{0};
    Rank rank{Rank::f};
};

// The best stored for the level's chart, of touch plays or of keyboard plays; nothing when none is
// stored or the level has no chart. A stored best that cannot be read is logged and counts as none.
std::optional<StoredBest> FindStoredBest(const LevelDetails& details, PlayInput input = PlayInput::Touch);

} // namespace tovi
