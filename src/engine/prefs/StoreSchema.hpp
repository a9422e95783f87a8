// The layout of the settings store file, numbered in SQLite's user_version. Version 0 is the one
// table of settings and best scores ("prefs") that the first releases wrote; version 1 adds the
// finished plays ("plays"). Every step only adds tables, so what a store held before is read as
// it always was, and an older program still finds its settings and bests in a newer file.
#pragma once

#include <optional>
#include <string>

struct sqlite3;

namespace tovi {

constexpr int kStoreSchemaVersion = 1;

struct SchemaFailure {
    std::string reason;
    // SQLite's result code, which tells a damaged file from a full or read-only disk.
    int code{0};
};

// The file's version; nothing when it cannot be read.
std::optional<int> StoreSchemaVersion(sqlite3* db);

// Brings an open store up to kStoreSchemaVersion in one transaction: a new file gets every
// table, an older one what the versions after its own add. A file of a later version is left
// as it is. Writes nothing when the file is already up to date.
std::optional<SchemaFailure> UpgradeStoreSchema(sqlite3* db);

} // namespace tovi
