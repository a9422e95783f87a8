/*
 * Builds a zip archive in a temporary file in the target's folder and renames it over the target
 * once it is complete. WriteZipArchive first checks the target and clears leftovers, then queues
 * the entries with AddEntry, lets zip_close write them, flushes the result and renames it. Every
 * failure goes out as a FileError, and on the way the archive is discarded and the temporary file
 * removed.
 */
#include "util/ZipWriter.hpp"

#include "engine/Error.hpp"
#include "engine/FileDescriptor.hpp"
#include "engine/OutputFile.hpp"
#include "engine/ProcessOwnedNames.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Used both to name the temporary file and to find leftovers; the two must agree or nothing would
// be cleared.
constexpr std::string_view kTemporaryPrefix = ".tovi-export-";

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The new, empty file the archive is built in, removed unless it was put in place.
class TemporaryArchive {
public:
    explicit TemporaryArchive(const fs::path& folder) {
        // mkstemp overwrites the six X's in place with the characters it chose, so the string must
        // be writable and holds the real path afterwards.
        std::string pattern = (folder / (OwnedNamePrefix(kTemporaryPrefix) + "XXXXXX")).string();
        const FileDescriptor made(::mkstemp(pattern.data()));
        if (made.Get() < 0) {
            throw FileError("cannot write in " + folder.string() + ": " + std::strerror(errno));
        }
        ::fchmod(made.Get(), 0644);
        path_ = pattern;
    }
    ~TemporaryArchive() {
        if (!placed_) {
            // Often runs while a FileError is already in flight, so a failed removal is ignored
            // rather than thrown.
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }
    TemporaryArchive(const TemporaryArchive&) = delete;
    TemporaryArchive& operator=(const TemporaryArchive&) = delete;

    const fs::path& Path() const { return path_; }
    void Placed() { placed_ = true; }

private:
    fs::path path_;
    bool placed_{false};
};

[[noreturn]] void Fail(const fs::path& target, const std::string& why) {
    throw FileError("cannot write " + target.string() + ": " + why);
}

void AddEntry(zip_t* archive, const ZipWriteEntry& entry, const fs::path& target) {
    zip_source_t* source = nullptr;
    if (entry.file) {
        std::error_code error;
        // symlink_status does not follow links, so a link is refused even when it leads to a
        // regular file; a missing file is refused here too.
        if (!fs::is_regular_file(fs::symlink_status(*entry.file, error))) {
            Fail(target, entry.file->string() + " is not a plain file");
        }
        source = zip_source_file(archive, entry.file->c_str(), 0, 0);
    } else {
        // The bytes are not copied: the last argument, 0, leaves them with the entry, and libzip
        // reads them in zip_close. The entries must stay unchanged until then.
        source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    }
    if (source == nullptr) {
        Fail(target, entry.name + ": " + zip_strerror(archive));
    }
    if (zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
        // A source passes to the archive only when the add succeeds; after a failure it must be
        // freed here. Two entries of the same name fail this way, as overwriting is not asked for.
        zip_source_free(source);
        Fail(target, entry.name + ": " + zip_strerror(archive));
    }
}

// The archive's bytes reach the disk before its name is given to them.
void Flush(const fs::path& file, const fs::path& target) {
    // Opened afresh by name, since the file mkstemp made has been replaced by the one libzip
    // renamed there.
    const FileDescriptor written(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (written.Get() < 0 || ::fsync(written.Get()) != 0) {
        Fail(target, std::strerror(errno));
    }
}

} // namespace

void WriteZipArchive(const fs::path& target, const std::vector<ZipWriteEntry>& entries) {
    if (const std::optional<std::string> why = WhyNotARegularFile(target)) {
        Fail(target, *why);
    }
    // A bare "pack.zip" has no parent, so the current folder is used. The temporary file has to
    // share the target's folder because rename does not work across file systems.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    RemoveLeftoversOfEndedProcesses(folder, kTemporaryPrefix);
    TemporaryArchive temporary(folder);
    int code = 0;
    // ZIP_TRUNCATE starts a new archive instead of reading the empty file as one. Declared after
    // `temporary`, the archive is discarded before its file is removed.
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(temporary.Path().c_str(), ZIP_TRUNCATE, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        Fail(target, why);
    }
    for (const ZipWriteEntry& entry : entries) {
        AddEntry(archive.get(), entry, target);
    }
    // libzip writes the archive beside the temporary file and renames it there.
    if (zip_close(archive.get()) != 0) {
        Fail(target, zip_strerror(archive.get()));
    }
    // A successful zip_close has already freed the archive, so the pointer is let go without
    // discarding it again. After a failed one it is still valid, for the message and for
    // ArchiveCloser.
    archive.release();
    Flush(temporary.Path(), target);
    std::error_code error;
    fs::rename(temporary.Path(), target, error);
    if (error) {
        Fail(target, error.message());
    }
    // Only now does the temporary name no longer exist; a failure before this point leaves the
    // destructor to remove the file.
    temporary.Placed();
}

} // namespace tovi
