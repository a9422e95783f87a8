/*
 * Presents a folder or a zip archive as one flat set of names. The constructor tells which it has,
 * finds the level that holds info.yml and fills the name map from it; lookups then go through
 * Spelled to the pack's own spelling, and Read branches on whether an archive is open. The map
 * lists candidates only: links, file types and sizes are judged when a file is read.
 */
#include "ui/ResourcePackFiles.hpp"

#include "engine/Files.hpp"
#include "ui/ResourcePackInfo.hpp"
#include "util/ZipArchive.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace tovi {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kInfo = "info.yml";

// The sizes are compared first because this form of std::equal reads b for as long as a lasts. The
// parameters are unsigned char because std::tolower is undefined for negative values, which bytes
// above 0x7f can be as plain char.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool HasInfo(const std::map<std::string, uint64_t>& files) {
    return std::any_of(files.begin(), files.end(),
                       [](const auto& file) { return SameIgnoringCase(file.first, kInfo); });
}

// Lists one level, without descending. A folder that cannot be listed gives an empty or partial
// map instead of an exception, and the search for info.yml then decides. Links to files are kept
// for ReadFromFolder to judge; the value 0 is a filler, as indices matter only for archives.
std::map<std::string, uint64_t> FolderFiles(const fs::path& folder) {
    std::map<std::string, uint64_t> files;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        std::error_code kind;
        if (!entry->is_directory(kind)) {
            files.emplace(entry->path().filename().string(), 0);
        }
    }
    return files;
}

// The folder's only sub-folder holding an info.yml, when the folder has none itself.
std::optional<fs::path> WrappedRoot(const fs::path& folder) {
    std::optional<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        std::error_code kind;
        // A linked sub-folder is passed over: as root_ it would be resolved to its target, and
        // ReadFromFolder would then measure "inside the pack" against that outside place.
        if (entry->is_directory(kind) && !entry->is_symlink(kind) && HasInfo(FolderFiles(entry->path()))) {
            if (found) {
                // Two candidates are ambiguous, so neither is taken and the constructor reports
                // that info.yml is missing.
                return std::nullopt;
            }
            found = entry->path();
        }
    }
    return found;
}

// Compares whole path components, so /packs/ab/x.png is not inside /packs/a although the text
// begins alike. A folder counts as inside itself, which is why the caller tests equality too. Both
// paths must be resolved beforehand.
bool IsInside(const fs::path& file, const fs::path& folder) {
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return end == folder.end();
}

} // namespace

ResourcePackFiles::ResourcePackFiles(const fs::path& path) : path_(path) {
    // A trailing slash leaves a path without a file name: "skins/neon/" takes its parent
    // "skins/neon" and yields "neon".
    const fs::path tidy = path.lexically_normal();
    packName_ = (tidy.has_filename() ? tidy : tidy.parent_path()).filename().string();
    std::error_code error;
    // The error code needs no test, since a failed status is neither a directory nor a regular
    // file and ends in the last branch.
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
        root_ = path;
        files_ = FolderFiles(root_);
        if (!HasInfo(files_)) {
            if (const std::optional<fs::path> wrapped = WrappedRoot(path)) {
                root_ = *wrapped;
                files_ = FolderFiles(root_);
            }
        }
    } else if (fs::is_regular_file(status)) {
        try {
            zip_ = std::make_unique<ZipArchive>(path);
        } catch (const Error& e) {
            throw ResourcePackError(packName_ + ": cannot be opened as a zip archive: " + e.what());
        }
        // The root entries, and those of each top folder in case one folder wraps the pack.
        std::map<std::string, std::map<std::string, uint64_t>> byFolder;
        for (uint64_t i = 0; i < zip_->EntryCount(); ++i) {
            const std::string name = zip_->Entry(i).name;
            const size_t slash = name.find('/');
            // Root entries are kept under the empty key. "skin/click.png" is filed as "click.png"
            // under "skin", while "skin/img/a.png" and the bare folder entry "skin/" are left out.
            // When a name repeats, emplace keeps the first entry.
            if (slash == std::string::npos) {
                byFolder[""].emplace(name, i);
            } else if (name.find('/', slash + 1) == std::string::npos && slash + 1 < name.size()) {
                byFolder[name.substr(0, slash)].emplace(name.substr(slash + 1), i);
            }
        }
        if (HasInfo(byFolder[""])) {
            files_ = std::move(byFolder[""]);
        } else {
            for (auto& [folder, files] : byFolder) {
                // files_ stays empty until a folder is taken, so it also serves as the mark that
                // stops a later one from replacing it.
                if (!folder.empty() && HasInfo(files) && files_.empty()) {
                    files_ = std::move(files);
                }
            }
        }
    } else {
        throw ResourcePackError(packName_ + ": is neither a folder nor a zip archive");
    }
    if (!HasInfo(files_)) {
        throw ResourcePackError(packName_ + ": has no info.yml at its root");
    }
}

