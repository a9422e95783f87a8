// The settings store on real files: typed entries, reopening, damaged files, a killed writer.
#include "engine/prefs/PrefsStore.hpp"

#include "ScratchMount.hpp"
#include "TempFolder.hpp"
#include "engine/Log.hpp"
#include "engine/prefs/PrefsError.hpp"

#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace tovi {
namespace {

using Value = std::variant<float, int, std::string>;

// The alternative held by `value` picks the setter in Store and the getter in Read, so one table
// can mix floats, integers and texts.
struct Entry {
    std::string key;
    Value value;
};

void Store(PrefsStore& store, const Entry& entry) {
    if (const auto* f = std::get_if<float>(&entry.value)) {
        store.SetFloat(entry.key, *f);
    } else if (const auto* i = std::get_if<int>(&entry.value)) {
        store.SetInt(entry.key, *i);
    } else {
        store.SetString(entry.key, std::get<std::string>(entry.value));
    }
}

// Reads with the getter of the expected type, so the result holds the same variant alternative as
// `entry.value` and the two can be compared. The defaults match no value these tests store: an
// entry that is missing or of another type compares unequal instead of passing by chance.
Value Read(const PrefsStore& store, const Entry& entry) {
    if (std::holds_alternative<float>(entry.value)) {
        return store.GetFloat(entry.key, -1.0f);
    }
    if (std::holds_alternative<int>(entry.value)) {
        return store.GetInt(entry.key, -1);
    }
    return store.GetString(entry.key, "<absent>");
}

// A file that cannot be opened reads as an empty string, so a missing copy still fails a
// comparison with a non-empty original.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are in the file before the caller opens it.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Values at the edges of each type. The smallest int is written as a subtraction because
// 2147483648 does not fit in an int. The empty text must stay distinct from an absent key. The
// texts with a NUL inside pass their length (10 and 3), since a plain literal would be cut at the
// NUL.
const std::vector<Entry>& SampleEntries() {
    static const std::vector<Entry> entries = {
        {"NoteSize", 0.055f},
        {"MusicOffset", -0.125f},
        {"DspBuffer", 1024},
        {"AutoPlay", 0},
        {"Rating", -2147483647 - 1},
        {"PlayerName", std::string("\xe7\x8e\xa9\xe5\xae\xb6 Guest")},
        {"ResourcesPath", std::string("/home/player/My Tracks/")},
        {"EmptyText", std::string()},
        // Keys and values reach the store from outside; they must stay plain data.
        {"x'); DROP TABLE prefs; --", std::string("'; DELETE FROM prefs; --")},
        {"", 7},
        {std::string("nul\0inside", 10), std::string("a\0b", 3)},
        {"0123456789abcdef0123456789abcdef", std::string("U2FsdGVkX1+base64==")},
    };
    return entries;
}

TEST(PrefsStore, TypedEntriesSurviveReopening) {
    TempFolder dir;
    {
        // Closed at the end of this block, so the checks below read what reached the file.
        PrefsStore store(dir / "settings.sqlite");
        for (const Entry& entry : SampleEntries()) {
            Store(store, entry);
        }
    }
    PrefsStore store(dir / "settings.sqlite");
    for (const Entry& entry : SampleEntries()) {
        EXPECT_TRUE(store.HasKey(entry.key)) << entry.key;
        EXPECT_EQ(Read(store, entry), entry.value) << entry.key;
    }
    // The word occurs only inside a longer key, so this also shows that a key is matched as a
    // whole.
    EXPECT_FALSE(store.HasKey("DROP"));
}

TEST(PrefsStore, GettersAnswerTheDefaultForAbsentKeysAndOtherTypes) {
    TempFolder dir;
    PrefsStore store(dir / "settings.sqlite");
    EXPECT_EQ(store.GetFloat("NoteSize", 0.055f), 0.055f);
    EXPECT_EQ(store.GetInt("DspBuffer", 256), 256);
    EXPECT_EQ(store.GetString("PlayerName", "Guest"), "Guest");
    // Asking with a default must not create the entry.
    EXPECT_FALSE(store.HasKey("NoteSize"));

    store.SetInt("DspBuffer", 512);
    // The stored integer 512 is not converted to 512.0 or "512": a getter of another type answers
    // its default.
    EXPECT_EQ(store.GetFloat("DspBuffer", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("DspBuffer", "none"), "none");

    // A setter of another type replaces the entry.
    store.SetString("DspBuffer", "512");
    // Nor is the text parsed: "512" holds digits, yet GetInt answers 256.
    EXPECT_EQ(store.GetInt("DspBuffer", 256), 256);
    EXPECT_EQ(store.GetString("DspBuffer"), "512");
}

TEST(PrefsStore, DeleteKeyRemovesOnlyThatKeyForGood) {
    TempFolder dir;
    {
        PrefsStore store(dir / "settings.sqlite");
        store.SetInt("AutoPlay", 1);
        store.SetInt("HyperMode", 1);
        store.DeleteKey("AutoPlay");
        // Deleting a key that was not stored is no error; an exception here would fail the test.
        store.DeleteKey("NeverStored");
        store.Save();
    }
    PrefsStore store(dir / "settings.sqlite");
    EXPECT_FALSE(store.HasKey("AutoPlay"));
    EXPECT_EQ(store.GetInt("AutoPlay", 0), 0);
    EXPECT_EQ(store.GetInt("HyperMode", 0), 1);
}

// A store with enough entries to span several pages, checkpointed into the main file.
void FillAndSave(const std::filesystem::path& file) {
    // The values alone take 400 * 40 = 16000 bytes, more than the three 4096-byte pages the damage
    // case asks for.
    PrefsStore store(file);
    for (int i = 0; i < 400; ++i) {
        store.SetString("key-" + std::to_string(i), std::string(40, static_cast<char>('a' + i % 26)));
    }
    // ReadBytes sees the main file alone, so the entries must not still sit in a journal beside
    // it.
    store.Save();
}

// `damage` creates the bad file at the given path. `reasonPart` must occur in the error's message;
// an empty one is found in any text, so that case leaves the reason open.
struct DamageCase {
    const char* name;
    void (*damage)(const std::filesystem::path& file);
    const char* reasonPart;
};

const DamageCase kDamageCases[] = {
    {"text file", [](const auto& file) { WriteBytes(file, std::string(5000, 'x')); }, "not a database"},
    {"damaged page",
     [](const auto& file) {
         FillAndSave(file);
         std::string bytes = ReadBytes(file);
         // A failed ASSERT returns from this lambda, not from the test that called it.
         ASSERT_GT(bytes.size(), 3u * 4096);
         // Overwrites bytes 4096 to 8191 and keeps the length. The header at the start stays
         // whole, so the file still begins like a real database.
         bytes.replace(4096, 4096, std::string(4096, '\xa5'));
         WriteBytes(file, bytes);
     },
     ""},
    {"another program's database",
     [](const auto& file) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
         // Nothing is damaged here: SQLite opens this file without complaint, and just the columns
         // of `prefs` tell that it is not ours.
         sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, colour TEXT)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
     },
     "not a settings store"},
};

