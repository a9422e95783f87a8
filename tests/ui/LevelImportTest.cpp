// Bringing levels into the library: the folder picker's move (also across file systems, where a
// failure half-way must lose nothing) and the import of dropped folders and archives.
#include "ui/LevelImport.hpp"

#include "FolderTree.hpp"
#include "TempFolder.hpp"
#include "ZipBuilder.hpp"
#include "engine/Log.hpp"
#include "util/Zip.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::FolderTree;
using test::WriteZip;
using test::ZipEntrySpec;
using Tree = std::vector<std::string>;

// Moves and imports small folders and archives made in a temporary root, and compares the trees of
// the library and the downloads with what they should be. MoveFolderIntoLibrary takes the chosen
// folder away from its old place, while ImportIntoLibrary leaves what was dropped where it is. A
// move can be given an operations object, and OtherFileSystem stands in for it to make renames and
// single copies fail. The cases of a table share one root, so a table either rebuilds it for each
// case or checks after each that nothing has changed.
const Tree kChartTree = {"art/", "art/bg.png=PNG", "chart.json={}", "music.ogg=OggS"};

// Makes exactly what kChartTree lists, so the two must change together. It has three files, and
// the faulty copy numbers in the failure cases below count on that.
void MakeChartFolder(const fs::path& folder) {
    fs::create_directories(folder / "art");
    test::WriteBytes(folder / "chart.json", "{}");
    test::WriteBytes(folder / "music.ogg", "OggS");
    test::WriteBytes(folder / "art" / "bg.png", "PNG");
}

// Everything as another file system would have it: a rename from outside the library fails with
// EXDEV, and the copy of one file (counting from 1) fails half-way or writes wrong bytes.
class OtherFileSystem : public LevelFileOperations {
public:
    // DiskFull leaves half a file and throws. WrongBytes writes one byte too many and returns as
    // if all went well, so only a comparison after the copy can find it.
    enum class Fault { None, DiskFull, WrongBytes };

    // faultyCopy counts from 1. With 0 no copy fails, because the counter is already 1 at its
    // first comparison.
    OtherFileSystem(fs::path library, int faultyCopy, Fault fault)
        : library_(std::move(library)), faultyCopy_(faultyCopy), fault_(fault) {}

    std::error_code Rename(const fs::path& from, const fs::path& to) const override {
        // Compares names only and does not touch the disk. With the library at /r/data/Tracks,
        // /r/Downloads/MyChart becomes ../../Downloads/MyChart and is refused; a path inside the
        // library has no leading ".." and is renamed for real. Only the source is looked at, not
        // the target.
        if (from.lexically_relative(library_).string().starts_with("..")) {
            // The code a real rename between file systems gives, returned and not thrown, so the
            // caller can tell it apart and copy instead.
            return std::make_error_code(std::errc::cross_device_link);
        }
        return LevelFileOperations::Rename(from, to);
    }

    void CopyFile(const fs::path& from, const fs::path& to) const override {
        // The increment comes first, so each call is counted, whatever the fault is. The copies
        // before and after the faulty one are made normally.
        if (++copies_ != faultyCopy_ || fault_ == Fault::None) {
            LevelFileOperations::CopyFile(from, to);
            return;
        }
        const std::string bytes = test::ReadBytes(from);
        // For "OggS" a full disk leaves "Og", and wrong bytes leave "OggS!".
        test::WriteBytes(to, fault_ == Fault::DiskFull ? bytes.substr(0, bytes.size() / 2) : bytes + "!");
        if (fault_ == Fault::DiskFull) {
            // Thrown after the half file is on disk, so the move has something to clear away.
            throw FileError("cannot copy " + from.string() + ": No space left on device");
        }
    }

private:
    fs::path library_;
    int faultyCopy_;
    Fault fault_;
    // Mutable because CopyFile is const in the base class. The count lasts as long as the object,
    // so one object serves one move.
    mutable int copies_{0};
};

class LevelImportTest : public testing::Test {
protected:
    // Not made by the fixture. A test that needs an existing library creates it, and the others
    // show that a move or an import does so itself.
    fs::path Library() const { return root.Path() / "data" / "Tracks"; }
    fs::path Downloads() const { return root.Path() / "Downloads"; }

    TempFolder root;
};

