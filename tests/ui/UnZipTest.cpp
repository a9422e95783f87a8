// Unpacking archives: where each entry lands, the refusals of archives that are hostile, broken or
// too large, and that nothing is ever written outside the target folder.
#include "FolderTree.hpp"
#include "TempFolder.hpp"
#include "ZipBuilder.hpp"
#include "util/Zip.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;
using test::FolderTree;
using test::WriteZip;
using test::ZipEntrySpec;
using Tree = std::vector<std::string>;

// Fills a string with bytes that hardly compress, so an entry made from it stays near its full
// size inside the archive. The generator is seeded, so the same size and seed give the same bytes
// on every run, and two seeds, as for a.bin and b.bin, give two different contents.
std::string Noise(size_t size, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        // The cast keeps the low eight bits of each 32-bit draw.
        byte = static_cast<char>(random());
    }
    return bytes;
}

// root/archive.zip is unpacked into root/tracks/pack/; root/outside holds a file no archive may touch.
class UnZipTest : public testing::Test {
protected:
    // Only the outside folder is made here. The target is left missing, so that tests can tell
    // whether UnZip created it or refused before touching the disk.
    void SetUp() override {
        fs::create_directories(root.Path() / "outside");
        test::WriteBytes(root.Path() / "outside" / "secret.txt", "secret");
    }

    // This only names the archive; a test has to write the file before it unpacks it.
    std::string Archive() const { return (root.Path() / "archive.zip").string(); }
    fs::path Target() const { return root.Path() / "tracks" / "pack"; }
    // The target with a trailing separator, the form most tests pass; the form without it has a
    // test of its own.
    std::string TargetText() const { return Target().string() + "/"; }

    // Everything below the root other than the archive, the target and the untouched outside file.
    Tree Outside() const {
        Tree outside;
        // FolderTree gives a folder as its path with a slash at the end and a file as
        // path=content, so one string comparison covers both the place and the bytes.
        for (const std::string& item : FolderTree(root.Path())) {
            // The archive is matched by its prefix because its content differs from case to case.
            // The secret file is matched with its content, so a changed secret.txt is not filtered
            // out and shows up in the result as a stray item.
            if (!item.starts_with("archive.zip=") && item != "outside/" &&
                item != "outside/secret.txt=secret" && item != "tracks/" && item != "tracks/pack/" &&
                !item.starts_with("tracks/pack/")) {
                outside.push_back(item);
            }
        }
        return outside;
    }

    // GoogleTest builds a new fixture for each test, so no test sees another's root; the loops
    // over cases must clear the target themselves.
    TempFolder root;
};

