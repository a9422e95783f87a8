/*
 * Finds, checks and imports the resource packs in a skins folder. PackPaths fixes the order,
 * ReadEntry reads a pack's info, CheckWhole tests the rest of it, and Claim gives a name to the
 * first pack that has it. ListSkins runs these steps on all the packs, while FindSkin runs the
 * full check on just the one it was asked for. Failures of a single pack are kept as text in its
 * entry, so one broken pack does not end a listing. ImportSkin checks the source and the names
 * first, builds a copy under a temporary path, and renames it into place last.
 */
#include "ui/SkinLibrary.hpp"

#include "engine/DataFolder.hpp"
#include "engine/OutputFile.hpp"
#include "ui/LevelImportFiles.hpp"
#include "ui/NaturalOrder.hpp"
#include "ui/ResourcePack.hpp"

#include <algorithm>
#include <cctype>
#include <map>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// 1 MiB (1,048,576 bytes), the limit passed to each read of a pack's info.
constexpr uintmax_t kMaxInfoBytes = uintmax_t{1} << 20;

bool IsZip(const fs::path& path) {
    std::string extension = path.extension().string();
    // Lower-cased so that "Pack.ZIP" counts too; the unsigned char parameter matters because
    // tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".zip";
}

// The folders and archives of the skins folder, in natural order.
std::vector<fs::path> PackPaths(const fs::path& folder) {
    std::vector<fs::path> paths;
    std::error_code error;
    // The error_code forms make a folder that is not there give an empty list instead of an
    // exception; an error midway ends the loop with the paths found so far.
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code kind;
        // Hidden entries and the temporary names of imports are passed over, so a half-made copy
        // is not listed as a skin.
        if (name.starts_with('.') || IsImportTemporaryName(name)) {
            continue;
        }
        if (entry->is_directory(kind) || (entry->is_regular_file(kind) && IsZip(entry->path()))) {
            paths.push_back(entry->path());
        }
    }
    std::sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) {
        return NaturallyBefore(a.filename().string(), b.filename().string());
    });
    return paths;
}

// The entry with its info read (or the reason it cannot be), not yet checked further.
SkinEntry ReadEntry(const fs::path& path) {
    SkinEntry entry;
    entry.path = path;
    entry.file = path.filename().string();
    try {
        const ResourcePackFiles files(path);
        entry.info = ParseResourcePackInfo(files.Read(packfiles::kInfo, kMaxInfoBytes), files.packName());
    } catch (const Error& e) {
        entry.problem = e.what();
    }
    return entry;
}

void CheckWhole(SkinEntry& entry) {
    if (entry.problem) {
        return;
    }
    try {
        // When this throws, the info from ReadEntry stays in place, so a broken pack with a
        // readable info file still claims its name.
        entry.info = CheckResourcePack(ResourcePackFiles(entry.path));
    } catch (const Error& e) {
        entry.problem = e.what();
    }
}

// Marks the entry unusable when an earlier one claimed its name; else claims it.
void Claim(SkinEntry& entry, std::map<std::string, std::string>& claimed) {
    if (!entry.info) {
        return;
    }
    // emplace leaves an existing claim alone, so taken points to the earlier holder. A problem
    // already noted is kept, as it says more about this pack than the name clash does.
    const auto [taken, fresh] = claimed.emplace(entry.info->name, entry.file);
    if (!fresh && !entry.problem) {
        entry.problem =
            entry.file + ": the name " + entry.info->name + " is already the " +
            (taken->second.empty() ? std::string("program's own look") : "pack in " + taken->second);
    }
}

// The empty file name marks the program's own look as the holder, which Claim turns into its own
// wording. Seeding the map with it means no pack can take that name.
std::map<std::string, std::string> OwnLookClaim() {
    return {{std::string(kDefaultSkin), std::string()}};
}

} // namespace

fs::path SkinsFolder() {
    return DataFolder::Where() / "Skins";
}

