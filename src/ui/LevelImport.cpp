// Every import is built where it cannot be half-seen: archives and copies go into a temporary
// folder inside the library and are renamed into place once whole, and a rename never replaces
// a level that is already there.
#include "ui/LevelImport.hpp"

#include "engine/Log.hpp"
#include "play/LevelReading.hpp"
#include "ui/LevelDetails.hpp"
#include "ui/LevelLibrary.hpp"
#include "ui/PackFolderName.hpp"
#include "ui/SkinLibrary.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/TrimWhiteSpace.hpp"
#include "util/Zip.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// The search goes on from the cut, so text that closes up across it stays: ".zi.zipp" becomes
// ".zip". The part must not be empty, as the loop would then never end.
std::string RemoveAll(std::string text, std::string_view part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
    return text;
}

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The path made absolute and without a trailing separator, so that its last name is its own.
fs::path Tidy(const fs::path& path) {
    std::error_code error;
    fs::path tidy = fs::absolute(path, error).lexically_normal();
    if (error) {
        throw FileError("cannot find " + path.string() + ": " + error.message());
    }
    // "/songs/Abc/" has an empty last name, and its parent path is "/songs/Abc". A bare root has
    // no name to recover and is left as it is; CheckLevelName refuses it as a level.
    if (!tidy.has_filename() && tidy.has_relative_path()) {
        tidy = tidy.parent_path();
    }
    return tidy;
}

// Joined to the library's path, an empty name or "." would mean the library itself and ".." the
// folder above it.
void CheckLevelName(const std::string& name, const fs::path& source) {
    if (name.empty() || name == "." || name == "..") {
        throw FileError(source.string() + " has no name to give its level folder");
    }
}

void CreateLibrary(const fs::path& resourcesFolder) {
    std::error_code error;
    fs::create_directories(resourcesFolder, error);
    if (error) {
        throw FileError("cannot create the resources folder " + resourcesFolder.string() + ": " +
                        error.message());
    }
}

// Looks at the name itself without following a link, so a link that leads nowhere also counts as
// taken. Folder imports call it before the slow copying, and CheckPlaced calls it again after a
// failed rename, since the name can be taken in between.
void CheckNameFree(const fs::path& target) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(target, error))) {
        throw LevelExistsError("a level named " + target.filename().string() +
                               " is already in the library (" + target.string() + "); nothing was changed");
    }
}

// Copying or moving a folder into a folder inside itself would never end.
void CheckNotAroundLibrary(const fs::path& source, const fs::path& resourcesFolder) {
    std::error_code error;
    const fs::path outer = fs::weakly_canonical(source, error);
    const fs::path inner = fs::weakly_canonical(resourcesFolder, error);
    if (error) {
        return;
    }
    // Paths are compared name by name: "/a/lib" holds "/a/lib/levels" but not "/a/library". The
    // library counts as holding itself, so it is refused too.
    if (std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end()) {
        throw FileError(source.string() + " holds the resources folder itself, so it cannot be put into it");
    }
}

// Turns the result of a rename into an exception, or returns when it succeeded. When the target
// was taken meanwhile the caller gets LevelExistsError; if the name looks free again by the time
// it is checked, the plain FileError follows.
void CheckPlaced(const std::error_code& error, const fs::path& target) {
    if (error == std::errc::file_exists || error == std::errc::directory_not_empty) {
        CheckNameFree(target);
    }
    if (error) {
        throw FileError("cannot put the level " + target.filename().string() +
                        " into the library: " + error.message());
    }
}

void PlaceLevel(const fs::path& built, const fs::path& target, const LevelFileOperations& files) {
    CheckPlaced(files.Rename(built, target), target);
}

// The folder an archive unpacked into, when it holds exactly one folder and nothing else.
std::optional<fs::path> OnlyFolderIn(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error || entries == fs::directory_iterator()) {
        return std::nullopt;
    }
    // Path and kind are taken before increment moves the iterator to the next entry. Only when
    // that reaches the end was the folder alone: "Song" beside a "readme.txt" gives nothing, and
    // so does a link to a folder.
    const fs::path first = entries->path();
    const bool isFolder = fs::is_directory(entries->symlink_status(error));
    if (!isFolder || entries.increment(error) != fs::directory_iterator() || error) {
        return std::nullopt;
    }
    return first;
}

