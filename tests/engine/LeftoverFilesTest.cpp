// Temporaries that say whose they are: what a process that is gone left is removed; what a
// running process writes, and anything that only looks alike, stays.
#include "engine/LeftoverFiles.hpp"

#include "TempFolder.hpp"
#include "engine/OutputFile.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// The tag of a child process that has ended (and been waited for).
std::string TagOfAnEndedProcess() {
    // The child sends its tag through this pipe, since ProcessTag must run in the child to name
    // it.
    int channel[2];
    EXPECT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string tag = ProcessTag();
        const ssize_t written = ::write(channel[1], tag.data(), tag.size());
        // _exit ends the child without running the exit handlers or flushing the stdio buffers it
        // copied from the test program.
        _exit(written == static_cast<ssize_t>(tag.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    char buffer[128];
    // Waits for the child's bytes. With the parent's write end closed, a child that sends nothing
    // gives 0 here instead of a read that never returns.
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    // waitpid has run by now, so the child is not even a zombie when its tag is used. A failed
    // read gives an empty string.
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(LeftoverFiles, ATagSaysWhetherItsProcessStillRuns) {
    const std::string mine = ProcessTag();
    const std::string ended = TagOfAnEndedProcess();
    ASSERT_NE(ended, mine);
    // The same process id and start on another boot.
    std::string otherBoot = mine;
    // The tag keeps its form and differs in one digit: a last "0" becomes "1", any other becomes
    // "0".
    otherBoot.back() = otherBoot.back() == '0' ? '1' : '0';
    // Our own id with another start: the id was reused.
    std::string reused = mine.substr(0, mine.find('-')) + "-1-" + mine.substr(mine.rfind('-') + 1);
    // Among the malformed tags are ones with a part missing, with seven digits or a "g" at the
    // end, and with an id that is not a positive number. They must come out as NotATag, not as
    // Gone.
    const struct {
        std::string tag;
        TagOwner owner;
    } cases[] = {
        {mine, TagOwner::Running},
        {ended, TagOwner::Gone},
        {otherBoot, TagOwner::Gone},
        {reused, TagOwner::Gone},
        {"", TagOwner::NotATag},
        {"123", TagOwner::NotATag},
        {"12-34", TagOwner::NotATag},
        {"12-34-0123456", TagOwner::NotATag},
        {"12-34-0123456g", TagOwner::NotATag},
        {"x2-34-01234567", TagOwner::NotATag},
        {"0-34-01234567", TagOwner::NotATag},
        {"-1-34-01234567", TagOwner::NotATag},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OwnerOfTag(c.tag), c.owner) << c.tag;
    }
}

TEST(LeftoverFiles, OnlyTheTemporariesOfProcessesThatAreGoneAreRemoved) {
    const TempFolder folder;
    const std::string mine = ProcessTag();
    const std::string ended = TagOfAnEndedProcess();
    // Sixteen hex digits and ".part". Some look-alikes below miss this pattern by a little, such
    // as a "g" for the last digit or ".partial" at the end.
    const std::string random = ".0123456789abcdef.part";
    const std::set<std::string> gone = {".play.mp4." + ended + random, ".other.webm." + ended + random};
    const std::set<std::string> files = {
        // A render still running.
        ".play.mp4." + mine + random,
        // Names that only look alike.
        ".play.mp4." + ended + ".0123456789abcdeg.part",
        ".play.mp4." + ended + ".0123456789abcdef.partial",
        "play.mp4." + ended + random,
        ".play.mp4.12-34" + random,
        ".play.mp4." + ended + ".part",
        "play.mp4",
    };
    for (const std::string& name : gone) {
        std::ofstream(folder / name) << "video";
    }
    for (const std::string& name : files) {
        std::ofstream(folder / name) << "keep";
    }
    // The right name on what an OutputFile never makes.
    const std::string planted = ".folder." + ended + random;
    fs::create_directory(folder / planted);
    const std::string link = ".link." + ended + random;
    // The link leads to a regular file, so a check that followed it would take it for a removable
    // one.
    fs::create_symlink(folder / "play.mp4", folder / link);

    const std::vector<std::string> removed = RemoveOutputLeftovers(folder.Path());
    EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()), gone);
    std::set<std::string> left = files;
    left.insert(planted);
    left.insert(link);
    EXPECT_EQ(Names(folder.Path()), left);

    // An OutputFile's own temporary carries its writer's tag.
    OutputFile output(folder / "new.json");
    bool found = false;
    for (const std::string& name : Names(folder.Path())) {
        found = found || (name.starts_with(".new.json.") && OutputFileTagOf(name) == mine);
    }
    EXPECT_TRUE(found);
    // The output is still open in this scope and its writer is this running process, so its
    // temporary must survive the sweep.
    EXPECT_TRUE(RemoveOutputLeftovers(folder.Path()).empty());
}

TEST(LeftoverFiles, AFolderKindRemovesFoldersWithWhatTheyHold) {
    const TempFolder folder;
    const std::string ended = TagOfAnEndedProcess();
    // Gives what follows ".work-" without checking that it is a tag, and nothing for other names.
    // The view points into the name passed in.
    const auto tagOf = [](std::string_view name) -> std::optional<std::string_view> {
        constexpr std::string_view kStart = ".work-";
        if (!name.starts_with(kStart)) {
            return std::nullopt;
        }
        return name.substr(kStart.size());
    };
    fs::create_directories(folder / (".work-" + ended) / "inside");
    // The nested file makes a plain removal of an empty folder fail, so what the folder holds must
    // go first.
    std::ofstream(folder / (".work-" + ended) / "inside" / "file") << "x";
    fs::create_directories(folder / (".work-" + ProcessTag()));
    std::ofstream(folder / (".work-" + ended + "-file")) << "a file, not a folder";
    const std::vector<std::string> removed = RemoveLeftovers(folder.Path(), LeftoverKind::Folder, tagOf);
    EXPECT_EQ(removed, std::vector<std::string>{".work-" + ended});
    EXPECT_EQ(Names(folder.Path()),
              (std::set<std::string>{".work-" + ProcessTag(), ".work-" + ended + "-file"}));
}

} // namespace
} // namespace tovi
