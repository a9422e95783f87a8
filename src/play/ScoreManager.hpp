// Best scores in the settings store, one entry per chart and judged-note count. The entry's key
// is the MD5 of the chart digest followed by noteCount x a build factor; its value is the score's
// decimal text under AES with the chart digest as the key, so a stored best cannot simply be
// edited.
#pragma once

#include "engine/Error.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tovi {

// A stored best that does not decrypt under its chart's digest, or does not read as a score.
class ScoreReadError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "ScoreReadError"; }
};

// A best that did not reach the disk (a read-only or full disk); the message says why.
class ScoreStoreError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "ScoreStoreError"; }
};

// How a play was played: its best is kept under a key of its own.
enum class PlayInput { Touch, Keyboard };

inline PlayInput InputOf(bool keyboard) {
    return keyboard ? PlayInput::Keyboard : PlayInput::Touch;
}

class ScoreManager {
public:
    // The factor K of the entry keys; entries stay readable only while it is unchanged.
    static int64_t KeyFactor();

    // The settings key of the best score of a chart for a play that judged noteCount notes.
    // Keyboard plays have a key of their own beside the touch key, so neither replaces the other.
    static std::string LevelScoreKey(std::string_view md5, int32_t noteCount,
                                     PlayInput input = PlayInput::Touch);

    // The stored best, or 0 when the chart has no entry for noteCount. Raises ScoreReadError for
    // an entry that cannot be read (it does not decrypt under the digest, or is not a number).
    static int32_t GetLevelScore(std::string_view md5, int32_t noteCount, PlayInput input = PlayInput::Touch);
    // Stores score as the best, without comparing. Raises CryptoError for a digest that is no AES
    // key, ScoreStoreError when the store cannot be written.
    static void SetLevelScore(std::string_view md5, int32_t noteCount, int32_t score,
                              PlayInput input = PlayInput::Touch);
};

} // namespace tovi
