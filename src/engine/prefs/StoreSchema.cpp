#include "engine/prefs/StoreSchema.hpp"

#include "engine/prefs/SqliteStatement.hpp"

#include <sqlite3.h>
#include <string>

namespace tovi {
namespace {

// What each version adds to the one before it: element v makes version v + 1.
constexpr const char* kSteps[kStoreSchemaVersion] = {
    // The settings and bests exactly as the first releases made them, and the finished plays:
    // one row a play, found by its chart's digest, newest first.
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
    "CREATE TABLE IF NOT EXISTS plays ("
    " id INTEGER PRIMARY KEY,"
    " chart TEXT NOT NULL,"
    " played_at INTEGER NOT NULL,"
    " score INTEGER NOT NULL,"
    " accuracy REAL NOT NULL,"
    " perfect INTEGER NOT NULL, good INTEGER NOT NULL, bad INTEGER NOT NULL, miss INTEGER NOT NULL,"
    " early INTEGER NOT NULL, late INTEGER NOT NULL,"
    " max_combo INTEGER NOT NULL,"
    " rank TEXT NOT NULL,"
    " input TEXT NOT NULL,"
    " hyper INTEGER NOT NULL, failed INTEGER NOT NULL,"
    " practice_from REAL, practice_to REAL, practice_speed REAL,"
    " replay TEXT);"
    "CREATE INDEX IF NOT EXISTS plays_by_chart ON plays (chart, played_at);",
};

SchemaFailure FailureNow(sqlite3* db) {
    return SchemaFailure{FailureOf(db), sqlite3_extended_errcode(db)};
}

} // namespace

std::optional<int> StoreSchemaVersion(sqlite3* db) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &query, nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    std::optional<int> version;
    if (sqlite3_step(query) == SQLITE_ROW) {
        version = sqlite3_column_int(query, 0);
    }
    sqlite3_finalize(query);
    return version;
}

std::optional<SchemaFailure> UpgradeStoreSchema(sqlite3* db) {
    std::optional<int> version = StoreSchemaVersion(db);
    if (!version) {
        return FailureNow(db);
    }
    if (*version >= kStoreSchemaVersion) {
        return std::nullopt;
    }
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return FailureNow(db);
    }
    std::optional<SchemaFailure> failure;
    // Another program may have brought the file up while this one waited for the lock.
    version = StoreSchemaVersion(db);
    if (!version) {
        failure = FailureNow(db);
    }
    for (int step = version.value_or(kStoreSchemaVersion); !failure && step < kStoreSchemaVersion; ++step) {
        if (sqlite3_exec(db, kSteps[step], nullptr, nullptr, nullptr) != SQLITE_OK) {
            failure = FailureNow(db);
        }
    }
    const std::string setVersion = "PRAGMA user_version = " + std::to_string(kStoreSchemaVersion);
    if (!failure && *version < kStoreSchemaVersion &&
        sqlite3_exec(db, setVersion.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        failure = FailureNow(db);
    }
    if (!failure && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        failure = FailureNow(db);
    }
    if (failure) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return failure;
}

} // namespace tovi
