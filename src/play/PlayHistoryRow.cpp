/*
 * Turns a finished play into a history row and stores it. KeepInPlayHistory has PlayHistoryRow
 * build the row from the request (level, keys, practice section) and the outcome (counts, score,
 * rank), then adds it to the history behind Prefs. A play that yields no row and one that was
 * stored both return nothing, so a returned string means that adding the row raised an Error.
 */
#include "play/PlayHistoryRow.hpp"

#include "engine/prefs/Prefs.hpp"
#include "gameplay/Scoring.hpp"
#include "play/LevelInfo.hpp"
#include "play/ResultRank.hpp"

#include <chrono>
#include <system_error>

namespace tovi {

std::optional<StoredPlay> PlayHistoryRow(const FinishedPlay& play,
                                         const std::optional<std::filesystem::path>& replay,
                                         int64_t playedAtMs) {
    const PlayRequest& request = play.request;
    // The level check also guards the row's chart digest, which is read through the pointer just
    // below.
    if (request.autoPlay || request.isReplay() || !request.level) {
        return std::nullopt;
    }
    const PlayOutcome& outcome = play.outcome;
    StoredPlay row;
    row.chart = request.level->levelMd5;
    row.playedAtMs = playedAtMs;
    // FinalScore gives 1000000 when all judged notes were Perfect, whatever the worked-out score
    // holds; the rank below rests on the same number.
    row.score = outcome.FinalScore();
    row.accuracy = Accuracy(outcome.counts);
    row.perfect = outcome.counts.perfect;
    row.good = outcome.counts.good;
    row.bad = outcome.counts.bad;
    row.miss = outcome.counts.miss;
    row.early = outcome.goodEarly;
    row.late = outcome.goodLate;
    row.maxCombo = outcome.maxCombo;
    row.rank = RankName(outcome.rank());
    row.keyboard = request.keyboard;
    row.hyper = outcome.hyper;
    row.failed = outcome.failed;
    if (request.practice) {
        row.practice = StoredSection{request.practice->from, request.practice->to, request.practice->speed};
    }
    if (replay) {
        std::error_code ec;
        // An absolute path still leads to the replay when the working directory differs later.
        // With the error code a failed lookup does not raise, and the path is kept as it was
        // given.
        const std::filesystem::path whole = std::filesystem::absolute(*replay, ec);
        row.replay = (ec ? *replay : whole).string();
    }
    return row;
}

int64_t HistoryClockNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<std::string> KeepInPlayHistory(const FinishedPlay& play,
                                             const std::optional<std::filesystem::path>& replay,
                                             int64_t playedAtMs) {
    const std::optional<StoredPlay> row = PlayHistoryRow(play, replay, playedAtMs);
    if (!row) {
        return std::nullopt;
    }
    try {
        Prefs::History().Add(*row);
    } catch (const Error& e) {
        // Said by whoever shows the result, once; why the store keeps nothing says more than the
        // failed write.
        const std::string& notStored = Prefs::Store().NotStored();
        return notStored.empty() ? std::string(e.what()) : notStored;
    }
    return std::nullopt;
}

} // namespace tovi