std::vector<SkinEntry> ListSkins(const fs::path& folder) {
    std::vector<SkinEntry> entries;
    std::map<std::string, std::string> claimed = OwnLookClaim();
    for (const fs::path& path : PackPaths(folder)) {
        SkinEntry entry = ReadEntry(path);
        CheckWhole(entry);
        Claim(entry, claimed);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<SkinEntry> FindSkin(const fs::path& folder, std::string_view name) {
    std::map<std::string, std::string> claimed = OwnLookClaim();
    for (const fs::path& path : PackPaths(folder)) {
        SkinEntry entry = ReadEntry(path);
        if (entry.info && entry.info->name == name) {
            // Claimed before the full check, unlike in ListSkins: a pack refused for its name
            // already has a problem, and CheckWhole then returns without opening its files again.
            Claim(entry, claimed);
            CheckWhole(entry);
            return entry;
        }
        Claim(entry, claimed);
    }
    return std::nullopt;
}

SkinEntry UsableSkin(const fs::path& folder, std::string_view name) {
    std::optional<SkinEntry> skin = FindSkin(folder, name);
    if (!skin) {
        throw ResourcePackError("ResourcePack: \"" + std::string(name) + "\" is not a skin in " +
                                folder.string() + " ('toviplayer skins' lists them)");
    }
    if (skin->problem) {
        throw ResourcePackError("ResourcePack: the skin " + std::string(name) +
                                " cannot be used: " + *skin->problem);
    }
    return std::move(*skin);
}

bool IsResourcePack(const fs::path& source) {
    std::error_code error;
    if (!fs::is_directory(source, error) && !IsZip(source)) {
        return false;
    }
    try {
        return IsResourcePackInfo(ResourcePackFiles(source).Read(packfiles::kInfo, kMaxInfoBytes));
    } catch (const Error&) {
        // A source that cannot be read counts as no resource pack, so the caller gets an answer
        // rather than an exception.
        return false;
    }
}

fs::path ImportSkin(const fs::path& source, const fs::path& skinsFolder) {
    const ResourcePackInfo info = CheckResourcePack(ResourcePackFiles(source));
    const fs::path target = skinsFolder / ResourcePackFiles(source).packName();
    std::error_code error;
    fs::create_directories(skinsFolder, error);
    if (error) {
        throw FileError("cannot create the skins folder " + skinsFolder.string() + ": " + error.message());
    }
    // symlink_status does not follow links, so even a link that leads nowhere counts as a taken
    // name.
    if (fs::exists(fs::symlink_status(target, error))) {
        throw SkinExistsError("a skin named " + target.filename().string() + " is already in " +
                              skinsFolder.string() + "; nothing was changed");
    }
    // Needs its own test, because FindSkin looks through packs and would find nothing under this
    // name in an empty library.
    if (info.name == kDefaultSkin) {
        throw SkinExistsError("the name " + info.name +
                              " is the program's own look; give the pack another name");
    }
    // FindSkin also returns unusable entries, so a broken pack in the library still blocks its
    // name.
    if (const std::optional<SkinEntry> same = FindSkin(skinsFolder, info.name)) {
        throw SkinExistsError("the skin " + info.name + " is already in " + skinsFolder.string() + " (" +
                              same->file + "); nothing was changed");
    }
    const ImportTemporaryFolder copy(skinsFolder);
    fs::path built = copy.Path();
    // A folder's contents go straight into the temporary folder, which then becomes the target
    // itself; an archive is placed inside it as a file, and that file is what gets renamed.
    if (fs::is_directory(source, error)) {
        CopyFolderChecked(source, built, DefaultLevelFileOperations());
    } else {
        built = copy.Path() / target.filename();
        DefaultLevelFileOperations().CopyFile(source, built);
    }
    // Links are not copied: the copy must still be a whole pack.
    CheckResourcePack(ResourcePackFiles(built));
    // Something may have taken the target name while the copy ran, after the earlier test; this
    // refuses in that case instead of overwriting.
    if (!RenameWithoutReplacing(built, target)) {
        throw SkinExistsError("a skin named " + target.filename().string() + " is already in " +
                              skinsFolder.string() + "; nothing was changed");
    }
    return target;
}

} // namespace tovi