// Stands in for a rename between file systems by copying, placing and deleting, in that order. The
// original is deleted only once the level is in place, so an earlier failure leaves it whole.
void MoveAcrossFileSystems(const fs::path& chosen, const fs::path& target, const fs::path& resourcesFolder,
                           const LevelFileOperations& files) {
    {
        const ImportTemporaryFolder copy(resourcesFolder);
        try {
            CopyFolderChecked(chosen, copy.Path(), files);
        } catch (const Error& e) {
            throw FileError("cannot copy " + chosen.string() + " into the library (" + e.what() +
                            "); the original is untouched");
        }
        PlaceLevel(copy.Path(), target, files);
    }
    std::error_code error;
    fs::remove_all(chosen, error);
    if (error) {
        // Only a warning, because the level has arrived; part of the original may already be gone
        // by then.
        Log::Warning("The level " + target.filename().string() + " is in the library, but its original " +
                     chosen.string() + " could not be removed: " + error.message());
    }
}

// Copies the folder and leaves the source alone. The checks come first because a copy may be
// large; the rename at the end can still fail on a name taken meanwhile.
fs::path ImportFolder(const fs::path& folder, const fs::path& resourcesFolder,
                      const LevelFileOperations& files) {
    const fs::path target = resourcesFolder / folder.filename();
    CheckLevelName(folder.filename().string(), folder);
    CheckNotAroundLibrary(folder, resourcesFolder);
    CheckNameFree(target);
    const ImportTemporaryFolder copy(resourcesFolder);
    CopyFolderChecked(folder, copy.Path(), files);
    PlaceLevel(copy.Path(), target, files);
    return target;
}

bool IsPack(const fs::path& archive) {
    return Lowercase(std::string(TrimWhiteSpace(archive.filename().string()))).ends_with(".pez");
}

// Unpacks the archive where the list cannot see it and puts it in place as the level `name`.
// Archives are often zipped with their folder around them: a folder alone is the level. A pack
// with its files at the root is named by its title instead, while that name is free.
fs::path UnpackArchiveAsLevel(const fs::path& archive, const std::string& name,
                              const fs::path& resourcesFolder, const LevelFileOperations& files) {
    CheckLevelName(name, archive);
    const bool pack = IsPack(archive);
    // A .zip's level name is already final, so a taken name is refused before the work of
    // unpacking. A pack's name may still change with its title, so its check waits until the
    // target is settled.
    if (!pack) {
        CheckNameFree(resourcesFolder / name);
    }
    const ImportTemporaryFolder unpacked(resourcesFolder);
    Zip::UnZip(archive.string(), unpacked.Path().string() + "/");
    const std::optional<fs::path> only = OnlyFolderIn(unpacked.Path());
    fs::path target = resourcesFolder / name;
    if (pack && !only) {
        if (const std::optional<std::string> title = PackFolderName(unpacked.Path(), archive)) {
            const fs::path titled = resourcesFolder / fs::path(*title);
            std::error_code error;
            // For "dl42.pez" with the title folder "Aurora", "Aurora" is used while it is free.
            // When only "Aurora" is taken the level becomes "dl42". When both are taken "Aurora"
            // is kept, so the refusal that follows names the title.
            if (!fs::exists(fs::symlink_status(titled, error)) ||
                fs::exists(fs::symlink_status(target, error))) {
                target = titled;
            }
        }
    }
    CheckNameFree(target);
    PlaceLevel(only.value_or(unpacked.Path()), target, files);
    return target;
}

// Only the last extension goes: "Song.Composer.Artist.12.zip" becomes "Song.Composer.Artist.12",
// which keeps the dotted parts SplitLevelFolderName reads.
fs::path ImportArchive(const fs::path& archive, const fs::path& resourcesFolder,
                       const LevelFileOperations& files) {
    return UnpackArchiveAsLevel(archive, archive.stem().string(), resourcesFolder, files);
}

