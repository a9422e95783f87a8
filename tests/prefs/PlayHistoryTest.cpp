// The finished plays in the store: every field kept as given, newest first per chart, the
// summaries the library sorts by, and a table that cannot be used costing no setting.
#include "engine/prefs/PlayHistory.hpp"

#include "TempFolder.hpp"
#include "engine/prefs/PrefsError.hpp"
#include "engine/prefs/PrefsStore.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

const std::string kA(32, 'a');
const std::string kB(32, 'b');

StoredPlay PlayOf(const std::string& chart, int64_t at, int32_t score) {
    StoredPlay play;
    play.chart = chart;
    play.playedAtMs = at;
    play.score = score;
    play.accuracy = 0.5;
    play.rank = "f";
    return play;
}

std::vector<int32_t> Scores(const std::vector<StoredPlay>& plays) {
    std::vector<int32_t> scores;
    for (const StoredPlay& play : plays) {
        scores.push_back(play.score);
    }
    return scores;
}

TEST(PlayHistory, KeepsEveryFieldAsGiven) {
    StoredPlay touch = PlayOf(kA, 1'700'000'000'123, 912345);
    touch.accuracy = 0.9376;
    touch.perfect = 480;
    touch.good = 15;
    touch.bad = 3;
    touch.miss = 2;
    touch.early = 9;
    touch.late = 6;
    touch.maxCombo = 301;
    touch.rank = "s";
    touch.replay = "/data/Replays/20270103-225210-000-71be4e82.json";
    StoredPlay practice = PlayOf(kA, 1'700'000'100'000, 1000000);
    practice.keyboard = true;
    practice.rank = "tovi";
    practice.practice = StoredSection{12.5, 30.25, 0.75};
    StoredPlay toTheEnd = PlayOf(kA, 1'700'000'200'000, 10);
    toTheEnd.practice = StoredSection{40, std::nullopt, 1.5};
    StoredPlay failed = PlayOf(kA, 1'700'000'300'000, 123456);
    failed.hyper = true;
    failed.failed = true;
    failed.miss = 40;

    TempFolder dir;
    {
        PrefsStore store(dir / "settings.sqlite");
        for (const StoredPlay& play : {touch, practice, toTheEnd, failed}) {
            store.History().Add(play);
        }
    }
    // Read back from the file, not from what a connection remembers.
    PrefsStore store(dir / "settings.sqlite");
    EXPECT_EQ(store.History().All(kA), (std::vector<StoredPlay>{failed, toTheEnd, practice, touch}));
}

TEST(PlayHistory, NewestFirstPerChart) {
    TempFolder dir;
    PrefsStore store(dir / "settings.sqlite");
    PlayHistory& history = store.History();
    // Added out of time order (a clock set back), with two plays in the same millisecond.
    history.Add(PlayOf(kA, 300, 3));
    history.Add(PlayOf(kB, 250, 100));
    history.Add(PlayOf(kA, 100, 1));
    history.Add(PlayOf(kA, 300, 4));
    history.Add(PlayOf(kA, 200, 2));

    EXPECT_EQ(Scores(history.All(kA)), (std::vector<int32_t>{4, 3, 2, 1}));
    EXPECT_EQ(Scores(history.Newest(kA, 2)), (std::vector<int32_t>{4, 3}));
    EXPECT_EQ(Scores(history.Newest(kA, 0)), std::vector<int32_t>{});
    EXPECT_EQ(Scores(history.All(kB)), std::vector<int32_t>{100});
    EXPECT_TRUE(history.All(std::string(32, 'c')).empty());

    EXPECT_EQ(history.SummaryOf(kA), (PlaysSummary{4, 300}));
    EXPECT_EQ(history.SummaryOf(std::string(32, 'c')), std::nullopt);
    const auto summaries = history.Summaries();
    EXPECT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries.at(kA), (PlaysSummary{4, 300}));
    EXPECT_EQ(summaries.at(kB), (PlaysSummary{1, 250}));
}

// A chart's digest is bound, never spliced into the query.
TEST(PlayHistory, AChartTextIsOnlyEverAValue) {
    TempFolder dir;
    PrefsStore store(dir / "settings.sqlite");
    const std::string odd = "x' OR '1'='1";
    store.History().Add(PlayOf(kA, 1, 1));
    store.History().Add(PlayOf(odd, 2, 2));
    EXPECT_EQ(Scores(store.History().All(odd)), std::vector<int32_t>{2});
    EXPECT_EQ(Scores(store.History().All(kA)), std::vector<int32_t>{1});
}

// A later layout of the plays table that this program cannot fill: the plays say so, and the
// settings and bests go on as before.
TEST(PlayHistory, ATableItCannotUseCostsNoSetting) {
    TempFolder dir;
    const auto file = dir / "settings.sqlite";
    {
        PrefsStore store(file);
        store.SetString("PlayerName", "Ada");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE plays; CREATE TABLE plays (id INTEGER PRIMARY KEY, what TEXT)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    PrefsStore store(file);
    EXPECT_EQ(store.GetString("PlayerName"), "Ada");
    store.SetString("PlayerName", "Bea");
    EXPECT_EQ(store.GetString("PlayerName"), "Bea");
    EXPECT_THROW(store.History().Add(PlayOf(kA, 1, 1)), PrefsError);
    EXPECT_THROW(store.History().All(kA), PrefsError);
    EXPECT_THROW(store.History().Summaries(), PrefsError);
}

TEST(PlayHistory, AStoreInMemoryForWantOfAFileKeepsNoPlay) {
    const auto store = PrefsStore::InMemory("no data folder");
    try {
        store->History().Add(PlayOf(kA, 1, 1));
        ADD_FAILURE() << "a play was said to be kept";
    } catch (const PrefsError& e) {
        EXPECT_EQ(std::string(e.what()), "the play was not kept: no data folder");
    }
    EXPECT_TRUE(store->History().All(kA).empty());
    // A store in memory by choice (tests) keeps them.
    const auto chosen = PrefsStore::InMemory();
    chosen->History().Add(PlayOf(kA, 1, 1));
    EXPECT_EQ(chosen->History().All(kA).size(), 1u);
}

} // namespace
} // namespace tovi
