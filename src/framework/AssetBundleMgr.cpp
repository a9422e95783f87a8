// Bundles are opened from memory with libzip: the archive is read whole on the first request,
// and entries are inflated on first use.
#include "framework/AssetBundleMgr.hpp"

#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"

#include <zip.h>

namespace tovi {

// Owns the libzip handle. It stays null when opening fails, and zip_discard closes the archive
// without writing anything back.
struct AssetBundle::Archive {
    zip_t* zip{nullptr};
    ~Archive() {
        if (zip != nullptr) {
            zip_discard(zip);
        }
    }
};

AssetBundle::AssetBundle(std::string name, std::string bytes)
    : name_(std::move(name)), bytes_(std::move(bytes)), archive_(std::make_unique<Archive>()) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which it reads in place. So bytes_ must not
    // change while the archive is open, and it is declared before archive_ so that it is destroyed
    // after it.
    zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
    if (source != nullptr) {
        archive_->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (archive_->zip == nullptr) {
            // libzip takes over the source only when the open succeeds; after a failure it still
            // has to be freed here.
            zip_source_free(source);
        }
    }
    if (archive_->zip == nullptr) {
        // Copied into a string first, because the text belongs to the error object that the next
        // line releases.
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw FileError("the asset bundle " + name_ + " is not a readable zip archive: " + reason);
    }
    zip_error_fini(&error);
}

AssetBundle::~AssetBundle() = default;

bool AssetBundle::Contains(std::string_view path) const {
    // The copy supplies the terminating null that libzip needs and a string_view does not promise.
    return zip_name_locate(archive_->zip, std::string(path).c_str(), 0) >= 0;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    const zip_int64_t count = zip_get_num_entries(archive_->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // An entry whose name cannot be had is skipped, so the list may be shorter than count.
        if (const char* entry = zip_get_name(archive_->zip, static_cast<zip_uint64_t>(i), 0)) {
            names.emplace_back(entry);
        }
    }
    return names;
}

// The returned reference stays valid as long as the bundle lives, since map nodes do not move and
// entries are not erased. A failed read stores nothing, so the next call tries again.
const std::string& AssetBundle::ReadEntry(const std::string& path) {
    if (const auto cached = entries_.find(path); cached != entries_.end()) {
        return cached->second;
    }
    const auto fail = [&](const std::string& why) {
        return FileError("cannot read " + path + " from the asset bundle " + name_ + ": " + why);
    };
    const zip_int64_t index = zip_name_locate(archive_->zip, path.c_str(), 0);
    if (index < 0) {
        throw fail("no such entry");
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size is used below both to allocate the buffer and to detect a short read, so an entry
    // without a known size is refused.
    if (zip_stat_index(archive_->zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0) {
        throw fail(zip_strerror(archive_->zip));
    }
    zip_file_t* file = zip_fopen_index(archive_->zip, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr) {
        throw fail(zip_strerror(archive_->zip));
    }
    std::string data(static_cast<size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    // Taken before zip_fclose, which releases the file that owns the error text. If the header
    // says 100 bytes and 60 arrive, read is not negative and the second reason is used.
    const std::string reason =
        read < 0 ? zip_file_strerror(file) : "the entry is shorter than its header says";
    zip_fclose(file);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        throw fail(reason);
    }
    return entries_.emplace(path, std::move(data)).first->second;
}

namespace {

std::map<std::string, std::shared_ptr<AssetBundle>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<AssetBundle>, std::less<>> cache;
    return cache;
}

} // namespace

std::filesystem::path AssetBundleMgr::BundleFolder() {
    return DataFolder::Path() / "AssetBundles";
}

std::shared_ptr<AssetBundle> AssetBundleMgr::LoadAssetBundle(const std::string& name) {
    auto& cache = Cache();
    if (const auto found = cache.find(name); found != cache.end()) {
        return found->second;
    }
    // Reading and opening come before the emplace, so an exception from either leaves the cache as
    // it was.
    auto bundle = std::make_shared<AssetBundle>(name, ReadAllBytes(BundleFolder() / name));
    cache.emplace(name, bundle);
    return bundle;
}

const std::map<std::string, std::shared_ptr<AssetBundle>, std::less<>>& AssetBundleMgr::loadedAssetbundles() {
    return Cache();
}

void AssetBundleMgr::Clear() {
    // Drops only the cache's share: a bundle that a caller still holds lives on, while the next
    // load reads the file again into a separate object.
    Cache().clear();
}

} // namespace tovi
