// The folder watch as an editor's saves meet it (the live preview follows a level folder with
// it): a plain write, a new file renamed over the old one, a file in a folder made after the
// watch began, a removed file, hidden files, the folder itself going; and the bursts of changes
// taken as one.
#include "engine/FolderWatch.hpp"

#include "engine/ChangeBurst.hpp"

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

// Holds FolderWatch to naming entries directly inside the watched folder, so a picture saved
// deeper is told by the folder at the top, and hidden files leave no name. Each save case prepares
// the disk, starts a fresh watch, saves, then takes the changes at once and compares the names and
// the any flag. The last test feeds ChangeBurst times as numbers instead, asking in steps whether
// the burst is over.
void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class FolderWatchTest : public testing::Test {
protected:
    FolderWatchTest() {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~FolderWatchTest() override { fs::remove_all(folder_); }

    // Carries the process id so that test processes running together do not clear each other's
    // folder.
    fs::path folder_ = fs::temp_directory_path() / ("tovi-folder-watch-" + std::to_string(::getpid()));
};

TEST_F(FolderWatchTest, EachSaveIsToldByTheNamesItTouches) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> save;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"a plain write", [](const fs::path& f) { Write(f / "chart.json", "{\"a\": 1}"); }, {"chart.json"}},
        {"a new file renamed over the old",
         [](const fs::path& f) {
             Write(f / "chart.json.tmp-1", "{\"a\": 2}");
             fs::rename(f / "chart.json.tmp-1", f / "chart.json");
         },
         {"chart.json.tmp-1", "chart.json"}},
        {"the old one renamed away first",
         [](const fs::path& f) {
             // Both names are touched twice here, yet each is expected once, in the order first
             // touched.
             fs::rename(f / "chart.json", f / "chart.json~");
             Write(f / "chart.json", "{\"a\": 3}");
             fs::remove(f / "chart.json~");
         },
         {"chart.json", "chart.json~"}},
        {"a picture in a folder made after the watch began",
         [](const fs::path& f) {
             fs::create_directories(f / "textures");
             Write(f / "textures" / "line.png", "png");
         },
         {"textures"}},
        {"a picture in a folder that was there",
         [](const fs::path& f) { Write(f / "old" / "a.png", "png"); },
         {"old"}},
        {"hidden files", [](const fs::path& f) { Write(f / ".chart.json.swp", "x"); }, {}},
        {"a removed file", [](const fs::path& f) { fs::remove(f / "chart.json"); }, {"chart.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before Watch, so neither this folder nor the file below is among the changes;
        // create_directories does nothing where the folder exists.
        fs::create_directories(folder_ / "old");
        Write(folder_ / "chart.json", "{}");
        FolderWatch watch;
        ASSERT_TRUE(watch.Watch(folder_));
        c.save(folder_);
        const FolderChanges changes = watch.TakeChanges();
        EXPECT_EQ(changes.names, c.names);
        // For the hidden file this asks that any is false too, not only that the list is empty.
        EXPECT_EQ(changes.any, !c.names.empty());
        EXPECT_TRUE(watch.TakeChanges().names.empty()) << "each change is told once";
        EXPECT_TRUE(watch.watching());
    }
}

TEST_F(FolderWatchTest, TheFolderGoingIsToldAndEndsTheWatch) {
    FolderWatch watch;
    ASSERT_TRUE(watch.Watch(folder_));
    // The folder is empty in this test, so any can only come from its own removal.
    fs::remove_all(folder_);
    EXPECT_TRUE(watch.TakeChanges().any);
    EXPECT_FALSE(watch.watching());
    EXPECT_FALSE(watch.Watch(folder_ / "missing")) << "a folder that is not there";
    EXPECT_FALSE(watch.watching());
}

TEST(ChangeBurst, IsOverOnceNothingMoreCameForItsWait) {
    // time  0     0.02            0.07
    //       |save  |another file   |over (0.02 + settle)
    struct Case {
        const char* name;
        // Must ascend, as the loop below walks them with one index.
        std::vector<double> changes;
        // When TakeDue first says so, asked every 10 ms.
        double over;
    };
    // With kSettle at 0.05, as drawn above, gaps of 0.04 keep the burst going, so the last case is
    // over at 0.17 and not at 0.05.
    const std::vector<Case> cases = {
        {"one save", {0}, ChangeBurst::kSettle},
        {"two files a moment apart", {0, 0.02}, 0.02 + ChangeBurst::kSettle},
        {"writes all along", {0, 0.04, 0.08, 0.12}, 0.12 + ChangeBurst::kSettle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeBurst burst;
        size_t next = 0;
        // Stays -1 if TakeDue never agrees within one second, and so fails the comparison after
        // the loop.
        double over = -1;
        for (int step = 0; step <= 100 && over < 0; ++step) {
            const double now = step * 0.01;
            while (next < c.changes.size() && c.changes[next] <= now + 1e-9) {
                burst.Add(c.changes[next++]);
            }
            // The first change is at 0 in each case, so the burst must be pending at every step up
            // to the one that takes it.
            EXPECT_TRUE(burst.pending() || now < c.changes.front());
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
