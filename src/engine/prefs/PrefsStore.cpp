#include "engine/prefs/PrefsStore.hpp"

#include "engine/Error.hpp"
#include "engine/Log.hpp"
#include "engine/OutputFile.hpp"
#include "engine/prefs/PrefsError.hpp"

#include <optional>
#include <sqlite3.h>
#include <system_error>
#include <utility>

namespace tovi {
namespace {

std::string Quoted(std::string_view key) {
    return "'" + std::string(key) + "'";
}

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
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

void BindKey(sqlite3_stmt* statement, std::string_view key) {
    BindText(statement, 1, key);
}

// file.corrupt, file.corrupt-2, ...
std::filesystem::path AsideName(const std::filesystem::path& file, int n) {
    std::filesystem::path aside = file;
    aside += n == 1 ? std::string(".corrupt") : ".corrupt-" + std::to_string(n);
    return aside;
}

std::filesystem::path WithSuffix(std::filesystem::path path, const char* suffix) {
    path += suffix;
    return path;
}

// Moves the store to the first free side name. A name already taken, by an earlier copy or by
// anything else, is never replaced: the move itself refuses it, so nothing can slip in between.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
    constexpr int kNames = 1000;
    for (int n = 1; n <= kNames; ++n) {
        const std::filesystem::path aside = AsideName(file, n);
        std::error_code ec;
        // A journal of that name would be taken for the copy's own.
        if (std::filesystem::exists(std::filesystem::symlink_status(WithSuffix(aside, "-wal"), ec))) {
            continue;
        }
        if (RenameWithoutReplacing(file, aside)) {
            return aside;
        }
    }
    throw FileError("all " + std::to_string(kNames) + " side names are taken");
}

// Moves the store and its journal files aside so the copy stays readable as it was.
[[noreturn]] void SetAside(const std::filesystem::path& file, const std::string& reason) {
    const std::string opened = "Settings store " + file.string() + " could not be opened (" + reason + ")";
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        Log::Error(opened);
        throw PrefsError(opened);
    }
    std::filesystem::path aside;
    try {
        aside = MoveAside(file);
    } catch (const FileError& e) {
        const std::string message = opened + " and could not be set aside: " + e.what();
        Log::Error(message);
        throw PrefsError(message);
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path from = WithSuffix(file, suffix);
        if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) {
            continue;
        }
        try {
            if (!RenameWithoutReplacing(from, WithSuffix(aside, suffix))) {
                Log::Warning("Settings store journal " + from.string() + " stays: its side name is taken");
            }
        } catch (const FileError& e) {
            Log::Warning(e.what());
        }
    }
    const std::string message = opened + "; it was set aside as " + aside.string();
    Log::Error(message);
    throw PrefsError(message);
}

} // namespace

PrefsStore::PrefsStore(std::filesystem::path file) : file_(std::move(file)) {
    // A folder or a pipe in the store's place is not a damaged store: it is left alone.
    if (const std::optional<std::string> why = WhyNotARegularFile(file_)) {
        const std::string message = "Settings store " + file_.string() + " cannot be used: " + *why;
        Log::Error(message);
        throw PrefsError(message);
    }
    std::string failure;
    const int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        failure = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    } else {
        try {
            Prepare();
        } catch (const PrefsError& e) {
            failure = e.what();
        }
    }
    if (!failure.empty()) {
        Close();
        SetAside(file_, failure);
    }
}

PrefsStore::PrefsStore(InMemoryTag) {
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        Close();
        throw PrefsError("cannot open an in-memory settings store");
    }
    Prepare();
}

std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
    return std::unique_ptr<PrefsStore>(new PrefsStore(InMemoryTag{}));
}

PrefsStore::~PrefsStore() {
    Close();
}