TEST_F(LevelImportTest, TheChosenFolderMovesIntoTheLibrary) {
    MakeChartFolder(Downloads() / "MyChart");
    std::vector<std::string> logged;
    // The callback writes into logged, which is declared first so that it outlives the
    // subscription.
    const LogSubscription log([&](LogLevel, std::string_view line) { logged.emplace_back(line); });

    const fs::path level = MoveFolderIntoLibrary(Downloads() / "MyChart", Library());

    EXPECT_EQ(level, Library() / "MyChart");
    EXPECT_EQ(FolderTree(level), kChartTree);
    EXPECT_FALSE(fs::exists(Downloads() / "MyChart"));
    // The log must hold this one line and nothing more; it names the library, not the level's new
    // path.
    EXPECT_EQ(logged, (std::vector<std::string>{"Move " + (Downloads() / "MyChart").string() + " tp " +
                                                Library().string()}));
}

TEST_F(LevelImportTest, AMoveAcrossFileSystemsCopiesChecksAndThenRemoves) {
    MakeChartFolder(Downloads() / "MyChart");
    // The link leads to the root, which holds both the source and the library, so a copy that
    // followed it would take in its own target.
    fs::create_directory_symlink(root.Path(), Downloads() / "MyChart" / "escape");
    fs::create_directories(Library());
    // Copy number 0 does not occur, so here only the rename from outside the library fails.
    const OtherFileSystem files(Library(), 0, OtherFileSystem::Fault::None);

    // Appending an empty name ends the path in a slash and leaves its filename empty. The level
    // must still be called MyChart.
    const fs::path level = MoveFolderIntoLibrary(Downloads() / "MyChart" / "", Library(), files);

    EXPECT_EQ(level, Library() / "MyChart");
    // The whole library is listed, so a working folder left beside the level would show here too.
    EXPECT_EQ(FolderTree(Library()), (Tree{"MyChart/", "MyChart/art/", "MyChart/art/bg.png=PNG",
                                           "MyChart/chart.json={}", "MyChart/music.ogg=OggS"}))
        << "the link is not copied";
    EXPECT_FALSE(fs::exists(Downloads() / "MyChart"));
}

// Both kinds of fault must end the same way: a FileError that gives the cause, the source
// complete, and the library as it was before the move.
TEST_F(LevelImportTest, AFailedMoveAcrossFileSystemsLosesNothing) {
    struct Case {
        const char* what;
        // Counts the three files of MakeChartFolder: 1 is the first copy and 3 the last, where the
        // other two have already arrived intact.
        int faultyCopy;
        OtherFileSystem::Fault fault;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"the disk fills on the second file", 2, OtherFileSystem::Fault::DiskFull, "No space left on device"},
        {"the first file is copied wrong", 1, OtherFileSystem::Fault::WrongBytes,
         "does not match the original"},
        {"the last file is copied wrong", 3, OtherFileSystem::Fault::WrongBytes,
         "does not match the original"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        fs::remove_all(root.Path());
        fs::create_directories(root.Path());
        MakeChartFolder(Downloads() / "MyChart");
        // A level that was there before, to show that clearing up removes the failed copy and not
        // its neighbours.
        fs::create_directories(Library() / "Other");
        // Built anew for each case so that the count of copies starts from 0.
        const OtherFileSystem files(Library(), test.faultyCopy, test.fault);
        try {
            MoveFolderIntoLibrary(Downloads() / "MyChart", Library(), files);
            // Adds a failure without leaving the test, so the trees below are still compared when
            // no error came.
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            const std::string message = e.what();
            // The message is checked in three parts: what was being moved, the cause, and the
            // assurance at the end. The name of the file that failed stays open.
            EXPECT_TRUE(message.starts_with("cannot copy " + (Downloads() / "MyChart").string() +
                                            " into the library"))
                << message;
            EXPECT_NE(message.find(test.cause), std::string::npos) << message;
            EXPECT_TRUE(message.ends_with("; the original is untouched")) << message;
        }
        EXPECT_EQ(FolderTree(Downloads() / "MyChart"), kChartTree);
        EXPECT_EQ(FolderTree(Library()), Tree{"Other/"}) << "no copy is left behind";
    }
}

