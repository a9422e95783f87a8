#include "play/ChartFormat.hpp"

#include "chart/ChartReader.hpp"
#include "chart/OrvaneChartReader.hpp"
#include "chart/RPEChartReader.hpp"

namespace tovi {
namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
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

ChartTextRead ReadChartText(std::string_view text, const std::optional<std::string>& resPath,
                            const std::optional<std::string>& lineCsv,
                            const std::function<void(const PECBadRow&)>& onBadRow) {
    const std::optional<DetectedFormat> detected = DetectChartFormat(text);
    if (!detected) {
        throw NotAChartError();
    }
    ChartTextRead read;
    read.detected = *detected;
    switch (detected->format) {
    case ChartFormat::Own:
        read.chart = ChartReader::ReadChart(text);
        break;
    case ChartFormat::Orvane:
        read.chart = OrvaneChartReader::ReadOrvaneChart(text);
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
        read.chart = RPEChartReader::ReadRPEChart(text, resPath, read.namedIllustration);
        break;
    }
    CheckNoteCount(read.chart);
    return read;
}

} // namespace tovi
