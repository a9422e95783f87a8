// A finished play as the play history keeps it. Every play that ends on the result screen is
// kept (touch or keyboard, whole or a practice's section, hyper mode run to the end or failed)
// except autoplay, which nobody played, and a replay played back, which is a play already kept.
#pragma once

#include "engine/prefs/PlayHistory.hpp"
#include "play/PlayOutcome.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tovi {

// The history's row of the play, ended at playedAtMs (ms since 1970, UTC), with the replay it
// wrote; nothing for a play the history does not keep.
std::optional<StoredPlay> PlayHistoryRow(const FinishedPlay& play,
                                         const std::optional<std::filesystem::path>& replay,
                                         int64_t playedAtMs);

// Now, as the history stamps a play: ms since 1970, UTC.
int64_t HistoryClockNowMs();

// Keeps the play's row in the settings store's history. Returns why it was not kept (why the
// store keeps nothing on disk, or why the write failed); nothing when it was kept or is not one to keep.
// Never raises: a play that could not be kept costs the result screen nothing.
std::optional<std::string> KeepInPlayHistory(const FinishedPlay& play,
                                             const std::optional<std::filesystem::path>& replay,
                                             int64_t playedAtMs);

} // namespace tovi