// Here the refusal comes from the chosen path itself, with the ordinary file operations. The name
// taken in the library, the folder around the library and a path that is no folder each have their
// own message.
TEST_F(LevelImportTest, AMoveIsRefusedWhenItCannotBeMade) {
    MakeChartFolder(Downloads() / "MyChart");
    MakeChartFolder(Library() / "Taken");
    // Taken exists in both places with the same contents, so both trees are checked after each
    // case: neither may have been moved, merged or removed.
    MakeChartFolder(Downloads() / "Taken");
    struct Case {
        const char* what;
        fs::path chosen;
        std::string message;
    };
    // A level already in the library meets its own name there, so it gets the same message as a
    // stranger of that name. The data folder contains Tracks and would have to be moved into
    // itself.
    const std::vector<Case> cases = {
        {"a name already in the library", Downloads() / "Taken",
         "a level named Taken is already in the library (" + (Library() / "Taken").string() +
             "); nothing was changed"},
        {"a level of the library itself", Library() / "Taken",
         "a level named Taken is already in the library (" + (Library() / "Taken").string() +
             "); nothing was changed"},
        {"the folder holding the library", root.Path() / "data",
         (root.Path() / "data").string() + " holds the resources folder itself, so it cannot be put into it"},
        {"a file", Downloads() / "MyChart" / "chart.json",
         (Downloads() / "MyChart" / "chart.json").string() + " is not a folder"},
        {"nothing", Downloads() / "Gone", (Downloads() / "Gone").string() + " is not a folder"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        try {
            MoveFolderIntoLibrary(test.chosen, Library());
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), test.message);
        }
        // Checked after each case and not once at the end, so a change is reported under the case
        // that made it.
        EXPECT_EQ(FolderTree(Library()), (Tree{"Taken/", "Taken/art/", "Taken/art/bg.png=PNG",
                                               "Taken/chart.json={}", "Taken/music.ogg=OggS"}));
        EXPECT_EQ(FolderTree(Downloads() / "Taken"), kChartTree);
    }
}