void PrefsStore::Close() noexcept {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    select_ = upsert_ = delete_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

void PrefsStore::Prepare() {
    auto fail = [this](const std::string& context) -> void {
        throw PrefsError(context + sqlite3_errmsg(db_));
    };
    auto exec = [&](const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail("");
        }
    };
    // Text of the first row of a query, or the error.
    auto firstRow = [&](const char* sql) -> std::string {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &query, nullptr) != SQLITE_OK) {
            fail("");
        }
        const int rc = sqlite3_step(query);
        const auto* text = rc == SQLITE_ROW ? sqlite3_column_text(query, 0) : nullptr;
        std::string row = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        const bool failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
        const std::string error = sqlite3_errmsg(db_);
        sqlite3_finalize(query);
        if (failed) {
            throw PrefsError(error);
        }
        return row;
    };
    auto prepareStatements = [&] {
        auto prepare = [&](const char* sql, sqlite3_stmt** statement) {
            if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) !=
                SQLITE_OK) {
                fail("not a settings store: ");
            }
        };
        prepare("SELECT kind, value FROM prefs WHERE key = ?1", &select_);
        prepare("INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                &upsert_);
        prepare("DELETE FROM prefs WHERE key = ?1", &delete_);
    };

    sqlite3_busy_timeout(db_, 2000);
    // Nothing is written before the file is known to be a healthy store of ours, so a file set
    // aside is exactly what was found. A file that is not a database fails the first read.
    if (const std::string verdict = firstRow("PRAGMA quick_check"); verdict != "ok") {
        throw PrefsError("damaged: " + verdict);
    }
    const bool hasTable =
        !firstRow("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'").empty();
    if (hasTable) {
        prepareStatements();
    }
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    if (!hasTable) {
        exec("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
        prepareStatements();
    }
}

bool PrefsStore::FindEntry(std::string_view key, Kind kind) const {
    BindKey(select_, key);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        return sqlite3_column_int(select_, 0) == static_cast<int>(kind);
    }
    if (rc != SQLITE_DONE) {
        throw PrefsError("cannot read the setting " + Quoted(key) + ": " + sqlite3_errmsg(db_));
    }
    return false;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    StatementUse use(select_);
    return FindEntry(key, Kind::Float) ? static_cast<float>(sqlite3_column_double(select_, 1)) : defaultValue;
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    StatementUse use(select_);
    return FindEntry(key, Kind::Int) ? sqlite3_column_int(select_, 1) : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    StatementUse use(select_);
    if (!FindEntry(key, Kind::Text)) {
        return std::string(defaultValue);
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
    return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(select_, 1)))
                           : std::string();
}

bool PrefsStore::HasKey(std::string_view key) const {
    StatementUse use(select_);
    BindKey(select_, key);
    const int rc = sqlite3_step(select_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        throw PrefsError("cannot read the setting " + Quoted(key) + ": " + sqlite3_errmsg(db_));
    }
    return rc == SQLITE_ROW;
}

std::optional<PrefsValue> PrefsStore::Find(std::string_view key) const {
    StatementUse use(select_);
    BindKey(select_, key);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) {
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        throw PrefsError("cannot read the setting " + Quoted(key) + ": " + sqlite3_errmsg(db_));
    }
    const int stored = sqlite3_column_type(select_, 1);
    const int kind = sqlite3_column_int(select_, 0);
    std::optional<PrefsValue> entry(std::in_place);
    if (kind == static_cast<int>(Kind::Float) && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
        entry->emplace<double>(sqlite3_column_double(select_, 1));
    } else if (kind == static_cast<int>(Kind::Int) && stored == SQLITE_INTEGER) {
        entry->emplace<std::int64_t>(sqlite3_column_int64(select_, 1));
    } else if (kind == static_cast<int>(Kind::Text) && stored == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
        entry->emplace<std::string>(text, static_cast<size_t>(sqlite3_column_bytes(select_, 1)));
    }
    return entry;
}

void PrefsStore::WriteEntry(std::string_view key, Kind kind, const auto& bindValue) {
    StatementUse use(upsert_);
    BindKey(upsert_, key);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
    bindValue(upsert_);
    if (sqlite3_step(upsert_) != SQLITE_DONE) {
        throw PrefsError("cannot store the setting " + Quoted(key) + ": " + sqlite3_errmsg(db_));
    }
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    WriteEntry(key, Kind::Float, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, value); });
}

void PrefsStore::SetInt(std::string_view key, int value) {
    WriteEntry(key, Kind::Int, [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); });
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    WriteEntry(key, Kind::Text, [value](sqlite3_stmt* s) { BindText(s, 3, value); });
}

void PrefsStore::DeleteKey(std::string_view key) {
    StatementUse use(delete_);
    BindKey(delete_, key);
    if (sqlite3_step(delete_) != SQLITE_DONE) {
        throw PrefsError("cannot delete the setting " + Quoted(key) + ": " + sqlite3_errmsg(db_));
    }
}

void PrefsStore::Save() {
    if (file_.empty()) {
        return;
    }
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // Busy means another reader holds the log open; every write is durable in it all the same.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        throw PrefsError("cannot save the settings store " + file_.string() + ": " + sqlite3_errmsg(db_));
    }
}

} // namespace tovi