TEST(PrefsStore, ADamagedFileIsReportedAndSetAsideUntouched) {
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const auto file = dir / "settings.sqlite";
        c.damage(file);
        // Taken after the damage and before the store touches the file, as the reference for the
        // set-aside copy.
        const std::string original = ReadBytes(file);

        std::vector<std::string> errors;
        {
            LogSubscription capture([&](LogLevel level, std::string_view line) {
                if (level == LogLevel::Error) {
                    // Copied into a string, because a string_view does not own its characters.
                    errors.emplace_back(line);
                }
            });
            try {
                PrefsStore store(file);
                // The constructor itself must throw, so the next line runs only if the bad file
                // was accepted.
                ADD_FAILURE() << "the damaged store opened";
            } catch (const PrefsError& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find(file.string()), std::string::npos) << message;
                // The player has to be able to find the old file, so the message names its new
                // place as well as the original path.
                EXPECT_NE(message.find("set aside as " + file.string() + ".corrupt"), std::string::npos)
                    << message;
                EXPECT_NE(message.find(c.reasonPart), std::string::npos) << message;
            }
        }
        ASSERT_EQ(errors.size(), 1u);
        // Compared inside EXPECT_TRUE so that a failure does not print whole binary files.
        EXPECT_TRUE(ReadBytes(dir / "settings.sqlite.corrupt") == original) << "the set-aside copy differs";

        // The path now starts a new, empty store; a second bad file never overwrites the first.
        {
            PrefsStore fresh(file);
            // FillAndSave wrote this key in the damaged page case; its absence shows that nothing
            // was carried over from the bad file.
            EXPECT_FALSE(fresh.HasKey("key-1"));
            fresh.SetInt("DspBuffer", 512);
        }
        WriteBytes(file, "garbage again, long enough to be a header of something........");
        // The braces matter: `PrefsStore(file);` as a statement would declare a variable named
        // `file` instead of opening the path.
        EXPECT_THROW(PrefsStore{file}, PrefsError);
        EXPECT_TRUE(ReadBytes(dir / "settings.sqlite.corrupt") == original) << "the set-aside copy differs";
        EXPECT_TRUE(std::filesystem::exists(dir / "settings.sqlite.corrupt-2"));
    }
}

TEST(PrefsStore, AStoreThatCannotBeCreatedIsReported) {
    TempFolder dir;
    // A plain file in place of the parent folder stops the creation even for root, whom
    // permissions would not stop.
    WriteBytes(dir / "not-a-folder", "file");
    EXPECT_THROW(PrefsStore{dir / "not-a-folder" / "settings.sqlite"}, PrefsError);
}

