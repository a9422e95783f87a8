// Unpacking runs in two passes: every entry is checked (its path, its kind, the bounds) before
// anything is written, then the entries are written in archive order. The bounds hold again for
// the bytes actually written, since the sizes an archive states are only its claims.
#include "util/Zip.hpp"

#include "util/ZipArchive.hpp"
#include "util/ZipEntryPath.hpp"
#include "util/ZipTargetFolder.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace tovi {
namespace {

constexpr size_t kCopyBufferSize = 2048;

// Picks the largest unit that divides the count exactly, so a limit is never rounded in a message:
// 1610612736 reads as 1536 MiB, 1500 as 1500 bytes.
std::string FormatBytes(uint64_t bytes) {
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    if (bytes >= kGiB && bytes % kGiB == 0) {
        return std::to_string(bytes / kGiB) + " GiB";
    }
    if (bytes >= kMiB && bytes % kMiB == 0) {
        return std::to_string(bytes / kMiB) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
}

struct PlannedEntry {
    uint64_t index{0};
    ZipEntryPath path;
    uint64_t size{0};
    // At least 1, and never more than the archive file: a stated size larger than that is a lie.
    uint64_t compressedSize{1};
};

void CheckEntryCount(uint64_t count, const ZipLimits& limits) {
    if (count > limits.maxEntries) {
        throw FileError("the archive holds " + std::to_string(count) + " entries; at most " +
                        std::to_string(limits.maxEntries) + " are unpacked, so it is refused");
    }
}

// Callers add first and check after, so a total equal to the limit passes and one byte more
// throws. PlanEntries passes the sum of stated sizes, UnpackFile the bytes that really came out.
void CheckTotal(uint64_t total, const ZipLimits& limits) {
    if (total > limits.maxTotalBytes) {
        throw FileError("the archive unpacks to more than " + FormatBytes(limits.maxTotalBytes) +
                        ", the most one archive may hold, so it is refused");
    }
}

// Sizes up to ratioFreeBytes pass at any ratio. Above that, with maxRatio 100 and a compressed
// size of 50, 5000 bytes pass and 5001 throw. The product is taken in double so that it cannot
// wrap round as an integer would.
void CheckRatio(const PlannedEntry& entry, uint64_t size, const ZipLimits& limits) {
    if (size > limits.ratioFreeBytes &&
        static_cast<double>(size) >
            static_cast<double>(limits.maxRatio) * static_cast<double>(entry.compressedSize)) {
        throw FileError("the entry " + entry.path.text + " expands to more than " +
                        std::to_string(limits.maxRatio) +
                        " times its compressed size, the mark of an archive bomb, so it is refused");
    }
}

// Everything that can be known before writing: a refused archive leaves nothing behind.
std::vector<PlannedEntry> PlanEntries(const ZipArchive& archive, const ZipLimits& limits) {
    const uint64_t count = archive.EntryCount();
    CheckEntryCount(count, limits);
    std::vector<PlannedEntry> plan;
    // The count has passed CheckEntryCount by now, so a made-up one cannot ask for a huge
    // reservation.
    plan.reserve(static_cast<size_t>(count));
    uint64_t total = 0;
    for (uint64_t index = 0; index < count; ++index) {
        const ZipEntry entry = archive.Entry(index);
        // The clamp keeps an overstated compressed size from loosening the ratio check: in a
        // 500-byte archive, a stated 9000 counts as 500. The inner max keeps the upper bound from
        // falling below the lower one, which std::clamp requires.
        PlannedEntry planned{
            index, ParseZipEntryName(entry.name), entry.size,
            std::clamp<uint64_t>(entry.compressedSize, 1, std::max<uint64_t>(archive.FileSize(), 1))};
        if (entry.symlink) {
            throw FileError("the entry " + planned.path.text + " is a symbolic link; links are not unpacked");
        }
        // An empty file name marks a folder entry. Its data is never read, so the checks on
        // password, method and size apply to files only, while the link check above covers both.
        if (!planned.path.file.empty()) {
            if (entry.encrypted) {
                throw FileError("the entry " + planned.path.text +
                                " is protected by a password; protected archives cannot be unpacked");
            }
            if (!entry.compressionSupported) {
                throw FileError("the entry " + planned.path.text +
                                " is compressed with a method this program cannot read");
            }
            CheckRatio(planned, planned.size, limits);
            total += planned.size;
            CheckTotal(total, limits);
        }
        plan.push_back(std::move(planned));
    }
    return plan;
}

// Counts what is written across the archive's entries.
struct WrittenBytes {
    uint64_t total{0};
};

// Creates the entry's folders and file, streams the data through the same bounds as the plan, and
// removes the file again if anything fails after its creation.
void UnpackFile(const ZipArchive& archive, const ZipTargetFolder& target, const PlannedEntry& entry,
                const ZipLimits& limits, WrittenBytes& written) {
    const std::string& shown = entry.path.text;
    const FileDescriptor folder = target.MakeFolders(entry.path.folders, shown);
    // Created outside the try, so when creation itself fails, the cleanup below does not unlink
    // whatever already has that name.
    FileDescriptor file = target.CreateFile(folder, entry.path.file, shown);
    try {
        std::array<char, kCopyBufferSize> buffer{};
        uint64_t size = 0;
        // Each chunk is counted and checked before WriteAll, so data that breaks a bound is not
        // written. The total is shared by all entries of the archive, the size belongs to this
        // one.
        archive.ReadEntry(entry.index, buffer, [&](std::span<const char> chunk) {
            size += chunk.size();
            written.total += chunk.size();
            CheckTotal(written.total, limits);
            CheckRatio(entry, size, limits);
            if (size > entry.size) {
                throw FileError("the entry " + shown +
                                " holds more data than the archive states: it is damaged");
            }
            ZipTargetFolder::WriteAll(file, chunk, shown);
        });
        if (size != entry.size) {
            throw FileError("the entry " + shown + " holds less data than the archive states: it is damaged");
        }
        // Closed inside the try, so an error reported on closing also removes the file.
        ZipTargetFolder::Close(std::move(file), shown);
    } catch (...) {
        // Half a file is worse than none.
        file = FileDescriptor();
        ::unlinkat(folder.Get(), entry.path.file.c_str(), 0);
        throw;
    }
}

// The archive's own folder, with its trailing separator.
std::string ArchiveFolder(const std::string& zipFilePath) {
    // A bare name such as song.zip has no parent path and gives "./", while /a/song.zip gives
    // "/a/".
    const std::filesystem::path folder = std::filesystem::path(zipFilePath).parent_path();
    return folder.empty() ? "./" : folder.string() + "/";
}

} // namespace

bool Zip::UnZip(const std::string& zipFilePath, std::string unZipDir) {
    return UnZip(zipFilePath, std::move(unZipDir), ZipLimits{});
}

// Returns true or throws. An empty or missing archive path raises FileError directly, as these
// checks stand before the try; later failures derived from std::exception are rethrown as ZipError
// with the cause's text.
bool Zip::UnZip(const std::string& zipFilePath, std::string unZipDir, const ZipLimits& limits) {
    if (zipFilePath.empty()) {
        throw FileError("压缩文件不不能为空！");
    }
    std::error_code error;
    // With the error code given, a failed lookup returns false instead of throwing, and so ends in
    // the same message as a missing file.
    if (!std::filesystem::is_regular_file(zipFilePath, error)) {
        throw FileError("压缩文件: " + zipFilePath + " 不存在!");
    }
    try {
        if (unZipDir.empty()) {
            unZipDir = ArchiveFolder(zipFilePath);
        }
        const ZipArchive archive(zipFilePath);
        // Must finish before the loop below, which makes the first folders and files.
        const std::vector<PlannedEntry> plan = PlanEntries(archive, limits);
        const ZipTargetFolder target(unZipDir);
        WrittenBytes written;
        for (const PlannedEntry& entry : plan) {
            if (entry.path.file.empty()) {
                target.MakeFolders(entry.path.folders, entry.path.text);
            } else {
                UnpackFile(archive, target, entry, limits, written);
            }
        }
        return true;
    } catch (const std::exception& cause) {
        throw ZipError("ZIp.Unzip ---->\n" + std::string(cause.what()));
    }
}

} // namespace tovi
