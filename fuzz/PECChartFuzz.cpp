// Any bytes given to the PEC reader end in a chart or a ChartFormatError; a chart that reads has
// the note count it declares and at most 100 lines; and the text read in pieces (of a size the
// first byte picks) gives the same chart, skipped rows and failure as read whole.
#include "chart/ChartFormatError.hpp"
#include "chart/PECChartReader.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

class Pieces final : public tovi::TextPieces {
public:
    Pieces(std::string_view text, size_t piece) : text_(text), piece_(piece) {}
    void Rewind() override { at_ = 0; }
    size_t Read(char* into, size_t room) override {
        const size_t size = std::min({room, piece_, text_.size() - at_});
        std::copy_n(text_.data() + at_, size, into);
        at_ += size;
        return size;
    }

private:
    std::string_view text_;
    size_t piece_;
    size_t at_{0};
};

struct Outcome {
    tovi::Chart chart;
    std::vector<tovi::PECBadRow> bad;
    std::string failure;
};

template <class Text>
Outcome Read(Text& text) {
    Outcome outcome;
    tovi::PECReadHooks hooks;
    hooks.onBadRow = [&outcome](const tovi::PECBadRow& row) {
        (void)row.Describe();
        outcome.bad.push_back(row);
    };
    try {
        outcome.chart =
            tovi::PECChartReader::ReadPECChart(text, std::string("/fuzz-level"), std::nullopt, hooks);
    } catch (const tovi::ChartFormatError& e) {
        outcome.failure = e.what();
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const Outcome whole = Read(text);
    Pieces pieces(text, size > 0 ? 1 + data[0] % 16 : 1);
    const Outcome inPieces = Read(pieces);
    if (!(inPieces.chart == whole.chart) || inPieces.bad != whole.bad || inPieces.failure != whole.failure) {
        std::abort();
    }
    if (!whole.failure.empty()) {
        return 0;
    }
    const tovi::Chart& chart = whole.chart;
    size_t notes = 0;
    for (const tovi::JudgeLineSet& line : chart.judgeLineList) {
        notes += line.notesAbove.size() + line.notesBelow.size();
    }
    if (notes != static_cast<size_t>(chart.numOfNotes) || chart.judgeLineList.size() > 100) {
        std::abort();
    }
    return 0;
}
