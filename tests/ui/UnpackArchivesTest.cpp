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

struct LibraryFile {
    std::string name;
    // An archive holding chart.json with this text; empty for bytes that are no archive.
    std::string chart;
};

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

TEST(UnpackArchivesInLibrary, ArchivesBecomeLevelFoldersAndAreDeleted) {
    struct Case {
        const char* what;
        std::vector<LibraryFile> files;
        Tree expected;
        std::vector<std::string> unpacked;
    };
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
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const TempFolder library;
        Fill(library.Path(), test.files);
        const std::vector<fs::path> unpacked = UnpackArchivesInLibrary(library.Path());
        EXPECT_EQ(FolderTree(library.Path()), test.expected);
        std::vector<fs::path> expectedFolders;
        for (const std::string& name : test.unpacked) {
            expectedFolders.push_back(library.Path() / name);
        }
        EXPECT_EQ(unpacked, expectedFolders);
    }
}

TEST(UnpackArchivesInLibrary, AFailingArchiveStopsTheStepAndIsKept) {
    const TempFolder library;
    Fill(library.Path(), {{"a.zip", "1"}, {"b.zip", ""}, {"c.pez", "3"}});
    try {
        UnpackArchivesInLibrary(library.Path());
        ADD_FAILURE() << "no error";
    } catch (const ZipError& e) {
        EXPECT_EQ(std::string(e.what()), "ZIp.Unzip ---->\nb.zip is not a zip archive");
    }
    EXPECT_EQ(FolderTree(library.Path()),
              (Tree{"a/", "a/chart.json=1", "b.zip=not an archive", "c.pez=<zip>"}));
}

TEST(UnpackArchivesInLibrary, AnArchiveWhoseNameLeavesNoFolderIsRefused) {
    for (const std::string name : {".zip", "..zip", "...zip", "..pez"}) {
        SCOPED_TRACE(name);
        const TempFolder root;
        const fs::path library = root.Path() / "Tracks";
        Fill(library, {{name, "1"}});
        EXPECT_THROW(UnpackArchivesInLibrary(library), FileError);
        EXPECT_EQ(FolderTree(root.Path()).size(), 2u) << "only the library and the kept archive";
    }
}

TEST(UnpackArchivesInLibrary, ALibraryPathHoldingZipStaysTheLibrary) {
    const TempFolder root;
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
