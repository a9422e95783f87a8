// `toviplayer export`, run as the program itself: an exported level imported again is the same
// level (its chart's digest, its title, its level text), the archive holds only the level's own
// files, and it is written whole beside its target or not at all.
#include "ui/LevelExport.hpp"

#include "FolderTree.hpp"
#include "RunProgram.hpp"
#include "TempFolder.hpp"
#include "ZipBuilder.hpp"
#include "ui/LevelDetails.hpp"
#include "ui/LevelLabels.hpp"
#include "util/Zip.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::FolderTree;
using Tree = std::vector<std::string>;

// Runs the program on level folders built in a temporary root and judges it by exit code, printed
// text and the files left on disk. In the round trip a made folder is exported, its archive is
// unpacked once to list the names inside, and the same archive is imported into a data folder; the
// source and the imported level are then reduced to a Shown each and compared. The second test
// goes through targets and levels that end an export early, then fills a small disk while an
// archive is being written. Relative paths in the arguments are taken from the fixture's root.
const fs::path kFixtures = TOVI_PLAY_FIXTURES;

// What the menu shows of a level, the key of its bests, and what a pack says of its play.
struct Shown {
    std::string md5;
    std::string title;
    std::string fields;
    std::string level;
    std::vector<std::string> tags;
    // Where not 0.
    std::optional<double> offset;
    // Taken from the pack as they are, and empty for a folder without one. They are compared as
    // exact doubles, so a value such as 0.3 must be written so that it reads back as the same
    // number.
    std::optional<double> aspectRatio;
    std::optional<double> backgroundDim;
    std::optional<double> lineLength;
    bool holdPartialCover{false};

    // Defaulted, so a field added to Shown takes part in the comparison by itself. Two optionals
    // are equal when both are empty or both hold the same value.
    bool operator==(const Shown&) const = default;
};

// Builds the entry by hand from the folder's name and joins it with the details read from disk. A
// source named Aurora.Kai.Mio.12 and its import named Aurora split differently, so they come out
// equal only if the archive carries what the shorter name lost.
Shown ShownOf(const fs::path& folder) {
    LevelEntry entry;
    entry.folder = folder;
    entry.name = folder.filename().string();
    entry.values = SplitLevelFolderName(entry.name);
    const LevelDetails details = ReadLevelDetails(folder, false);
    // The message is streamed only when the check fails, so the optional is not read while it is
    // empty.
    EXPECT_FALSE(details.problem.has_value()) << folder << ": " << *details.problem;
    const LevelLabels labels = LabelsOf(entry, &details);
    Shown shown;
    shown.md5 = details.md5;
    shown.title = labels.title;
    shown.fields = labels.fields;
    shown.level = labels.level;
    // A plain folder comes back as a pack with nothing to say of its play.
    if (details.pack) {
        shown.tags = details.pack->tags;
        // A folder without a pack leaves the offset empty, while its import is a pack whose offset
        // is 0. Turning 0 into empty makes the two equal.
        shown.offset = details.pack->offset != 0 ? std::optional<double>(details.pack->offset) : std::nullopt;
        shown.aspectRatio = details.pack->aspectRatio;
        shown.backgroundDim = details.pack->backgroundDim;
        shown.lineLength = details.pack->lineLength;
        shown.holdPartialCover = details.pack->holdPartialCover;
    }
    return shown;
}

// Makes the parent folders first, since the level folder and its art folder do not exist yet.
// copy_file without options throws when the target exists, so a name used twice in one level stops
// the test.
void Copy(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to);
}

class LevelExport : public testing::Test {
protected:
    test::ProgramOutcome Run(const std::string& arguments) const {
        return test::RunProgram(root.Path(), arguments);
    }
    fs::path Levels() const { return root.Path() / "levels"; }

    // Made anew for each test but shared by the cases inside one, which is why the cases use
    // different folder names and titles.
    TempFolder root;
};

