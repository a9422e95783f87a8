// The store's layout by version: a store written by the release before plays were kept is
// brought up to date with every setting and best exactly as it was, on a healthy disk and on
// one that cannot take the change.
//
// fixtures/settings-before-plays.sqlite was written by that release's own program (built from
// the commit before the play history, with the default best-score key factor) into an empty data
// folder:
//   toviplayer settings NoteSize 0.07; settings PlayerName "Ada Lovelace";
//   settings MusicOffset 0.025; settings DspBuffer 1024
//   toviplayer play LEVEL --headless --touches TOUCHES              (a touch best, 1000000)
//   toviplayer play LEVEL --headless --keyboard --touches KEYS      (a keyboard best, 1000000)
//   toviplayer play LEVEL --headless --autoplay                     (stores nothing)
// where LEVEL holds fixtures/settings-before-plays-chart.json and a silent music.wav.
#include "engine/prefs/StoreSchema.hpp"

#include "ScratchMount.hpp"
#include "TempFolder.hpp"
#include "engine/prefs/PrefsError.hpp"
#include "engine/prefs/PrefsStore.hpp"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

const fs::path kReleaseStore = fs::path(TOVI_PREFS_FIXTURES) / "settings-before-plays.sqlite";
constexpr const char* kChart = "71be4e8244bcec975516585a446476c3";

// Every row of the settings table as SQLite holds it, value as an SQL literal.
const std::vector<std::string> kReleaseRows = {
    "037573381e7f20f7836b8ca85aaaa810|3|'fX8Ji4qnpzDF4rSH6SrbmA=='",
    "8b81669887feede34dc8c3087675b093|3|'fX8Ji4qnpzDF4rSH6SrbmA=='",
    "DspBuffer|2|1024",
    "MusicOffset|1|2.50000003725290298461e-02",
    "NoteSize|1|7.00000002980232238769e-02",
    "PlayerName|3|'Ada Lovelace'",
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One text a row of a query, its columns joined by '|'.
std::vector<std::string> Rows(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &query, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::vector<std::string> rows;
    while (query != nullptr && sqlite3_step(query) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(query); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, i));
            row += (i > 0 ? "|" : "") + std::string(text != nullptr ? text : "NULL");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

std::vector<std::string> SettingRows(const fs::path& file) {
    return Rows(file, "SELECT key, kind, quote(value) FROM prefs ORDER BY key");
}

int FileVersion(const fs::path& file) {
    const std::vector<std::string> rows = Rows(file, "PRAGMA user_version");
    return rows.empty() ? -1 : std::stoi(rows.front());
}

StoredPlay APlay(int64_t at) {
    StoredPlay play;
    play.chart = kChart;
    play.playedAtMs = at;
    play.score = 987654;
    play.accuracy = 0.98;
    play.perfect = 1;
    play.good = 1;
    play.maxCombo = 2;
    play.rank = "fc";
    return play;
}

void ExpectReleaseValues(const PrefsStore& store) {
    EXPECT_FLOAT_EQ(store.GetFloat("NoteSize"), 0.07f);
    EXPECT_FLOAT_EQ(store.GetFloat("MusicOffset"), 0.025f);
    EXPECT_EQ(store.GetInt("DspBuffer"), 1024);
    EXPECT_EQ(store.GetString("PlayerName"), "Ada Lovelace");
    EXPECT_EQ(store.GetString("037573381e7f20f7836b8ca85aaaa810"), "fX8Ji4qnpzDF4rSH6SrbmA==");
}

TEST(StoreSchema, TheFixtureIsTheReleaseStoreAsItWrote) {
    // Read from a copy: SQLite leaves its journal files beside any file it reads.
    TempFolder dir;
    const fs::path copy = dir / "settings.sqlite";
    fs::copy_file(kReleaseStore, copy);
    ASSERT_EQ(FileVersion(copy), 0);
    EXPECT_EQ(SettingRows(copy), kReleaseRows);
    EXPECT_EQ(Rows(copy, "SELECT name FROM sqlite_schema WHERE type = 'table'"),
              std::vector<std::string>{"prefs"});
}

TEST(StoreSchema, AReleaseStoreGainsThePlaysAndKeepsEverySettingAndBest) {
    TempFolder dir;
    const fs::path file = dir / "settings.sqlite";
    fs::copy_file(kReleaseStore, file);
    {
        PrefsStore store(file);
        EXPECT_TRUE(store.NotStored().empty()) << store.NotStored();
        ExpectReleaseValues(store);
        EXPECT_TRUE(store.History().All(kChart).empty());
        store.History().Add(APlay(1000));
    }
    EXPECT_EQ(FileVersion(file), kStoreSchemaVersion);
    // Byte for byte: the same keys, kinds and values, the encrypted bests among them.
    EXPECT_EQ(SettingRows(file), kReleaseRows);
    EXPECT_EQ(Rows(file, "SELECT chart, played_at, score FROM plays"),
              std::vector<std::string>{std::string(kChart) + "|1000|987654"});
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
    }

    // Opened again it is up to date: nothing moves, and the play is still there.
    PrefsStore again(file);
    ExpectReleaseValues(again);
    EXPECT_EQ(again.History().All(kChart), std::vector<StoredPlay>{APlay(1000)});
}

