/*
 * Keeps settings as rows of key, kind and value in an SQLite database, with the play history on
 * the same connection. The constructor opens the file for writing or, failing that, copies it into
 * memory; a file found damaged is moved aside, which still ends in an exception. Prepare checks
 * each opened database and compiles the statements that the getters, setters and Find share. While
 * notStored_ holds a reason, changed settings live in memory only and each write raises that
 * reason. Close undoes any stage of opening.
 */
#include "engine/prefs/PrefsStore.hpp"

#include "engine/Error.hpp"
#include "engine/Log.hpp"
#include "engine/OutputFile.hpp"
#include "engine/prefs/PrefsError.hpp"
#include "engine/prefs/SqliteStatement.hpp"
#include "engine/prefs/StoreSchema.hpp"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <variant>

namespace tovi {
namespace {

std::string Quoted(std::string_view key) {
    return "'" + std::string(key) + "'";
}

// The key is parameter 1 in the select, the upsert and the delete alike.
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
        // False sends the search on to the next name; a FileError leaves the loop for SetAside to
        // report.
        if (RenameWithoutReplacing(file, aside)) {
            return aside;
        }
    }
    throw FileError("all " + std::to_string(kNames) + " side names are taken");
}

// Moves the store and its journal files aside so the copy stays readable as it was.
[[noreturn]] void SetAside(const std::filesystem::path& file, const std::string& reason) {
    // The connection must be closed before this runs, as the constructor sees to. Each way out is
    // a throw; Prefs learns that the move worked by finding the path empty.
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
    // SQLite finds a log by the database's name plus a suffix, so settings.sqlite.corrupt needs
    // settings.sqlite.corrupt-wal beside it, which may hold commits the main file lacks. The store
    // itself has moved by now, so a journal that cannot follow is only logged.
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

// Why an opening step failed. The damaged flag is what lets the constructor move the file aside.
struct PrefsStore::StoreFault {
    std::string reason;
    bool damaged{false};
};

namespace {

// Only these say the file itself is damaged; a full disk, a lock, a read-only file system or a
// missing permission say nothing about what the file holds.
bool IsDamage(int code) {
    // Extended codes carry the primary one in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff = 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Named(const std::filesystem::path& file) {
    return "Settings store " + file.string();
}

// A file name as an SQLite URI, with the query.
std::string FileUri(const std::filesystem::path& file, std::string_view query) {
    std::string uri = "file:";
    for (const char c : file.string()) {
        // Left bare, these would start an escape, the query or a fragment. A folder named a#1
        // becomes a%231, as # is 0x23.
        if (c == '%' || c == '?' || c == '#') {
            constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

// Text of the first row of a query, or the fault.
std::variant<std::string, PrefsStore::StoreFault> FirstRow(sqlite3* db, const char* sql) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) != SQLITE_OK) {
        return PrefsStore::StoreFault{FailureOf(db), IsDamage(sqlite3_errcode(db))};
    }
    const int rc = sqlite3_step(query);
    const auto* text = rc == SQLITE_ROW ? sqlite3_column_text(query, 0) : nullptr;
    // Copied before the finalize below, which frees the column's text. No row and a NULL value
    // both give an empty string.
    std::string row = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    std::optional<PrefsStore::StoreFault> fault;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        fault = PrefsStore::StoreFault{FailureOf(db), IsDamage(rc)};
    }
    sqlite3_finalize(query);
    if (fault) {
        return *fault;
    }
    return row;
}

} // namespace