TEST_F(LevelExport, AnExportedLevelImportsAsTheSameLevel) {
    struct Case {
        const char* what;
        std::string folder;
        void (*make)(const fs::path& folder);
        // Where the import puts it: named by its title.
        std::string imported;
        // Names as FolderTree orders them, a folder ending in a slash. info.yml is listed for the
        // levels made without one too, since the export adds it.
        Tree files;
    };
    const std::vector<Case> cases = {
        {"a folder",
         "Aurora.Kai.Mio.12",
         [](const fs::path& folder) {
             Copy(kFixtures / "level_own.json", folder / "chart.json");
             Copy(kFixtures / "images" / "photo.jpg", folder / "art" / "cover.jpg");
             test::WriteBytes(folder / "music.wav", "RIFF");
         },
         "Aurora",
         {"art/", "art/cover.jpg", "chart.json", "info.yml", "music.wav"}},
        {"a pack with info.yml",
         "1234567",
         [](const fs::path& folder) {
             Copy(kFixtures / "level_rpe.json", folder / "notes.json");
             Copy(kFixtures / "images" / "photo.jpg", folder / "bg.jpg");
             test::WriteBytes(folder / "song.ogg", "OggS");
             // A second .json that is not the chart: it has to be in the archive as well, and the
             // chart has to be found through info.yml.
             test::WriteBytes(folder / "extra.json", "{}");
             // The offset is not 0 and the other play values are given too, so losing one shows in
             // the comparison. previewStart and previewEnd have no field in Shown and are not
             // compared.
             test::WriteBytes(
                 folder / "info.yml",
                 "name: 光年之外\nlevel: HD Lv.13\ncomposer: 作曲\ncharter: 谱师\ntags: [vocal, remix]\n"
                 "chart: notes.json\nmusic: song.ogg\nillustration: bg.jpg\noffset: 0.25\n"
                 "previewStart: 3\npreviewEnd: 9\naspectRatio: 1.5\nbackgroundDim: 0.3\nlineLength: 4\n"
                 "holdPartialCover: true\n");
         },
         "光年之外",
         {"bg.jpg", "extra.json", "info.yml", "notes.json", "song.ogg"}},
        {"a PEC level with a line file",
         "Lines.Someone.Else.7",
         [](const fs::path& folder) {
             Copy(kFixtures / "level_chart.pec", folder / "level_chart.pec");
             Copy(kFixtures / "level_line.csv", folder / "level_line.csv");
             Copy(kFixtures / "images" / "line400x20.png", folder / "line1.png");
             // A .jpg picture under a .png name; the archive must keep the name as it is.
             Copy(kFixtures / "images" / "photo.jpg", folder / "Illustration.png");
         },
         "Lines",
         {"Illustration.png", "info.yml", "level_chart.pec", "level_line.csv", "line1.png"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const fs::path folder = Levels() / test.folder;
        test.make(folder);
        // Never a file from outside the folder, nor a hidden one.
        test::WriteBytes(root.Path() / "secret.txt", "not the level's");
        fs::create_symlink(root.Path() / "secret.txt", folder / "link.txt");
        // This link leads to the root, which holds the level itself, so following it would pack
        // the level and the other files of the test into the archive.
        fs::create_directory_symlink(root.Path(), folder / "outside");
        test::WriteBytes(folder / ".hidden", "left out");
        const std::string archive = test.folder + ".pez";

        const test::ProgramOutcome exported = Run("export 'levels/" + test.folder + "' -o '" + archive + "'");
        ASSERT_EQ(exported.code, 0) << exported.err;
        EXPECT_EQ(exported.out, (root.Path() / archive).string() + "\n");
        const fs::path unpacked = root.Path() / "unpacked";
        Zip::UnZip((root.Path() / archive).string(), unpacked.string() + "/");
        Tree names;
        for (const std::string& line : FolderTree(unpacked)) {
            // FolderTree gives a file as name=contents and a folder as name/. "chart.json={}" is
            // cut to "chart.json"; "art/" has no equals sign, so find returns npos and substr
            // keeps the whole line.
            names.push_back(line.substr(0, line.find('=')));
        }
        EXPECT_EQ(names, test.files);
        // Removed so that the next case does not list these names among its own.
        fs::remove_all(unpacked);

        const test::ProgramOutcome imported = Run("import '" + archive + "' --data-dir data");
        ASSERT_EQ(imported.code, 0) << imported.err;
        const fs::path level = root.Path() / "data" / "Tracks" / test.imported;
        EXPECT_EQ(imported.out, level.string() + "\n");
        EXPECT_EQ(ShownOf(level), ShownOf(folder));
        for (const fs::path& left : fs::directory_iterator(root.Path())) {
            EXPECT_FALSE(left.filename().string().starts_with(".tovi-export-")) << left;
        }
    }
}

TEST_F(LevelExport, TheArchiveIsWrittenWholeBesideItsTargetOrNotAtAll) {
    const fs::path folder = Levels() / "Song.3";
    Copy(kFixtures / "level_own.json", folder / "chart.json");
    fs::create_directories(Levels() / "Broken.2");
    // Valid JSON that holds no chart, so the export gets as far as reading the level and then
    // refuses it.
    test::WriteBytes(Levels() / "Broken.2" / "chart.json", "{}");
    test::WriteBytes(root.Path() / "old.pez", "the archive before");
    fs::create_directories(root.Path() / "folder.pez");

    struct Case {
        std::string arguments;
        // 0 when the archive was written, 1 when the level or the target cannot be used, 2 when
        // the -o argument is left out.
        int code;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"export levels/Song.3 -o old.pez", 0, ""},
        {"export levels/Song.3 -o folder.pez", 1, "toviplayer: cannot write folder.pez: it is a folder\n"},
        {"export levels/Broken.2 -o broken.pez", 1,
         "toviplayer: Broken.2 cannot be played (Loaded chart is not in a correct format.), so it is not "
         "exported\n"},
        {"export levels/Missing.1 -o missing.pez", 1, "toviplayer: levels/Missing.1 is not a level folder\n"},
        {"export levels/Song.3", 2, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments);
        const test::ProgramOutcome outcome = Run(test.arguments);
        EXPECT_EQ(outcome.code, test.code) << outcome.err;
        // For code 2 the text is not compared; the empty err in that row is only a filler.
        if (test.code != 2) {
            EXPECT_EQ(outcome.err, test.err);
        }
    }
    // A zip with entries begins with the letters PK, which the old text does not.
    EXPECT_TRUE(test::ReadBytes(root.Path() / "old.pez").starts_with("PK")) << "replaced whole";
    EXPECT_TRUE(fs::is_directory(root.Path() / "folder.pez"));
    EXPECT_FALSE(fs::exists(root.Path() / "broken.pez"));

    // A disk that fills up leaves the archive before as it was, and nothing beside it.
    const fs::path disk = root.Path() / "disk";
    fs::create_directories(disk);
    // 256 KiB, against the 1 MiB of noise the level gets below. Mounting needs rights the test may
    // not have; the checks above have run by then and still count.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "); the full-disk case needs root";
    }
    // Bytes that do not compress.
    std::string noise(1 << 20, '\0');
    uint32_t state = 1;
    for (char& byte : noise) {
        // Unsigned arithmetic wraps, and the fixed start gives the same bytes on each run. The
        // first step gives 1015568748, whose top byte is 60. The top byte is taken because the low
        // bits of such a generator repeat after a few steps.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    // The music goes into the level folder, outside the small disk, so it is the archive alone
    // that runs out of room.
    test::WriteBytes(folder / "music.wav", noise);
    test::WriteBytes(disk / "Song.pez", "the archive before");
    const test::ProgramOutcome full = Run("export levels/Song.3 -o disk/Song.pez");
    EXPECT_EQ(full.code, 1);
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
    // The whole listing is compared: the old bytes are still there and no half-written archive
    // lies beside them.
    EXPECT_EQ(FolderTree(disk), Tree{"Song.pez=the archive before"});
    ::umount2(disk.c_str(), MNT_DETACH);
}

} // namespace
} // namespace tovi
