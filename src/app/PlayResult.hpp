// The result of a play as the command line reports it.
#pragma once

#include "play/PracticeOptions.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

struct FinishedPlay;

struct PlayResult {
    int32_t score{0};
    int32_t perfect{0};
    int32_t good{0};
    int32_t bad{0};
    int32_t miss{0};
    int32_t early{0};
    int32_t late{0};
    int32_t maxCombo{0};
    float accuracy{0};
    int32_t notes{0};
    bool autoPlay{false};
    bool hyper{false};
    // Played with keys as fingers; the best is the keyboard best.
    bool keyboard{false};
    // "tovi", "fc", "v", "s", "a", "b", "c" or "f"; "none" when no note was judged.
    std::string rank;
    // The stored best for this chart and judged-note count after the play (0 when none, or when
    // the stored value cannot be read).
    int32_t best{0};
    // Why the play's better score did not reach the disk; empty when it was stored or there was
    // none to store.
    std::string bestNotStored;
    // Why the play was not kept in the play history; empty when it was, or is not one to keep
    // (autoplay, a replay played back).
    std::string playNotKept;
    std::string chartMd5;
    // The timed hits, ms from their notes (early negative), with their mean and standard
    // deviation (0 without hits).
    std::vector<float> hitOffsetsMs;
    double hitErrorMeanMs{0};
    double hitErrorSdMs{0};
    // The section played, when the play was a practice (never stored as a best).
    std::optional<PracticeOptions> practice;
};

// What a finished play came to, with the rank and the stored best.
PlayResult CollectPlayResult(const FinishedPlay& play);

std::string FormatPlayResultJson(const PlayResult& result);
std::string FormatPlayResultText(const PlayResult& result);

} // namespace tovi
