// Archives made for tests with libzip's writing side, and the byte-level damage real downloads
// suffer, so that no archive has to be kept as a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace tovi::test {

struct ZipEntrySpec {
    ZipEntrySpec() = default;
    ZipEntrySpec(std::string entryName, std::string entryData)
        : name(std::move(entryName)), data(std::move(entryData)) {}
    static ZipEntrySpec Protected(std::string name, std::string data, std::string password) {
        ZipEntrySpec entry(std::move(name), std::move(data));
        entry.password = std::move(password);
        return entry;
    }
    static ZipEntrySpec Link(std::string name, std::string target) {
        ZipEntrySpec entry(std::move(name), std::move(target));
        entry.symlink = true;
        return entry;
    }
    static ZipEntrySpec Stored(std::string name, std::string data) {
        ZipEntrySpec entry(std::move(name), std::move(data));
        entry.store = true;
        return entry;
    }

    std::string name;
    std::string data;
    // Encrypts the entry with this password when not empty.
    std::string password;
    // Marks the entry as a Unix symbolic link whose target is `data`.
    bool symlink{false};
    // Stored instead of deflated.
    bool store{false};
};

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The end-of-archive record: the entry count and where the table of contents lies.
inline std::string EndRecord(uint32_t entries, uint32_t directorySize, uint32_t directoryOffset) {
    std::string record("PK\x05\x06", 4);
    const auto put = [&record](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            record.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    put(0, 4);
    put(entries, 2);
    put(entries, 2);
    put(directorySize, 4);
    put(directoryOffset, 4);
    put(0, 2);
    return record;
}

// A name ending with "/" is a folder entry. libzip writes no file for an empty archive, so
// that one is written by hand.
inline void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntrySpec>& entries) {
    if (entries.empty()) {
        WriteBytes(path, EndRecord(0, 0, 0));
        return;
    }
    int code = 0;
    const auto discard = [](zip_t* archive) { zip_discard(archive); };
    std::unique_ptr<zip_t, decltype(discard)> archive(
        zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code), discard);
    ASSERT_TRUE(archive) << "libzip error " << code;
    for (const ZipEntrySpec& entry : entries) {
        zip_int64_t index = -1;
        if (entry.name.ends_with('/')) {
            index = zip_dir_add(archive.get(), entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(archive.get(), entry.data.data(), entry.data.size(), 0);
            ASSERT_NE(source, nullptr);
            index = zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
            }
        }
        ASSERT_GE(index, 0) << entry.name << ": " << zip_strerror(archive.get());
        const auto at = static_cast<zip_uint64_t>(index);
        ASSERT_EQ(zip_set_file_compression(archive.get(), at, entry.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9),
                  0);
        if (!entry.password.empty()) {
            ASSERT_EQ(zip_file_set_encryption(archive.get(), at, ZIP_EM_TRAD_PKWARE, entry.password.c_str()),
                      0);
        }
        if (entry.symlink) {
            ASSERT_EQ(zip_file_set_external_attributes(archive.get(), at, 0, ZIP_OPSYS_UNIX,
                                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
                      0);
        }
    }
    ASSERT_EQ(zip_close(archive.get()), 0) << zip_strerror(archive.get());
    archive.release();
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline uint32_t Read16(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

inline void Put32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// Where the first entry's data begins: after its local header, name and extra field.
inline size_t FirstEntryData(const std::string& bytes) {
    return 30 + Read16(bytes, 26) + Read16(bytes, 28);
}

// Rewrites the size the first entry states in its local header and the table of contents.
inline void StateFirstEntrySize(const std::filesystem::path& path, uint32_t size) {
    std::string bytes = ReadBytes(path);
    Put32(bytes, 22, size);
    const size_t directory = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(directory, std::string::npos);
    Put32(bytes, directory + 24, size);
    WriteBytes(path, bytes);
}

// `count` empty folder entries named "0/", "1/", ..., written by hand: libzip takes long over
// archives of that many entries.
inline void WriteEmptyFolderEntries(const std::filesystem::path& path, uint32_t count) {
    std::string local;
    std::string directory;
    const auto put = [](std::string& bytes, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = std::to_string(i) + "/";
        const auto offset = static_cast<uint32_t>(local.size());
        local += std::string("PK\x03\x04", 4);
        put(local, 20, 2); // version needed
        put(local, 0, 2);  // flags
        put(local, 0, 2);  // stored
        put(local, 0, 4);  // time and date
        put(local, 0, 4);  // checksum
        put(local, 0, 4);  // compressed size
        put(local, 0, 4);  // size
        put(local, static_cast<uint32_t>(name.size()), 2);
        put(local, 0, 2); // extra field
        local += name;
        directory += std::string("PK\x01\x02", 4);
        put(directory, 20, 2); // version made by
        put(directory, 20, 2); // version needed
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 4);
        put(directory, 0, 4);
        put(directory, 0, 4);
        put(directory, 0, 4);
        put(directory, static_cast<uint32_t>(name.size()), 2);
        put(directory, 0, 2); // extra field
        put(directory, 0, 2); // comment
        put(directory, 0, 2); // disk
        put(directory, 0, 2); // internal attributes
        put(directory, 0, 4); // external attributes
        put(directory, offset, 4);
        directory += name;
    }
    // More than 65,535 entries need the 64-bit records; a count of 0xffff points there.
    std::string zip64End("PK\x06\x06", 4);
    put(zip64End, 44, 4);
    put(zip64End, 0, 4);
    put(zip64End, 45, 2);
    put(zip64End, 45, 2);
    put(zip64End, 0, 4);
    put(zip64End, 0, 4);
    put(zip64End, count, 4);
    put(zip64End, 0, 4);
    put(zip64End, count, 4);
    put(zip64End, 0, 4);
    put(zip64End, static_cast<uint32_t>(directory.size()), 4);
    put(zip64End, 0, 4);
    put(zip64End, static_cast<uint32_t>(local.size()), 4);
    put(zip64End, 0, 4);
    const auto zip64EndOffset = static_cast<uint32_t>(local.size() + directory.size());
    std::string locator("PK\x06\x07", 4);
    put(locator, 0, 4);
    put(locator, zip64EndOffset, 4);
    put(locator, 0, 4);
    put(locator, 1, 4);
    WriteBytes(path, local + directory + zip64End + locator + EndRecord(0xffff, 0xffffffff, 0xffffffff));
}

} // namespace tovi::test
