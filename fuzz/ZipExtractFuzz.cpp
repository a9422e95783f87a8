// Any bytes given to the unpacker end in success or a ZipError; nothing is written outside the
// target folder, no link is made, and a link already in the target is never followed.
#include "util/Zip.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& Root() {
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "tovi-zip-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        fs::create_directories(fs::path(pattern) / "outside");
        std::ofstream(fs::path(pattern) / "outside" / "secret.txt") << "secret";
        return fs::path(pattern);
    }();
    return root;
}

void CheckNothingEscaped(const fs::path& root, const fs::path& target) {
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name != "archive.zip" && name != "target" && name != "outside") {
            std::abort();
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "outside")) {
        if (entry.path().filename() != "secret.txt" || fs::file_size(entry.path()) != 6) {
            std::abort();
        }
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(target)) {
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status) && entry.path() != target / "song") {
            std::abort();
        }
        if (!fs::is_symlink(status) && !fs::is_directory(status) && !fs::is_regular_file(status)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = Root();
    const fs::path archive = root / "archive.zip";
    const fs::path target = root / "target";
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A link planted where packs put their folder: entries below it must be refused.
    fs::remove_all(target);
    fs::create_directories(target);
    fs::create_directory_symlink(root / "outside", target / "song");
    tovi::ZipLimits limits;
    limits.maxTotalBytes = uint64_t{64} << 20;
    try {
        tovi::Zip::UnZip(archive.string(), target.string() + "/", limits);
    } catch (const tovi::ZipError&) {
    }
    CheckNothingEscaped(root, target);
    return 0;
}
