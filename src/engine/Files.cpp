#include "engine/Files.hpp"

#include "engine/Error.hpp"
#include "engine/InputFile.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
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

// The size a file tells; raises FileTooLargeError over the limit.
void CheckToldSize(const InputFile& file, const ReadLimit& limit) {
    if (file.size() > limit.bytes) {
        FailTooLarge(file.path(), "is " + SizeText(file.size()) + ",", limit);
    }
}

} // namespace

std::string ReadAllBytes(const std::filesystem::path& path) {
    InputFile file(path);
    std::string bytes(static_cast<size_t>(file.size()), '\0');
    const size_t got = file.Read(bytes.data(), bytes.size());
    bytes.resize(got);
    return bytes;
}

std::string ReadAllBytes(const std::filesystem::path& path, const ReadLimit& limit) {
    InputFile file(path);
    CheckToldSize(file, limit);
    // Read in pieces rather than by the size told up front: a file can grow while it is read.
    constexpr size_t kPiece = size_t{1} << 20;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(file.size()) + kReadAheadBytes);
    for (;;) {
        const size_t at = bytes.size();
        // Into the room already reserved first, so a file of the told size is read without a copy.
        const size_t piece = bytes.capacity() > at ? bytes.capacity() - at : kPiece;
        bytes.resize(at + piece);
        const size_t got = file.Read(bytes.data() + at, piece);
        bytes.resize(at + got);
        if (bytes.size() > limit.bytes) {
            FailTooLarge(path, "holds", limit);
        }
        if (got < piece) {
            break;
        }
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
    : path_(path), limit_(limit), file_(path) {
    CheckToldSize(file_, limit);
}

void FilePieces::Rewind() {
    file_.Rewind();
    read_ = 0;
    ended_ = false;
}

size_t FilePieces::Read(char* into, size_t room) {
    if (room == 0 || ended_) {
        return 0;
    }
    const size_t got = file_.Read(into, room);
    read_ += got;
    if (read_ > limit_.bytes) {
        FailTooLarge(path_, "holds", limit_);
    }
    ended_ = got < room;
    if (length_ && (read_ > *length_ || (ended_ && read_ != *length_))) {
        throw FileError("cannot read " + path_.string() + ": it changed while it was read");
    }
    if (ended_ && !length_) {
        length_ = read_;
    }
    return got;
}

} // namespace tovi