PrefsStore::PrefsStore(std::filesystem::path file) : file_(std::move(file)) {
    // A folder or a pipe in the store's place is not a damaged store: it is left alone.
    if (const std::optional<std::string> why = WhyNotARegularFile(file_)) {
        throw PrefsError(Named(file_) + " cannot be used: " + *why);
    }
    // From here there are three outcomes: a writable store, a memory copy with notStored_ set, or
    // an exception. A constructor that throws runs no destructor, so Close comes before each throw
    // below.
    const std::optional<StoreFault> writing = OpenWritable();
    if (!writing) {
        return;
    }
    Close();
    // Only damage moves the file; a lock or a read-only disk goes on to the copy in memory.
    if (writing->damaged) {
        SetAside(file_, writing->reason);
    }
    if (const std::optional<StoreFault> reading = ReadIntoMemory()) {
        Close();
        if (reading->damaged) {
            SetAside(file_, reading->reason);
        }
        throw PrefsError(Named(file_) + " cannot be read (" + writing->reason + ")");
    }
    // Set after Prepare has built history_, which refers to this string and so picks the reason
    // up.
    notStored_ = Named(file_) + " cannot be written (" + writing->reason + ")";
}

std::optional<PrefsStore::StoreFault> PrefsStore::OpenWritable() {
    const int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle, which carries the message and is freed
        // later by Close.
        return StoreFault{db_ != nullptr ? FailureOf(db_) : sqlite3_errstr(rc), IsDamage(rc)};
    }
    // SQLite opens a file it may not write for reading only, without a word.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        // errno counts only when access has failed. If access would allow writing and SQLite still
        // opened for reading, the 0 selects the general text.
        const int error = ::access(file_.c_str(), W_OK) == 0 ? 0 : errno;
        return StoreFault{error != 0 ? std::strerror(error) : "the file is write-protected"};
    }
    try {
        Prepare();
    } catch (const StoreFault& fault) {
        // Returned rather than thrown on, so that the constructor can still try to read the file.
        return fault;
    }
    return std::nullopt;
}

std::optional<PrefsStore::StoreFault> PrefsStore::ReadIntoMemory() {
    // Plainly first; then without the shared-memory index, which a full disk cannot hold; then,
    // on a file system that cannot hold the index's file either, as a file nothing changes.
    // That last way reads no lock, so what it sees never counts as damage.
    struct Way {
        std::string_view query;
        const char* before;
        // Whether damage seen this way may be reported as damage, and so move the file.
        bool judgesDamage;
    };
    constexpr Way kWays[] = {
        {"mode=ro", nullptr, true},
        {"mode=ro", "PRAGMA locking_mode=EXCLUSIVE", true},
        {"immutable=1", nullptr, false},
    };
    // Each pass that does not return sets this, so after the loop it holds the fault of the last
    // way.
    std::optional<StoreFault> last;
    for (const Way& way : kWays) {
        sqlite3* source = nullptr;
        const int rc = sqlite3_open_v2(FileUri(file_, way.query).c_str(), &source,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        std::optional<StoreFault> fault;
        if (rc != SQLITE_OK) {
            fault = StoreFault{source != nullptr ? FailureOf(source) : sqlite3_errstr(rc), IsDamage(rc)};
        } else {
            // The writable open has already waited for a lock.
            sqlite3_busy_timeout(source, 500);
            // Has to come before the first read, when SQLite settles whether a log's shared index
            // is used.
            if (way.before != nullptr) {
                sqlite3_exec(source, way.before, nullptr, nullptr, nullptr);
            }
            // A sound file gives the single row "ok"; otherwise the rows describe the damage, and
            // the first one becomes the reason.
            const auto verdict = FirstRow(source, "PRAGMA quick_check");
            if (const auto* found = std::get_if<StoreFault>(&verdict)) {
                fault = *found;
            } else if (std::get<std::string>(verdict) != "ok") {
                fault = StoreFault{"damaged: " + std::get<std::string>(verdict), true};
            }
        }
        if (!fault) {
            bool copied = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                          nullptr) == SQLITE_OK;
            if (copied) {
                sqlite3_backup* backup = sqlite3_backup_init(db_, "main", source, "main");
                // -1 copies all pages in one step, and only SQLITE_DONE means that the copy is
                // whole.
                copied = backup != nullptr && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
                // The finish stands left of the && so that it runs after a failed step too: it
                // frees the backup, which holds both connections.
                copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
            }
            if (!copied) {
                // A backup leaves its errors on the destination, so db_ is asked before the
                // source.
                fault = StoreFault{FailureOf(db_ != nullptr && !copied ? db_ : source)};
            }
        }
        // The file is let go before Prepare runs, so any upgrade of the tables changes the memory
        // copy alone.
        sqlite3_close(source);
        if (!fault) {
            try {
                Prepare();
                return std::nullopt;
            } catch (const StoreFault& found) {
                fault = found;
            }
        }
        // Frees the rejected copy, so the next way starts with db_ null.
        Close();
        // Damage from a way that may judge it ends the search. In the other cases the flag is
        // cleared below, so the constructor will not move the file for it.
        if (fault->damaged && way.judgesDamage) {
            return fault;
        }
        fault->damaged = false;
        last = fault;
    }
    return last;
}