TEST_F(UnZipTest, EntriesLandBelowTheTargetFolder) {
    struct Case {
        const char* what;
        std::vector<ZipEntrySpec> entries{};
        Tree expected;
    };
    const std::vector<Case> cases = {
        {"files in a folder",
         {{"song/chart.json", "{}"}, {"song/music.ogg", "OggS"}},
         {"song/", "song/chart.json={}", "song/music.ogg=OggS"}},
        {"an explicit folder entry only makes the folder", {{"song/", ""}}, {"song/"}},
        {"a folder entry before its files",
         {{"song/", ""}, {"song/chart.json", "{}"}},
         {"song/", "song/chart.json={}"}},
        {"backslash names", {{"song\\art\\bg.png", "PNG"}}, {"song/", "song/art/", "song/art/bg.png=PNG"}},
        {"a backslash folder entry", {{"song\\", ""}}, {"song/"}},
        {"dot segments and doubled separators",
         {{"./song//./chart.json", "{}"}},
         {"song/", "song/chart.json={}"}},
        {"UTF-8 names", {{"曲/谱面.json", "{}"}}, {"曲/", "曲/谱面.json={}"}},
        {"an empty archive makes only the folder", {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Removing tracks and not just pack makes UnZip create both levels each time, and keeps
        // files of the previous case out of the tree compared below.
        fs::remove_all(Target().parent_path());
        WriteZip(Archive(), test.entries);
        EXPECT_TRUE(Zip::UnZip(Archive(), TargetText()));
        // For the empty archive the expected tree is empty, which alone would not show that the
        // folder was made.
        EXPECT_TRUE(fs::is_directory(Target()));
        EXPECT_EQ(FolderTree(Target()), test.expected);
        EXPECT_EQ(Outside(), Tree{});
    }
}

TEST_F(UnZipTest, FilesAlreadyThereAreOverwritten) {
    fs::create_directories(Target() / "song");
    // The old text is longer than the new "{}", so a write that failed to cut the file short would
    // leave a tail of it behind.
    test::WriteBytes(Target() / "song" / "chart.json", "an old chart, longer than the new one");
    test::WriteBytes(Target() / "song" / "keep.txt", "kept");
    WriteZip(Archive(), {{"song/chart.json", "{}"}});
    Zip::UnZip(Archive(), TargetText());
    // keep.txt is not in the archive and has to survive: unpacking merges into the folder and does
    // not replace it.
    EXPECT_EQ(FolderTree(Target()), (Tree{"song/", "song/chart.json={}", "song/keep.txt=kept"}));
}

TEST_F(UnZipTest, TheTargetFolderIsAFolderWithOrWithoutItsSeparator) {
    WriteZip(Archive(), {{"chart.json", "{}"}});
    // If target and entry were joined as plain text, the file would land at tracks/packchart.json,
    // which Outside() would report.
    Zip::UnZip(Archive(), Target().string());
    EXPECT_EQ(FolderTree(Target()), Tree{"chart.json={}"});
    EXPECT_EQ(Outside(), Tree{});
}

TEST_F(UnZipTest, AnEmptyTargetMeansTheArchivesOwnFolder) {
    // The archive's name also appears in its folder's name; only its own folder is meant.
    const fs::path folder = root.Path() / "songs.zip.d";
    fs::create_directories(folder);
    WriteZip(folder / "s.zip", {{"chart.json", "{}"}});
    Zip::UnZip((folder / "s.zip").string(), "");
    EXPECT_TRUE(fs::is_regular_file(folder / "chart.json"));
    // This is where the file's folder would point if the archive's name were cut from the whole
    // path: taking each "s.zip" out of songs.zip.d/s.zip leaves song.d/.
    EXPECT_FALSE(fs::exists(root.Path() / "song.d"));
}

TEST_F(UnZipTest, AMissingArchiveIsAFileError) {
    struct Case {
        std::string path;
        std::string message;
    };
    const std::string missing = (root.Path() / "gone.zip").string();
    // The last case passes a folder that does exist. Only a regular file counts as an archive, so
    // the folder gets the same message as a missing path.
    const std::vector<Case> cases = {
        {"", "压缩文件不不能为空！"},
        {missing, "压缩文件: " + missing + " 不存在!"},
        {root.Path().string(), "压缩文件: " + root.Path().string() + " 不存在!"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        try {
            // These failures come as FileError and not as the ZipError used for bad content; an
            // exception of another type would escape the catch and fail the test.
            Zip::UnZip(test.path, TargetText());
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), test.message);
        }
        // The archive is checked before the target folder is created.
        EXPECT_FALSE(fs::exists(Target()));
    }
}

TEST_F(UnZipTest, HostileBrokenAndOversizedArchivesAreRefused) {
    // The folder in this absolute path exists, so a write that slipped through would succeed and
    // be seen by Outside().
    const std::string outsideFile = (root.Path() / "outside" / "evil.txt").string();
    // 40 MiB of zeros, which deflate shrinks by more than 1000 to one.
    const std::string zeros(40u << 20, '\0');
    // The cases use designated initializers, which must follow the order of these fields. A field
    // left out takes its default: no damage, nothing left in the target, and the standard limits.
    struct Case {
        const char* what;
        std::vector<ZipEntrySpec> entries{};
        // Applied to the written archive, for damage libzip would never write.
        std::function<void(const std::string&)> damage = [](const std::string&) {};
        // The start of the message after its heading line; a case may stop early, as the second
        // climbing name does.
        std::string cause;
        // What stays in the target: entries unpacked before the failure.
        Tree left{};
        ZipLimits limits{};
    };
    // Backslashes are turned into slashes before the name is judged, so "\evil.txt" is reported as
    // /evil.txt. In song/../../../outside/evil.txt the first ".." undoes song and the next two
    // leave pack and tracks, which ends in root/outside. That case leaves nothing in the target
    // although a good entry comes first, so one bad name stops the archive before anything is
    // written. Under the total bound, two files of 600,000 bytes make 1,200,000, above 1,048,576,
    // though either alone would fit.
    const std::vector<Case> cases = {
        {.what = "a climbing name",
         .entries = {{"../outside/evil.txt", "x"}},
         .cause = "the entry ../outside/evil.txt climbs out of the folder with \"..\" and is refused"},
        {.what = "a name climbing from a subfolder",
         .entries = {{"song/chart.json", "{}"}, {"song/../../../outside/evil.txt", "x"}},
         .cause = "the entry song/../../../outside/evil.txt climbs out of the folder"},
        {.what = "an absolute name",
         .entries = {{outsideFile, "x"}},
         .cause =
             "the entry " + outsideFile + " has an absolute path and would be written outside the folder"},
        {.what = "a backslash climbing name",
         .entries = {{"..\\..\\outside\\evil.txt", "x"}},
         .cause = "the entry ../../outside/evil.txt climbs out of the folder"},
        {.what = "a backslash absolute name",
         .entries = {{"\\evil.txt", "x"}},
         .cause = "the entry /evil.txt has an absolute path"},
        {.what = "a symbolic link",
         .entries = {{"chart.json", "{}"}, ZipEntrySpec::Link("link", root.Path().string() + "/outside")},
         .cause = "the entry link is a symbolic link; links are not unpacked"},
        {.what = "an archive bomb",
         .entries = {{"zeros.bin", zeros}},
         .cause = "the entry zeros.bin expands to more than 1000 times its compressed size, the mark of an "
                  "archive bomb"},
        {.what = "an entry holding more than its header states",
         .entries = {{"zeros.bin", zeros}},
         .damage = [](const std::string& path) { test::StateFirstEntrySize(path, 5000); },
         .cause = "the entry zeros.bin holds more data than the archive states: it is damaged"},
        {.what = "more than the total bound",
         .entries = {{"a.bin", Noise(600'000, 1)}, {"b.bin", Noise(600'000, 2)}},
         .cause = "the archive unpacks to more than 1 MiB, the most one archive may hold, so it is refused",
         .limits = ZipLimits{.maxTotalBytes = 1u << 20}},
        {.what = "more entries than the bound",
         .entries = {{"1", "a"}, {"2", "b"}, {"3", "c"}},
         .cause = "the archive holds 3 entries; at most 2 are unpacked, so it is refused",
         .limits = ZipLimits{.maxEntries = 2}},
        {.what = "a password-protected entry",
         .entries = {ZipEntrySpec::Protected("chart.json", "{}", "secret")},
         .cause = "the entry chart.json is protected by a password; protected archives cannot be unpacked"},
        {.what = "damaged data after a good entry",
         .entries = {ZipEntrySpec::Stored("good.txt", "good"),
                     ZipEntrySpec::Stored("music.ogg", Noise(20'000))},
         .damage =
             [](const std::string& path) {
                 std::string bytes = test::ReadBytes(path);
                 // The search starts at offset 4 to step over the signature of the first entry's
                 // header at offset 0, so it finds the second entry.
                 const size_t second = bytes.find(std::string("PK\x03\x04", 4), 4);
                 // A local header has 30 fixed bytes and "music.ogg" takes 9 more, so this hits a
                 // byte about halfway through the 20,000 stored ones. XOR with a nonzero value is
                 // certain to change it. As the entry is stored and not compressed, only the
                 // checksum can show the damage.
                 bytes[second + 30 + 9 + 10'000] ^= 0x5a;
                 test::WriteBytes(path, bytes);
             },
         .cause = "the entry music.ogg is damaged: its checksum does not match its data",
         .left = {"good.txt=good"}},
        {.what = "damaged compressed data",
         .entries = {{"chart.json", std::string(50'000, 'a') + Noise(50'000)}},
         .damage =
             [](const std::string& path) {
                 std::string bytes = test::ReadBytes(path);
                 // Only data after the header is overwritten, so the entry's name and sizes stay
                 // readable. Bytes of 0xff set the type bits of the first deflate block to the
                 // reserved value 11, which makes decompression itself fail.
                 for (size_t at = test::FirstEntryData(bytes); at < test::FirstEntryData(bytes) + 64; ++at) {
                     bytes[at] = static_cast<char>(0xff);
                 }
                 test::WriteBytes(path, bytes);
             },
         .cause = "the entry chart.json is damaged: its compressed data cannot be read"},
        {.what = "a truncated archive",
         .entries = {{"chart.json", Noise(10'000)}},
         .damage =
             [](const std::string& path) { test::WriteBytes(path, test::ReadBytes(path).substr(0, 5'000)); },
         .cause = "archive.zip is incomplete or damaged: the end of the archive is missing"},
        {.what = "a file that is not a zip",
         .damage = [](const std::string& path) { test::WriteBytes(path, "{\"formatVersion\": 3}"); },
         .cause = "archive.zip is not a zip archive"},
        {.what = "an empty file",
         .damage = [](const std::string& path) { test::WriteBytes(path, ""); },
         .cause = "archive.zip is not a zip archive"},
        {.what = "a file where a folder should be",
         .entries = {{"chart.json", "{}"}, {"chart.json/notes.json", "[]"}},
         .cause = "cannot unpack chart.json/notes.json: a file named chart.json is in the way",
         .left = {"chart.json={}"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        fs::remove_all(Target().parent_path());
        WriteZip(Archive(), test.entries);
        // The damage is done to the finished file, so it has to come after WriteZip.
        test.damage(Archive());
        try {
            Zip::UnZip(Archive(), TargetText(), test.limits);
            ADD_FAILURE() << "no error";
        } catch (const ZipError& e) {
            const std::string message = e.what();
            // Only the beginning is compared, since some causes above are shortened.
            EXPECT_TRUE(message.starts_with("ZIp.Unzip ---->\n" + test.cause)) << message;
        }
        // An archive refused early may leave no target at all, so a missing folder counts as an
        // empty tree here.
        EXPECT_EQ(fs::exists(Target()) ? FolderTree(Target()) : Tree{}, test.left);
        EXPECT_EQ(Outside(), Tree{});
    }
}

TEST_F(UnZipTest, TheDefaultBoundOfEntriesHolds) {
    // One entry more than the default bound of 100,000.
    test::WriteEmptyFolderEntries(Archive(), 100'001);
    try {
        Zip::UnZip(Archive(), TargetText());
        ADD_FAILURE() << "no error";
    } catch (const ZipError& e) {
        EXPECT_EQ(std::string(e.what()), "ZIp.Unzip ---->\nthe archive holds 100001 entries; at most 100000 "
                                         "are unpacked, so it is refused");
    }
    // Stricter than the table above: here the folder must not even have been created.
    EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(UnZipTest, ASmallVeryCompressibleFileIsNoBomb) {
    // 1 MiB of zeros compresses about as hard as the 40 MiB in the bomb case, so a high ratio in a
    // small file must not be enough to refuse it.
    const std::string zeros(1u << 20, '\0');
    WriteZip(Archive(), {{"silence.wav", zeros}});
    Zip::UnZip(Archive(), TargetText());
    EXPECT_EQ(test::ReadBytes(Target() / "silence.wav"), zeros);
}

// Links already in the target folder are neither followed nor written through.
TEST_F(UnZipTest, LinksInTheTargetAreNotFollowed) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& target, const fs::path& outside)> prepare;
        std::string entry;
        std::string cause;
    };
    // The linked folder leads to the secret.txt that already exists outside, so following the link
    // would overwrite it, and the check after the catch would see the new content.
    const std::vector<Case> cases = {
        {"a linked folder",
         [](const fs::path& target, const fs::path& outside) {
             fs::create_directory_symlink(outside, target / "song");
         },
         "song/secret.txt",
         "cannot unpack song/secret.txt: song is a symbolic link in the folder, and links are not followed"},
        {"a linked file",
         [](const fs::path& target, const fs::path& outside) {
             fs::create_symlink(outside / "secret.txt", target / "chart.json");
         },
         "chart.json",
         "cannot unpack chart.json: a symbolic link of that name is in the folder, and links are not written "
         "through"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // remove_all deletes a symbolic link itself and not what it points to, so the outside
        // folder survives the clearing between cases.
        fs::remove_all(Target());
        // The target has to exist before UnZip runs, because prepare puts the link inside it.
        fs::create_directories(Target());
        test.prepare(Target(), root.Path() / "outside");
        WriteZip(Archive(), {{test.entry, "overwritten"}});
        try {
            Zip::UnZip(Archive(), TargetText());
            ADD_FAILURE() << "no error";
        } catch (const ZipError& e) {
            EXPECT_EQ(std::string(e.what()), "ZIp.Unzip ---->\n" + test.cause);
        }
        EXPECT_EQ(FolderTree(root.Path() / "outside"), Tree{"secret.txt=secret"});
    }
}

TEST_F(UnZipTest, AHardLinkInTheTargetIsReplacedNotWrittenThrough) {
    fs::create_directories(Target());
    // A hard link is a second name for the same data and looks like an ordinary file, so a check
    // for symbolic links does not catch it. Opening it for writing would change secret.txt too.
    fs::create_hard_link(root.Path() / "outside" / "secret.txt", Target() / "chart.json");
    WriteZip(Archive(), {{"chart.json", "{}"}});
    Zip::UnZip(Archive(), TargetText());
    EXPECT_EQ(test::ReadBytes(Target() / "chart.json"), "{}");
    // The outside name keeps the old data only if chart.json became a new file and the shared one
    // was not rewritten.
    EXPECT_EQ(test::ReadBytes(root.Path() / "outside" / "secret.txt"), "secret");
}

} // namespace
} // namespace tovi
