// The menu's refresh unpacks the archives left in the resources folder into level folders.
#include "FolderTree.hpp"
#include "TempFolder.hpp"
#include "ZipBuilder.hpp"
#include "ui/LevelImport.hpp"
#include "util/Zip.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::FolderTree;
using Tree = std::vector<std::string>;

// One file to place in the library before the refresh. The chart text marks whose archive a level
// came from, so the expected trees can tell which one was written last.
struct LibraryFile {
    std::string name;
    // An archive holding chart.json with this text; empty for bytes that are no archive.
    std::string chart;
};

// Creates the library folder if need be, then writes each file as a one-entry archive or as plain
// bytes. A broken archive is thus a file with an archive's suffix and an empty chart.
void Fill(const fs::path& library, const std::vector<LibraryFile>& files) {
    fs::create_directories(library);
    for (const LibraryFile& file : files) {
        if (file.chart.empty()) {
            test::WriteBytes(library / file.name, "not an archive");
        } else {
            test::WriteZip(library / file.name, {{"chart.json", file.chart}});
        }
    }
}

// Each archive is unpacked or kept on its own: where a broken one stands in the name order
// changes nothing for the others.
TEST(UnpackArchivesInLibrary, ArchivesBecomeLevelFoldersOrAreKeptAndReported) {
    // The expected tree is the whole library afterwards: an archive that was unpacked is gone from
    // it, and one that was kept shows as <zip> or as its plain bytes. The unpacked names are in
    // the order the archives were handled.
    struct Case {
        const char* what;
        std::vector<LibraryFile> files;
        Tree expected;
        std::vector<std::string> unpacked;
        // The archives that are not zip archives.
        std::vector<std::string> problems{};
    };
    // Two cases need tracing. b.pez sorts before b.zip, so the zip is unpacked second and its
    // chart.json overwrites the other; the folder b is then reported twice. For "pack.zip " the
    // trailing space is ignored when the suffix is looked for but stays in the name, so cutting
    // out ".zip" leaves "pack " with its space.
    const std::vector<Case> cases = {
        {"a zip", {{"pack.zip", "1"}}, {"pack/", "pack/chart.json=1"}, {"pack"}},
        {"the suffix is case-sensitive",
         {{"PACK.ZIP", "1"}, {"Pack.Zip", "2"}},
         {"PACK.ZIP=<zip>", "Pack.Zip=<zip>"},
         {}},
        {"a pez",
         {{"Song.Composer.Artist.12.pez", "1"}},
         {"Song.Composer.Artist.12/", "Song.Composer.Artist.12/chart.json=1"},
         {"Song.Composer.Artist.12"}},
        {"every .zip leaves the folder name", {{"a.zip.b.zip", "1"}}, {"a.b/", "a.b/chart.json=1"}, {"a.b"}},
        {"the name is trimmed to find the suffix",
         {{"pack.zip ", "1"}},
         {"pack /", "pack /chart.json=1"},
         {"pack "}},
        {"in name order, into the same folder",
         {{"b.zip", "zip"}, {"b.pez", "pez"}},
         {"b/", "b/chart.json=zip"},
         {"b", "b"}},
        {"other files stay",
         {{"notes.txt", ""}, {"chart.json.bak", ""}},
         {"chart.json.bak=not an archive", "notes.txt=not an archive"},
         {}},
        {"a broken one first",
         {{"a.zip", ""}, {"b.zip", "2"}, {"c.pez", "3"}},
         {"a.zip=not an archive", "b/", "b/chart.json=2", "c/", "c/chart.json=3"},
         {"b", "c"},
         {"a.zip"}},
        {"a broken one between",
         {{"a.zip", "1"}, {"b.zip", ""}, {"c.pez", "3"}},
         {"a/", "a/chart.json=1", "b.zip=not an archive", "c/", "c/chart.json=3"},
         {"a", "c"},
         {"b.zip"}},
        {"a broken one last",
         {{"a.zip", "1"}, {"b.zip", "2"}, {"c.pez", ""}},
         {"a/", "a/chart.json=1", "b/", "b/chart.json=2", "c.pez=not an archive"},
         {"a", "b"},
         {"c.pez"}},
        {"two broken of three",
         {{"a.zip", ""}, {"b.zip", "2"}, {"c.pez", ""}},
         {"a.zip=not an archive", "b/", "b/chart.json=2", "c.pez=not an archive"},
         {"b"},
         {"a.zip", "c.pez"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Made anew in each pass, so that no level folder of an earlier case is merged into.
        const TempFolder library;
        Fill(library.Path(), test.files);
        const UnpackedArchives unpacked = UnpackArchivesInLibrary(library.Path());
        EXPECT_EQ(FolderTree(library.Path()), test.expected);
        std::vector<fs::path> expectedFolders;
        for (const std::string& name : test.unpacked) {
            // The result holds full paths, so the names are put below the library before
            // comparing; the order counts as well.
            expectedFolders.push_back(library.Path() / name);
        }
        EXPECT_EQ(unpacked.levels, expectedFolders);
        // This must stop the test on a mismatch, since the loop below indexes both lists up to the
        // expected size.
        ASSERT_EQ(unpacked.problems.size(), test.problems.size());
        for (size_t i = 0; i < test.problems.size(); ++i) {
            EXPECT_EQ(unpacked.problems[i].archive, library.Path() / test.problems[i]);
            // The message names the archive by its file name alone, without the library's path.
            EXPECT_EQ(unpacked.problems[i].message,
                      "ZIp.Unzip ---->\n" + test.problems[i] + " is not a zip archive");
        }
    }
}

// An archive zipped with its folder around it gives the same level in the refresh as through an
// import: the folder alone is the level, whether the level is new or already there.
TEST(UnpackArchivesInLibrary, AFolderAloneInAnArchiveIsTheLevel) {
    // The entries of the before list are written as path=content, the same form FolderTree
    // returns.
    struct Case {
        const char* what;
        Tree before;
        std::vector<test::ZipEntrySpec> entries;
        Tree expected;
    };
    // The level takes its name from the archive, so Song disappears and its content lands directly
    // in pack. This is done only when a single folder is all there is at the top. For a level
    // already there the new files are merged in: chart.json is replaced and bg.png stays.
    const std::vector<Case> cases = {
        {"a new level",
         {},
         {{"Song/chart.json", "1"}, {"Song/music.ogg", "2"}},
         {"pack/", "pack/chart.json=1", "pack/music.ogg=2"}},
        {"with its folder's own entry",
         {},
         {{"Song/", ""}, {"Song/chart.json", "1"}},
         {"pack/", "pack/chart.json=1"}},
        {"a level already there",
         {"pack/chart.json=old", "pack/bg.png=keep"},
         {{"Song/chart.json", "new"}, {"Song/art/x.png", "3"}},
         {"pack/", "pack/art/", "pack/art/x.png=3", "pack/bg.png=keep", "pack/chart.json=new"}},
        {"a file beside the folder is not unwrapped",
         {},
         {{"Song/chart.json", "1"}, {"readme.txt", "r"}},
         {"pack/", "pack/Song/", "pack/Song/chart.json=1", "pack/readme.txt=r"}},
        {"two folders are not unwrapped",
         {},
         {{"A/chart.json", "1"}, {"B/chart.json", "2"}},
         {"pack/", "pack/A/", "pack/A/chart.json=1", "pack/B/", "pack/B/chart.json=2"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const TempFolder library;
        for (const std::string& file : test.before) {
            // The split is at the first equals sign: "pack/chart.json=old" gives the path
            // pack/chart.json and the text old.
            const size_t equals = file.find('=');
            // WriteBytes gets a path whose folder already exists.
            fs::create_directories((library.Path() / file.substr(0, equals)).parent_path());
            test::WriteBytes(library.Path() / file.substr(0, equals), file.substr(equals + 1));
        }
        test::WriteZip(library.Path() / "pack.zip", test.entries);
        const UnpackedArchives unpacked = UnpackArchivesInLibrary(library.Path());
        // The message on the right is evaluated only when the check fails, which means the list is
        // not empty and index 0 is valid.
        EXPECT_TRUE(unpacked.problems.empty()) << unpacked.problems[0].message;
        // pack.zip is in none of the expected trees, so these successful unpackings also remove
        // the archive.
        EXPECT_EQ(FolderTree(library.Path()), test.expected);
    }
}

TEST(UnpackArchivesInLibrary, AnArchiveThatCannotAddToItsLevelChangesNothingThere) {
    const TempFolder library;
    fs::create_directories(library.Path() / "pack" / "art");
    test::WriteBytes(library.Path() / "pack" / "chart.json", "old");
    // chart.json comes before the entry that clashes with the art folder. Were the entries written
    // straight into the level, chart.json would already hold "new" when the clash is found.
    test::WriteZip(library.Path() / "pack.zip", {{"chart.json", "new"}, {"art", "a file where a folder is"}});
    // The second obstacle lies one step higher: the level folder itself cannot be made because a
    // file has its name.
    test::WriteBytes(library.Path() / "song", "a file where the level folder would go");
    test::WriteZip(library.Path() / "song.zip", {{"chart.json", "1"}});

    const UnpackedArchives unpacked = UnpackArchivesInLibrary(library.Path());

    // Both failures are reported in one call, in name order, so the first does not end the
    // refresh. The size has to be right before the two are indexed.
    ASSERT_EQ(unpacked.problems.size(), 2u);
    EXPECT_NE(unpacked.problems[0].message.find("a folder of that name is in the way"), std::string::npos)
        << unpacked.problems[0].message;
    EXPECT_EQ(
        unpacked.problems[1].message,
        "cannot unpack song.zip: a file named song is in the way of its level folder; the archive is kept");
    // Both archives are still there, and chart.json still has its old text.
    EXPECT_EQ(FolderTree(library.Path()),
              (Tree{"pack.zip=<zip>", "pack/", "pack/art/", "pack/chart.json=old", "song.zip=<zip>",
                    "song=a file where the level folder would go"}));
}

TEST(UnpackArchivesInLibrary, AnArchiveWhoseNameLeavesNoFolderIsRefused) {
    // Cutting off the suffix leaves "", ".", ".." and "." in turn. The first, second and last
    // would mean the library itself, and ".." the folder above it.
    for (const std::string name : {".zip", "..zip", "...zip", "..pez"}) {
        SCOPED_TRACE(name);
        const TempFolder root;
        // The library sits one level below the temporary root, so anything unpacked into its
        // parent would be counted below.
        const fs::path library = root.Path() / "Tracks";
        Fill(library, {{name, "1"}});
        const UnpackedArchives unpacked = UnpackArchivesInLibrary(library);
        ASSERT_EQ(unpacked.problems.size(), 1u);
        EXPECT_NE(unpacked.problems[0].message.find("has no name to give its level folder"),
                  std::string::npos);
        EXPECT_EQ(FolderTree(root.Path()).size(), 2u) << "only the library and the kept archive";
    }
}

TEST(UnpackArchivesInLibrary, ALibraryPathHoldingZipStaysTheLibrary) {
    const TempFolder root;
    // The suffix is taken out of the archive's name only. Applied to the whole path, it would turn
    // charts.zip.d into charts.d and put the level in another library.
    const fs::path library = root.Path() / "charts.zip.d" / "Tracks";
    Fill(library, {{"pack.zip", "1"}});
    UnpackArchivesInLibrary(library);
    EXPECT_EQ(FolderTree(root.Path()),
              (Tree{"charts.zip.d/", "charts.zip.d/Tracks/", "charts.zip.d/Tracks/pack/",
                    "charts.zip.d/Tracks/pack/chart.json=1"}));
}

TEST(UnpackArchivesInLibrary, AMissingLibraryIsAFileError) {
    const TempFolder root;
    try {
        // Tracks is not created here. A library that cannot be listed throws, unlike a bad
        // archive, which is returned among the problems.
        UnpackArchivesInLibrary(root.Path() / "Tracks");
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot list the resources folder " +
                                             (root.Path() / "Tracks").string() +
                                             ": No such file or directory");
    }
}

} // namespace
} // namespace tovi
