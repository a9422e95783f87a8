/*
 * Writes finished plays to the plays table and reads them back, through statements compiled once
 * in the constructor and reused until the destructor. A failed compile does not throw there: its
 * text is held in unusable_, and the public calls raise it when they are used. Add binds a play in
 * the same column order that RowOf reads, so the two change together. The connection is borrowed
 * and must outlive the object, whose destructor finalizes statements on it. Summaries keeps its
 * last result and asks SQLite's change counters whether it still holds.
 */
#include "engine/prefs/PlayHistory.hpp"

#include "engine/prefs/PrefsError.hpp"
#include "engine/prefs/SqliteStatement.hpp"

#include <algorithm>
#include <limits>
#include <sqlite3.h>
#include <utility>

namespace tovi {
namespace {

// The order here fixes the indexes below: RowOf reads columns from 0 and Add binds parameters from
// 1, so score is column 2 and parameter 3. A column put in the middle shifts each later index in
// both.
constexpr const char* kColumns =
    "chart, played_at, score, accuracy, perfect, good, bad, miss, early, late, max_combo, rank, input, "
    "hyper, failed, practice_from, practice_to, practice_speed, replay";

// The ids break ties between plays of the same millisecond: the later row is the newer play.
const std::string kNewest = std::string("SELECT ") + kColumns +
                            " FROM plays WHERE chart = ?1 ORDER BY played_at DESC, id DESC LIMIT ?2";
const std::string kInsert = std::string("INSERT INTO plays (") + kColumns +
                            ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
                            "?16, ?17, ?18, ?19)";
// An aggregate without GROUP BY gives one row even when no play matches, with a count of 0 and a
// NULL time. The grouped query below gives no row for such a chart.
constexpr const char* kSummary = "SELECT COUNT(*), MAX(played_at) FROM plays WHERE chart = ?1";
constexpr const char* kSummaries = "SELECT chart, COUNT(*), MAX(played_at) FROM plays GROUP BY chart";
// Changes when another connection commits to the file.
constexpr const char* kDataVersion = "PRAGMA data_version";

void BindOptional(sqlite3_stmt* statement, int index, const std::optional<double>& value) {
    if (value) {
        sqlite3_bind_double(statement, index, *value);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

StoredPlay RowOf(sqlite3_stmt* row) {
    StoredPlay play;
    play.chart = ColumnText(row, 0);
    play.playedAtMs = sqlite3_column_int64(row, 1);
    play.score = sqlite3_column_int(row, 2);
    play.accuracy = sqlite3_column_double(row, 3);
    int32_t* counts[] = {&play.perfect, &play.good, &play.bad,     &play.miss,
                         &play.early,   &play.late, &play.maxCombo};
    // Columns 4 to 10: i = 0 fills perfect from column 4, i = 6 fills maxCombo from column 10.
    for (int i = 0; i < 7; ++i) {
        *counts[i] = sqlite3_column_int(row, 4 + i);
    }
    play.rank = ColumnText(row, 11);
    play.keyboard = ColumnText(row, 12) == "keyboard";
    play.hyper = sqlite3_column_int(row, 13) != 0;
    play.failed = sqlite3_column_int(row, 14) != 0;
    // practice_from alone decides whether the play was a practice. Add writes it for each
    // practice, even one from 0, so the test is for NULL and not for zero.
    if (sqlite3_column_type(row, 15) != SQLITE_NULL) {
        StoredSection section;
        section.from = sqlite3_column_double(row, 15);
        if (sqlite3_column_type(row, 16) != SQLITE_NULL) {
            section.to = sqlite3_column_double(row, 16);
        }
        section.speed = sqlite3_column_type(row, 17) != SQLITE_NULL ? sqlite3_column_double(row, 17) : 1.0;
        play.practice = section;
    }
    play.replay = ColumnText(row, 18);
    return play;
}

} // namespace

// notStored is kept by reference and may still be empty here: PrefsStore can fill it after this
// object is built, and Add then sees the later text.
PlayHistory::PlayHistory(sqlite3* db, const std::string& notStored) : db_(db), notStored_(notStored) {
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {kInsert.c_str(), &insert_}, {kNewest.c_str(), &newest_},   {kSummary, &summary_},
        {kSummaries, &summaries_},   {kDataVersion, &dataVersion_},
    };
    for (const auto& [sql, statement] : statements) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) {
            // Settings and bests stay usable; only the plays are not.
            unusable_ = "the play history cannot be used: " + FailureOf(db_);
            // The statements not reached stay null, which sqlite3_finalize accepts.
            return;
        }
    }
}

PlayHistory::~PlayHistory() {
    for (sqlite3_stmt* statement : {insert_, newest_, summary_, summaries_, dataVersion_}) {
        sqlite3_finalize(statement);
    }
}

void PlayHistory::CheckUsable() const {
    if (!unusable_.empty()) {
        throw PrefsError(unusable_);
    }
}

