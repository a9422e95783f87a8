// Names that say which process owns a temporary file, and the removal of what ended processes left.
#include "engine/ProcessOwnedNames.hpp"

#include "TempFolder.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Checks names that carry a prefix, a process id, that process's start value and a tail, joined by
// dashes. The first test reads owners out of names, good and malformed, and out of a name built
// for the running process itself. The second fills a folder with entries of several owners, runs
// the removal and compares what is left with what each entry expects. EndedProcess gives it an id
// whose process is gone, and Names lists the folder in a fixed order.
constexpr std::string_view kPrefix = ".tovi-import-";

// The id of a process that has ended and been reaped.
long EndedProcess() {
    const pid_t child = ::fork();
    // The child leaves through _exit, so it runs none of the exit handlers and flushes none of the
    // buffers it copied from the test process.
    if (child == 0) {
        ::_exit(0);
    }
    // Until it is waited for, an ended child stays as a zombie that still holds its id.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ProcessOwnedNames, ANameTellsItsOwner) {
    struct Case {
        std::string name;
        std::optional<ProcessIdentity> owner;
    };
    // A start of 0 is accepted but an id of 0 is not. Signs, an empty or absent tail and an id too
    // long for 64 bits all give no owner.
    const std::vector<Case> cases = {
        {".tovi-import-12-345-abc", ProcessIdentity{12, 345}},
        {".tovi-import-1-0-x", ProcessIdentity{1, 0}},
        {".tovi-import-12-345-", std::nullopt},
        {".tovi-import-12-345", std::nullopt},
        {".tovi-import-12-abc", std::nullopt},
        {".tovi-import-0-345-abc", std::nullopt},
        {".tovi-import--12-345-abc", std::nullopt},
        {".tovi-import-+12-345-abc", std::nullopt},
        {".tovi-import-12--345-abc", std::nullopt},
        {".tovi-import-abc123", std::nullopt},
        {"tovi-import-12-345-abc", std::nullopt},
        {".tovi-import-99999999999999999999999-1-a", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(OwnerOfName(test.name, kPrefix), test.owner);
    }
    const std::string own = OwnedNamePrefix(kPrefix) + "Qx3aZk";
    EXPECT_EQ(OwnerOfName(own, kPrefix), CurrentProcess());
    EXPECT_EQ(RunningProcess(CurrentProcess().pid), CurrentProcess());
}

TEST(ProcessOwnedNames, OnlyWhatEndedProcessesLeftIsRemoved) {
    const TempFolder folder;
    const ProcessIdentity self = CurrentProcess();
    const long ended = EndedProcess();
    const std::string selfTag = std::to_string(self.pid) + "-" + std::to_string(self.start);
    struct Item {
        std::string name;
        bool folder;
        bool removed;
    };
    const std::vector<Item> items = {
        {".tovi-import-" + selfTag + "-live", true, false},
        {".tovi-import-" + std::to_string(ended) + "-1-gone", true, true},
        {".tovi-import-" + std::to_string(ended) + "-1-file", false, true},
        // The same id, started at another time: a later process that was given a reused id.
        {".tovi-import-" + std::to_string(self.pid) + "-" + std::to_string(self.start + 1) + "-reused", true,
         true},
        {".tovi-import-abc123", true, false},
        {".tovi-import-" + std::to_string(ended) + "-1-", true, false},
        {".tovi-render-" + std::to_string(ended) + "-1-other", true, false},
        {"Song.12", true, false},
    };
    for (const Item& item : items) {
        if (item.folder) {
            // The folders are not empty, so removing one means removing its contents too.
            fs::create_directories(folder.Path() / item.name / "inner");
            std::ofstream(folder.Path() / item.name / "inner" / "chart.json") << "{}";
        } else {
            std::ofstream(folder.Path() / item.name) << "part";
        }
    }
    // A leftover that is a link goes, and what it leads to stays.
    const TempFolder outside;
    std::ofstream(outside.Path() / "keep.txt") << "keep";
    const std::string link = ".tovi-import-" + std::to_string(ended) + "-1-link";
    fs::create_directory_symlink(outside.Path(), folder.Path() / link);

    // Four go: the folder and the file of the ended process, the folder with the reused id, and
    // the link.
    EXPECT_EQ(RemoveLeftoversOfEndedProcesses(folder.Path(), kPrefix), 4u);

    std::vector<std::string> kept;
    for (const Item& item : items) {
        if (!item.removed) {
            kept.push_back(item.name);
        }
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Names(folder.Path()), kept);
    EXPECT_TRUE(fs::exists(outside.Path() / "keep.txt"));
    // A folder that does not exist counts as nothing removed and is no error.
    EXPECT_EQ(RemoveLeftoversOfEndedProcesses(folder.Path() / "missing", kPrefix), 0u);
}

} // namespace
} // namespace tovi
