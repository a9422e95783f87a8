// Writes an entry straight into a settings store file, as a hand edit, an older build or a
// damaged disk may leave one: kind 1 is a float, 2 an integer, 3 a text; `value` is an SQL
// literal ("1e308", "'big'", "NULL").
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace tovi {

inline void PlantEntry(const std::filesystem::path& file, std::string_view key, int kind,
                       std::string_view value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES ('" + std::string(key) +
                            "', " + std::to_string(kind) + ", " + std::string(value) + ")";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

} // namespace tovi