void PlayHistory::Add(const StoredPlay& play) {
    if (!unusable_.empty()) {
        throw PrefsError("the play was not kept: " + unusable_);
    }
    // A store that keeps nothing on disk keeps no play either: a play it showed would read as kept.
    if (!notStored_.empty()) {
        throw PrefsError("the play was not kept: " + notStored_);
    }
    StatementUse use(insert_);
    BindText(insert_, 1, play.chart);
    sqlite3_bind_int64(insert_, 2, play.playedAtMs);
    sqlite3_bind_int(insert_, 3, play.score);
    sqlite3_bind_double(insert_, 4, play.accuracy);
    const int32_t counts[] = {play.perfect, play.good, play.bad,     play.miss,
                              play.early,   play.late, play.maxCombo};
    // Parameters 5 to 11, each one above its column in RowOf: maxCombo goes to 11 here and comes
    // from column 10 there.
    for (int i = 0; i < 7; ++i) {
        sqlite3_bind_int(insert_, 5 + i, counts[i]);
    }
    BindText(insert_, 12, play.rank);
    BindText(insert_, 13, play.keyboard ? "keyboard" : "touch");
    sqlite3_bind_int(insert_, 14, play.hyper ? 1 : 0);
    sqlite3_bind_int(insert_, 15, play.failed ? 1 : 0);
    BindOptional(insert_, 16, play.practice ? std::optional<double>(play.practice->from) : std::nullopt);
    // The end is optional in itself: a section without one stores NULL here, while practice_from
    // still marks the play as a practice.
    BindOptional(insert_, 17, play.practice ? play.practice->to : std::nullopt);
    BindOptional(insert_, 18, play.practice ? std::optional<double>(play.practice->speed) : std::nullopt);
    if (play.replay.empty()) {
        sqlite3_bind_null(insert_, 19);
    } else {
        BindText(insert_, 19, play.replay);
    }
    if (sqlite3_step(insert_) != SQLITE_DONE) {
        throw PrefsError("the play was not kept: " + FailureOf(db_));
    }
}

std::vector<StoredPlay> PlayHistory::Read(std::string_view chart, int64_t limit) const {
    CheckUsable();
    StatementUse use(newest_);
    BindText(newest_, 1, chart);
    sqlite3_bind_int64(newest_, 2, limit);
    std::vector<StoredPlay> plays;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(newest_)) == SQLITE_ROW) {
        plays.push_back(RowOf(newest_));
    }
    // The loop stops at anything that is not a row, and only SQLITE_DONE is the true end. A read
    // that breaks midway raises instead of passing for a short history.
    if (rc != SQLITE_DONE) {
        throw PrefsError("cannot read the play history: " + FailureOf(db_));
    }
    return plays;
}

std::vector<StoredPlay> PlayHistory::Newest(std::string_view chart, size_t limit) const {
    // Capped because SQLite's limit is signed: 2^63 would turn negative and lift the limit
    // altogether.
    return Read(chart, static_cast<int64_t>(std::min<size_t>(limit, std::numeric_limits<int64_t>::max())));
}

std::vector<StoredPlay> PlayHistory::All(std::string_view chart) const {
    // A negative limit is none.
    return Read(chart, -1);
}

std::optional<PlaysSummary> PlayHistory::SummaryOf(std::string_view chart) const {
    CheckUsable();
    StatementUse use(summary_);
    BindText(summary_, 1, chart);
    if (sqlite3_step(summary_) != SQLITE_ROW) {
        throw PrefsError("cannot read the play history: " + FailureOf(db_));
    }
    const int32_t count = sqlite3_column_int(summary_, 0);
    // The NULL time beside a zero count would read as 0, a play in 1970, so no summary is given.
    if (count == 0) {
        return std::nullopt;
    }
    return PlaysSummary{count, sqlite3_column_int64(summary_, 1)};
}

// The result is the cache itself. A later call may clear and refill it, so references to its
// entries must not be kept across calls.
const std::unordered_map<std::string, PlaysSummary>& PlayHistory::Summaries() const {
    CheckUsable();
    int64_t otherChanges = -1;
    {
        StatementUse use(dataVersion_);
        if (sqlite3_step(dataVersion_) == SQLITE_ROW) {
            otherChanges = sqlite3_column_int64(dataVersion_, 0);
        }
    }
    // data_version moves for commits by other connections, total_changes64 for rows changed
    // through this one, so both are needed. With {3, 10} cached, an Add moves the pair to, say,
    // {3, 11} and forces a new read; so does storing a setting on the same connection.
    const std::pair<int64_t, int64_t> now{otherChanges, sqlite3_total_changes64(db_)};
    if (cachedAt_ == now && otherChanges >= 0) {
        return summaryCache_;
    }
    // Forgotten before the read, so a failure partway cannot leave a half-filled map marked as
    // current.
    cachedAt_.reset();
    summaryCache_.clear();
    StatementUse use(summaries_);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(summaries_)) == SQLITE_ROW) {
        summaryCache_[ColumnText(summaries_, 0)] =
            PlaysSummary{sqlite3_column_int(summaries_, 1), sqlite3_column_int64(summaries_, 2)};
    }
    if (rc != SQLITE_DONE) {
        summaryCache_.clear();
        throw PrefsError("cannot read the play history: " + FailureOf(db_));
    }
    // These counts were taken before the read: a commit that lands in between makes the next call
    // read again.
    cachedAt_ = now;
    return summaryCache_;
}

} // namespace tovi
