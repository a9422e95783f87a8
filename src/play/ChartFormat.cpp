/*
 * Tells a chart's format from seven marker substrings and hands the text to the matching reader.
 * The rules live once in DetectByMarks, which asks a callable whether a mark is present;
 * DetectChartFormat answers by searching a whole text, ChartFormatScan from flags gathered piece
 * by piece. ReadChartText detects and then reads, while ReadPECChartText takes the format as
 * settled. Both end by checking the number of notes.
 */
#include "play/ChartFormat.hpp"

#include "chart/ChartFiles.hpp"
#include "chart/ChartReader.hpp"
#include "chart/JsonErrorPlace.hpp"
#include "chart/OrvaneChartReader.hpp"
#include "chart/RPEChartReader.hpp"

namespace tovi {
namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// `"a", "b"` and so on: the parts of a rule the text lacks.
std::string Lacking(std::string_view text, std::initializer_list<std::string_view> parts) {
    std::string lacking;
    for (const std::string_view part : parts) {
        if (!Contains(text, part)) {
            lacking += (lacking.empty() ? "\"" : ", \"") + std::string(part) + "\"";
        }
    }
    return lacking;
}

// The tests run from the plainest to the costliest, and the first that fits gives the answer, so
// the JSON check sees only text that opens with a brace or bracket.
std::string KindOfText(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return text.empty() ? "the text is empty" : "the text is only white space";
    }
    // The explicit length 1 matters: built from "\0" alone the view would be empty, and an empty
    // part is found in every text. The other three bytes are U+FFFD, the character that stands in
    // for malformed UTF-8.
    if (Contains(text, std::string_view("\0", 1)) || Contains(text, "\xEF\xBF\xBD")) {
        return "binary data, not UTF-8 text";
    }
    if (text[first] != '{' && text[first] != '[') {
        return "not JSON";
    }
    const std::optional<std::string> error = DescribeJsonError(text);
    return error ? "not valid JSON at " + *error : "valid JSON";
}

// The substrings the rules test, and the rules on whether the text holds each.
constexpr std::array<std::string_view, 7> kFormatMarks = {
    "BPMList", "alphaEvents", "judgeLineDisappearEvents", "bp", "#", "&", "META"};
// The length of "judgeLineDisappearEvents". A longer mark added to the table must raise it, or
// ChartFormatScan could miss that mark where two pieces meet.
constexpr size_t kLongestMark = 24;

// Indexes into kFormatMarks and into ChartFormatScan's flags, so the order must be the table's.
enum FormatMark : size_t { kBpmList, kAlphaEvents, kJudgeLineDisappearEvents, kBp, kHash, kAmpersand, kMeta };

// The order of the rules decides when several fit. A text with all seven marks fails rule a
// because of "BPMList" and is then taken by rule b, before PEC and RPE are tried.
template <class Holds>
std::optional<DetectedFormat> DetectByMarks(Holds holds) {
    const bool bpmList = holds(kBpmList);
    if (holds(kAlphaEvents) && !bpmList) {
        return DetectedFormat{ChartFormat::Own, 'a'};
    }
    if (holds(kJudgeLineDisappearEvents)) {
        return DetectedFormat{ChartFormat::Orvane, 'b'};
    }
    if (holds(kBp) && holds(kHash) && holds(kAmpersand)) {
        return DetectedFormat{ChartFormat::PEC, 'c'};
    }
    if (bpmList && holds(kMeta)) {
        return DetectedFormat{ChartFormat::RPE, 'd'};
    }
    return std::nullopt;
}

// The limit itself is allowed: 2,000,000 notes pass and 2,000,001 throw.
void CheckNoteCount(int64_t notes) {
    if (notes > kMaxChartNotes) {
        throw ChartTooLargeError("the chart holds " + std::to_string(notes) + " notes, more than the " +
                                 std::to_string(kMaxChartNotes) + " a chart may have");
    }
}

void CheckNoteCount(const Chart& chart) {
    int64_t notes = 0;
    for (const JudgeLineSet& line : chart.judgeLineList) {
        notes += static_cast<int64_t>(line.notesAbove.size() + line.notesBelow.size());
    }
    CheckNoteCount(notes);
}

// Every skipped row is kept in `read` and passed on; a chart of too many notes is refused.
PECReadHooks BadRowHooks(ChartTextRead& read, const std::function<void(const PECBadRow&)>& onBadRow) {
    // The hooks hold `read` and `onBadRow` by reference, so both must outlive the reader call they
    // are passed to.
    PECReadHooks hooks;
    // Once its rows are counted, before they are kept.
    hooks.onNoteCount = [](int64_t notes) { CheckNoteCount(notes); };
    hooks.onBadRow = [&read, &onBadRow](const PECBadRow& row) {
        read.pecBadRows.push_back(row);
        if (onBadRow) {
            onBadRow(row);
        }
    };
    return hooks;
}

} // namespace

