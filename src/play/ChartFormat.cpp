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

std::string KindOfText(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return text.empty() ? "the text is empty" : "the text is only white space";
    }
    if (Contains(text, std::string_view("\0", 1)) || Contains(text, "\xEF\xBF\xBD")) {
        return "binary data, not UTF-8 text";
    }
    if (text[first] != '{' && text[first] != '[') {
        return "not JSON";
    }
    const std::optional<std::string> error = DescribeJsonError(text);
    return error ? "not valid JSON at " + *error : "valid JSON";
}

void CheckNoteCount(const Chart& chart) {
    int64_t notes = 0;
    for (const JudgeLineSet& line : chart.judgeLineList) {
        notes += static_cast<int64_t>(line.notesAbove.size() + line.notesBelow.size());
    }
    if (notes > kMaxChartNotes) {
        throw ChartTooLargeError("the chart holds " + std::to_string(notes) + " notes, more than the " +
                                 std::to_string(kMaxChartNotes) + " a chart may have");
    }
}

} // namespace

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
    const bool bpmList = Contains(text, "BPMList");
    if (Contains(text, "alphaEvents") && !bpmList) {
        return DetectedFormat{ChartFormat::Own, 'a'};
    }
    if (Contains(text, "judgeLineDisappearEvents")) {
        return DetectedFormat{ChartFormat::Orvane, 'b'};
    }
    if (Contains(text, "bp") && Contains(text, "#") && Contains(text, "&")) {
        return DetectedFormat{ChartFormat::PEC, 'c'};
    }
    if (bpmList && Contains(text, "META")) {
        return DetectedFormat{ChartFormat::RPE, 'd'};
    }
    return std::nullopt;
}

ChartTextRead ReadChartText(const ChartText& chartText, const std::optional<std::string>& resPath,
                            const std::optional<std::string>& lineCsv,
                            const std::function<void(const PECBadRow&)>& onBadRow) {
    const std::string_view text = chartText.view();
    const std::optional<DetectedFormat> detected = DetectChartFormat(text);
    if (!detected) {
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
    case ChartFormat::PEC: {
        PECReadHooks hooks;
        hooks.onBadRow = [&](const PECBadRow& row) {
            read.pecBadRows.push_back(row);
            if (onBadRow) {
                onBadRow(row);
            }
        };
        read.chart = PECChartReader::ReadPECChart(text, resPath, lineCsv, hooks);
        break;
    }
    case ChartFormat::RPE:
        read.chart = RPEChartReader::ReadRPEChart(chartText, resPath, read.namedIllustration);
        break;
    }
    CheckNoteCount(read.chart);
    return read;
}

} // namespace tovi
