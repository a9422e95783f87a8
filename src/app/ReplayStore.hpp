// Where replays are kept: every play that is not autoplay (nor itself a replay) writes one to the
// data folder's Replays folder, which holds the last 100; one kept under a name goes to
// Replays/Kept and stays.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

struct FinishedPlay;

constexpr size_t kKeptRecentReplays = 100;

std::filesystem::path ReplayFolder();

// Writes the replay text of a play of the chart with this digest under a new name (the time, in
// a fixed-width form that sorts in order), then removes the oldest beyond the last 100. Returns
// the file. Raises FileError.
std::filesystem::path SaveReplay(std::string_view text, std::string_view chartMd5);

// Copies `replay` to Replays/Kept/NAME.json. Raises FileError for a name that is empty, too long,
// holds a path separator, a control character or is "." or "..", or that is already kept.
std::filesystem::path KeepReplay(const std::filesystem::path& replay, std::string_view name);

// After a play reached its result screen: writes its replay unless it was autoplay or a
// playback, and returns the file; a failure to write is logged and the result goes on.
std::optional<std::filesystem::path> RecordFinishedPlay(const FinishedPlay& play);

} // namespace tovi
