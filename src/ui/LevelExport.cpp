/*
 * Packs a level folder into one archive with a freshly written info.yml. ExportLevel settles the
 * folder's name, reads the details and refuses an unplayable level, then lists the pack info and
 * the folder's files before the archive is written in a single last call. ExportedPackInfo builds
 * the YAML text line by line through small helpers, which quote and format values with JsonWriter.
 */
#include "ui/LevelExport.hpp"

#include "chart/JsonWriter.hpp"
#include "ui/LevelLabels.hpp"
#include "ui/LevelSort.hpp"
#include "util/Utf8Text.hpp"
#include "util/ZipWriter.hpp"

#include <algorithm>
#include <sstream>
#include <system_error>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// A YAML text in double quotes: a JSON string is one.
std::string Quoted(const std::string& text) {
    JsonWriter json;
    json.String(ReplaceInvalidUtf8(text));
    return json.Take();
}

// An empty value writes no key at all, so an empty composer is left out instead of being given as
// an empty text.
void Line(std::ostringstream& out, const char* key, const std::string& value) {
    if (!value.empty()) {
        out << key << ": " << Quoted(value) << '\n';
    }
}

// JsonWriter does the formatting; a stream at its default precision would keep only six
// significant digits.
void Number(std::ostringstream& out, const char* key, double value) {
    JsonWriter json;
    json.Number(value);
    out << key << ": " << json.str() << '\n';
}

// A file of the level by its place in the folder, "/" between folders.
std::string Inside(const fs::path& folder, const std::string& file) {
    // Both paths are normalised first, since lexically_relative only compares names and does not
    // look at the disk: "/lib/Song/./art/a.png" in "/lib/Song" gives "art/a.png".
    return fs::path(file).lexically_normal().lexically_relative(folder.lexically_normal()).generic_string();
}

// One dotted part is enough, so "art/.cache/a.png" is hidden as well as ".cache".
bool Hidden(const fs::path& relative) {
    return std::any_of(relative.begin(), relative.end(),
                       [](const fs::path& part) { return part.string().starts_with('.'); });
}

} // namespace

std::string ExportedPackInfo(const LevelEntry& entry, const LevelDetails& details) {
    const LevelSortValues values = SortValuesOf(entry, &details, {}, false);
    const LevelLabels labels = LabelsOf(entry, &details);
    std::ostringstream out;
    Line(out, "name", labels.title);
    Line(out, "level", labels.level);
    Line(out, "composer", values.composer);
    Line(out, "charter", values.charter);
    if (details.pack && !details.pack->tags.empty()) {
        out << "tags:\n";
        for (const std::string& tag : details.pack->tags) {
            out << "  - " << Quoted(tag) << '\n';
        }
    }
    Line(out, "chart", Inside(entry.folder, details.chartFile));
    if (details.pack && details.pack->musicFile) {
        Line(out, "music", Inside(entry.folder, *details.pack->musicFile));
    }
    if (details.illustrationFile) {
        Line(out, "illustration", Inside(entry.folder, *details.illustrationFile));
    }
    if (details.pack) {
        const PackInfo& pack = *details.pack;
        if (pack.offset != 0) {
            Number(out, "offset", pack.offset);
        }
        Number(out, "previewStart", pack.previewStart);
        Number(out, "previewEnd", pack.previewEnd);
        // What the pack says of its play goes with it.
        for (const auto& [key, value] :
             {std::pair{"aspectRatio", pack.aspectRatio}, std::pair{"backgroundDim", pack.backgroundDim},
              std::pair{"lineLength", pack.lineLength}}) {
            // Tests whether the pack gave the value, not its size: a backgroundDim of 0 is still
            // written.
            if (value) {
                Number(out, key, *value);
            }
        }
        if (pack.holdPartialCover) {
            out << "holdPartialCover: true\n";
        }
    }
    return out.str();
}

void ExportLevel(const fs::path& levelFolder, const fs::path& target) {
    std::error_code error;
    const fs::path folder = fs::absolute(levelFolder, error).lexically_normal();
    if (error || !fs::is_directory(fs::symlink_status(folder, error))) {
        throw FileError(levelFolder.string() + " is not a level folder");
    }
    LevelEntry entry;
    // A path ending in a separator has an empty last name: "/lib/Song/" becomes "/lib/Song", so
    // the level is named "Song".
    entry.folder = folder.has_filename() ? folder : folder.parent_path();
    entry.name = ReplaceInvalidUtf8(entry.folder.filename().string());
    entry.values = SplitLevelFolderName(entry.name);
    const LevelDetails details = ReadLevelDetails(entry.folder, false);
    if (details.problem) {
        throw FileError(entry.name + " cannot be played (" + *details.problem + "), so it is not exported");
    }

    std::vector<ZipWriteEntry> entries;
    entries.push_back({"info.yml", std::nullopt, ExportedPackInfo(entry, details)});
    fs::recursive_directory_iterator walk(entry.folder, fs::directory_options::none, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::path relative = walk->path().lexically_relative(entry.folder);
        // The link itself is looked at, not what it leads to, so a symbolic link does not count as
        // a regular file below.
        const fs::file_status status = walk->symlink_status(error);
        if (Hidden(relative)) {
            if (fs::is_directory(status)) {
                walk.disable_recursion_pending();
            }
            continue;
        }
        // The whole relative path is compared, so only pack info at the root is dropped and
        // "art/info.txt" is kept.
        const std::string name = relative.generic_string();
        // The level's own pack info gives way to the one written from what the menu shows.
        if (!fs::is_regular_file(status) || name == "info.yml" || name == "info.txt") {
            continue;
        }
        entries.push_back({ReplaceInvalidUtf8(name), walk->path(), {}});
    }
    // A failed step ends the loop with the error still set, and the target has not been touched
    // yet.
    if (error) {
        throw FileError("cannot read the level folder " + entry.folder.string() + ": " + error.message());
    }
    WriteZipArchive(target, entries);
}

} // namespace tovi
