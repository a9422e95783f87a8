/*
 * Streams a chart file as repaired UTF-8 in pieces of at most 1 MiB, and decides in one pass
 * whether that text is PEC. Read refills from the file only once the repaired text at hand is used
 * up, because that text is a view into the buffers the next refill overwrites. OpenPECChartFile
 * feeds the same pieces to the digest and the format scan, so both see the text after repair, not
 * the raw bytes.
 */
#include "play/ChartFileText.hpp"

#include "play/ChartFormat.hpp"
#include "util/SecurityUtils.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tovi {
namespace {

constexpr size_t kPiece = size_t{1} << 20;

} // namespace

ChartFileText::ChartFileText(const std::string& path, const ReadLimit& limit)
    : file_(path, limit), raw_(kPiece, '\0') {}

void ChartFileText::Rewind() {
    file_.Rewind();
    repair_ = Utf8Repair();
    ready_ = {};
    start_ = true;
    ended_ = false;
}

size_t ChartFileText::Read(char* into, size_t room) {
    // A piece can leave nothing to hand out, such as one holding only the byte-order mark, so
    // reading goes on until there is text or the end. With room above zero, a return of 0 means
    // the end.
    while (ready_.empty()) {
        if (ended_) {
            return 0;
        }
        const size_t got = file_.Read(raw_.data(), raw_.size());
        std::string_view bytes(raw_.data(), got);
        if (start_) {
            start_ = false;
            // A piece holds the whole mark unless the file is shorter than it.
            if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
                wide_ = true;
                ended_ = true;
                return 0;
            }
            if (bytes.starts_with("\xEF\xBB\xBF")) {
                bytes.remove_prefix(3);
            }
        }
        if (got == 0) {
            ended_ = true;
            // The end of the file can still release text held back by the repair; it is handed out
            // before the next call returns 0.
            ready_ = repair_.Finish(repaired_);
        } else {
            ready_ = repair_.Add(bytes, repaired_);
        }
    }
    const size_t size = std::min(room, ready_.size());
    std::memcpy(into, ready_.data(), size);
    ready_.remove_prefix(size);
    return size;
}

std::optional<PECChartFile> OpenPECChartFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    auto text = std::make_unique<ChartFileText>(path, ReadLimit{kMaxChartTextBytes, "a chart file"});
    Md5Digest digest;
    ChartFormatScan scan;
    std::string piece(kPiece, '\0');
    bool looked = false;
    for (size_t got = 0; (got = text->Read(piece.data(), piece.size())) > 0;) {
        const std::string_view view(piece.data(), got);
        if (!looked) {
            // JSON charts are read whole by their readers anyway.
            const size_t first = view.find_first_not_of(" \t\r\n");
            if (first != std::string_view::npos) {
                looked = true;
                if (view[first] == '{' || view[first] == '[') {
                    return std::nullopt;
                }
            }
        }
        digest.Add(view);
        scan.Add(view);
    }
    const std::optional<DetectedFormat> format = scan.Result();
    if (text->wide() || !format || format->format != ChartFormat::PEC) {
        return std::nullopt;
    }
    // The text is handed over read to its end, so it needs Rewind before it yields anything again.
    return PECChartFile{std::move(text), digest.Finish()};
}

} // namespace tovi
