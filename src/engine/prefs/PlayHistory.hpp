// The finished plays kept in the settings store, in a table of their own beside the best scores:
// one row a play, found by its chart's digest, newest first. Plain numbers and texts, so that
// the store knows nothing of how a play is judged or ranked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tovi {

// The section a practice played.
struct StoredSection {
    double from{0};
    // No end: the music's end.
    std::optional<double> to;
    double speed{1};

    bool operator==(const StoredSection&) const = default;
};

struct StoredPlay {
    // The chart's digest, as the best scores know it.
    std::string chart;
    // When the play ended: milliseconds since 1970, UTC.
    int64_t playedAtMs{0};
    int32_t score{0};
    // 0 ... 1.
    double accuracy{0};
    int32_t perfect{0};
    int32_t good{0};
    int32_t bad{0};
    int32_t miss{0};
    int32_t early{0};
    int32_t late{0};
    int32_t maxCombo{0};
    // "tovi", "fc", "v", "s", "a", "b", "c" or "f"; "none" when nothing was judged.
    std::string rank;
    bool keyboard{false};
    bool hyper{false};
    // Hyper mode ran out of health before the chart's end.
    bool failed{false};
    std::optional<StoredSection> practice;
    // The replay the play wrote; empty when it wrote none.
    std::string replay;

    int32_t judged() const { return perfect + good + bad + miss; }
    bool operator==(const StoredPlay&) const = default;
};

// How often a chart was played, and when last.
struct PlaysSummary {
    int32_t count{0};
    int64_t lastPlayedAtMs{0};

    bool operator==(const PlaysSummary&) const = default;
};

class PlayHistory {
public:
    // Over an open store whose tables are up to date. `notStored` is the store's reason for
    // keeping nothing on disk (empty while it does), read at each write.
    PlayHistory(sqlite3* db, const std::string& notStored);
    ~PlayHistory();
    PlayHistory(const PlayHistory&) = delete;
    PlayHistory& operator=(const PlayHistory&) = delete;

    // Keeps the play. Raises PrefsError saying why the play was not kept: the store keeps nothing
    // on disk (then nothing is kept, not even for the run), or the write failed.
    void Add(const StoredPlay& play);

    // The newest plays of the chart, at most `limit`, newest first.
    std::vector<StoredPlay> Newest(std::string_view chart, size_t limit) const;
    // Every play of the chart, newest first.
    std::vector<StoredPlay> All(std::string_view chart) const;
    // Nothing for a chart never played.
    std::optional<PlaysSummary> SummaryOf(std::string_view chart) const;
    // Of every chart played, by digest. Read again only once the store changed, here or in another
    // program, so the library may ask for each of its levels.
    const std::unordered_map<std::string, PlaysSummary>& Summaries() const;
    // Each reader raises PrefsError when the table cannot be read.

private:
    std::vector<StoredPlay> Read(std::string_view chart, int64_t limit) const;
    void CheckUsable() const;

    sqlite3* db_;
    const std::string& notStored_;
    // Why the table cannot be used (a file of a later version laid it out otherwise).
    std::string unusable_;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* newest_ = nullptr;
    sqlite3_stmt* summary_ = nullptr;
    sqlite3_stmt* summaries_ = nullptr;
    sqlite3_stmt* dataVersion_ = nullptr;
    // The summaries as last read, and what the store's change counts were then.
    mutable std::unordered_map<std::string, PlaysSummary> summaryCache_;
    mutable std::optional<std::pair<int64_t, int64_t>> cachedAt_;
};

} // namespace tovi