// An archive for a level already there adds to it: unpacked aside and unwrapped as an import
// unwraps it, then moved in, so a damaged archive changes nothing.
void UnpackArchiveIntoLevel(const fs::path& archive, const fs::path& level, const fs::path& resourcesFolder) {
    const ImportTemporaryFolder unpacked(resourcesFolder);
    Zip::UnZip(archive.string(), unpacked.Path().string() + "/");
    MoveContentsInto(OnlyFolderIn(unpacked.Path()).value_or(unpacked.Path()), level);
}

// The folder of "pack.zip" is "pack" (every ".zip" is taken out), that of "pack.pez" is "pack".
std::string ArchiveLevelName(const std::string& name) {
    // The caller must have checked that the trimmed name ends in one of the two extensions, since
    // the .pez branch cuts four characters without looking. "a.zip.b.zip" gives "a.b", while
    // "a.zip.pez" gives "a.zip".
    const std::string_view trimmed = TrimWhiteSpace(name);
    return trimmed.ends_with(".zip")
               ? RemoveAll(name, ".zip")
               : std::string(trimmed.substr(0, trimmed.size() - std::string_view(".pez").size()));
}

// Makes a new level from the archive, or adds to the level folder of that name. The archive is
// deleted last, after the level is in place, so a failure before that leaves it to be tried again
// on a later call.
fs::path UnpackArchiveInLibrary(const fs::path& archive, const std::string& name,
                                const fs::path& resourcesFolder) {
    const std::string folder = ArchiveLevelName(name);
    CheckLevelName(folder, archive);
    fs::path level = resourcesFolder / folder;
    std::error_code error;
    const fs::file_status there = fs::symlink_status(level, error);
    if (fs::is_symlink(there)) {
        throw FileError("cannot unpack " + name + ": " + level.string() +
                        " is a symbolic link, and nothing is unpacked through a link; the archive is kept");
    }
    if (!fs::exists(there)) {
        // Built aside like an import, so a failure leaves no half level.
        level = UnpackArchiveAsLevel(archive, folder, resourcesFolder, DefaultLevelFileOperations());
    } else if (fs::is_directory(there)) {
        UnpackArchiveIntoLevel(archive, level, resourcesFolder);
    } else {
        throw FileError("cannot unpack " + name + ": a file named " + folder +
                        " is in the way of its level folder; the archive is kept");
    }
    // remove gives false without an error when the file had already vanished, which is why the
    // message has two endings. The level stays in place though the caller hears of a problem.
    if (!fs::remove(archive, error) || error) {
        throw FileError("cannot delete the archive " + archive.string() +
                        " after unpacking it: " + (error ? error.message() : "it is gone"));
    }
    return level;
}

} // namespace

