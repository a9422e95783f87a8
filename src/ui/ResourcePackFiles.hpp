// The files of a resource pack, from a folder or from a zip archive read in place: info.yml at
// the pack's root or inside the one folder that wraps everything. File names are looked up as
// written, then regardless of case. Nothing outside the pack is read: a link that leads out of
// the folder, a link inside an archive and anything but a regular file are refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

class ZipArchive;

class ResourcePackFiles {
public:
    // Raises ResourcePackError naming the pack when it is neither a folder nor a zip archive,
    // cannot be opened, or holds no info.yml.
    explicit ResourcePackFiles(const std::filesystem::path& path);
    ~ResourcePackFiles();
    ResourcePackFiles(ResourcePackFiles&&) noexcept;
    ResourcePackFiles& operator=(ResourcePackFiles&&) noexcept;

    // The folder's or archive's own name, which messages give.
    const std::string& packName() const { return packName_; }
    const std::filesystem::path& path() const { return path_; }
    bool isArchive() const { return static_cast<bool>(zip_); }

    bool Has(std::string_view name) const;
    // The file's bytes. Raises ResourcePackError ("<pack>: <name> ...") when it is missing, leads
    // outside the pack, is not a regular file, is larger than `limit` or cannot be read.
    std::string Read(std::string_view name, uintmax_t limit) const;

private:
    // The name as the pack spells it, or nothing.
    std::optional<std::string> Spelled(std::string_view name) const;
    std::string ReadFromFolder(const std::string& spelled, uintmax_t limit) const;
    std::string ReadFromArchive(const std::string& spelled, uintmax_t limit) const;

    std::filesystem::path path_;
    std::string packName_;
    // A folder pack's root, where info.yml lies.
    std::filesystem::path root_;
    std::unique_ptr<ZipArchive> zip_;
    // The files at the pack's root by name: an archive's entry indices, a folder's names.
    std::map<std::string, uint64_t> files_;
};

} // namespace tovi