PrefsStore::PrefsStore(InMemoryTag) {
    // Each such connection gets an empty database of its own, so Prepare creates the tables anew.
    // file_ stays empty, and by that Save knows there is no file to bring up to date.
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        Close();
        throw PrefsError("cannot open an in-memory settings store");
    }
    try {
        Prepare();
    } catch (const StoreFault& fault) {
        Close();
        throw PrefsError("cannot open an in-memory settings store: " + fault.reason);
    }
}

std::unique_ptr<PrefsStore> PrefsStore::InMemory(std::string notStored) {
    auto store = std::unique_ptr<PrefsStore>(new PrefsStore(InMemoryTag{}));
    // With a reason set, each setter stores its value for the run and then raises. With an empty
    // one, writes succeed without a word.
    store->notStored_ = std::move(notStored);
    return store;
}

PrefsStore::~PrefsStore() {
    Close();
}

// The order matters: sqlite3_close refuses while statements are open, so the history, which
// finalizes its own, goes first and the connection last. The pointers are nulled because this can
// run twice, once in ReadIntoMemory and again in the constructor.
void PrefsStore::Close() noexcept {
    history_.reset();
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    select_ = upsert_ = delete_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

// Runs once on each fresh connection, to the file or to memory. It throws StoreFault, which the
// callers turn into a returned fault or a PrefsError.
void PrefsStore::Prepare() {
    auto fail = [this](const std::string& context) -> void {
        throw StoreFault{context + FailureOf(db_), IsDamage(sqlite3_errcode(db_))};
    };
    auto exec = [&](const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail("");
        }
    };
    auto firstRow = [&](const char* sql) -> std::string {
        auto row = FirstRow(db_, sql);
        if (auto* fault = std::get_if<StoreFault>(&row)) {
            throw std::move(*fault);
        }
        return std::get<std::string>(std::move(row));
    };
    auto prepareStatements = [&] {
        // Compiling also proves that the table has the columns named here.
        auto prepare = [&](const char* sql, sqlite3_stmt** statement) {
            if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) !=
                SQLITE_OK) {
                // Another program's table of that name.
                throw StoreFault{std::string("not a settings store: ") + sqlite3_errmsg(db_), true};
            }
        };
        prepare("SELECT kind, value FROM prefs WHERE key = ?1", &select_);
        // One row a key: a second write replaces the kind along with the value, so SetInt after
        // SetFloat leaves an Int.
        prepare("INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                &upsert_);
        prepare("DELETE FROM prefs WHERE key = ?1", &delete_);
    };

    // Waits up to two seconds for another program's lock; set first so that the health check waits
    // too.
    sqlite3_busy_timeout(db_, 2000);
    // Nothing is written before the file is known to be a healthy store of ours, so a file set
    // aside is exactly what was found. A file that is not a database fails the first read.
    if (const std::string verdict = firstRow("PRAGMA quick_check"); verdict != "ok") {
        throw StoreFault{"damaged: " + verdict, true};
    }
    const bool hasTable =
        !firstRow("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'").empty();
    // An existing table is tried before the journal mode is set, since that can already write to
    // the file.
    if (hasTable) {
        prepareStatements();
    }
    exec("PRAGMA journal_mode=WAL");
    // With a log, FULL syncs it at each commit, so a stored setting does not depend on a later
    // Save.
    exec("PRAGMA synchronous=FULL");
    // A new file gets its tables here, an older one what later versions add.
    if (const std::optional<SchemaFailure> failure = UpgradeStoreSchema(db_)) {
        throw StoreFault{"cannot bring its tables up to date: " + failure->reason, IsDamage(failure->code)};
    }
    // A new file has no prefs table to compile against until the upgrade has run.
    if (!hasTable) {
        prepareStatements();
    }
    // Comes last because PlayHistory compiles its statements against tables the upgrade may just
    // have made.
    history_ = std::make_unique<PlayHistory>(db_, notStored_);
}

