// Unpacking zip archives into a folder: how chart packs become level folders. Whatever an archive
// holds, nothing is written outside the folder it is unpacked into.
#pragma once

#include "engine/Error.hpp"

#include <cstdint>
#include <string>

namespace tovi {

// An archive that could not be unpacked. The message is "ZIp.Unzip ---->\n" followed by the cause.
class ZipError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "ZipError"; }
};

// The most one archive may unpack; an archive beyond any bound is refused.
struct ZipLimits {
    uint64_t maxEntries{100'000};
    uint64_t maxTotalBytes{uint64_t{4} << 30};
    // An entry may expand to more than maxRatio times its compressed size only while it stays within
    // ratioFreeBytes: small, very compressible files are common, large ones are archive bombs.
    uint64_t maxRatio{1000};
    uint64_t ratioFreeBytes{uint64_t{4} << 20};
};

class Zip {
public:
    // Unpacks every entry of the archive below unZipDir (its own folder when empty); true on
    // success. A missing archive raises FileError ("压缩文件: " + path + " 不存在!"); any other
    // failure raises ZipError. Files unpacked before a failure stay.
    static bool UnZip(const std::string& zipFilePath, std::string unZipDir);
    static bool UnZip(const std::string& zipFilePath, std::string unZipDir, const ZipLimits& limits);
};

} // namespace tovi
