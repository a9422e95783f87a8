#include "chart/ChartWriter.hpp"

#include "chart/ChartFields.hpp"
#include "chart/ChartFormatError.hpp"

namespace tovi {
namespace {

constexpr std::string_view kLinesKey = R"("judgeLineList":[)";

// The text of a record read back must be the record.
template <class T>
void CheckReadsBack(const std::string& text, const T& record, const std::string& what) {
    T back;
    try {
        back = json::ReadDocument<T>(text);
    } catch (const ChartFormatError& e) {
        throw ChartReadBackError(what + " does not read back: " + e.what());
    }
    if (!(back == record)) {
        throw ChartReadBackError(what + " does not read back the same");
    }
}

} // namespace

std::string ChartWriter::WriteChart(const Chart& chart) {
    return json::WriteDocument(chart);
}

void ChartWriter::WriteChart(const Chart& chart, const std::function<void(std::string_view)>& write,
                             const LineAdjust& adjustLine) {
    // The chart without its lines is written whole, then split where the lines go: a key cannot
    // appear inside a string, whose quotes are escaped. It is made field by field, as a copy of
    // the whole chart would hold the lines twice for a moment.
    Chart head;
    head.chartVersion = chart.chartVersion;
    head.offset = chart.offset;
    head.numOfNotes = chart.numOfNotes;
    head.newerFields = chart.newerFields;
    head.unsupportedFields = chart.unsupportedFields;
    const std::string headText = json::WriteDocument(head);
    CheckReadsBack(headText, head, "the chart's own fields");
    const size_t lines = headText.find(kLinesKey);
    if (lines == std::string::npos) {
        throw ChartReadBackError("the chart's own fields have no place for the lines");
    }
    const size_t split = lines + kLinesKey.size();
    write(std::string_view(headText).substr(0, split));

    json::Path path;
    path.PushKey("judgeLineList");
    for (size_t i = 0; i < chart.judgeLineList.size(); ++i) {
        const std::optional<JudgeLineSet> adjusted =
            adjustLine ? adjustLine(chart.judgeLineList[i]) : std::nullopt;
        const JudgeLineSet& line = adjusted ? *adjusted : chart.judgeLineList[i];
        JsonWriter out;
        path.PushIndex(i);
        json::Write(out, line, path);
        path.Pop();
        std::string text = out.Take();
        CheckReadsBack(text, line, "line " + std::to_string(i));
        if (i > 0) {
            write(",");
        }
        write(text);
    }
    write(std::string_view(headText).substr(split));
}

} // namespace tovi
