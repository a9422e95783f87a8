// The library as the menu sees it: which folders are levels, their order, names in any bytes,
// and a catalog whose selection follows its level through refreshes and searches.
#include "ui/LevelLibrary.hpp"

#include "FolderTree.hpp"
#include "TempFolder.hpp"
#include "engine/Error.hpp"
#include "ui/LevelCatalog.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Builds library folders on disk and checks how they are listed and refreshed, and how a catalog
// filled from that list keeps its selection. The entries come from ListLevelFolders or
// RefreshLevelLibrary in the library's order and are handed to LevelCatalog::SetEntries. The
// catalog tests then change the folders, the search or the row step by step, so each step depends
// on the state the one before left behind.
std::vector<std::string> Names(const std::vector<LevelEntry>& entries) {
    std::vector<std::string> names;
    for (const LevelEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

// Gives back the whole library and not just the folders named here, so a second call on the same
// root adds to what the first one made.
std::vector<LevelEntry> Entries(const fs::path& library, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        fs::create_directories(library / folder);
    }
    return ListLevelFolders(library);
}

TEST(LevelLibrary, ListsFoldersOnlyInNaturalOrderWithoutHiddenOnes) {
    TempFolder root;
    test::WriteBytes(root.Path() / "readme.txt", "not a level");
    test::WriteBytes(root.Path() / "pack.ZIP", "not unpacked: the suffix is case-sensitive");
    const std::vector<LevelEntry> entries =
        Entries(root.Path(), {"Track 10", "track 9", "Track 1.Lv.2", ".pack.unpacking", "B"});
    // Case is ignored and digits count as numbers, so 9 comes before 10; by bytes, "track 9" would
    // come last. The two files and the folder with a leading dot are not listed.
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"B", "Track 1.Lv.2", "track 9", "Track 10"}));
    EXPECT_EQ(entries[1].values.title, "Track 1");
    EXPECT_EQ(entries[1].values.level, 2);
}

TEST(LevelLibrary, ANameThatIsNotUtf8KeepsItsFolderAndShowsReplacementCharacters) {
    TempFolder root;
    // The bytes FF and FE do not occur in UTF-8, while a Linux file name may hold them.
    const std::string raw = std::string("Bad\xFF\xFEName.3");
    const std::vector<LevelEntry> entries = Entries(root.Path(), {raw});
    ASSERT_EQ(entries.size(), 1u);
    // The path keeps the raw bytes, since the folder could not be opened under the changed name.
    // Only the name for display is altered, and the level 3 after the dot is still read.
    EXPECT_EQ(entries[0].folder, root.Path() / raw);
    EXPECT_EQ(entries[0].name.find('\xFF'), std::string::npos);
    EXPECT_EQ(entries[0].values.level, 3);
}

TEST(LevelLibrary, RefreshCreatesAMissingFolderAndReportsOneThatCannotBeListed) {
    TempFolder root;
    const fs::path library = root.Path() / "a" / "b" / "Tracks";
    // Three folders are missing here, a, b and Tracks, and the refresh makes them all. Listing
    // alone does not: the last check expects it to throw for a missing folder.
    EXPECT_TRUE(RefreshLevelLibrary(library).levels.empty());
    EXPECT_TRUE(fs::is_directory(library));

    test::WriteBytes(root.Path() / "file", "a file, not a folder");
    EXPECT_THROW(RefreshLevelLibrary(root.Path() / "file"), FileError);
    EXPECT_THROW(ListLevelFolders(root.Path() / "missing"), FileError);
}