UnpackedArchives UnpackArchivesInLibrary(const fs::path& resourcesFolder) {
    // Names are gathered before any unpacking, because that adds folders to the directory and
    // deletes archives from it, and whether a running iterator sees such changes is unspecified.
    std::vector<std::string> archives;
    std::error_code error;
    for (fs::directory_iterator entry(resourcesFolder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        std::error_code kindError;
        const std::string name = entry->path().filename().string();
        const std::string_view trimmed = TrimWhiteSpace(name);
        // kindError is separate from the loop's error, so an entry whose kind cannot be read is
        // passed over without ending the listing.
        if (entry->is_regular_file(kindError) && (trimmed.ends_with(".zip") || trimmed.ends_with(".pez"))) {
            archives.push_back(name);
        }
    }
    if (error) {
        throw FileError("cannot list the resources folder " + resourcesFolder.string() + ": " +
                        error.message());
    }
    // Directory order is unspecified; sorting settles which of two archives creates a level and
    // which is added to it.
    std::sort(archives.begin(), archives.end());

    UnpackedArchives result;
    for (const std::string& name : archives) {
        const fs::path archive = resourcesFolder / name;
        try {
            result.levels.push_back(UnpackArchiveInLibrary(archive, name, resourcesFolder));
        } catch (const Error& e) {
            // One broken download must not keep the others out.
            result.problems.push_back({archive, e.what()});
        }
    }
    return result;
}

fs::path MoveFolderIntoLibrary(const fs::path& chosenFolder, const fs::path& resourcesFolder,
                               const LevelFileOperations& files) {
    const fs::path chosen = Tidy(chosenFolder);
    std::error_code error;
    if (!fs::is_directory(chosen, error)) {
        throw FileError(chosenFolder.string() + " is not a folder");
    }
    const fs::path target = resourcesFolder / chosen.filename();
    CheckLevelName(chosen.filename().string(), chosenFolder);
    CreateLibrary(resourcesFolder);
    CheckNotAroundLibrary(chosen, resourcesFolder);
    CheckNameFree(target);
    // A rename is tried first because it moves the folder in one step without copying. Only the
    // error for different file systems leads to a copy; any other goes to CheckPlaced.
    error = files.Rename(chosen, target);
    if (error == std::errc::cross_device_link) {
        MoveAcrossFileSystems(chosen, target, resourcesFolder, files);
    } else {
        CheckPlaced(error, target);
    }
    Log::Info("Move " + chosenFolder.string() + " tp " + resourcesFolder.string());
    return target;
}

fs::path ImportIntoLibrary(const fs::path& source, const fs::path& resourcesFolder,
                           const LevelFileOperations& files) {
    const fs::path tidy = Tidy(source);
    std::error_code error;
    const fs::file_status status = fs::status(tidy, error);
    if (error == std::errc::too_many_symbolic_link_levels) {
        throw FileError(source.string() + " is a symbolic link that leads round in a loop, to nothing");
    }
    if (!fs::exists(status)) {
        throw FileError(source.string() + " does not exist");
    }
    // A resource pack is a skin, not a level.
    if (IsResourcePack(tidy)) {
        // A skin goes to the skins folder instead, and CheckImportedLevel gives no notices for a
        // path whose parent is not the level library.
        return ImportSkin(tidy, SkinsFolder());
    }
    const std::string extension = Lowercase(tidy.extension().string());
    const bool archive = fs::is_regular_file(status) && (extension == ".zip" || extension == ".pez");
    if (!fs::is_directory(status) && !archive) {
        throw FileError(source.string() + " is neither a folder nor a .zip or .pez archive");
    }
    CreateLibrary(resourcesFolder);
    return archive ? ImportArchive(tidy, resourcesFolder, files) : ImportFolder(tidy, resourcesFolder, files);
}

// Gives the player texts about a level just imported, without undoing anything. The level's path
// must start with resourcesFolder as written here, since the parent is compared as a path and not
// looked up on disk.
std::vector<std::string> CheckImportedLevel(const fs::path& level, const fs::path& resourcesFolder) {
    std::vector<std::string> notices;
    if (level.parent_path() != resourcesFolder) {
        return notices;
    }
    const std::string name = level.filename().string();
    const LevelDetails details = ReadLevelDetails(level, false);
    if (details.problem) {
        notices.push_back(TrFormat("IMPORTED_UNPLAYABLE", {name, *details.problem}));
    }
    const std::optional<std::string> digest = ReadLevelChartDigest(level.string());
    if (!digest) {
        return notices;
    }
    std::string same;
    for (const LevelEntry& other : ListLevelFolders(resourcesFolder)) {
        // digest holds a value here, so a folder that yields no digest does not match. The digest
        // of each other folder is read, so the time grows with the library.
        if (other.folder != level && ReadLevelChartDigest(other.folder.string()) == digest) {
            same += (same.empty() ? "" : ", ") + other.name;
        }
    }
    if (!same.empty()) {
        notices.push_back(TrFormat("IMPORTED_SAME_CHART", {name, same}));
    }
    return notices;
}

} // namespace tovi