TEST(StoreSchema, ANewStoreIsMadeAtTheCurrentVersion) {
    TempFolder dir;
    const fs::path file = dir / "settings.sqlite";
    {
        PrefsStore store(file);
        store.SetInt("DspBuffer", 512);
        store.History().Add(APlay(5));
    }
    EXPECT_EQ(FileVersion(file), kStoreSchemaVersion);
    EXPECT_EQ(SettingRows(file), std::vector<std::string>{"DspBuffer|2|512"});
    EXPECT_EQ(Rows(file, "SELECT score FROM plays"), std::vector<std::string>{"987654"});
}

// A later release's store is read as it is: its version stays, and an older program keeps to
// the tables it knows.
TEST(StoreSchema, ALaterVersionIsLeftAsItIs) {
    TempFolder dir;
    const fs::path file = dir / "settings.sqlite";
    {
        PrefsStore store(file);
        store.SetString("PlayerName", "Ada");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7; CREATE TABLE later (x)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        PrefsStore store(file);
        EXPECT_EQ(store.GetString("PlayerName"), "Ada");
        store.History().Add(APlay(9));
        EXPECT_EQ(store.History().All(kChart).size(), 1u);
    }
    EXPECT_EQ(FileVersion(file), 7);
}

// The release store on a disk that cannot take the new table: it is read into memory, brought
// up to date there, and left on disk exactly as it was; a play is said not to be kept.
TEST(StoreSchema, AReleaseStoreThatCannotBeWrittenIsReadAsItWas) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<testing_support::ScratchMount>(const fs::path& folder, fs::path& file)>
            make;
    };
    const Case cases[] = {
        {"read-only file system",
         [](const fs::path& folder, fs::path& file) {
             fs::create_directory(folder / "data");
             fs::copy_file(kReleaseStore, folder / "data" / "settings.sqlite");
             file = folder / "view" / "settings.sqlite";
             return std::make_shared<testing_support::ScratchMount>(
                 testing_support::ScratchMount::ReadOnlyView(folder / "data", folder / "view"));
         }},
        {"full disk",
         [](const fs::path& folder, fs::path& file) {
             auto disk = std::make_shared<testing_support::ScratchMount>(
                 testing_support::ScratchMount::Tmpfs(folder / "disk", 1));
             file = folder / "disk" / "settings.sqlite";
             if (!disk->problem()) {
                 fs::copy_file(kReleaseStore, file);
                 disk->Fill();
             }
             return disk;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        fs::path file;
        const std::shared_ptr<testing_support::ScratchMount> mount = c.make(dir.Path(), file);
        if (mount->problem()) {
            std::cout << "[  SKIPPED ] " << c.name << ": " << *mount->problem() << '\n';
            continue;
        }
        {
            PrefsStore store(file);
            EXPECT_FALSE(store.NotStored().empty());
            ExpectReleaseValues(store);
            try {
                store.History().Add(APlay(1));
                ADD_FAILURE() << "a play was said to be kept in a store that keeps nothing";
            } catch (const PrefsError& e) {
                EXPECT_NE(std::string(e.what()).find("the play was not kept"), std::string::npos) << e.what();
            }
            EXPECT_TRUE(store.History().All(kChart).empty());
        }
        // Still at version 0, with not a byte changed.
        EXPECT_TRUE(ReadBytes(file) == ReadBytes(kReleaseStore)) << "the store's file changed";
    }
}

} // namespace
} // namespace tovi