TEST(LevelLibrary, ABrokenArchiveIsKeptAndReportedWhileTheOtherLevelsStillList) {
    TempFolder root;
    fs::create_directories(root.Path() / "Song.3");
    // Begins with the four bytes of a zip entry's header but has no archive behind them, so it
    // fails while being unpacked and is not passed over as some other file.
    test::WriteBytes(root.Path() / "a-broken.zip", "PK\x03\x04 but nothing after");
    test::WriteZip(root.Path() / "good.zip", {{"chart.json", "{}"}});
    // Unpacking comes before listing: good.zip is already a level in the same result. A failing
    // archive is noted with its path and message and does not throw.
    const LibraryRefresh refresh = RefreshLevelLibrary(root.Path());
    ASSERT_EQ(refresh.archiveProblems.size(), 1u);
    EXPECT_EQ(refresh.archiveProblems[0].archive, root.Path() / "a-broken.zip");
    EXPECT_TRUE(refresh.archiveProblems[0].message.starts_with("ZIp.Unzip ---->\n"))
        << refresh.archiveProblems[0].message;
    // The user's archive stays in the library, so it can be replaced or looked at.
    EXPECT_TRUE(fs::exists(root.Path() / "a-broken.zip"));
    // The broken archive comes first in name order and keeps nothing out.
    EXPECT_EQ(Names(refresh.levels), (std::vector<std::string>{"good", "Song.3"}));
}

TEST(LevelCatalog, TheSelectionFollowsItsLevelThroughRefreshesAndSearches) {
    TempFolder root;
    LevelCatalog catalog;
    catalog.SetEntries(Entries(root.Path(), {"Alpha", "Beta", "Gamma"}));
    // Filling an empty catalog selects the first row.
    ASSERT_EQ(catalog.selectedRow(), 0);
    catalog.SelectRow(1);

    // A level added before it moves it down a row; the selection stays on Beta.
    catalog.SetEntries(Entries(root.Path(), {"Aardvark"}));
    EXPECT_EQ(catalog.selectedEntry()->name, "Beta");
    EXPECT_EQ(catalog.selectedRow(), 2);

    // When it goes, the same row is selected.
    fs::remove(root.Path() / "Beta");
    // Aardvark, Alpha and Gamma remain, so row 2, where Beta was, is now Gamma.
    catalog.SetEntries(ListLevelFolders(root.Path()));
    EXPECT_EQ(catalog.selectedEntry()->name, "Gamma");

    // A search that still shows it keeps it; one that hides it selects the first shown.
    catalog.SetFilter("MM");
    EXPECT_EQ(catalog.selectedEntry()->name, "Gamma");
    EXPECT_EQ(catalog.shown().size(), 1u);
    // All three names contain an a, so the selection has no reason to move; "ard" then leaves
    // Aardvark alone.
    catalog.SetFilter("a");
    EXPECT_EQ(catalog.selectedEntry()->name, "Gamma");
    catalog.SetFilter("ard");
    EXPECT_EQ(catalog.selectedEntry()->name, "Aardvark");
    catalog.SetFilter("nothing");
    EXPECT_EQ(catalog.selectedEntry(), nullptr);
    EXPECT_EQ(catalog.selectedRow(), -1);
    // With no row shown there is nothing to select, so the row stays -1 for whatever number is
    // asked.
    catalog.SelectRow(3);
    EXPECT_EQ(catalog.selectedRow(), -1);
    catalog.SetFilter("");
    EXPECT_EQ(catalog.shown().size(), 3u);
    // A row outside the list is moved to the nearest end: 99 becomes row 2, and -5 becomes row 0.
    catalog.SelectRow(99);
    EXPECT_EQ(catalog.selectedEntry()->name, "Gamma");
    catalog.SelectRow(-5);
    EXPECT_EQ(catalog.selectedEntry()->name, "Aardvark");
}

TEST(LevelCatalog, TheSelectedLevelIsReadFirstWithItsPictureThenTheRowsInView) {
    TempFolder root;
    LevelCatalog catalog;
    catalog.SetEntries(Entries(root.Path(), {"L1", "L2", "L3", "L4", "L5", "L6"}));
    // Row 4 is L5, outside the rows in view, so its place at the head of the requests comes from
    // being selected.
    catalog.SelectRow(4);
    const std::vector<LevelDetailsLoader::Request> requests = catalog.Requests(1, 2);
    // Six levels and six requests: the levels out of view are asked for as well, after the ones
    // that can be seen.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].folder, root.Path() / "L5");
    EXPECT_TRUE(requests[0].preview);
    EXPECT_EQ(requests[1].folder, root.Path() / "L2");
    EXPECT_EQ(requests[2].folder, root.Path() / "L3");
    EXPECT_FALSE(requests[1].preview);
}

} // namespace
} // namespace tovi
