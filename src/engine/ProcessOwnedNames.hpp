// Names for temporary files and folders that say which process made them, so that what a killed
// process left behind can be told from what a running one is still writing. A name is
//
//     PREFIX PID "-" START "-" ANYTHING        .tovi-import-4711-88231-Qx3aZk
//
// where START is the process's start time (clock ticks since boot), which tells a process apart
// from a later one that was given the same id.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

struct ProcessIdentity {
    long pid{0};
    unsigned long long start{0};

    bool operator==(const ProcessIdentity&) const = default;
};

// This process.
ProcessIdentity CurrentProcess();
// The process running under that id now, or nothing when none is.
std::optional<ProcessIdentity> RunningProcess(long pid);

// PREFIX PID "-" START "-" for this process: the start of a name it owns.
std::string OwnedNamePrefix(std::string_view prefix);
// Who owns the name, when it has the shape above for that prefix.
std::optional<ProcessIdentity> OwnerOfName(std::string_view name, std::string_view prefix);

// Removes every file, folder or link directly in `folder` whose name belongs, by the shape above,
// to a process that has ended; a live process's and every name of another shape are left alone.
// Links are removed, never followed. Failures are logged, never raised. Returns how many went.
size_t RemoveLeftoversOfEndedProcesses(const std::filesystem::path& folder, std::string_view prefix);

} // namespace tovi
