// Which of the four chart formats a chart text is, told by four substring rules tried in order,
// and reading a text through the matching reader.
#pragma once

#include "chart/Chart.hpp"
#include "chart/ChartText.hpp"
#include "chart/PECChartReader.hpp"
#include "chart/TextPieces.hpp"
#include "engine/Error.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

enum class ChartFormat { Own, Orvane, PEC, RPE };

// Bounds no real chart comes near (the densest hold some ten thousand notes in a few MB). A
// larger chart file is refused before it is read; a chart of more notes once it is read.
inline constexpr uintmax_t kMaxChartTextBytes = uintmax_t{256} << 20;
inline constexpr int64_t kMaxChartNotes = 2'000'000;

// A chart over kMaxChartNotes.
class ChartTooLargeError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "ChartTooLargeError"; }
};

struct DetectedFormat {
    ChartFormat format{ChartFormat::Own};
    // 'a' own ("alphaEvents" and not "BPMList"), 'b' Orvane ("judgeLineDisappearEvents"),
    // 'c' PEC ("bp", "#" and "&"), 'd' RPE ("BPMList" and "META").
    char rule{'a'};

    bool operator==(const DetectedFormat&) const = default;
};

// "own", "Orvane", "PEC" or "RPE".
std::string_view ChartFormatName(ChartFormat format);

// The first rule the text matches, or nothing. The tests are plain, case-sensitive substring
// tests on the whole text.
std::optional<DetectedFormat> DetectChartFormat(std::string_view text);

// DetectChartFormat over a text handed in pieces: the same answer as on the pieces joined.
class ChartFormatScan {
public:
    void Add(std::string_view piece);
    std::optional<DetectedFormat> Result() const;

private:
    // Which of the seven substrings the rules test the text holds.
    std::array<bool, 7> found_{};
    // The end of the text so far, where a mark may begin that the next piece ends.
    std::string tail_;
};

// Why no rule matches the text, in one line: what kind of text it is (empty, not text, broken
// JSON with the place of the fault) and what each rule looked for and did not find.
std::string ExplainNoFormat(std::string_view text);

// A text that no rule matches; the detail is ExplainNoFormat's.
class NotAChartError final : public Error {
public:
    explicit NotAChartError(std::string detail = {})
        : Error("Loaded chart is not in a correct format.", std::move(detail)) {}
    std::string_view Kind() const noexcept override { return "NotAChartError"; }
};

struct ChartTextRead {
    DetectedFormat detected;
    Chart chart;
    // The rows the PEC reader skipped.
    std::vector<PECBadRow> pecBadRows;
    // The illustration file name an RPE chart names, if it names one.
    std::optional<std::string> namedIllustration;
};

// Detects the format and reads the text with its reader; resPath and lineCsv go to the readers
// that use them. Raises NotAChartError when no rule matches, the reader's error when it fails and
// ChartTooLargeError for a chart of more than kMaxChartNotes notes.
ChartTextRead ReadChartText(const ChartText& text, const std::optional<std::string>& resPath,
                            const std::optional<std::string>& lineCsv,
                            const std::function<void(const PECBadRow&)>& onBadRow = {});

// ReadChartText for a text already told to be PEC (rule c), read in pieces and never held whole.
ChartTextRead ReadPECChartText(TextPieces& text, const std::optional<std::string>& resPath,
                               const std::optional<std::string>& lineCsv,
                               const std::function<void(const PECBadRow&)>& onBadRow = {});

} // namespace tovi
