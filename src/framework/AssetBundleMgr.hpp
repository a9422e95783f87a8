// Asset bundles: a bundle is a zip archive in the data folder's "AssetBundles" folder, read whole
// on first request and cached for the rest of the run; its entries are the assets. An asset is
// turned into a T by AssetConverter<T> (text and bytes come built in) and cached as well.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace tovi {

class AssetBundle {
public:
    // Raises FileError when the bytes are not a zip archive.
    AssetBundle(std::string name, std::string bytes);
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    const std::string& name() const { return name_; }
    bool Contains(std::string_view path) const;
    std::vector<std::string> GetAllAssetNames() const;
    // The entry's bytes, read once; raises FileError naming bundle and path when it is missing
    // or unreadable.
    const std::string& ReadEntry(const std::string& path);

    // Converted assets, by path and type.
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<const void>> assets;

private:
    struct Archive;
    std::string name_;
    std::string bytes_;
    std::unique_ptr<Archive> archive_;
    std::map<std::string, std::string, std::less<>> entries_;
};

// How an entry's bytes become an asset of type T; specialise it for new asset types.
template <class T>
struct AssetConverter;

template <>
struct AssetConverter<std::string> {
    static std::string FromBytes(const std::string& bytes) { return bytes; }
};

class AssetBundleMgr {
public:
    // The cached bundle, or the file <data folder>/AssetBundles/<name> read now. Raises FileError
    // when the file is missing or not a zip archive (and caches nothing then).
    static std::shared_ptr<AssetBundle> LoadAssetBundle(const std::string& name);

    template <class T>
    static std::shared_ptr<const T> LoadAsset(const std::string& abname, const std::string& path) {
        const std::shared_ptr<AssetBundle> bundle = LoadAssetBundle(abname);
        const auto key = std::make_pair(path, std::type_index(typeid(T)));
        if (const auto found = bundle->assets.find(key); found != bundle->assets.end()) {
            return std::static_pointer_cast<const T>(found->second);
        }
        auto asset = std::make_shared<const T>(AssetConverter<T>::FromBytes(bundle->ReadEntry(path)));
        bundle->assets.emplace(key, asset);
        return asset;
    }

    static std::filesystem::path BundleFolder();
    static const std::map<std::string, std::shared_ptr<AssetBundle>, std::less<>>& loadedAssetbundles();
    // Forgets the cache (tests).
    static void Clear();
};

} // namespace tovi
