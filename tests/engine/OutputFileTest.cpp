// Output files: replaced whole or not at all, never written through a link or into a node that
// is not a regular file, and nothing else in the folder touched.
#include "engine/OutputFile.hpp"

#include "TempFolder.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/ProcessOwnedNames.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string WriteError(const fs::path& target) {
    try {
        WriteFileWhole(target, "new");
    } catch (const FileError& e) {
        return e.what();
    }
    return "written";
}

TEST(OutputFile, TargetsThatAreNotRegularFilesAreRefused) {
    const TempFolder folder;
    fs::create_directory(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_symlink(folder / "fifo", folder / "link-to-fifo");
    fs::create_symlink(folder / "missing", folder / "dangling");
    const std::set<std::string> before = Names(folder.Path());
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"folder", ": it is a folder"},
        {"fifo", ": it is a FIFO (named pipe)"},
        {"link-to-fifo", ": it is a FIFO (named pipe)"},
        {"dangling", ": it is a symbolic link that leads nowhere"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteError(folder / c.name), "cannot write " + (folder / c.name).string() + c.message);
    }
    EXPECT_EQ(WriteError(folder / "no-such-folder" / "file"),
              "cannot write " + (folder / "no-such-folder" / "file").string() +
                  ": No such file or directory");
    // Nothing changed: the FIFO is still a FIFO and no temporary file was left behind.
    EXPECT_EQ(Names(folder.Path()), before);
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST(OutputFile, ReplacesWholeAndTouchesNothingElse) {
    const TempFolder folder;
    const fs::path target = folder / "out.json";
    // A link planted at the name a careless writer would use for its temporary file.
    Put(folder / "victim", "keep");
    fs::create_symlink(folder / "victim", folder / "out.json.part");
    Put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    {
        OutputFile file(target);
        file.Write("new ");
        // Until the commit the target is as it was.
        EXPECT_EQ(ReadAllBytes(target), "old");
        file.Write("text");
        file.Commit();
    }
    EXPECT_EQ(ReadAllBytes(target), "new text");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadAllBytes(folder / "victim"), "keep");
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"out.json", "out.json.part", "victim"}));

    // Given up before the commit: the target stays and the temporary file goes.
    {
        OutputFile file(target);
        file.Write("never");
    }
    EXPECT_EQ(ReadAllBytes(target), "new text");
    EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"out.json", "out.json.part", "victim"}));
}

TEST(OutputFile, ALinkToARegularFileHasThatFileReplaced) {
    const TempFolder folder;
    fs::create_directory(folder / "real");
    Put(folder / "real" / "file", "old");
    fs::create_symlink(folder / "real" / "file", folder / "link");
    WriteFileWhole(folder / "link", "new");
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(ReadAllBytes(folder / "real" / "file"), "new");
    EXPECT_EQ(Names(folder / "real"), (std::set<std::string>{"file"}));
}

// The temporary of a render killed outright stays; it says whose it is, and what ended processes
// left is removed while a running writer's temporary stays.
TEST(OutputFile, TemporariesSayWhoseTheyAreAndThoseOfEndedProcessesGo) {
    const TempFolder folder;
    // A process that has ended, as it was while it ran.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char byte = 0;
        _exit(::read(gate[0], &byte, 1) == 1 ? 0 : 1);
    }
    const std::optional<ProcessIdentity> ended = RunningProcess(child);
    ASSERT_TRUE(ended.has_value());
    ASSERT_EQ(::write(gate[1], "x", 1), 1);
    ::waitpid(child, nullptr, 0);
    ::close(gate[0]);
    ::close(gate[1]);
    const std::string endedPrefix = std::string(kOutputFilePrefix) + std::to_string(ended->pid) + "-" +
                                    std::to_string(ended->start) + "-";
    std::ofstream(folder / (endedPrefix + "0123456789abcdef.play.mp4.part")) << "half a video";
    std::ofstream(folder / (endedPrefix.substr(1) + "0123456789abcdef.play.mp4.part"))
        << "not hidden: not ours";
    std::ofstream(folder / ".play.mp4.0123456789abcdef.part") << "no owner named";

    OutputFile writing(folder / "play.mp4");
    std::string temporary;
    for (const std::string& name : Names(folder.Path())) {
        if (name.starts_with(OwnedNamePrefix(kOutputFilePrefix))) {
            temporary = name;
        }
    }
    EXPECT_TRUE(temporary.ends_with(".play.mp4.part")) << temporary;

    EXPECT_EQ(RemoveOutputLeftovers(folder.Path()), 1u);
    EXPECT_EQ(Names(folder.Path()),
              (std::set<std::string>{temporary, endedPrefix.substr(1) + "0123456789abcdef.play.mp4.part",
                                     ".play.mp4.0123456789abcdef.part"}));
}

TEST(OutputFile, RenameWithoutReplacing) {
    const TempFolder folder;
    Put(folder / "a", "a");
    Put(folder / "b", "b");
    fs::create_symlink(folder / "missing", folder / "dangling");
    EXPECT_FALSE(RenameWithoutReplacing(folder / "a", folder / "b"));
    EXPECT_FALSE(RenameWithoutReplacing(folder / "a", folder / "dangling"));
    EXPECT_EQ(ReadAllBytes(folder / "a"), "a");
    EXPECT_EQ(ReadAllBytes(folder / "b"), "b");
    EXPECT_TRUE(RenameWithoutReplacing(folder / "a", folder / "c"));
    EXPECT_EQ(ReadAllBytes(folder / "c"), "a");
    EXPECT_FALSE(fs::exists(folder / "a"));
    EXPECT_THROW(RenameWithoutReplacing(folder / "a", folder / "d"), FileError);
}

TEST(ReadAllBytes, LimitedReadsRefuseLargerFilesBeforeReading) {
    const TempFolder folder;
    Put(folder / "small", std::string(100, 'x'));
    EXPECT_EQ(ReadAllBytes(folder / "small", {100, "a test file"}).size(), 100u);
    // A sparse file: its size is refused without a byte being read.
    {
        std::ofstream(folder / "huge").close();
        fs::resize_file(folder / "huge", uintmax_t{3} << 30);
    }
    try {
        ReadAllBytes(folder / "huge", {uintmax_t{1} << 30, "a test file"});
        ADD_FAILURE();
    } catch (const FileTooLargeError& e) {
        EXPECT_EQ(std::string(e.what()),
                  (folder / "huge").string() + " is 3072 MB, more than the 1024 MB a test file may have");
    }
    // A FIFO with nobody writing, or a device that never ends, is refused at once, unread.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const std::pair<fs::path, std::string> refused[] = {
        {folder / "pipe", "it is a FIFO (named pipe)"},
        {"/dev/zero", "it is a character device"},
        {folder.Path(), "it is a folder"},
    };
    for (const auto& [path, kind] : refused) {
        for (const bool limited : {false, true}) {
            try {
                limited ? ReadAllBytes(path, {2000000, "a test file"}) : ReadAllBytes(path);
                ADD_FAILURE() << path;
            } catch (const FileError& e) {
                EXPECT_EQ(std::string(e.what()), "cannot read " + path.string() + ": " + kind);
            }
        }
    }
    try {
        ReadAllBytes(folder / "small", {99, "a test file"});
        ADD_FAILURE();
    } catch (const FileTooLargeError& e) {
        EXPECT_EQ(std::string(e.what()),
                  (folder / "small").string() + " is 100 bytes, more than the 99 bytes a test file may have");
    }
}

} // namespace
} // namespace tovi