// The child stores entries as fast as it can and reports each one after its setter returned;
// it is killed in the middle of that. Every reported entry must be there afterwards.
TEST(PrefsStore, AKilledWriterLeavesEveryCommittedValue) {
    TempFolder dir;
    const auto file = dir / "settings.sqlite";
    // Depends on the index alone, so the parent can work out what the child stored without sharing
    // memory with it. Index 4 gives 4 % 3 = 1 and so the float 0.5 under "best-4"; index 5 gives
    // the text "score 5". Eighths are exact in binary at this size, so floats compare by equality.
    auto entryAt = [](int i) {
        const std::string key = "best-" + std::to_string(i);
        switch (i % 3) {
        case 0:
            return Entry{key, i * 7};
        case 1:
            return Entry{key, static_cast<float>(i) / 8.0f};
        default:
            return Entry{key, std::string("score ") + std::to_string(i)};
        }
    };

    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        try {
            // Opened after the fork, since a SQLite connection must not be carried from one
            // process into another.
            PrefsStore store(file);
            for (int i = 0;; ++i) {
                Store(store, entryAt(i));
                // Sent after the setter returned, so a number in the pipe stands for a finished
                // store. A write this small to a pipe is atomic: the kill cannot leave half a
                // number.
                if (write(channel[1], &i, sizeof i) != sizeof i) {
                    break;
                }
            }
        } catch (...) {
        }
        // Leaves without running the test framework's or any static object's teardown a second
        // time in the child. It is reached when the store throws or the pipe fails, and the parent
        // then sees a normal exit instead of a kill.
        _exit(1);
    }
    // While the parent held this end open, its reads would not see the end of the pipe after the
    // child's death, and the second loop would hang.
    close(channel[1]);
    int last = -1;
    int reported = 0;
    // Waits for index 300, so that the kill meets a writer well under way; ends early if the child
    // stops by itself.
    while (last < 300 && read(channel[0], &reported, sizeof reported) == sizeof reported) {
        last = reported;
    }
    kill(child, SIGKILL);
    // Numbers sent between the last read and the kill are still in the pipe, and their entries
    // count as promised too.
    while (read(channel[0], &reported, sizeof reported) == sizeof reported) {
        last = reported;
    }
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself";
    ASSERT_GE(last, 300);

    PrefsStore store(file);
    // Stops at `last`: the child may have stored one more entry and died before reporting it, so
    // that one may be there or not.
    for (int i = 0; i <= last; ++i) {
        const Entry entry = entryAt(i);
        ASSERT_EQ(Read(store, entry), entry.value) << entry.key;
    }
    // What a killed writer leaves behind must be recovered on opening, not taken for damage.
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.sqlite.corrupt"));
}

// A healthy store the program may not write: whatever the cause, the file stays exactly as it was,
// its values read, and every write says it was not stored (and lasts for the run).
struct UnwritableCase {
    const char* name;
    // Makes the store at `file` unwritable; the returned object undoes it when it goes. Sets
    // `skip` when this machine cannot make the case.
    std::function<std::shared_ptr<void>(const std::filesystem::path& folder, std::filesystem::path& file,
                                        std::string& skip)>
        make;
    const char* reasonPart;
};

// The store is closed on return, so a case can take away write access afterwards with no
// connection open.
void FillStore(const std::filesystem::path& file) {
    PrefsStore store(file);
    store.SetString("PlayerName", "Ana");
    store.SetInt("DspBuffer", 1024);
}

const UnwritableCase kUnwritableCases[] = {
    {"read-only file system",
     [](const std::filesystem::path& folder, std::filesystem::path& file, std::string& skip) {
         // Filled through the writable folder, then opened by the test through the read-only view
         // of it.
         std::filesystem::create_directory(folder / "data");
         FillStore(folder / "data" / "settings.sqlite");
         auto view = std::make_shared<testing_support::ScratchMount>(
             testing_support::ScratchMount::ReadOnlyView(folder / "data", folder / "view"));
         skip = view->problem().value_or("");
         file = folder / "view" / "settings.sqlite";
         // A shared_ptr<void> remembers how to destroy what it was made from, so the mount's
         // destructor still runs.
         return std::shared_ptr<void>(view);
     },
     "Read-only file system"},
    {"full disk",
     [](const std::filesystem::path& folder, std::filesystem::path& file, std::string& skip) {
         auto disk = std::make_shared<testing_support::ScratchMount>(
             testing_support::ScratchMount::Tmpfs(folder / "disk", 1));
         skip = disk->problem().value_or("");
         file = folder / "disk" / "settings.sqlite";
         // Without the mount this would fill an ordinary folder. The store goes in before the
         // space is used up, because it has to be a healthy one.
         if (skip.empty()) {
             FillStore(file);
             disk->Fill();
         }
         return std::shared_ptr<void>(disk);
     },
     "No space left on device"},
    {"lock held by another program",
     [](const std::filesystem::path& folder, std::filesystem::path& file, std::string&) {
         file = folder / "settings.sqlite";
         FillStore(file);
         sqlite3* other = nullptr;
         sqlite3_open(file.c_str(), &other);
         // The transaction is left open, so the lock stays held through the test. Closing the
         // connection rolls the inserted row back.
         sqlite3_exec(other,
                      "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                      "INSERT INTO prefs VALUES ('other', 2, 1)",
                      nullptr, nullptr, nullptr);
         return std::shared_ptr<void>(other, [](sqlite3* db) { sqlite3_close(db); });
     },
     "locked"},
};

