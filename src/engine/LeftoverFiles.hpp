// Temporary files and folders that say whose they are, so that what a killed process left
// behind can be told from what a running one is still writing, and removed.
//
// A process tag is "<pid>-<start>-<boot>": the process id, its start time (clock ticks since
// boot, which tells a reused id apart) and the first eight hex digits of the boot's id (which
// tells the same id and start on another boot apart). A name that carries a tag is the work of
// that process; the process is gone when no process runs with that id and start on this boot.
//
//     const std::string name = ".out.mp4." + ProcessTag() + ".1f2e3d4c5b6a7988.part";
//     RemoveLeftovers(folder, LeftoverKind::File, OutputFileTagOf);   // what killed renders left
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

// The running process's tag (worked out on each call, so a forked child has its own).
std::string ProcessTag();

enum class TagOwner {
    NotATag,
    Running,
    Gone,
};

// Whether `tag` is a process tag, and whether its process still runs. A process whose start
// cannot be read (another user's, where /proc hides it) counts as running.
TagOwner OwnerOfTag(std::string_view tag);

// The tag a name carries, or nothing when it is not a name this kind of temporary takes.
using TagOfName = std::function<std::optional<std::string_view>(std::string_view name)>;

// What a kind of temporary is made as: a regular file, or a folder.
enum class LeftoverKind { File, Folder };

// Removes each entry of `folder` of that kind whose name carries the tag of a process that is
// gone: the file, or the folder with everything in it (links inside are removed, never what they
// lead to). Entries of running processes, entries of the other kind (a link, a FIFO), names
// `tagOf` finds no tag in and tags that are no process tags are left as they are. Returns the
// names removed; a folder that cannot be listed removes nothing.
std::vector<std::string> RemoveLeftovers(const std::filesystem::path& folder, LeftoverKind kind,
                                         const TagOfName& tagOf);

} // namespace tovi