// Leaves select_ on the row found, so that the caller can read column 1; the caller therefore
// holds the StatementUse. A key stored as another kind counts as absent: after SetInt("volume",
// 3), GetFloat("volume", 0.5f) gives 0.5.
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
    return ColumnText(select_, 1);
}

// The kind is not looked at, so this can be true for a key whose GetInt still gives the default.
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
    // Asked before the value is read, since a read that converts the value leaves its type
    // undefined.
    const int stored = sqlite3_column_type(select_, 1);
    const int kind = sqlite3_column_int(select_, 0);
    // Stays a default PrefsValue when the kind and the stored type disagree, which lets a caller
    // tell such an entry from an absent key.
    std::optional<PrefsValue> entry(std::in_place);
    // An integer passes for a Float because SQLite keeps 2.0 as 2 in a column of numeric affinity.
    if (kind == static_cast<int>(Kind::Float) && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) {
        entry->emplace<double>(sqlite3_column_double(select_, 1));
    } else if (kind == static_cast<int>(Kind::Int) && stored == SQLITE_INTEGER) {
        entry->emplace<std::int64_t>(sqlite3_column_int64(select_, 1));
    } else if (kind == static_cast<int>(Kind::Text) && stored == SQLITE_TEXT) {
        entry->emplace<std::string>(ColumnText(select_, 1));
    }
    return entry;
}

// The setters share this path; bindValue has to fill parameter 3, the value.
void PrefsStore::WriteEntry(std::string_view key, Kind kind, const auto& bindValue) {
    StatementUse use(upsert_);
    BindKey(upsert_, key);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
    bindValue(upsert_);
    if (sqlite3_step(upsert_) != SQLITE_DONE) {
        throw PrefsError("the setting " + Quoted(key) + " was not stored: " + FailureOf(db_));
    }
    // Tested after the step: the value is in the memory copy by now, so this run reads it back
    // although the call raises.
    if (!notStored_.empty()) {
        NotStoredFailure(key);
    }
}

void PrefsStore::NotStoredFailure(std::string_view key) const {
    throw PrefsError("the setting " + Quoted(key) + " was not stored: " + notStored_);
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    // A finite float widens to double exactly, so GetFloat gives the same number back.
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
    // A key that is not there is no error: the statement finishes with no row changed.
    if (sqlite3_step(delete_) != SQLITE_DONE) {
        throw PrefsError("the setting " + Quoted(key) + " was not deleted: " + FailureOf(db_));
    }
    // As with a write, the key is already gone from memory and only the file still has it.
    if (!notStored_.empty()) {
        throw PrefsError("the setting " + Quoted(key) + " was not deleted from the file: " + notStored_);
    }
}

void PrefsStore::Save() {
    if (file_.empty() || !notStored_.empty()) {
        return;
    }
    // Moves the log's contents into the main file and cuts the log to zero length.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // Busy means another reader holds the log open; every write is durable in it all the same.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        throw PrefsError("cannot save the settings store " + file_.string() + ": " + sqlite3_errmsg(db_));
    }
}

} // namespace tovi
