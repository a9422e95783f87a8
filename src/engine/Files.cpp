#include "engine/Files.hpp"

#include "engine/Error.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tovi {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// UTF-16 after its byte-order mark; unpaired surrogates become U+FFFD, a trailing odd byte is
// dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](size_t i) -> char16_t {
        const auto b0 = static_cast<uint8_t>(bytes[i]);
        const auto b1 = static_cast<uint8_t>(bytes[i + 1]);
        return static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? U'\uFFFD' : static_cast<char32_t>(u));
    }
    return out;
}

// "300 MB" from a count of bytes, "512 bytes" below a megabyte.
std::string SizeText(uintmax_t bytes) {
    constexpr uintmax_t kMegabyte = uintmax_t{1} << 20;
    if (bytes < kMegabyte) {
        return std::to_string(bytes) + " bytes";
    }
    // Rounded up, so a file just over a limit never reads as the limit itself.
    return std::to_string((bytes + kMegabyte - 1) / kMegabyte) + " MB";
}

// `size`: "is 300 MB" or "holds".
[[noreturn]] void FailTooLarge(const std::filesystem::path& path, const std::string& size,
                               const ReadLimit& limit) {
    throw FileTooLargeError(path.string() + " " + size + " more than the " + SizeText(limit.bytes) + " " +
                            std::string(limit.what) + " may have");
}

std::ifstream OpenForReading(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw FileError("cannot read " + path.string() + ": it is a folder");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FileError("cannot open " + path.string() + ": " + std::strerror(errno));
    }
    return in;
}

// The size a regular file tells (0 for other kinds); raises FileTooLargeError over the limit.
uintmax_t ToldSize(const std::filesystem::path& path, const ReadLimit& limit) {
    std::error_code ec;
    uintmax_t told = 0;
    if (std::filesystem::is_regular_file(std::filesystem::status(path, ec))) {
        told = std::filesystem::file_size(path, ec);
        if (ec) {
            told = 0;
        } else if (told > limit.bytes) {
            FailTooLarge(path, "is " + SizeText(told) + ",", limit);
        }
    }
    return told;
}

} // namespace

std::string ReadAllBytes(const std::filesystem::path& path) {
    std::ifstream in = OpenForReading(path);
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        in.seekg(0, std::ios::beg);
        in.read(bytes.data(), size);
        if (in.gcount() != size) {
            throw FileError("cannot read " + path.string() + ": short read");
        }
    }
    return bytes;
}

std::string ReadAllBytes(const std::filesystem::path& path, const ReadLimit& limit) {
    const uintmax_t told = ToldSize(path, limit);
    std::ifstream in = OpenForReading(path);
    // Read in pieces rather than by the size told up front: a pipe or a device tells none, and
    // a file can grow while it is read.
    constexpr size_t kPiece = size_t{1} << 20;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(told) + kReadAheadBytes);
    while (in) {
        const size_t at = bytes.size();
        // Into the room already reserved first, so a file of the told size is read without a copy.
        const size_t piece = bytes.capacity() > at ? bytes.capacity() - at : kPiece;
        bytes.resize(at + piece);
        in.read(bytes.data() + at, static_cast<std::streamsize>(piece));
        bytes.resize(at + static_cast<size_t>(in.gcount()));
        if (bytes.size() > limit.bytes) {
            FailTooLarge(path, "holds", limit);
        }
    }
    if (in.bad()) {
        throw FileError("cannot read " + path.string() + ": " + std::strerror(errno));
    }
    // The room after the bytes is made defined, for the parsers that read into it.
    const size_t size = bytes.size();
    if (bytes.capacity() - size >= kReadAheadBytes) {
        bytes.resize(size + kReadAheadBytes);
        bytes.resize(size);
    }
    return bytes;
}

std::string DecodeText(std::string bytes) {
    const std::string_view view(bytes);
    if (view.starts_with("\xEF\xBB\xBF")) {
        // In place, so that the room after the text stays.
        bytes.erase(0, 3);
        return bytes;
    }
    if (view.starts_with("\xFF\xFE")) {
        return Utf16ToUtf8(view.substr(2), false);
    }
    if (view.starts_with("\xFE\xFF")) {
        return Utf16ToUtf8(view.substr(2), true);
    }
    return bytes;
}

std::string ReadAllText(const std::filesystem::path& path) {
    return DecodeText(ReadAllBytes(path));
}

std::string ReadAllText(const std::filesystem::path& path, const ReadLimit& limit) {
    return DecodeText(ReadAllBytes(path, limit));
}

FilePieces::FilePieces(const std::filesystem::path& path, const ReadLimit& limit)
    : path_(path), limit_(limit) {
    ToldSize(path, limit);
    in_ = OpenForReading(path);
}

void FilePieces::Rewind() {
    in_.clear();
    in_.seekg(0, std::ios::beg);
    if (!in_) {
        throw FileError("cannot read " + path_.string() + ": " + std::strerror(errno));
    }
    read_ = 0;
}

size_t FilePieces::Read(char* into, size_t room) {
    if (room == 0 || in_.eof()) {
        return 0;
    }
    in_.read(into, static_cast<std::streamsize>(room));
    if (in_.bad()) {
        throw FileError("cannot read " + path_.string() + ": " + std::strerror(errno));
    }
    const auto got = static_cast<size_t>(in_.gcount());
    read_ += got;
    if (read_ > limit_.bytes) {
        FailTooLarge(path_, "holds", limit_);
    }
    const bool ended = got < room;
    if (length_ && (read_ > *length_ || (ended && read_ != *length_))) {
        throw FileError("cannot read " + path_.string() + ": it changed while it was read");
    }
    if (ended && !length_) {
        length_ = read_;
    }
    return got;
}

} // namespace tovi
