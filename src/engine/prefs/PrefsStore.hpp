// One settings store: typed float, int and text entries in a single SQLite table. Every write is
// its own committed transaction with a full sync, so a crash or a kill never loses a value that
// a setter has returned from.
#pragma once

#include "engine/prefs/PlayHistory.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace tovi {

// An entry as it is stored, for a reader that checks it: a float, an integer (as wide as stored)
// or a text; std::monostate for an entry whose value is not of its own type (a file edited by
// hand, or a NaN, which SQLite keeps as NULL).
using PrefsValue = std::variant<std::monostate, double, std::int64_t, std::string>;

class PrefsStore {
public:
    // Opens the store at file, creating it when absent. Only a file SQLite finds damaged (not a
    // database, a failed integrity check, another program's table) is logged, renamed aside
    // (file + ".corrupt", then ".corrupt-2", ... so no earlier copy is overwritten) and reported
    // by raising PrefsError whose message names both paths; the next open of the same path then
    // starts a new store. A healthy file that cannot be written (a read-only file system, no
    // permission, a full disk, a lock held elsewhere) is left as it is and read into memory: its
    // values read as stored and NotStored() tells why nothing reaches it. A file that cannot be
    // read either, or a folder, a pipe or a device at file, raises PrefsError and stays as it is.
    explicit PrefsStore(std::filesystem::path file);

    // A store that lives in memory only. With `notStored` (why no file can be used), every write
    // is kept for the run and then raises PrefsError saying it was not stored.
    static std::unique_ptr<PrefsStore> InMemory(std::string notStored = {});

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Each getter answers the default when the key is absent or holds an entry of another type.
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Each setter replaces any entry of the key, whatever its type. Raises PrefsError, saying the
    // value was not stored, when the write fails (a full disk) or the store is kept in memory
    // with a reason; a store kept in memory keeps the value for the run all the same.
    void SetFloat(std::string_view key, float value);
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    // The key's entry whatever its type, or nothing when the key is absent.
    std::optional<PrefsValue> Find(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // The finished plays, kept beside the settings and bests.
    PlayHistory& History() { return *history_; }
    const PlayHistory& History() const { return *history_; }

    // Folds the write-ahead log into the main file. Writes are already durable without it.
    void Save();

    // The file the store was read from; empty for a store that was never on disk.
    const std::filesystem::path& Path() const { return file_; }
    // Why writes do not reach a file ("settings store F cannot be written (Read-only file
    // system)"); empty when every write is stored.
    const std::string& NotStored() const { return notStored_; }

    // Why a file cannot be used as the store, and whether SQLite finds it damaged (inside only).
    struct StoreFault;

private:
    struct InMemoryTag {};
    explicit PrefsStore(InMemoryTag);

    // Opens file_ for reading and writing and checks it; the fault when it cannot be used.
    std::optional<StoreFault> OpenWritable();
    // Copies file_ into a store in memory, leaving the file as it is; the fault when no way of
    // reading it works.
    std::optional<StoreFault> ReadIntoMemory();
    [[noreturn]] void NotStoredFailure(std::string_view key) const;

    void Prepare();
    void Close() noexcept;

    enum class Kind { Float = 1, Int = 2, Text = 3 };
    // Binds the key and steps the lookup; true when an entry of the kind exists, leaving the
    // statement on its row for the caller to read column 0.
    bool FindEntry(std::string_view key, Kind kind) const;
    void WriteEntry(std::string_view key, Kind kind, const auto& bindValue);

    std::filesystem::path file_;
    std::string notStored_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    std::unique_ptr<PlayHistory> history_;
};

} // namespace tovi
