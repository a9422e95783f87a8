// The settings store on real files: typed entries, reopening, damaged files, a killed writer.
#include "engine/prefs/PrefsStore.hpp"

#include "TempFolder.hpp"
#include "engine/Log.hpp"
#include "engine/prefs/PrefsError.hpp"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace tovi {
namespace {

using Value = std::variant<float, int, std::string>;

// A key with a value whose variant alternative decides which typed setter and getter is used, so
// one table can drive floats, ints and strings alike. Store writes an entry through the matching
// setter, Read fetches it through the matching getter, and the round-trip tests compare what Read
// returns with the value held here.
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

// The fallbacks -1.0f, -1 and "<absent>" are values no entry in these tests holds, so a key that
// is missing or has another type comes back unequal to the expected value and cannot pass by
// chance.
Value Read(const PrefsStore& store, const Entry& entry) {
    if (std::holds_alternative<float>(entry.value)) {
        return store.GetFloat(entry.key, -1.0f);
    }
    if (std::holds_alternative<int>(entry.value)) {
        return store.GetInt(entry.key, -1);
    }
    return store.GetString(entry.key, "<absent>");
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Covers the edges of each type. The smallest int is written -2147483647 - 1 because 2147483648
// does not fit an int before the minus applies. The key and the text with a NUL inside are built
// with their lengths, 10 and 3, since std::string would otherwise stop at the NUL.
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
        // The inner scope closes this store without a call to Save, so what the second store reads
        // has to come from the file.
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
    EXPECT_FALSE(store.HasKey("DROP"));
}

TEST(PrefsStore, GettersAnswerTheDefaultForAbsentKeysAndOtherTypes) {
    TempFolder dir;
    PrefsStore store(dir / "settings.sqlite");
    EXPECT_EQ(store.GetFloat("NoteSize", 0.055f), 0.055f);
    EXPECT_EQ(store.GetInt("DspBuffer", 256), 256);
    EXPECT_EQ(store.GetString("PlayerName", "Guest"), "Guest");
    EXPECT_FALSE(store.HasKey("NoteSize"));

    store.SetInt("DspBuffer", 512);
    // The entry holds an int, so the other getters answer their defaults; 512 is not converted to
    // 512.0f or "512".
    EXPECT_EQ(store.GetFloat("DspBuffer", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("DspBuffer", "none"), "none");

    // A setter of another type replaces the entry.
    store.SetString("DspBuffer", "512");
    // The text "512" is not parsed back into a number either, so the int getter falls back to 256.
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
        // Deleting a key that was never stored has to pass quietly and leave the other entries
        // alone.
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
    PrefsStore store(file);
    for (int i = 0; i < 400; ++i) {
        // 400 values of 40 characters are 16000 bytes of text alone, which is more than the 3 *
        // 4096 = 12288 bytes that the damaged page case requires.
        store.SetString("key-" + std::to_string(i), std::string(40, static_cast<char>('a' + i % 26)));
    }
    store.Save();
}

// One way to spoil a settings file: damage creates the bad file at the given path, and reasonPart
// is text that the resulting error message has to contain.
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
         ASSERT_GT(bytes.size(), 3u * 4096);
         // Overwrites bytes 4096 to 8191 only. The SQLite header at the start stays intact, so the
         // file still looks like a database and the damage has to be found further in.
         bytes.replace(4096, 4096, std::string(4096, '\xa5'));
         WriteBytes(file, bytes);
     },
     ""},
    {"another program's database",
     [](const auto& file) {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
         // The file is a sound SQLite database with a table named prefs, but its columns are name
         // and colour, so it has to be refused for its layout.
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
        // Read before a store touches the file, so the set-aside copy can be compared with it byte
        // for byte.
        const std::string original = ReadBytes(file);

        std::vector<std::string> errors;
        {
            // The subscription ends with this block, so the second bad file further down does not
            // add to the single error expected here.
            LogSubscription capture([&](LogLevel level, std::string_view line) {
                if (level == LogLevel::Error) {
                    errors.emplace_back(line);
                }
            });
            try {
                PrefsStore store(file);
                ADD_FAILURE() << "the damaged store opened";
            } catch (const PrefsError& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find(file.string()), std::string::npos) << message;
                EXPECT_NE(message.find("set aside as " + file.string() + ".corrupt"), std::string::npos)
                    << message;
                EXPECT_NE(message.find(c.reasonPart), std::string::npos) << message;
            }
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(ReadBytes(dir / "settings.sqlite.corrupt") == original) << "the set-aside copy differs";

        // The path now starts a new, empty store; a second bad file never overwrites the first.
        {
            PrefsStore fresh(file);
            EXPECT_FALSE(fresh.HasKey("key-1"));
            fresh.SetInt("DspBuffer", 512);
        }
        WriteBytes(file, "garbage again, long enough to be a header of something........");
        // The braces matter: PrefsStore(file) as a statement would declare a new variable called
        // file instead of opening the store.
        EXPECT_THROW(PrefsStore{file}, PrefsError);
        EXPECT_TRUE(ReadBytes(dir / "settings.sqlite.corrupt") == original) << "the set-aside copy differs";
        EXPECT_TRUE(std::filesystem::exists(dir / "settings.sqlite.corrupt-2"));
    }
}

TEST(PrefsStore, AStoreThatCannotBeCreatedIsReported) {
    TempFolder dir;
    // A plain file stands where the path needs a folder, so the database cannot be created below
    // it.
    WriteBytes(dir / "not-a-folder", "file");
    EXPECT_THROW(PrefsStore{dir / "not-a-folder" / "settings.sqlite"}, PrefsError);
}

// The child stores entries as fast as it can and reports each one after its setter returned;
// it is killed in the middle of that. Every reported entry must be there afterwards.
TEST(PrefsStore, AKilledWriterLeavesEveryCommittedValue) {
    TempFolder dir;
    const auto file = dir / "settings.sqlite";
    // The entry depends on i alone, so the parent can work out what the child stored without being
    // sent the value. The types take turns: 6 gives the int 42, 7 gives 0.875f and 8 gives "score
    // 8". Dividing by 8 is exact in binary, so floats can be compared for equality.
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
            PrefsStore store(file);
            for (int i = 0;; ++i) {
                Store(store, entryAt(i));
                if (write(channel[1], &i, sizeof i) != sizeof i) {
                    break;
                }
            }
        } catch (...) {
        }
        // Reached only when storing or reporting failed. _exit leaves without running the exit
        // handlers inherited from the test process, and the parent sees a normal exit instead of
        // SIGKILL.
        _exit(1);
    }
    // The parent has to give up its own write end, or the reads below would never meet the end of
    // the pipe once the child is dead.
    close(channel[1]);
    int last = -1;
    int reported = 0;
    while (last < 300 && read(channel[0], &reported, sizeof reported) == sizeof reported) {
        last = reported;
    }
    kill(child, SIGKILL);
    // The pipe still holds indexes sent before the kill. Their setters had returned too, so last
    // moves up to the final one.
    while (read(channel[0], &reported, sizeof reported) == sizeof reported) {
        last = reported;
    }
    close(channel[0]);
    int status = 0;
    // Waiting until the child is gone also means that its file locks are released before the store
    // is opened again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself";
    ASSERT_GE(last, 300);

    PrefsStore store(file);
    for (int i = 0; i <= last; ++i) {
        const Entry entry = entryAt(i);
        ASSERT_EQ(Read(store, entry), entry.value) << entry.key;
    }
    // A file left behind by a killed writer has to be recovered in place, not treated as damaged.
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.sqlite.corrupt"));
}

} // namespace
} // namespace tovi
