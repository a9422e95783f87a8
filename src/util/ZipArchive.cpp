/*
 * Opens a zip archive read-only through libzip and turns libzip's error codes into readable
 * causes. The constructor takes the file's size and opens the archive; after that, Entry reports
 * what the archive states about an index, and ReadEntry decompresses that index into the caller's
 * buffer and passes each filled part to the sink. The archive and the entry being read are held by
 * unique_ptrs, so an exception, including one from the sink, still releases them. Indexes start at
 * 0.
 */
#include "util/ZipArchive.hpp"

#include "engine/Error.hpp"

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <zip.h>

namespace tovi {
namespace {

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// An error state of libzip's, released when done.
class ZipErrorText {
public:
    explicit ZipErrorText(int code) { zip_error_init_with_code(&error_, code); }
    ~ZipErrorText() { zip_error_fini(&error_); }
    ZipErrorText(const ZipErrorText&) = delete;
    ZipErrorText& operator=(const ZipErrorText&) = delete;
    // The text libzip returns belongs to error_, so it is copied into a string before the
    // destructor releases it.
    std::string Text() { return zip_error_strerror(&error_); }

private:
    zip_error_t error_;
};

// A file that ends before its table of contents still begins like an archive.
bool StartsLikeAnArchive(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    char head[4] = {};
    file.read(head, sizeof head);
    // A file shorter than four bytes, or one that cannot be opened, leaves gcount() below 4 and so
    // does not count as an archive.
    return file.gcount() == sizeof head && std::memcmp(head, "PK\x03\x04", sizeof head) == 0;
}

std::string OpenFailure(const std::filesystem::path& path, const std::string& name, int code) {
    switch (code) {
    case ZIP_ER_NOZIP:
        // libzip gives the same code for a foreign file and for an archive cut short, since both
        // lack the closing record; the first bytes tell the two apart.
        if (StartsLikeAnArchive(path)) {
            return name + " is incomplete or damaged: the end of the archive is missing";
        }
        return name + " is not a zip archive";
    case ZIP_ER_INCONS:
        return name + " is damaged: its table of contents does not match its data";
    case ZIP_ER_MULTIDISK:
        return name + " is one part of a split archive; join the parts into one archive first";
    case ZIP_ER_MEMORY:
        return name + " has a table of contents too large to read";
    default:
        return name + " cannot be opened: " + ZipErrorText(code).Text();
    }
}

std::string ReadFailure(const std::string& entry, int code) {
    switch (code) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        return "the entry " + entry + " is protected by a password; protected archives cannot be unpacked";
    case ZIP_ER_COMPNOTSUPP:
        return "the entry " + entry + " is compressed with a method this program cannot read";
    case ZIP_ER_CRC:
        return "the entry " + entry + " is damaged: its checksum does not match its data";
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return "the entry " + entry + " is damaged: its compressed data cannot be read";
    case ZIP_ER_EOF:
    case ZIP_ER_SEEK:
        return "the archive ends in the middle of the entry " + entry + ": it is incomplete";
    case ZIP_ER_INCONS:
        return "the entry " + entry + " is damaged: its header does not match the table of contents";
    default:
        return "the entry " + entry + " cannot be read: " + ZipErrorText(code).Text();
    }
}

} // namespace

// Discarding frees the archive without trying to write anything back to the file.
void ZipArchive::Closer::operator()(zip* archive) const {
    zip_discard(archive);
}

ZipArchive::ZipArchive(const std::filesystem::path& path) : fileName_(path.filename().string()) {
    std::error_code error;
    // Asked before libzip opens the file, so a missing one is reported with the system's own
    // reason.
    fileSize_ = std::filesystem::file_size(path, error);
    if (error) {
        throw FileError(fileName_ + " cannot be read: " + error.message());
    }
    int code = ZIP_ER_OK;
    archive_.reset(zip_open(path.c_str(), ZIP_RDONLY, &code));
    if (!archive_) {
        throw FileError(OpenFailure(path, fileName_, code));
    }
}

ZipArchive::~ZipArchive() = default;

uint64_t ZipArchive::EntryCount() const {
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    // A negative count means an error; cast as it is, -1 would become a huge number of entries.
    return count < 0 ? 0 : static_cast<uint64_t>(count);
}

ZipEntry ZipArchive::Entry(uint64_t index) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An entry without a name is refused along with one that cannot be looked up, because
    // stat.name is read below. Messages count from 1: index 0 is "entry 1".
    if (zip_stat_index(archive_.get(), index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
        throw FileError(fileName_ + " is damaged: entry " + std::to_string(index + 1) + " cannot be read");
    }
    ZipEntry entry;
    entry.name = stat.name;
    // libzip marks in `valid` which fields it filled in. A size it does not know becomes 0, so 0
    // can mean either empty or unstated.
    entry.size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
    entry.compressedSize = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0;
    entry.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE;
    // A method that is not stated passes as supported; the second argument, 0, asks about
    // decompressing rather than compressing.
    entry.compressionSupported = (stat.valid & ZIP_STAT_COMP_METHOD) == 0 ||
                                 zip_compression_method_supported(stat.comp_method, 0) != 0;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive_.get(), index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // Archives made on Unix keep the file mode in the upper 16 bits: 0xA1FF0000 >> 16 is
        // 0xA1FF, octal 120777, which is a symbolic link. For other systems those bits have no
        // such meaning, and symlink stays false.
        entry.symlink = S_ISLNK(static_cast<mode_t>(attributes >> 16));
    }
    return entry;
}

void ZipArchive::ReadEntry(uint64_t index, std::span<char> buffer,
                           const std::function<void(std::span<const char>)>& sink) const {
    const char* rawName = zip_get_name(archive_.get(), index, 0);
    // Copied up front for the failure messages; an entry whose name cannot be read is called by
    // its number.
    const std::string name = rawName != nullptr ? rawName : std::to_string(index + 1);
    const std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_.get(), index, 0));
    if (!file) {
        throw FileError(ReadFailure(name, zip_error_code_zip(zip_get_error(archive_.get()))));
    }
    while (true) {
        // The buffer must not be empty: a read of 0 bytes returns 0, which the loop takes for the
        // end of the entry.
        const zip_int64_t read = zip_fread(file.get(), buffer.data(), buffer.size());
        if (read < 0) {
            // Once the entry is open, read errors are kept on its own handle, not on the archive
            // as for a failed open. Damage may show only here, after earlier chunks have already
            // gone to the sink.
            throw FileError(ReadFailure(name, zip_error_code_zip(zip_file_get_error(file.get()))));
        }
        if (read == 0) {
            return;
        }
        // The chunk is a view into `buffer` that the next read overwrites, so the sink must use or
        // copy it before returning.
        sink(buffer.first(static_cast<size_t>(read)));
    }
}

} // namespace tovi
