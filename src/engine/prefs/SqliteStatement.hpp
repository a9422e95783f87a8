// Small pieces shared by the store's tables: a statement left ready for its next use, text bound
// as a parameter, and the last failure on a connection in words.
#pragma once

#include <cstring>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace tovi {

// Leaves a statement ready for its next use whichever way the caller leaves.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

// Binds text as a parameter; an empty view binds the empty text, never NULL.
inline void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

// The text of a column, empty for NULL.
inline std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                           : std::string();
}

// The last failure on db, with the system's reason when there is one: "unable to open database
// file (Read-only file system)".
inline std::string FailureOf(sqlite3* db) {
    std::string text = sqlite3_errmsg(db);
    if (const int error = sqlite3_system_errno(db); error != 0) {
        text += " (";
        text += std::strerror(error);
        text += ")";
    }
    return text;
}

} // namespace tovi
