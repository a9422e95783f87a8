// Chart packs coming into the library: a .pez of one folder is that level, one with its files at
// the root is named by its title (in any script), and a title that cannot name a folder is made
// safe first.
#include "FolderTree.hpp"
#include "TempFolder.hpp"
#include "ZipBuilder.hpp"
#include "ui/LevelImport.hpp"
#include "ui/PackFolderName.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::FolderTree;
using test::WriteZip;
using Tree = std::vector<std::string>;

// Each row pairs a title with the name it must become. A slash, colon, question mark, backslash or
// tab turns into one underscore each, so "AC/DC: Live?" gives "AC_DC_ Live_". Spaces at the ends,
// a leading dot and a trailing dot are dropped, while the dot inside "Mr. Blue Sky" stays. A title
// with nothing left after that has no name at all, and the byte FF, which is never valid UTF-8,
// becomes the three bytes of U+FFFD.
TEST(SafeFolderName, TitlesBecomeOneSafeName) {
    const struct {
        const char* title;
        std::optional<std::string> name;
    } cases[] = {
        {"春の歌", "春の歌"},
        {"  光年之外  ", "光年之外"},
        {"AC/DC: Live?", "AC_DC_ Live_"},
        {"a\\b\tc", "a_b_c"},
        {".hidden", "hidden"},
        {"...", std::nullopt},
        {"  ", std::nullopt},
        {"Song.", "Song"},
        {"Mr. Blue Sky", "Mr. Blue Sky"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeFolderName(c.title), c.name) << c.title;
    }
    // Cut at a character boundary: 67 three-byte characters are 201 bytes.
    std::string long_;
    for (int i = 0; i < 67; ++i) {
        long_ += "歌";
    }
    const std::optional<std::string> cut = SafeFolderName(long_);
    ASSERT_TRUE(cut);
    // 198 bytes are 66 whole characters; a result of 199 or 200 bytes would end inside the 67th.
    EXPECT_EQ(cut->size(), 198u);
    EXPECT_TRUE(long_.starts_with(*cut));
}

// GoogleTest builds a new fixture for each test, so each one starts with its own empty library and
// download folder.
class PackImportTest : public testing::Test {
protected:
    fs::path Library() const { return root.Path() / "Tracks"; }
    fs::path Downloads() const { return root.Path() / "Downloads"; }
    void SetUp() override {
        fs::create_directories(Library());
        fs::create_directories(Downloads());
    }

    TempFolder root;
};

// Each case is zipped under the same file name, so "pack" is the name expected whenever the title
// is not used.
TEST_F(PackImportTest, PacksBecomeLevels) {
    struct Case {
        const char* what;
        std::vector<test::ZipEntrySpec> entries;
        std::string level;
        Tree tree;
    };
    const std::vector<Case> cases = {
        {"the editor's layout: one folder with info.txt",
         {{"1234567/1234567.json", "{}"}, {"1234567/info.txt", "#\nName: 夜の歌\nChart: 1234567.json\n"}},
         "pack",
         {"1234567.json={}", "info.txt=#\nName: 夜の歌\nChart: 1234567.json\n"}},
        {"files at the root with info.yml: named by the title",
         {{"chart.json", "{}"}, {"info.yml", "name: 春の歌\n"}},
         "春の歌",
         {"chart.json={}", "info.yml=name: 春の歌\n"}},
        {"a title that cannot be a name as it stands",
         {{"chart.json", "{}"}, {"info.txt", "#\nName: AC/DC\n"}},
         "AC_DC",
         {"chart.json={}", "info.txt=#\nName: AC/DC\n"}},
        {"no title: the archive's name",
         {{"chart.json", "{}"}, {"info.yml", "level: IN Lv.3\n"}},
         "pack",
         {"chart.json={}", "info.yml=level: IN Lv.3\n"}},
        {"an info.yml that is not YAML: the archive's name",
         {{"chart.json", "{}"}, {"info.yml", "name: [oops\n"}},
         "pack",
         {"chart.json={}", "info.yml=name: [oops\n"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Three cases end in a level called "pack" and would collide without this. It also makes
        // each import start with no library folder at all.
        fs::remove_all(Library());
        WriteZip(Downloads() / "pack.pez", test.entries);

        const fs::path level = ImportIntoLibrary(Downloads() / "pack.pez", Library());

        EXPECT_EQ(level, Library() / test.level);
        EXPECT_EQ(FolderTree(level), test.tree);
        // The extra entry is the level's own folder: two files in "pack" are listed as three
        // entries.
        EXPECT_EQ(FolderTree(Library()).size(), test.tree.size() + 1) << "only the level is made";
        EXPECT_TRUE(fs::exists(Downloads() / "pack.pez")) << "the original stays";
    }
}

TEST_F(PackImportTest, ATitleAlreadyTakenFallsBackToTheArchivesName) {
    WriteZip(Downloads() / "pack.pez", {{"chart.json", "{}"}, {"info.yml", "name: 春の歌\n"}});
    // An empty folder is enough to make the title count as taken.
    fs::create_directories(Library() / "春の歌");
    EXPECT_EQ(ImportIntoLibrary(Downloads() / "pack.pez", Library()), Library() / "pack");

    // Both names taken: nothing changes, and the title is named.
    const Tree before = FolderTree(Library());
    // Caught by hand because the message is checked too; an error of another type would escape and
    // fail the test.
    try {
        ImportIntoLibrary(Downloads() / "pack.pez", Library());
        ADD_FAILURE() << "no error";
    } catch (const LevelExistsError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("a level named 春の歌 is already in the library"))
            << e.what();
    }
    EXPECT_EQ(FolderTree(Library()), before);
}

// These archives already lie in the library, and each is named by its own rule: a.pez has its
// files at the root and takes its title, b.pez holds one folder and takes the archive's name, not
// "99" or "B".
TEST_F(PackImportTest, PacksLeftInTheLibraryAreLaidOutTheSameWay) {
    WriteZip(Library() / "a.pez", {{"chart.json", "{}"}, {"info.yml", "name: 光年之外\n"}});
    WriteZip(Library() / "b.pez", {{"99/chart.json", "{}"}, {"99/info.txt", "#\nName: B\n"}});
    const std::vector<fs::path> unpacked = UnpackArchivesInLibrary(Library()).levels;
    EXPECT_EQ(unpacked, (std::vector<fs::path>{Library() / "光年之外", Library() / "b"}));
    // Neither archive is in the expected tree, so unpacking here removes them, whereas an import
    // leaves its source in place.
    EXPECT_EQ(FolderTree(Library()), (Tree{"b/", "b/chart.json={}", "b/info.txt=#\nName: B\n", "光年之外/",
                                           "光年之外/chart.json={}", "光年之外/info.yml=name: 光年之外\n"}));
}

} // namespace
} // namespace tovi
