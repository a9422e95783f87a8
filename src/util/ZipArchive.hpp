// A zip archive open for reading, over libzip: its entries as the central directory describes them,
// and each entry's data in chunks. Failures raise FileError with a cause a player can act on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

struct zip;

namespace tovi {

struct ZipEntry {
    std::string name;
    // As the archive states them; the data read may differ when the archive lies.
    uint64_t size{0};
    uint64_t compressedSize{0};
    bool encrypted{false};
    bool compressionSupported{true};
    bool symlink{false};
};

class ZipArchive {
public:
    explicit ZipArchive(const std::filesystem::path& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    uint64_t EntryCount() const;
    ZipEntry Entry(uint64_t index) const;
    // The archive file's own size: no entry's compressed data can be larger.
    uint64_t FileSize() const { return fileSize_; }

    // Hands the entry's data to `sink` one chunk at a time, each at most buffer.size() bytes.
    void ReadEntry(uint64_t index, std::span<char> buffer,
                   const std::function<void(std::span<const char>)>& sink) const;

private:
    struct Closer {
        void operator()(zip* archive) const;
    };

    std::string fileName_;
    uint64_t fileSize_{0};
    std::unique_ptr<zip, Closer> archive_;
};

} // namespace tovi
