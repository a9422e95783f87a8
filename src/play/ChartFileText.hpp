// A chart file's text as level reading makes it (a UTF-8 byte-order mark dropped, malformed
// UTF-8 replaced), read from the file in pieces so that a large PEC chart is never held whole.
#pragma once

#include "chart/TextPieces.hpp"
#include "engine/Files.hpp"
#include "util/Utf8Text.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

class ChartFileText final : public TextPieces {
public:
    // Raises what ReadAllText(path, limit) raises before it reads.
    ChartFileText(const std::string& path, const ReadLimit& limit);

    void Rewind() override;
    size_t Read(char* into, size_t room) override;

    // The file starts with a UTF-16 byte-order mark: it reads as empty here, and is for
    // ReadAllText to convert. Known once the first piece is read.
    bool wide() const { return wide_; }

private:
    FilePieces file_;
    Utf8Repair repair_;
    std::string raw_;
    std::string repaired_;
    // Text repaired and not yet handed out: in raw_ or in repaired_.
    std::string_view ready_;
    bool start_{true};
    bool ended_{false};
    bool wide_{false};
};

// A PEC chart file and the digest of its text.
struct PECChartFile {
    std::unique_ptr<ChartFileText> text;
    std::string md5;
};

// The chart file at `path` when it is a regular file whose text is PEC, found by going over the
// text once (the digest and the format together). Nothing for any other file (a pipe, UTF-16
// text, text that starts as JSON, text of another format or none), which the caller reads whole.
// Raises what reading the file whole raises.
std::optional<PECChartFile> OpenPECChartFile(const std::string& path);

} // namespace tovi