TEST(PrefsStore, AHealthyStoreThatCannotBeWrittenIsReadAndLeftAsItIs) {
    for (const UnwritableCase& c : kUnwritableCases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        std::filesystem::path file;
        std::string skip;
        // Declared after `dir`, so on `continue` too the condition is undone before the folder
        // beneath it is removed.
        std::shared_ptr<void> condition = c.make(dir.Path(), file, skip);
        if (!skip.empty()) {
            // Printed by hand, since GTEST_SKIP would return from the test and drop the remaining
            // cases.
            std::cout << "[  SKIPPED ] " << c.name << ": " << skip << '\n';
            continue;
        }
        const std::string original = ReadBytes(file);
        {
            PrefsStore store(file);
            EXPECT_EQ(store.GetString("PlayerName"), "Ana");
            EXPECT_EQ(store.GetInt("DspBuffer"), 1024);
            EXPECT_NE(store.NotStored().find(c.reasonPart), std::string::npos) << store.NotStored();
            EXPECT_NE(store.NotStored().find(file.string()), std::string::npos) << store.NotStored();
            try {
                store.SetString("PlayerName", "Bob");
                ADD_FAILURE() << "a write to an unwritable store claimed success";
            } catch (const PrefsError& e) {
                EXPECT_NE(std::string(e.what()).find("'PlayerName' was not stored"), std::string::npos)
                    << e.what();
            }
            // Kept for the run all the same.
            EXPECT_EQ(store.GetString("PlayerName"), "Bob");
        }
        // Checked after the store has closed, so a write made while closing would show, and with
        // the condition still in force, so a mounted file can still be reached.
        EXPECT_TRUE(ReadBytes(file) == original) << "the store's file changed";
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
        }
        condition.reset();
    }
}

// Permissions as a player meets them; root passes every permission check, so the checks run as
// the user nobody.
TEST(PrefsStore, AStoreWithoutPermissionIsNeverSetAsideOrReplaced) {
    TempFolder dir;
    // The user nobody has to get through this folder to reach the two stores inside it.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    const auto unreadable = dir / "unreadable";
    const auto readOnly = dir / "read-only";
    for (const auto& folder : {unreadable, readOnly}) {
        std::filesystem::create_directory(folder);
        FillStore(folder / "settings.sqlite");
    }
    // Anyone may rename or add files in this folder; just the file refuses to be read. Setting it
    // aside would therefore succeed if the store tried.
    std::filesystem::permissions(unreadable, std::filesystem::perms::all);
    std::filesystem::permissions(unreadable / "settings.sqlite",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The reverse case: others may list and enter the folder but create nothing in it, such as a
    // journal beside the store.
    std::filesystem::permissions(
        readOnly, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                      std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                      std::filesystem::perms::others_exec);
    const std::string before = ReadBytes(unreadable / "settings.sqlite");
    // The checks answer with the first thing found wrong as text, and with an empty text when all
    // holds.
    const std::string answer = testing_support::RunAsNobody([&]() -> std::string {
        try {
            PrefsStore store(unreadable / "settings.sqlite");
            return "a store nobody may read opened";
        } catch (const PrefsError& e) {
            if (std::string(e.what()).find("cannot be read") == std::string::npos) {
                return std::string("unexpected message: ") + e.what();
            }
        }
        PrefsStore store(readOnly / "settings.sqlite");
        if (store.GetString("PlayerName") != "Ana" ||
            store.NotStored().find("Permission denied") == std::string::npos) {
            return "the read-only store did not read as stored: " + store.NotStored();
        }
        return {};
    });
    if (answer.starts_with("skip: ")) {
        GTEST_SKIP() << answer.substr(6);
    }
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(ReadBytes(unreadable / "settings.sqlite") == before);
    // One entry means the store alone: no set-aside copy, no replacement and no journal. The `{}`
    // is the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(unreadable), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(readOnly), {}), 1);
}

} // namespace
} // namespace tovi