// Defined here, where ZipArchive is a complete type, because unique_ptr needs that to destroy it.
ResourcePackFiles::~ResourcePackFiles() = default;
ResourcePackFiles::ResourcePackFiles(ResourcePackFiles&&) noexcept = default;
ResourcePackFiles& ResourcePackFiles::operator=(ResourcePackFiles&&) noexcept = default;

// An exact match wins over one that differs in case. The result is a key of files_, which the
// lookup by at() in ReadFromArchive depends on.
std::optional<std::string> ResourcePackFiles::Spelled(std::string_view name) const {
    if (files_.contains(std::string(name))) {
        return std::string(name);
    }
    for (const auto& [file, index] : files_) {
        if (SameIgnoringCase(file, name)) {
            return file;
        }
    }
    return std::nullopt;
}

bool ResourcePackFiles::Has(std::string_view name) const {
    return Spelled(name).has_value();
}

std::string ResourcePackFiles::Read(std::string_view name, uintmax_t limit) const {
    const std::optional<std::string> spelled = Spelled(name);
    if (!spelled) {
        throw ResourcePackError(packName_ + ": " + std::string(name) + " is missing");
    }
    return zip_ ? ReadFromArchive(*spelled, limit) : ReadFromFolder(*spelled, limit);
}

std::string ResourcePackFiles::ReadFromFolder(const std::string& spelled, uintmax_t limit) const {
    const fs::path file = root_ / spelled;
    std::error_code error;
    // Both sides are resolved before they are compared, since a link inside the pack has an inner
    // path whatever it points to.
    const fs::path real = fs::weakly_canonical(file, error);
    const fs::path folder = fs::weakly_canonical(root_, error);
    if (error || !IsInside(real, folder) || real == folder) {
        throw ResourcePackError(packName_ + ": " + spelled + " leads outside the pack");
    }
    if (!fs::is_regular_file(fs::status(real, error))) {
        throw ResourcePackError(packName_ + ": " + spelled + " is not a regular file");
    }
    try {
        // Opens the resolved path that passed the tests above, not the name the pack gave.
        return ReadAllBytes(real, {limit, "a pack file"});
    } catch (const Error& e) {
        throw ResourcePackError(packName_ + ": " + spelled + " cannot be read: " + e.what());
    }
}

std::string ResourcePackFiles::ReadFromArchive(const std::string& spelled, uintmax_t limit) const {
    const uint64_t index = files_.at(spelled);
    const ZipEntry entry = zip_->Entry(index);
    const std::string where = packName_ + ": " + spelled;
    if (entry.symlink) {
        throw ResourcePackError(where + " is a link, which could lead outside the pack");
    }
    if (entry.encrypted || !entry.compressionSupported) {
        throw ResourcePackError(where + " is encrypted or compressed in a way that cannot be read");
    }
    // The declared size is tested before it is used to reserve memory, so a huge claim causes no
    // huge allocation.
    if (entry.size > limit) {
        throw ResourcePackError(where + " is larger than a pack file may be");
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(entry.size));
    std::array<char, 64 * 1024> buffer{};
    try {
        zip_->ReadEntry(index, buffer, [&](std::span<const char> chunk) {
            // The declared size is only the archive's claim, so the unpacked total is tested as
            // well, before each append; bytes never grows past the limit.
            if (bytes.size() + chunk.size() > limit) {
                throw ResourcePackError(where + " is larger than a pack file may be");
            }
            bytes.append(chunk.data(), chunk.size());
        });
    } catch (const ResourcePackError&) {
        // Passed on as it is, because ResourcePackError is also an Error and the next handler
        // would wrap the size message in "cannot be read".
        throw;
    } catch (const Error& e) {
        throw ResourcePackError(where + " cannot be read: " + e.what());
    }
    return bytes;
}

} // namespace tovi
