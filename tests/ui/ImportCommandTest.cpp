// `toviplayer import` run as the program itself: what it prints and its exit codes.
#include "FolderTree.hpp"
#include "TempFolder.hpp"
#include "ZipBuilder.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::FolderTree;
using Tree = std::vector<std::string>;

// Exit code and both outputs of one run. The code is -1 unless the shell ended normally.
struct Outcome {
    int code{-1};
    std::string out;
    std::string err;
};

// Tests of the import command alone. Each one gets its own empty root, since GoogleTest makes a
// new fixture object per test.
class ImportCommandTest : public testing::Test {
protected:
    // The shell changes to the root first, so relative paths in the arguments, the data folder
    // included, are found there. The arguments are not quoted, which lets one string carry several
    // of them.
    Outcome Run(const std::string& arguments) const {
        const fs::path out = root.Path() / "out.txt";
        const fs::path err = root.Path() / "err.txt";
        const std::string command = std::string("cd '") + root.Path().string() + "' && '" +
                                    TOVI_PLAYER_BINARY + "' " + arguments + " >'" + out.string() + "' 2>'" +
                                    err.string() + "'";
        const int status = std::system(command.c_str());
        Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadBytes(out),
                        test::ReadBytes(err)};
        // The captured output is already in memory, so the files can go; the root then holds only
        // what the test and the program made.
        fs::remove(out);
        fs::remove(err);
        return outcome;
    }

    fs::path Library() const { return root.Path() / "data" / "Tracks"; }

    TempFolder root;
};

// A folder and an archive in one call give one line each, in the order of the arguments. The
// archive's only top folder is dropped, so chart.json lies directly in "Song.12".
TEST_F(ImportCommandTest, EachPathPrintsTheLevelItBecame) {
    fs::create_directories(root.Path() / "MyChart");
    test::WriteBytes(root.Path() / "MyChart" / "chart.json", "{}");
    test::WriteZip(root.Path() / "Song.12.zip", {{"Song.12/chart.json", "[]"}});

    const Outcome outcome = Run("import MyChart Song.12.zip --data-dir data");

    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, (Library() / "MyChart").string() + "\n" + (Library() / "Song.12").string() + "\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(FolderTree(Library()),
              (Tree{"MyChart/", "MyChart/chart.json={}", "Song.12/", "Song.12/chart.json=[]"}));
    EXPECT_TRUE(fs::exists(root.Path() / "MyChart")) << "the original stays";
    EXPECT_TRUE(fs::exists(root.Path() / "Song.12.zip"));
}

// The failures come first and last, with a valid folder between them. Their messages go to the
// error output with the path as typed, and the one success is still printed.
TEST_F(ImportCommandTest, AFailedPathIsReportedAndTheOthersAreImported) {
    fs::create_directories(root.Path() / "MyChart");
    test::WriteBytes(root.Path() / "broken.zip", "not a zip");

    const Outcome outcome = Run("import broken.zip MyChart gone --data-dir data");

    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, (Library() / "MyChart").string() + "\n");
    EXPECT_EQ(outcome.err, "toviplayer: broken.zip: ZIp.Unzip ---->\nbroken.zip is not a zip archive\n"
                           "toviplayer: gone: gone does not exist\n");
    EXPECT_EQ(FolderTree(Library()), Tree{"MyChart/"});
}

// The first import must succeed, or the refusal of the second would prove nothing. The name alone
// decides.
TEST_F(ImportCommandTest, ImportingTheSameLevelTwiceFails) {
    fs::create_directories(root.Path() / "MyChart");
    EXPECT_EQ(Run("import MyChart --data-dir data").code, 0);
    const Outcome again = Run("import MyChart --data-dir data");
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, "toviplayer: MyChart: a level named MyChart is already in the library (" +
                             (Library() / "MyChart").string() + "); nothing was changed\n");
}

// The exit code is 2 here, apart from the 1 of an import that was tried and failed.
TEST_F(ImportCommandTest, NoPathIsAUsageMistake) {
    const Outcome outcome = Run("import --data-dir data");
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "toviplayer: import needs at least one PATH (a level folder, a .zip or a .pez)\n");
    EXPECT_FALSE(fs::exists(Library()));
}

} // namespace
} // namespace tovi
