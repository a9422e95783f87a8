// Files from strangers and disks that fail, through the program: links planted in the library, a
// link that loops, a full disk under an import, and imports killed half-way. Nothing is written
// outside the library, nothing is lost, and nothing half-made stays.
#include "FolderTree.hpp"
#include "RunProgram.hpp"
#include "TempFolder.hpp"
#include "ZipBuilder.hpp"
#include "engine/Log.hpp"
#include "ui/LevelImport.hpp"
#include "ui/LevelLibrary.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::FolderTree;
using Tree = std::vector<std::string>;

using test::RunProgram;
using Outcome = test::ProgramOutcome;

// Looks only at the names directly inside the library, not into its folders. A library that is
// missing or cannot be read gives an empty or shortened list instead of an exception, so an empty
// result alone does not prove that the library exists.
std::vector<std::string> LeftoverImports(const fs::path& library) {
    std::vector<std::string> left;
    std::error_code error;
    // With an error code the iterator does not throw: a failed open leaves it equal to the end,
    // and a failed step sets the error that ends the loop.
    for (fs::directory_iterator entry(library, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        if (IsImportTemporaryName(entry->path().filename().string())) {
            left.push_back(entry->path().filename().string());
        }
    }
    return left;
}

class StrangeFiles : public testing::Test {
protected:
    // The program is run in root with "--data-dir data", which puts its library here.
    fs::path Library() const { return root.Path() / "data" / "Tracks"; }
    fs::path Outside() const { return root.Path() / "outside"; }

    TempFolder root;
};

// A link planted where an archive would be unpacked, and what the refresh makes of it.
TEST_F(StrangeFiles, TheRefreshNeverUnpacksThroughALink) {
    struct Case {
        const char* what;
        // Makes the library; Outside() exists and is empty.
        void (*make)(const fs::path& library, const fs::path& outside);
        const char* archive;
        // Part of the message, searched for as it stands, so the wording around it may change.
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"a link to a folder outside beside pack.zip",
         [](const fs::path& library, const fs::path& outside) {
             fs::create_directory_symlink(outside, library / "pack");
             test::WriteZip(library / "pack.zip", {{"chart.json", "{}"}});
         },
         "pack.zip", "pack is a symbolic link, and nothing is unpacked through a link; the archive is kept"},
        {"a link beside pack.pez",
         [](const fs::path& library, const fs::path& outside) {
             fs::create_directory_symlink(outside, library / "pack");
             test::WriteZip(library / "pack.pez", {{"chart.json", "{}"}});
         },
         "pack.pez", "pack is a symbolic link, and nothing is unpacked through a link; the archive is kept"},
        {"a link that leads nowhere",
         [](const fs::path& library, const fs::path& outside) {
             // A check that follows links would report that nothing exists at pack, and the name
             // would look free. The link itself has to be looked at.
             fs::create_directory_symlink(outside / "missing", library / "pack");
             test::WriteZip(library / "pack.zip", {{"chart.json", "{}"}});
         },
         "pack.zip", "pack is a symbolic link, and nothing is unpacked through a link; the archive is kept"},
        {"a link inside a level the archive adds to",
         [](const fs::path& library, const fs::path& outside) {
             fs::create_directories(library / "pack");
             // Here pack is a real folder and the link sits one step deeper, on the path of
             // art/bg.png. Checking the target folder alone would miss it.
             fs::create_directory_symlink(outside, library / "pack" / "art");
             test::WriteZip(library / "pack.zip", {{"chart.json", "{}"}, {"art/bg.png", "PNG"}});
         },
         "pack.zip", "pack/art is a symbolic link in the folder, and links are not followed"},
        {"an archive that holds a link",
         [](const fs::path& library, const fs::path& outside) {
             test::WriteZip(library / "pack.zip",
                            {test::ZipEntrySpec::Link("out", outside.string()), {"out/chart.json", "{}"}});
         },
         "pack.zip", "the entry out is a symbolic link; links are not unpacked"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Each case gets its own folder, so that the links and archives of one cannot affect the
        // next.
        const TempFolder folder;
        const fs::path library = folder.Path() / "Tracks";
        const fs::path outside = folder.Path() / "outside";
        fs::create_directories(library);
        fs::create_directories(outside);
        test.make(library, outside);

        const LibraryRefresh refresh = RefreshLevelLibrary(library);

        // For the link that leads nowhere this also shows that its target, outside/missing, was
        // not created.
        EXPECT_EQ(FolderTree(outside), Tree{}) << "nothing written through the link";
        EXPECT_TRUE(fs::is_regular_file(library / test.archive)) << "the archive is kept";
        // This has to be an ASSERT, since the next line reads the first problem.
        ASSERT_EQ(refresh.archiveProblems.size(), 1u);
        EXPECT_NE(refresh.archiveProblems[0].message.find(test.problem), std::string::npos)
            << refresh.archiveProblems[0].message;
        EXPECT_EQ(LeftoverImports(library), std::vector<std::string>{});
    }
}

TEST_F(StrangeFiles, ImportSaysWhatIsWrongWithALinkThatLoops) {
    fs::create_directories(root.Path());
    // The target is relative to the folder the link is in, so the link points at itself.
    fs::create_symlink("loop", root.Path() / "loop");

    const Outcome outcome = RunProgram(root.Path(), "import loop --data-dir data");

    EXPECT_EQ(outcome.code, 1);
    // The whole error output is compared, so a second message or a stray warning would fail the
    // test too.
    EXPECT_EQ(outcome.err,
              "toviplayer: loop: loop is a symbolic link that leads round in a loop, to nothing\n");
    EXPECT_EQ(FolderTree(Library()), Tree{});
}

TEST_F(StrangeFiles, APackWarningNamesTheArchiveNotTheFolderItWasUnpackedIn) {
    // The bracket in info.yml is never closed, which makes the YAML invalid. That earns a warning
    // only: the level is still imported, as the last check shows.
    test::WriteZip(root.Path() / "song.pez", {{"chart.json", "{}"}, {"info.yml", "name: [unclosed"}});

    const Outcome outcome = RunProgram(root.Path(), "import song.pez --data-dir data");

    // An archive is unpacked in a folder with this prefix before it gets its final name. That
    // folder means nothing to the user, so the warning must give the archive's path instead, and
    // in full although the command named it relatively.
    EXPECT_EQ(outcome.err.find(".tovi-import-"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("toviplayer: warning: " + (root.Path() / "song.pez").string() + ": info.yml"),
              std::string::npos)
        << outcome.err;
    EXPECT_TRUE(fs::is_directory(Library() / "song"));
}

// A small file system of its own that the test fills; it needs the right to mount one.
class FullDisk : public StrangeFiles {
protected:
    void SetUp() override {
        fs::create_directories(Disk());
        // Skipping in SetUp keeps the test body from running, but TearDown is still called, so
        // mounted_ has to record whether there is anything to unmount.
        if (::mount("tmpfs", Disk().c_str(), "tmpfs", 0, "size=1m") != 0) {
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "); the full-disk cases need root";
        }
        mounted_ = true;
    }
    void TearDown() override {
        // The disk must be detached before root is destroyed, because a folder cannot be removed
        // while something is mounted on it. MNT_DETACH lets this succeed even if a file there is
        // still open.
        if (mounted_) {
            ::umount2(Disk().c_str(), MNT_DETACH);
        }
    }
    fs::path Disk() const { return root.Path() / "disk"; }
    fs::path DiskLibrary() const { return Disk() / "Tracks"; }

private:
    bool mounted_{false};
};

TEST_F(FullDisk, AnImportThatDoesNotFitSaysSoAndLeavesNothing) {
    // 3 MiB against a disk of 1 MiB, so the copy has to fail part of the way through.
    const std::string big(3 << 20, 'x');
    fs::create_directories(root.Path() / "Big");
    test::WriteBytes(root.Path() / "Big" / "chart.json", "{}");
    test::WriteBytes(root.Path() / "Big" / "music.wav", big);
    test::WriteZip(root.Path() / "Big.zip", {{"chart.json", "{}"}, {"music.wav", big}});

    struct Case {
        const char* what;
        std::string arguments;
    };
    const std::vector<Case> cases = {
        {"a folder", "import Big --data-dir disk"},
        {"an archive", "import Big.zip --data-dir disk"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const Outcome outcome = RunProgram(root.Path(), test.arguments);
        EXPECT_EQ(outcome.code, 1);
        EXPECT_NE(outcome.err.find("No space left on device"), std::string::npos) << outcome.err;
        // The system's own reason must reach the user; a general input/output error in its place
        // would hide that the disk is full.
        EXPECT_EQ(outcome.err.find("Input/output error"), std::string::npos) << outcome.err;
        EXPECT_EQ(FolderTree(DiskLibrary()), Tree{}) << "nothing half-made stays";
    }
    EXPECT_EQ(test::ReadBytes(root.Path() / "Big" / "music.wav").size(), big.size()) << "the original stays";

    // The menu's move of a chosen folder from another file system copies it first.
    try {
        MoveFolderIntoLibrary(root.Path() / "Big", DiskLibrary());
        // Reached only when the move did not throw. ADD_FAILURE does not end the test, so the
        // checks below still run.
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        // The message needs both halves: why the move failed, and that the chosen folder was not
        // lost by it.
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("the original is untouched"), std::string::npos) << e.what();
    }
    EXPECT_EQ(FolderTree(DiskLibrary()), Tree{});
    EXPECT_EQ(test::ReadBytes(root.Path() / "Big" / "music.wav").size(), big.size());

    // An archive dropped into a full library is kept, with the reason.
    test::WriteZip(DiskLibrary() / "Big.zip", {{"chart.json", "{}"}, {"music.wav", big}});
    // The archive itself has to fit on the small disk while its 3 MiB of contents do not, so the
    // failure comes during unpacking.
    const LibraryRefresh refresh = RefreshLevelLibrary(DiskLibrary());
    ASSERT_EQ(refresh.archiveProblems.size(), 1u);
    EXPECT_NE(refresh.archiveProblems[0].message.find("No space left on device"), std::string::npos)
        << refresh.archiveProblems[0].message;
    // Comparing the whole tree also rules out a half-unpacked Big folder and a leftover temporary
    // one beside the archive.
    EXPECT_EQ(FolderTree(DiskLibrary()), Tree{"Big.zip=<zip>"});
}

// Starts `toviplayer ARGS...` in `folder` with its output thrown away.
pid_t StartProgram(const fs::path& folder, const std::vector<std::string>& arguments) {
    // The child is not waited for, so that the caller can kill it while it works. Each process
    // started here has to be collected with WaitFor.
    const pid_t child = ::fork();
    // The child must never return into the test: it either becomes the program or leaves through
    // _exit, which skips the exit handlers and buffered output copied from the test process.
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        // execv takes pointers to non-const characters but does not change them, hence the casts.
        // The strings live in arguments, which outlasts the call.
        std::vector<char*> argv{const_cast<char*>(TOVI_PLAYER_BINARY)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        ::execv(TOVI_PLAYER_BINARY, argv.data());
        ::_exit(127);
    }
    return child;
}

int WaitFor(pid_t child) {
    // The raw wait status is returned, not the exit code: 0 means a normal exit with code 0, and
    // WIFSIGNALED tells whether a signal ended the child. After this call the child is gone and
    // can no longer change the library.
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// Imports killed at every point of their work, then a listing: what the killed ones left is gone,
// and every level in the library is whole.
TEST_F(StrangeFiles, ImportsKilledHalfWayLeaveNothingAfterTheNextStart) {
    // 8 MiB makes the copying take long enough for some of the kills to land in it.
    const std::string music(8 << 20, 'm');
    fs::create_directories(root.Path() / "Song");
    test::WriteBytes(root.Path() / "Song" / "chart.json", "{}");
    test::WriteBytes(root.Path() / "Song" / "music.wav", music);
    test::WriteZip(root.Path() / "Pack.zip", {{"chart.json", "{}"}, {"music.wav", music}});
    const std::vector<std::vector<std::string>> imports = {{"import", "Song", "--data-dir", "data"},
                                                           {"import", "Pack.zip", "--data-dir", "data"}};

    // How long a whole import takes, so the kills fall all through it.
    const auto began = std::chrono::steady_clock::now();
    // Also shows that an import left alone succeeds; otherwise the measured time would mean
    // nothing.
    EXPECT_EQ(WaitFor(StartProgram(root.Path(), imports[0])), 0);
    const auto whole = std::chrono::steady_clock::now() - began;
    fs::remove_all(Library() / "Song");

    constexpr int kKills = 60;
    int killedWhileWorking = 0;
    size_t mostLeftAtOnce = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = StartProgram(root.Path(), imports[static_cast<size_t>(kill % 2)]);
        // Kills come in pairs, one for the folder and one for the archive, with the same delay.
        // Kills 0 and 1 wait no time, 30 and 31 wait 15/30 of a whole import, and 58 and 59 wait
        // 29/30. Multiplying first matters, as kill / 2 divided by 30 would be 0 in whole numbers.
        std::this_thread::sleep_for(whole * (kill / 2) / (kKills / 2));
        ::kill(child, SIGKILL);
        const int status = WaitFor(child);
        // An import that finished before the signal reports a normal exit and is not counted.
        // Until it is waited for, its process id stays taken, so the kill cannot hit another
        // process.
        killedWhileWorking += WIFSIGNALED(status) ? 1 : 0;
        mostLeftAtOnce = std::max(mostLeftAtOnce, LeftoverImports(Library()).size());
        // A level that came in whole is taken away again, so the next import has its name free.
        for (const char* level : {"Song", "Pack"}) {
            if (fs::exists(Library() / level)) {
                // A level seen under its final name must be complete, whenever the kill came. A
                // shorter music file would mean that the name was given before the copying ended.
                EXPECT_EQ(test::ReadBytes(Library() / level / "music.wav").size(), music.size()) << level;
                fs::remove_all(Library() / level);
            }
        }
    }
    // These two figures go into the test report for whoever reads it; RecordProperty takes an int
    // or a string, hence the cast below.
    RecordProperty("killedWhileWorking", killedWhileWorking);
    RecordProperty("mostLeftAtOnce", static_cast<int>(mostLeftAtOnce));
    // Without one import killed at work, the checks that follow would prove nothing.
    EXPECT_GT(killedWhileWorking, 0);

    // Listing the levels is an ordinary start of the program, without an import of its own, and
    // must be enough to clear what the last kill left.
    const Outcome listing = RunProgram(root.Path(), "levels --data-dir data");

    EXPECT_EQ(listing.code, 0) << listing.err;
    EXPECT_EQ(LeftoverImports(Library()), std::vector<std::string>{});
    // The loop took away each level that came in whole, so anything still in the library would be
    // the remains of a killed import.
    EXPECT_EQ(FolderTree(Library()), Tree{});
}

} // namespace
} // namespace tovi