// Each case makes one thing to drop, imports it and checks the level's name, its contents, the
// untouched original and that nothing else appeared in the library.
TEST_F(LevelImportTest, DroppedFoldersAndArchivesBecomeLevels) {
    struct Case {
        // The functions below capture nothing, so they are handed the downloads folder and give
        // back the path to import.
        const char* what;
        // Makes what is dropped, in the downloads folder; returns its path.
        std::function<fs::path(const fs::path& downloads)> make;
        std::string level;
        Tree tree;
    };
    const std::vector<Case> cases = {
        {"a folder",
         [](const fs::path& downloads) {
             MakeChartFolder(downloads / "Song.Composer.Artist.12");
             return downloads / "Song.Composer.Artist.12";
         },
         "Song.Composer.Artist.12", kChartTree},
        {"a zip",
         [](const fs::path& downloads) {
             WriteZip(downloads / "pack.zip", {{"chart.json", "{}"}, {"music.ogg", "OggS"}});
             return downloads / "pack.zip";
         },
         "pack",
         {"chart.json={}", "music.ogg=OggS"}},
        {"a pez in capitals",
         [](const fs::path& downloads) {
             // Only the last suffix is dropped, in capitals as well: Song.12.PEZ becomes Song.12,
             // and the 12 stays part of the name.
             WriteZip(downloads / "Song.12.PEZ", {{"chart.json", "{}"}});
             return downloads / "Song.12.PEZ";
         },
         "Song.12",
         {"chart.json={}"}},
        {"a zip of one folder takes the folder's contents",
         [](const fs::path& downloads) {
             // With one folder at the top and nothing beside it, that layer is taken off:
             // Song/art/bg.png becomes art/bg.png. The level is still named after the archive, not
             // after Song.
             WriteZip(downloads / "pack.zip", {{"Song/chart.json", "{}"}, {"Song/art/bg.png", "PNG"}});
             return downloads / "pack.zip";
         },
         "pack",
         {"art/", "art/bg.png=PNG", "chart.json={}"}},
        {"a zip of a folder and a file keeps both",
         [](const fs::path& downloads) {
             // A single file beside the folder is enough to keep the layer; taking Song off would
             // mix its contents with readme.txt.
             WriteZip(downloads / "pack.zip", {{"Song/chart.json", "{}"}, {"readme.txt", "hi"}});
             return downloads / "pack.zip";
         },
         "pack",
         {"Song/", "Song/chart.json={}", "readme.txt=hi"}},
        {"a zip of two folders keeps both",
         [](const fs::path& downloads) {
             // The two charts have different contents, so one put in the place of the other would
             // be noticed.
             WriteZip(downloads / "pack.zip", {{"A/chart.json", "{}"}, {"B/chart.json", "[]"}});
             return downloads / "pack.zip";
         },
         "pack",
         {"A/", "A/chart.json={}", "B/", "B/chart.json=[]"}},
        {"an empty zip",
         [](const fs::path& downloads) {
             // An archive without entries is not an error: it gives an empty level folder.
             WriteZip(downloads / "empty.zip", {});
             return downloads / "empty.zip";
         },
         "empty",
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Several cases make a level called pack, which would be refused as taken if the one
        // before were still there.
        fs::remove_all(root.Path());
        fs::create_directories(Downloads());
        const fs::path dropped = test.make(Downloads());
        // Listed after the case has made its files and before the import, so a difference later
        // can only come from the import.
        const Tree before = FolderTree(Downloads());

        const fs::path level = ImportIntoLibrary(dropped, Library());

        EXPECT_EQ(level, Library() / test.level);
        EXPECT_EQ(FolderTree(level), test.tree);
        // A folder made for its owner alone, as mkdtemp makes one, would fail here; the level must
        // end up readable for others.
        EXPECT_EQ(fs::status(level).permissions() & fs::perms::others_read, fs::perms::others_read);
        EXPECT_EQ(FolderTree(Downloads()), before) << "the original stays";
        Tree library = FolderTree(Library());
        // The library lists the level folder itself and then what is in it. For the zip of two
        // files that is 2 + 1 = 3 lines, and a working folder left behind would make it more.
        EXPECT_TRUE(library.size() == test.tree.size() + 1) << "only the level is made";
    }
}

TEST_F(LevelImportTest, ALinkInADroppedFolderIsNotFollowed) {
    MakeChartFolder(Downloads() / "MyChart");
    // outside.txt is not created, so this link leads nowhere. The import must leave it out and not
    // fail on it.
    fs::create_symlink(root.Path() / "outside.txt", Downloads() / "MyChart" / "outside.txt");
    fs::create_directory_symlink(root.Path(), Downloads() / "MyChart" / "loop");
    ImportIntoLibrary(Downloads() / "MyChart", Library());
    EXPECT_EQ(FolderTree(Library() / "MyChart"), kChartTree);
}

TEST_F(LevelImportTest, ADroppedPathThatCannotBeImportedChangesNothing) {
    MakeChartFolder(Library() / "pack");
    fs::create_directories(Downloads());
    // The chart differs from the one in the library's pack, so overwriting or merging would show
    // in the tree.
    WriteZip(Downloads() / "pack.zip", {{"chart.json", "new"}});
    WriteZip(Downloads() / "locked.zip", {ZipEntrySpec::Protected("chart.json", "{}", "secret")});
    // The first entry is harmless and the second is refused. The chart may already be unpacked by
    // then, and it must not stay behind as half a level.
    WriteZip(Downloads() / "half.zip", {{"chart.json", "{}"}, {"../escape.json", "{}"}});
    test::WriteBytes(Downloads() / "broken.pez", "not a zip");
    // A chart by itself is refused, though a folder or an archive holding the same file would be
    // taken.
    test::WriteBytes(Downloads() / "chart.json", "{}");
    struct Case {
        fs::path dropped;
        std::string message;
    };
    const std::vector<Case> cases = {
        {Downloads() / "pack.zip", "a level named pack is already in the library (" +
                                       (Library() / "pack").string() + "); nothing was changed"},
        {Downloads() / "locked.zip",
         "ZIp.Unzip ---->\nthe entry chart.json is protected by a password; protected "
         "archives cannot be unpacked"},
        {Downloads() / "half.zip",
         "ZIp.Unzip ---->\nthe entry ../escape.json climbs out of the folder with \"..\" and is refused"},
        {Downloads() / "broken.pez", "ZIp.Unzip ---->\nbroken.pez is not a zip archive"},
        {Downloads() / "chart.json",
         (Downloads() / "chart.json").string() + " is neither a folder nor a .zip or .pez archive"},
        {Downloads() / "gone", (Downloads() / "gone").string() + " does not exist"},
        {Library(), Library().string() + " holds the resources folder itself, so it cannot be put into it"},
    };
    // Taken once, before the cases. They share these folders, so each must leave both trees as it
    // found them for the next to hold.
    const Tree library = FolderTree(Library());
    const Tree downloads = FolderTree(Downloads());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.dropped.string());
        try {
            ImportIntoLibrary(test.dropped, Library());
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), test.message);
        }
        EXPECT_EQ(FolderTree(Library()), library);
        EXPECT_EQ(FolderTree(Downloads()), downloads);
    }
}

} // namespace
} // namespace tovi
