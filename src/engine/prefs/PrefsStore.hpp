// One settings store: typed float, int and text entries in a single SQLite table. Every write is
// its own committed transaction with a full sync, so a crash or a kill never loses a value that
// a setter has returned from.
#pragma once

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
    // Opens the store at file, creating it when absent. A file that cannot be opened or is not a
    // healthy store is logged, renamed aside (file + ".corrupt", then ".corrupt-2", ... so no
    // earlier copy is overwritten) and reported by raising PrefsError whose message names both
    // paths; the next open of the same path then starts a new store. A folder, a pipe or a device
    // at file is no store at all: PrefsError names what it is, and it is left where it is.
    explicit PrefsStore(std::filesystem::path file);

    // A store that lives in memory only, for when no file can be used at all.
    static std::unique_ptr<PrefsStore> InMemory();

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Each getter answers the default when the key is absent or holds an entry of another type.
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Each setter replaces any entry of the key, whatever its type. Raises PrefsError when the
    // write fails (a full disk, a read-only file).
    void SetFloat(std::string_view key, float value);
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    // The key's entry whatever its type, or nothing when the key is absent.
    std::optional<PrefsValue> Find(std::string_view key) const;
    void DeleteKey(std::string_view key);

    // Folds the write-ahead log into the main file. Writes are already durable without it.
    void Save();

    // Empty for an in-memory store.
    const std::filesystem::path& Path() const { return file_; }

private:
    struct InMemoryTag {};
    explicit PrefsStore(InMemoryTag);

    void Prepare();
    void Close() noexcept;

    enum class Kind { Float = 1, Int = 2, Text = 3 };
    // Binds the key and steps the lookup; true when an entry of the kind exists, leaving the
    // statement on its row for the caller to read column 0.
    bool FindEntry(std::string_view key, Kind kind) const;
    void WriteEntry(std::string_view key, Kind kind, const auto& bindValue);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
};

} // namespace tovi