// Meant for a text that no rule matched. That is why finding "alphaEvents" is enough to say
// "BPMList" is there too: without it rule a would have matched. For "hello" the line starts with
// "not JSON" and lists every mark as lacking except the "BPMList" of rule a.
std::string ExplainNoFormat(std::string_view text) {
    std::string own = Lacking(text, {"alphaEvents"});
    if (own.empty()) {
        own = "has \"alphaEvents\" but also \"BPMList\"";
    } else {
        own = "lacks " + own;
    }
    return KindOfText(text) + "; no format rule matches: a (own) " + own + "; b (Orvane) lacks " +
           Lacking(text, {"judgeLineDisappearEvents"}) + "; c (PEC) lacks " +
           Lacking(text, {"bp", "#", "&"}) + "; d (RPE) lacks " + Lacking(text, {"BPMList", "META"});
}

std::string_view ChartFormatName(ChartFormat format) {
    switch (format) {
    case ChartFormat::Own:
        return "own";
    case ChartFormat::Orvane:
        return "Orvane";
    case ChartFormat::PEC:
        return "PEC";
    case ChartFormat::RPE:
        return "RPE";
    }
    return "?";
}

std::optional<DetectedFormat> DetectChartFormat(std::string_view text) {
    return DetectByMarks([text](size_t mark) { return Contains(text, kFormatMarks[mark]); });
}

// Once found, a mark stays found, so the flags describe all the text added so far, however it was
// cut.
void ChartFormatScan::Add(std::string_view piece) {
    // A mark that begins in the text before this piece and ends in it.
    std::string joint = tail_;
    // A mark cut by the boundary has at least one character on each side, so 23 characters from
    // either are enough. "BPM" at the end of one piece and "List" at the start of the next meet
    // here as "BPMList".
    joint.append(piece.substr(0, kLongestMark - 1));
    for (size_t mark = 0; mark < kFormatMarks.size(); ++mark) {
        if (found_[mark]) {
            continue;
        }
        // Once the rules before RPE's are settled, its last mark no longer matters.
        if (mark == kMeta &&
            (found_[kJudgeLineDisappearEvents] || (found_[kBp] && found_[kHash] && found_[kAmpersand]))) {
            // META is last in the table, so the flags tested above already take this piece into
            // account.
            continue;
        }
        found_[mark] = Contains(joint, kFormatMarks[mark]) || Contains(piece, kFormatMarks[mark]);
    }
    if (piece.size() >= kLongestMark - 1) {
        tail_.assign(piece.substr(piece.size() - (kLongestMark - 1)));
    } else {
        tail_ += piece;
        // Short pieces build the tail up together, so a mark spread over three or more is still
        // found. A tail of 20 and a piece of 10 make 30, and the first 7 are dropped.
        tail_.erase(0, tail_.size() > kLongestMark - 1 ? tail_.size() - (kLongestMark - 1) : 0);
    }
}

// Final only after the last piece: "alphaEvents" alone gives rule a until a later piece brings
// "BPMList".
std::optional<DetectedFormat> ChartFormatScan::Result() const {
    return DetectByMarks([this](size_t mark) { return found_[mark]; });
}

ChartTextRead ReadChartText(const ChartText& chartText, const std::optional<std::string>& resPath,
                            const std::optional<std::string>& lineCsv,
                            const std::function<void(const PECBadRow&)>& onBadRow) {
    const std::string_view text = chartText.view();
    const std::optional<DetectedFormat> detected = DetectChartFormat(text);
    if (!detected) {
        // Thrown before any reader runs, with the reason worked out from the same text.
        throw NotAChartError(ExplainNoFormat(text));
    }
    ChartTextRead read;
    read.detected = *detected;
    switch (detected->format) {
    case ChartFormat::Own:
        read.chart = ChartReader::ReadChart(chartText);
        if (resPath) {
            KeepChartFilesInFolder(read.chart, *resPath);
        }
        break;
    case ChartFormat::Orvane:
        read.chart = OrvaneChartReader::ReadOrvaneChart(chartText);
        break;
    case ChartFormat::PEC:
        // Only this reader takes lineCsv and the hooks, so pecBadRows stays empty for the other
        // formats.
        read.chart = PECChartReader::ReadPECChart(text, resPath, lineCsv, BadRowHooks(read, onBadRow));
        break;
    case ChartFormat::RPE:
        read.chart = RPEChartReader::ReadRPEChart(chartText, resPath, read.namedIllustration);
        break;
    }
    // Covers the formats whose readers have no count hook; for PEC it counts the finished chart
    // again.
    CheckNoteCount(read.chart);
    return read;
}

// Does no detection: the caller must already know that rule c is the one that matches. The result
// is filled in as in ReadChartText's PEC case.
ChartTextRead ReadPECChartText(TextPieces& text, const std::optional<std::string>& resPath,
                               const std::optional<std::string>& lineCsv,
                               const std::function<void(const PECBadRow&)>& onBadRow) {
    ChartTextRead read;
    read.detected = DetectedFormat{ChartFormat::PEC, 'c'};
    read.chart = PECChartReader::ReadPECChart(text, resPath, lineCsv, BadRowHooks(read, onBadRow));
    CheckNoteCount(read.chart);
    return read;
}

} // namespace tovi
