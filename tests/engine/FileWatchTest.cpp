// The folder watch as an editor's saves meet it: a plain write, a new file renamed over the old
// one, a file in a folder made after the watch began, a folder moved away; and the bursts of
// changes taken as one.
#include "engine/FileWatch.hpp"

#include "engine/ChangeBurst.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Drives FileWatch against a real temporary folder and ChangeBurst against times passed in as
// numbers. The folder tests start the watch, change the disk, then read TakeChanges at once
// without a wait, so what a finished file call did must be there to read when it returns.
// FinishedNames cuts the changes down to names whose writer was done, and the save cases compare
// those in order.
void Write(const fs::path& file, const std::string& text) {
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // Write returns.
    std::ofstream(file, std::ios::binary) << text;
}

// The names of the changes whose writer was done, in order, without repeats.
std::vector<std::string> FinishedNames(const std::vector<FileChange>& changes) {
    std::vector<std::string> names;
    for (const FileChange& change : changes) {
        // The search keeps names in the order first seen; a sorted set would put "chart.json"
        // before "chart.json.tmp-1" and hide which came first.
        if (change.finished && std::find(names.begin(), names.end(), change.name) == names.end()) {
            names.push_back(change.name);
        }
    }
    return names;
}

class FileWatchTest : public testing::Test {
protected:
    // Runs anew for each test. Clearing first matters when an earlier run that was killed left a
    // folder under the same process id.
    FileWatchTest() {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "old");
        Write(folder_ / "chart.json", "{}");
    }
    ~FileWatchTest() override { fs::remove_all(folder_); }

    fs::path folder_ = fs::temp_directory_path() / ("tovi-file-watch-" + std::to_string(::getpid()));
};

TEST_F(FileWatchTest, EachSaveIsToldByTheNameItLeavesInPlace) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> save;
        std::vector<std::string> finished;
    };
    const std::vector<Case> cases = {
        {"a plain write", [](const fs::path& f) { Write(f / "chart.json", "{\"a\": 1}"); }, {"chart.json"}},
        {"a new file renamed over the old",
         [](const fs::path& f) {
             // The temporary is closed before the rename, so its own name is expected as finished
             // too, ahead of the final one.
             Write(f / "chart.json.tmp-1", "{\"a\": 2}");
             fs::rename(f / "chart.json.tmp-1", f / "chart.json");
         },
         {"chart.json.tmp-1", "chart.json"}},
        {"a picture in a folder made after the watch began",
         [](const fs::path& f) {
             fs::create_directories(f / "textures");
             Write(f / "textures" / "line.png", "png");
         },
         {"textures", "textures/line.png"}},
        {"a removed file", [](const fs::path& f) { fs::remove(f / "chart.json"); }, {"chart.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the file before the watch begins, so this write is not among the changes. The
        // folder is not cleared between cases.
        Write(folder_ / "chart.json", "{}");
        FileWatch watch;
        ASSERT_TRUE(watch.Watch(folder_));
        c.save(folder_);
        EXPECT_EQ(FinishedNames(watch.TakeChanges()), c.finished);
        EXPECT_TRUE(watch.TakeChanges().empty()) << "each change is told once";
        EXPECT_TRUE(watch.watching());
    }
}

TEST_F(FileWatchTest, AFileOpenForWritingIsNotFinishedUntilItIsClosed) {
    FileWatch watch;
    ASSERT_TRUE(watch.Watch(folder_));
    std::ofstream file(folder_ / "chart.json", std::ios::binary);
    file << "{\"half\": " << std::flush;
    const std::vector<FileChange> writing = watch.TakeChanges();
    // none_of is true of an empty list, so without this the next check could pass on no changes at
    // all.
    ASSERT_FALSE(writing.empty());
    EXPECT_TRUE(std::none_of(writing.begin(), writing.end(), [](const FileChange& c) { return c.finished; }));
    file << "1}";
    file.close();
    EXPECT_EQ(FinishedNames(watch.TakeChanges()), std::vector<std::string>{"chart.json"});
}

TEST_F(FileWatchTest, AFolderMovedAwayIsNoLongerWatchedAndTheFolderItselfGoingIsTold) {
    // Beside the watched folder, not in it, so the fixture does not clean it up and the test
    // removes it itself.
    const fs::path outside = folder_.string() + "-outside";
    fs::remove_all(outside);
    FileWatch watch;
    ASSERT_TRUE(watch.Watch(folder_));
    fs::rename(folder_ / "old", outside);
    EXPECT_EQ(FinishedNames(watch.TakeChanges()), std::vector<std::string>{"old"});
    Write(outside / "line.png", "png");
    EXPECT_TRUE(watch.TakeChanges().empty()) << "what happens where it went is not the folder's";
    fs::remove_all(outside);

    fs::remove_all(folder_);
    const std::vector<FileChange> changes = watch.TakeChanges();
    // The folder's own going is the change with an empty name; the removal of what it held may be
    // told beside it.
    EXPECT_TRUE(
        std::any_of(changes.begin(), changes.end(), [](const FileChange& c) { return c.name.empty(); }));
    EXPECT_FALSE(watch.watching());
}

TEST_F(FileWatchTest, AFolderThatIsNotThereIsRefused) {
    FileWatch watch;
    EXPECT_FALSE(watch.Watch(folder_ / "missing"));
    EXPECT_FALSE(watch.watching());
    EXPECT_TRUE(watch.TakeChanges().empty());
}

TEST(ChangeBurst, IsOverOnceNothingMoreCameForItsWait) {
    // time  0        0.02      0.05          0.30
    //       |written |closed   |over (0.02 + settle)
    struct Event {
        double time;
        bool finished;
    };
    struct Case {
        const char* name;
        std::vector<Event> changes;
        // When TakeDue first says so, asked every 10 ms.
        double over;
    };
    // The last change picks the wait and starts it afresh: closed at 0 and written at 0.01 is over
    // at 0.01 + kUnfinished, not at kSettle.
    const std::vector<Case> cases = {
        {"one save", {{0, true}}, ChangeBurst::kSettle},
        {"written, then closed", {{0, false}, {0.02, true}}, 0.02 + ChangeBurst::kSettle},
        {"still open", {{0, false}}, ChangeBurst::kUnfinished},
        {"two files a moment apart", {{0, true}, {0.02, true}}, 0.02 + ChangeBurst::kSettle},
        {"closed, then written again", {{0, true}, {0.01, false}}, 0.01 + ChangeBurst::kUnfinished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeBurst burst;
        size_t next = 0;
        double over = -1;
        for (int step = 0; step <= 100 && over < 0; ++step) {
            const double now = step * 0.01;
            // The 1e-9 absorbs rounding in step * 0.01, so a change at 0.02 is added on step 2.
            // Adding comes before TakeDue, so a change counts in its own step.
            while (next < c.changes.size() && c.changes[next].time <= now + 1e-9) {
                burst.Add(c.changes[next].finished, c.changes[next].time);
                ++next;
            }
            if (burst.TakeDue(now + 1e-9)) {
                over = now;
            }
        }
        EXPECT_NEAR(over, c.over, 1e-6);
        EXPECT_FALSE(burst.pending());
        EXPECT_FALSE(burst.TakeDue(10)) << "once only";
    }
}

} // namespace
} // namespace tovi
