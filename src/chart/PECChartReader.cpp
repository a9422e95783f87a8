/*
 * Turns PEC chart text into a Chart in two full passes, after a look at its first two rows. The
 * first pass collects the tempo rows and counts what each line will hold; the second converts note
 * and event rows, which needs the finished tempo list to turn beats into seconds. PECRead drives
 * this, RowCursor hands it a row with the two after it, and Fields splits rows and raises
 * RowFailure for unreadable fields. A bad note or event row is reported and skipped, while a bad
 * tempo row or line-file row ends the read. Completing the lines and applying pictures come last.
 */
#include "chart/PECChartReader.hpp"

#include "chart/ChartFormatError.hpp"
#include "chart/EventOrder.hpp"
#include "chart/FolderPath.hpp"
#include "chart/TempoList.hpp"
#include "engine/ImageFile.hpp"
#include "engine/Log.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tovi {
namespace {

using Ease = EaseUtility::Ease;

// Sizes the per-line arrays, so valid line numbers are 0 to 99. The error texts in Fields::Line
// and PECRead::Run spell out 99 themselves and must change along with it.
constexpr int32_t kLineLimit = 100;
// Marks an event start the row does not give. NaN cannot clash with a value from the chart,
// because ToNumber refuses it, and CompleteValueEvents finds it with isnan.
constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
// The scaled speed of a note whose own speed text cannot be read, equal to a written speed of 1.
constexpr float kSpeedScale = 12.0f / 7.0f;

// A row that cannot be read; its message ends up after ",Ex : ".
class RowFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Includes the carriage return: rows are cut at line feeds only, so in a CRLF file it stays on the
// last field and has to be trimmed before a number is read.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Decimal numbers with an optional sign, point and exponent; surrounding white space is allowed.
// Infinity, NaN and numbers beyond the float range are refused.
std::optional<float> ToNumber(std::string_view text) {
    // from_chars takes neither leading white space nor a plus sign, so both are removed first.
    // After a plus, a second sign is refused here, or "+-5" would read as -5.
    text = Trim(text);
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-') || text.starts_with('+')) {
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Looks past a minus sign at the first real character. Requiring a digit or a point there
    // keeps out words such as "inf" and "nan", which from_chars would accept.
    const char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    if (!(first == '.' || (first >= '0' && first <= '9'))) {
        return std::nullopt;
    }
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Anything left over after the number makes the whole field invalid, so "12abc" is refused and
    // not read as 12.
    if (end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        // Too small to tell from 0 reads as 0; too large is refused.
        double wide = 0;
        // The float error does not tell too large from too small, so the text is read again as a
        // double: 1e50 comes out at 1 or more and is refused, 1e-50 narrows to 0.
        const auto [wideEnd, wideError] = std::from_chars(text.data(), text.data() + text.size(), wide);
        if (wideError != std::errc() || std::fabs(wide) >= 1) {
            return std::nullopt;
        }
        return static_cast<float>(wide);
    }
    if (error != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Same sign and white space rules as ToNumber, but for int32_t: "7.0" is refused because the point
// is left over, and a number beyond the int32_t range is refused as well.
std::optional<int32_t> ToWhole(std::string_view text) {
    text = Trim(text);
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The fields of one row, split at single spaces (two spaces make an empty field).
class Fields {
public:
    // Keeps views into `row`, not copies, so the text behind it must outlive the use of the
    // fields. An empty row gives one empty field, so there is always at least one part. Splitting
    // again replaces the earlier fields.
    void Split(std::string_view row, char separator) {
        parts_.clear();
        size_t start = 0;
        for (size_t i = 0; i < row.size(); ++i) {
            if (row[i] == separator) {
                parts_.push_back(row.substr(start, i - start));
                start = i + 1;
            }
        }
        parts_.push_back(row.substr(start));
    }

    size_t size() const { return parts_.size(); }

    // Throws for a missing field, so the row readers can ask for fields by index without checking
    // the count first; ReadRow turns the exception into a bad-row report.
    std::string_view At(size_t index) const {
        if (index >= parts_.size()) {
            throw RowFailure("field " + std::to_string(index) + " is missing");
        }
        return parts_[index];
    }

    float Number(size_t index) const {
        const std::string_view text = At(index);
        const std::optional<float> value = ToNumber(text);
        if (!value) {
            throw RowFailure("field " + std::to_string(index) + " " + Quoted(text) + " is not a number");
        }
        return *value;
    }

    int32_t Whole(size_t index) const {
        const std::string_view text = At(index);
        const std::optional<int32_t> value = ToWhole(text);
        if (!value) {
            throw RowFailure("field " + std::to_string(index) + " " + Quoted(text) +
                             " is not a whole number");
        }
        return *value;
    }

    // Field 1 as a line number of the working range.
    int32_t Line() const {
        // Range-checked here because callers use the result directly as an index into the array of
        // line states.
        const int32_t line = Whole(1);
        if (line < 0 || line >= kLineLimit) {
            throw RowFailure("line number " + std::to_string(line) + " is outside 0 ... 99");
        }
        return line;
    }

private:
    std::vector<std::string_view> parts_;
};

// A text that ends in a line feed gives a last, empty row, and an empty text gives one empty row.
// RowCursor follows the same rule, so row numbers agree.
std::vector<std::string_view> SplitRows(std::string_view text) {
    std::vector<std::string_view> rows;
    size_t start = 0;
    while (true) {
        const size_t next = text.find('\n', start);
        if (next == std::string_view::npos) {
            rows.push_back(text.substr(start));
            return rows;
        }
        rows.push_back(text.substr(start, next - start));
        start = next + 1;
    }
}

// The rows of a chart one after another, each with the two after it at hand, without a list of
// them (a chart has millions): the same rows SplitRows gives, numbered from 0. The text is either
// whole in memory or read in pieces into a buffer that holds the three rows; the rows handed out
// stay valid until the next move.
class RowCursor {
public:
    // A text already in memory counts as fully read from the start, so Fill never calls ReadMore
    // and the null pieces_ is not touched.
    explicit RowCursor(std::string_view text) : text_(text), ended_(true) {}
    // The buffer starts small and grows with the text: a megabyte set up for every pass cost a
    // short chart more than reading it.
    explicit RowCursor(TextPieces& pieces)
        : pieces_(&pieces), buffer_(new char[kFirstPiece]), capacity_(kFirstPiece) {
        // Several cursors go over the same pieces one after another, so each starts from the
        // beginning. They share one reading position, so two cursors on the same pieces must not
        // be used in turns.
        pieces.Rewind();
        text_ = std::string_view(buffer_.get(), 0);
    }

    // Moves to the next row; false past the last one.
    bool Next() {
        // The first call only fills the window, since the first row is already the current one;
        // later calls shift the window by one row.
        if (!started_) {
            started_ = true;
            Fill();
            return true;
        }
        // Fill keeps three rows at hand while the text lasts, so a count of 1 means the current
        // row is the last. Setting the count to 0 makes further calls return false as well.
        if (count_ <= 1) {
            count_ = 0;
            return false;
        }
        spans_[0] = spans_[1];
        spans_[1] = spans_[2];
        --count_;
        ++number_;
        // The only step that can move or replace the buffer, which is why views from row() and
        // After() hold until the next call of Next().
        Fill();
        return true;
    }

    std::string_view row() const { return Row(0); }
    size_t number() const { return number_; }

    // The row `ahead` (1 or 2) rows after this one, if there is one.
    std::optional<std::string_view> After(size_t ahead) const {
        // Near the end of the text fewer than three rows are at hand: on the last row count_ is 1,
        // so After(1) already gives nothing.
        if (ahead >= count_) {
            return std::nullopt;
        }
        return Row(ahead);
    }

private:
    static constexpr size_t kFirstPiece = size_t{16} << 10;
    static constexpr size_t kPiece = size_t{1} << 20;

    struct Span {
        size_t start{0};
        size_t end{0};
    };

    std::string_view Row(size_t at) const {
        return text_.substr(spans_[at].start, spans_[at].end - spans_[at].start);
    }

    // Finds rows until three are at hand or the text has ended.
    void Fill() {
        // Each turn adds a row, reads more text, or takes what is left as the last row. lastFound_
        // ends the loop for good, or the tail would be added as a row again and again.
        while (count_ < 3 && !lastFound_) {
            const size_t end = text_.find('\n', searched_);
            if (end != std::string_view::npos) {
                spans_[count_++] = {scan_, end};
                scan_ = end + 1;
                searched_ = scan_;
            } else if (!ended_) {
                // The text up to here holds no line feed, so after the next read the search goes
                // on from this point. A row that spans many reads is therefore scanned only once.
                searched_ = text_.size();
                ReadMore();
            } else {
                spans_[count_++] = {scan_, text_.size()};
                lastFound_ = true;
            }
        }
    }

    // Drops what is before the rows at hand and reads on; the buffer grows for long rows.
    void ReadMore() {
        // The current row and the ones after it must survive the read. With no rows at hand, only
        // the unfinished row from scan_ on is kept.
        const size_t keep = count_ > 0 ? spans_[0].start : scan_;
        // After the step below at least half the buffer is free. Without free room the read loop
        // would add nothing, and Fill would never find the end of a long row.
        const size_t filled = text_.size() - keep;
        // Larger for a row over half the buffer, and up to a megabyte for a text longer than it.
        if (capacity_ - filled < capacity_ / 2 || (capacity_ < kPiece && reads_ > 0)) {
            std::unique_ptr<char[]> larger(new char[capacity_ * 2]);
            std::memcpy(larger.get(), buffer_.get() + keep, filled);
            buffer_ = std::move(larger);
            capacity_ *= 2;
        } else {
            // memmove and not memcpy, because the kept text may overlap the place it moves to.
            std::memmove(buffer_.get(), buffer_.get() + keep, filled);
        }
        // The positions are offsets into the text, so all of them shift by the dropped amount.
        // With keep at 1000, a row at 1200 to 1250 is then found at 200 to 250.
        for (size_t i = 0; i < count_; ++i) {
            spans_[i].start -= keep;
            spans_[i].end -= keep;
        }
        scan_ -= keep;
        searched_ -= keep;
        size_t size = filled;
        // A read may return less than asked for, so it is repeated until the buffer is full; only
        // a read of 0 marks the end of the text.
        while (size < capacity_) {
            const size_t got = pieces_->Read(buffer_.get() + size, capacity_ - size);
            if (got == 0) {
                ended_ = true;
                break;
            }
            size += got;
        }
        text_ = std::string_view(buffer_.get(), size);
        ++reads_;
    }

    TextPieces* pieces_{nullptr};
    std::unique_ptr<char[]> buffer_;
    size_t capacity_{0};
    size_t reads_{0};
    std::string_view text_;
    // The rows at hand: this one and up to two after it.
    std::array<Span, 3> spans_{};
    size_t count_{0};
    // Where the next row starts, and how far no row end has been found from there.
    size_t scan_{0};
    size_t searched_{0};
    size_t number_{0};
    bool started_{false};
    // No more text to read, and the text's last row is at hand.
    bool ended_{false};
    bool lastFound_{false};
};

// A mark anywhere in the row counts, not just at its start. Count and ReadRow both test this, so a
// note row that itself holds "#" or "&" is neither counted nor read.
bool IsSuffixRow(std::string_view row) {
    return std::any_of(row.begin(), row.end(), [](char c) { return c == '#' || c == '&'; });
}

// The text between the first and the second `mark` of a suffix row.
std::string_view AfterMark(std::string_view row, char mark) {
    // For "# 1.5 #" this gives "1.5". Without a second mark the rest of the row is taken, and
    // without a first one the result is empty, which ToNumber refuses, so the caller's default
    // applies.
    const size_t at = row.find(mark);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = row.substr(at + 1);
    return Trim(rest.substr(0, rest.find(mark)));
}

// How much each line will hold, counted before the rows are read, so that every list is made
// once at its size.
struct LineCounts {
    size_t above{0};
    size_t below{0};
    size_t speed{0};
    size_t move{0};
    size_t rotate{0};
    size_t alpha{0};
};

// What the second pass has gathered for one line, in row order and with some starts still kUnset.
// FinishLine sorts and completes the lists and moves them into the chart.
struct LineState {
    std::vector<NoteData> above;
    std::vector<NoteData> below;
    std::vector<SpeedEvent> speed;
    std::vector<ValueSet> moveX;
    std::vector<ValueSet> moveY;
    std::vector<ValueSet> rotate;
    std::vector<ValueSet> alpha;
};

// Maps 0 ... 2048 to -9 ... 9, with 1024 at the centre: 1536 gives (0.75 - 0.5) * 18 = 4.5.
float LineX(float x) {
    return (x * (1.0f / 2048.0f) - 0.5f) * 18.0f;
}

// Maps 0 ... 1400 to -5 ... 5, with 700 at the centre: 1050 gives (0.75 - 0.5) * 10 = 2.5.
float LineY(float y) {
    return (y / 1400.0f - 0.5f) * 10.0f;
}

// Starts that only name their end take the end before them; the list is then held open to the
// last second with a closing event.
void CompleteValueEvents(std::vector<ValueSet>& events) {
    // Must run on a list sorted by start time, since an open start takes the end of the event
    // before it. A jump to 0 at second 1, then a move to 9 over seconds 2 to 4, becomes 0 to 9
    // over that span, followed by a constant 9 from second 4 to 9999. An empty list becomes a
    // constant 0.
    if (events.empty()) {
        events.emplace_back(0.0f, 9999.0f, 0.0f, 0.0f);
        return;
    }
    // The first event has nothing before it to start from, so it holds its end value throughout.
    // This also clears a kUnset there, which the loop below does not reach.
    events.front().start = events.front().end;
    for (size_t i = 1; i < events.size(); ++i) {
        if (std::isnan(events[i].start)) {
            events[i].start = events[i - 1].end;
        }
    }
    if (events.size() == 1) {
        events.front().endTime = 9999.0f;
        return;
    }
    // A copy, because emplace_back may move the list's storage and leave a reference to its last
    // element dangling.
    const ValueSet last = events.back();
    events.emplace_back(last.endTime, 9999.0f, last.end, last.end);
}

// Speed rows give only a start, so each event lasts until the next one begins. Starts at 3, 5 and
// 8 become 0 to 5, 5 to 8 and 8 to 9999. Needs a list sorted by start time; an empty one becomes
// speed 1 throughout.
void CompleteSpeedEvents(std::vector<SpeedEvent>& events) {
    if (events.empty()) {
        events.push_back({0.0f, 9999.0f, 1.0f});
        return;
    }
    if (events.size() == 1) {
        events.front().endTime = 9999.0f;
        return;
    }
    events.front().startTime = 0;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        events[i].endTime = events[i + 1].startTime;
    }
    events.back().endTime = 9999.0f;
}

class PECRead {
public:
    // Keeps a view of the text and a reference to the hooks, so both must outlive this object.
    PECRead(std::string_view file, const PECReadHooks& hooks) : text_(file), hooks_(hooks) {}
    PECRead(TextPieces& file, const PECReadHooks& hooks) : pieces_(&file), hooks_(hooks) {}

    Chart Run(const std::optional<std::string>& resPath, const std::optional<std::string>& lineCsv) {
        Chart chart;
        chart.chartVersion = "PEC";
        std::string second;
        {
            // Kept in its own block: the rows are views into this cursor's buffer, so the second
            // row is copied out before the cursor goes away.
            RowCursor first = Rows();
            first.Next();
            const std::optional<std::string_view> next = first.After(1);
            if (!next) {
                throw ChartFormatError("a PEC chart needs at least two rows");
            }
            // The first row is the offset, divided by 1000: "150" gives 0.15. A row that is no
            // number gives 0 and does not fail the chart.
            const std::optional<float> offset = ToNumber(first.row());
            chart.offset = offset ? *offset / 1000.0f : 0.0f;
            second = *next;
        }

        // Must come before any ReadRow call, which needs the tempo cursor and the reserved lists,
        // and before `second` is split, since this pass uses fields_ for its own rows.
        ReadTempoRows();
        fields_.Split(second, ' ');
        if (fields_.size() < 3) {
            throw ChartFormatError("the second row needs at least three fields");
        }
        Log::Info("PEC chart: " + std::string(Trim(fields_.At(2))));

        for (RowCursor rows = Rows(); rows.Next();) {
            ReadRow(rows);
        }
        if (largestLine_ >= kLineLimit) {
            throw ChartFormatError("line number " + std::to_string(largestLine_) +
                                   " is above the largest a PEC chart may use, 99");
        }
        chart.numOfNotes = notesRead_;
        const auto lineCount = static_cast<size_t>(largestLine_) + 1;
        Log::Info("PEC largest line number: " + std::to_string(largestLine_));
        Log::Info("judgelineCount+1=" + std::to_string(lineCount));
        chart.judgeLineList.resize(lineCount);
        for (size_t i = 0; i < lineCount; ++i) {
            FinishLine(lines_[i], chart.judgeLineList[i]);
        }
        if (lineCsv && !lineCsv->empty()) {
            ApplyLineFile(chart, resPath, *lineCsv);
        }
        return chart;
    }

private:
    // The rows from the first, whether the text is whole or in pieces.
    RowCursor Rows() const { return pieces_ ? RowCursor(*pieces_) : RowCursor(text_); }

    double Seconds(float beat) const { return cursor_.Seconds(beat); }
    // Event times are stored as float, while note times keep the double from Seconds.
    float EventSeconds(float beat) const { return static_cast<float>(cursor_.Seconds(beat)); }

    // The first pass: the tempo rows, which every time depends on, and how much each line holds.
    void ReadTempoRows() {
        std::array<LineCounts, kLineLimit> counts{};
        for (RowCursor rows = Rows(); rows.Next();) {
            const size_t r = rows.number();
            if (!rows.row().starts_with("bp")) {
                Count(rows.row(), counts);
                continue;
            }
            fields_.Split(rows.row(), ' ');
            BpmGroup group;
            try {
                group.beat = fields_.Number(1);
                group.bpm = fields_.Number(2);
            } catch (const RowFailure& e) {
                // Every later time depends on the tempo list, so a bad tempo row cannot be skipped
                // the way a bad note row is; the failure becomes one for the whole chart.
                throw ChartFormatError("tempo row " + std::to_string(r + 1) + ": " + e.what());
            }
            if (group.bpm == 0) {
                throw ChartFormatError("tempo row " + std::to_string(r + 1) +
                                       ": a tempo of 0 beats per minute puts every later time at infinity");
            }
            tempo_.push_back(group);
        }
        // Tempo rows may come in any order. The list is sorted and timed before the cursor is
        // rebuilt from it, as the cursor made at construction saw an empty list.
        SortAndTimeTempoList(tempo_);
        cursor_ = TempoCursor(tempo_);
        if (hooks_.onNoteCount) {
            int64_t notes = 0;
            for (const LineCounts& count : counts) {
                notes += static_cast<int64_t>(count.above + count.below);
            }
            // Told before the first note is read, and including notes that may still fail, so it
            // can be higher than the chart's numOfNotes.
            hooks_.onNoteCount(notes);
        }
        for (size_t i = 0; i < kLineLimit; ++i) {
            const LineCounts& count = counts[i];
            // Most charts use a few of the hundred lines; a line without rows takes no room.
            if (count.above + count.below + count.speed + count.move + count.rotate + count.alpha == 0) {
                continue;
            }
            LineState& state = lines_[i];
            state.above.reserve(count.above);
            state.below.reserve(count.below);
            // Finishing a line adds one event to each list.
            state.speed.reserve(count.speed + 1);
            state.moveX.reserve(count.move + 1);
            state.moveY.reserve(count.move + 1);
            state.rotate.reserve(count.rotate + 1);
            state.alpha.reserve(count.alpha + 1);
        }
    }

    // Counts a row where ReadRow would keep it; a row that fails later is counted all the same.
    void Count(std::string_view row, std::array<LineCounts, kLineLimit>& counts) {
        const bool note = row.starts_with('n');
        if ((!note && !row.starts_with('c')) || row.size() < 2 || IsSuffixRow(row)) {
            return;
        }
        // Parses without throwing: a row that cannot be counted is passed over here, and its
        // failure is reported once, by ReadRow.
        fields_.Split(row, ' ');
        const std::optional<int32_t> line = fields_.size() > 1 ? ToWhole(fields_.At(1)) : std::nullopt;
        if (!line || *line < 0 || *line >= kLineLimit) {
            return;
        }
        LineCounts& count = counts[static_cast<size_t>(*line)];
        if (note) {
            // A hold row has an end beat that other notes lack, which moves the side field from 4
            // to 5. This must match the order in which ReadNote takes its fields.
            const size_t side = row[1] == '2' ? 5 : 4;
            const std::optional<float> above =
                side < fields_.size() ? ToNumber(fields_.At(side)) : std::nullopt;
            if (above) {
                ++(std::trunc(*above) == 1.0f ? count.above : count.below);
            }
            return;
        }
        switch (row[1]) {
        case 'v':
            ++count.speed;
            break;
        case 'p':
        // Both kinds add one event to moveX and one to moveY, so a single count serves the two
        // lists.
        case 'm':
            ++count.move;
            break;
        case 'r':
        case 'd':
            ++count.rotate;
            break;
        case 'f':
        case 'a':
            ++count.alpha;
            break;
        default:
            break;
        }
    }

    void ReadRow(const RowCursor& rows) {
        const std::string_view row = rows.row();
        // The speed and size rows after a note are read by ReadNote through After(), without
        // moving the cursor, so they turn up here again and are passed over.
        if (IsSuffixRow(row)) {
            return;
        }
        const bool note = row.starts_with('n');
        if (!note && !row.starts_with('c')) {
            return;
        }
        fields_.Split(row, ' ');
        if (fields_.size() > 1) {
            // Done outside the try block and before the range check, so a row that fails later
            // still counts towards the largest line number.
            if (const std::optional<int32_t> line = ToWhole(fields_.At(1)); line && *line > largestLine_) {
                largestLine_ = *line;
            }
        }
        try {
            if (note) {
                ReadNote(rows);
                // Reached only if ReadNote did not throw, so bad notes are left out of the count;
                // fake ones are included.
                ++notesRead_;
            } else {
                ReadEvent(row);
            }
        } catch (const RowFailure& e) {
            // The row is dropped and reading goes on. Nothing of it stays behind, because ReadNote
            // and ReadEvent add to the lists only after all fields have been read.
            Report(rows, e.what());
        } catch (const ChartFormatError& e) {
            Report(rows, e.what());
        }
    }

    void Report(const RowCursor& rows, std::string message) {
        const size_t r = rows.number();
        std::string_view text = rows.row();
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        // Copies the text, since the row is a view into the cursor's buffer, and numbers rows from
        // 1 where the cursor counts from 0.
        const PECBadRow bad{r + 1, std::string(text), std::move(message)};
        if (hooks_.onBadRow) {
            hooks_.onBadRow(bad);
        }
    }

    void ReadNote(const RowCursor& rows) {
        const std::string_view row = rows.row();
        if (row.size() < 2) {
            throw RowFailure("the note kind is missing");
        }
        NoteData data;
        switch (row[1]) {
        case '2':
            data.type = NoteType::Hold;
            break;
        case '3':
            data.type = NoteType::Flick;
            break;
        case '4':
            data.type = NoteType::Drag;
            break;
        default:
            data.type = NoteType::Click;
            break;
        }
        const int32_t line = fields_.Line();
        // Takes the fields in turn, as a hold has one more. Hold: start beat, end beat, x, side,
        // fake; other notes: beat, x, side, fake.
        size_t next = 2;
        if (data.type == NoteType::Hold) {
            const float startBeat = fields_.Number(next++);
            const float endBeat = fields_.Number(next++);
            data.time = Seconds(startBeat);
            // Subtracts seconds, not beats, so a tempo change in the middle of a hold is taken
            // into account.
            data.holdTime = Seconds(endBeat) - Seconds(startBeat);
        } else {
            data.time = Seconds(fields_.Number(next++));
            data.holdTime = 0;
        }
        const float x = fields_.Number(next++);
        // Only the whole part decides: 1 and 1.9 are above, while 0 and 2 are below. Count uses
        // the same test, so the reserved sizes fit.
        const bool above = std::trunc(fields_.Number(next++)) == 1.0f;
        data.isFake = fields_.Whole(next++) == 1;
        // Scales 1024 to 8.9, so 512 gives 4.45. Unlike LineX there is no shift: 0 stays 0.
        data.positionX = x * (1.0f / 1024.0f) * 8.9f;

        // The speed and size rows must be there with their marks, or the note fails. An unreadable
        // number after a mark does not fail it and falls back to a default.
        const std::optional<std::string_view> speedRow = rows.After(1);
        if (!speedRow || speedRow->find('#') == std::string_view::npos) {
            throw RowFailure("the row after a note must hold \"#\" and the note's speed");
        }
        const std::optional<std::string_view> sizeRow = rows.After(2);
        if (!sizeRow || sizeRow->find('&') == std::string_view::npos) {
            throw RowFailure("the second row after a note must hold \"&\" and the note's size");
        }
        const std::optional<float> speed = ToNumber(AfterMark(*speedRow, '#'));
        // A written speed of 1 becomes 12 / 7, about 1.714, and 7 becomes 12.
        data.speed = speed ? *speed * 12.0f / 7.0f : kSpeedScale;
        const std::optional<float> size = ToNumber(AfterMark(*sizeRow, '&'));
        data.size = size ? *size : 1.0f;
        data.alpha = 1;
        data.visibleTime = 999999;
        data.yOffset = 0;
        data.index = 0;
        LineState& state = lines_[static_cast<size_t>(line)];
        (above ? state.above : state.below).push_back(data);
    }

    // Picks the kind by the row's first two characters; other rows that start with 'c' are ignored
    // without a report. Field 1 is the line, field 2 the beat the event starts at.
    void ReadEvent(std::string_view row) {
        if (row.starts_with("cv")) {
            LineState& state = lines_[static_cast<size_t>(fields_.Line())];
            const float beat = fields_.Number(2);
            const float speed = fields_.Number(3);
            // The end time is a placeholder that CompleteSpeedEvents replaces once the list is
            // sorted.
            state.speed.push_back({EventSeconds(beat), 0.0f, speed});
        } else if (row.starts_with("cp")) {
            LineState& state = lines_[static_cast<size_t>(fields_.Line())];
            const float time = EventSeconds(fields_.Number(2));
            const float x = LineX(fields_.Number(3));
            const float y = LineY(fields_.Number(4));
            // An instant jump: start and end share one time and one value. Both coordinates are
            // read before either list grows, so a bad y cannot leave an x without its partner.
            state.moveX.emplace_back(time, time, x, x);
            state.moveY.emplace_back(time, time, y, y);
        } else if (row.starts_with("cm")) {
            LineState& state = lines_[static_cast<size_t>(fields_.Line())];
            const float start = EventSeconds(fields_.Number(2));
            const float end = EventSeconds(fields_.Number(3));
            const float x = LineX(fields_.Number(4));
            const float y = LineY(fields_.Number(5));
            const Ease ease = PECChartReader::ParseEase(fields_.At(6));
            // The row names only the target. Where the move begins is unknown until all rows are
            // read and sorted, so the start stays kUnset until FinishLine.
            state.moveX.emplace_back(start, end, kUnset, x, ease);
            state.moveY.emplace_back(start, end, kUnset, y, ease);
        } else if (row.starts_with("cf")) {
            LineState& state = lines_[static_cast<size_t>(fields_.Line())];
            const float start = EventSeconds(fields_.Number(2));
            const float end = EventSeconds(fields_.Number(3));
            // Maps 0 ... 255 to 0 ... 1, so 51 gives 0.2.
            const float alpha = fields_.Number(4) / 255.0f;
            state.alpha.emplace_back(start, end, kUnset, alpha);
        } else if (row.starts_with("ca")) {
            LineState& state = lines_[static_cast<size_t>(fields_.Line())];
            const float time = EventSeconds(fields_.Number(2));
            const float alpha = fields_.Number(3) / 255.0f;
            state.alpha.emplace_back(time, time, alpha, alpha);
        } else if (row.starts_with("cr")) {
            LineState& state = lines_[static_cast<size_t>(fields_.Line())];
            const float start = EventSeconds(fields_.Number(2));
            const float end = EventSeconds(fields_.Number(3));
            // The sign of the angle is turned round, here and for "cd" rows: 90 in the row is
            // stored as -90.
            const float degrees = -fields_.Number(4);
            const Ease ease = PECChartReader::ParseEase(fields_.At(5));
            state.rotate.emplace_back(start, end, kUnset, degrees, ease);
        } else if (row.starts_with("cd")) {
            LineState& state = lines_[static_cast<size_t>(fields_.Line())];
            const float time = EventSeconds(fields_.Number(2));
            const float degrees = -fields_.Number(3);
            state.rotate.emplace_back(time, time, degrees, degrees);
        }
    }

    void FinishLine(LineState& state, JudgeLineSet& line) const {
        line.bpm = tempo_;
        line.notesAbove = std::move(state.above);
        line.notesBelow = std::move(state.below);
        for (std::vector<ValueSet>* events : {&state.moveX, &state.moveY, &state.rotate, &state.alpha}) {
            // Sorted first so that open starts take the end of the event before them in time, not
            // in row order. Sorted again because the closing event begins at the last event's end
            // time, which lies before its start if a row gives its beats the wrong way round.
            StableSortByStartTime(*events);
            CompleteValueEvents(*events);
            StableSortByStartTime(*events);
        }
        StableSortByStartTime(state.speed);
        CompleteSpeedEvents(state.speed);
        line.speedEvents = std::move(state.speed);
        // The chart keeps a list of event lists per line; PEC fills exactly one for each kind.
        line.moveXEvents.push_back(std::move(state.moveX));
        line.moveYEvents.push_back(std::move(state.moveY));
        line.rotateEvents.push_back(std::move(state.rotate));
        line.alphaEvents.push_back(std::move(state.alpha));
    }

    void ApplyLineFile(Chart& chart, const std::optional<std::string>& resPath, std::string_view lineCsv) {
        const std::vector<std::string_view> rows = SplitRows(lineCsv);
        Fields fields;
        for (size_t r = 0; r < rows.size(); ++r) {
            // Rows that do not name a ".pec" file, such as a heading, are passed over without an
            // error.
            if (rows[r].empty() || rows[r].find(".pec") == std::string_view::npos) {
                continue;
            }
            const std::string where = "line file row " + std::to_string(r + 1) + ": ";
            fields.Split(rows[r], ',');
            if (fields.size() < 5) {
                throw ChartFormatError(where + "needs five fields: chart, line, picture, height, width");
            }
            int32_t line = 0;
            float t = 0;
            float w = 0;
            try {
                line = fields.Whole(1);
                t = fields.Number(3);
                w = fields.Number(4);
            } catch (const RowFailure& e) {
                throw ChartFormatError(where + e.what());
            }
            // Checked against the lines the chart really has, not the limit of 100: with 5 lines,
            // 5 is already refused.
            if (line < 0 || static_cast<size_t>(line) >= chart.judgeLineList.size()) {
                throw ChartFormatError(where + "line " + std::to_string(line) + " is not in the chart");
            }
            const std::optional<std::string> image =
                resPath ? PathInsideFolder(*resPath, "/", fields.At(2), "Line picture") : std::nullopt;
            if (!image) {
                if (!resPath) {
                    Log::Warning(where + "a line picture needs a level folder; the line keeps its own");
                }
                continue;
            }
            // The hook, if set, replaces the header read, so a caller can supply sizes without the
            // picture file being opened here.
            const PECImageSize size = hooks_.imageSize ? hooks_.imageSize(*image) : HeaderSize(*image);
            const auto width = static_cast<float>(size.width);
            const auto height = static_cast<float>(size.height);
            // A negative height field is a size in thousands, so -0.5 gives 500; otherwise 1 gives
            // 125 * 8.31 = 1038.75.
            const float h = t < 0 ? std::fabs(t) * 1000.0f : t * 125.0f * 8.31f;
            const float scaleY = h / height;
            // Keeps the picture's proportions, then stretches by the width field. A 200 by 100
            // picture with h = 500 and w = 1 gets scaleY 5 and scaleX 2 * 5 = 10.
            const float scaleX = width / height * (w * scaleY);

            JudgeLineSet& target = chart.judgeLineList[static_cast<size_t>(line)];
            target.useCustom = true;
            // Replaces any earlier custom set, so if two rows name the same line the later one
            // wins.
            CustomSet& custom = target.customSet.emplace();
            custom.customLineImage = *image;
            custom.scaleXEvents = {ValueSet(0.0f, 9999.0f, scaleX, scaleX)};
            custom.scaleYEvents = {ValueSet(0.0f, 9999.0f, scaleY, scaleY)};
        }
    }

    // From the picture's header alone: nothing is decoded to learn a size.
    static PECImageSize HeaderSize(const std::string& path) {
        const ImageSize size = ReadImageFileSize(path);
        return {size.width, size.height};
    }

    std::string_view text_;
    TextPieces* pieces_{nullptr};
    const PECReadHooks& hooks_;
    Fields fields_;
    std::vector<BpmGroup> tempo_;
    // Must stay declared after tempo_, from which it is initialised, because members are set up in
    // declaration order.
    TempoCursor cursor_{tempo_};
    std::array<LineState, kLineLimit> lines_{};
    int32_t largestLine_{0};
    int32_t notesRead_{0};
};

// Indexed by the easing number less 2, so the order of the entries is part of the format: 2 is
// OutSine and 29 is InOutElastic.
constexpr std::array<Ease, 28> kEaseTable = {
    Ease::OutSine,    Ease::InSine,      Ease::OutQuad,      Ease::InQuad,    Ease::InOutSine,
    Ease::InOutQuad,  Ease::OutCubic,    Ease::InCubic,      Ease::OutQuart,  Ease::InQuart,
    Ease::InOutCubic, Ease::InOutQuart,  Ease::OutQuint,     Ease::InQuint,   Ease::OutExpo,
    Ease::InExpo,     Ease::OutCirc,     Ease::InCirc,       Ease::OutBack,   Ease::InBack,
    Ease::InOutCirc,  Ease::InOutBack,   Ease::OutElastic,   Ease::InElastic, Ease::OutBounce,
    Ease::InBounce,   Ease::InOutBounce, Ease::InOutElastic,
};

} // namespace

std::string PECBadRow::Describe() const {
    return "Read error at line : " + text + ",Ex : " + message;
}

Ease PECChartReader::ParseEase(int32_t n) {
    // Numbers outside the table, including 1, fall back to linear and are not an error; the check
    // also keeps the index below within 0 ... 27.
    if (n < 2 || n > 29) {
        return Ease::Linear;
    }
    return kEaseTable[static_cast<size_t>(n - 2)];
}

// Raises ChartFormatError, not RowFailure, because it can be called from outside this reader;
// ReadRow catches both, so within a chart it costs only the row.
Ease PECChartReader::ParseEase(std::string_view s) {
    const std::optional<int32_t> n = ToWhole(s);
    if (!n) {
        throw ChartFormatError("easing " + Quoted(s) + " is not a whole number");
    }
    return ParseEase(*n);
}

Chart PECChartReader::ReadPECChart(std::string_view file, const std::optional<std::string>& resPath,
                                   const std::optional<std::string>& lineCsv, const PECReadHooks& hooks) {
    PECRead read(file, hooks);
    return read.Run(resPath, lineCsv);
}

// Reads the pieces from the start three times: for the first two rows, for the tempo rows and
// counts, and for the notes and events.
Chart PECChartReader::ReadPECChart(TextPieces& file, const std::optional<std::string>& resPath,
                                   const std::optional<std::string>& lineCsv, const PECReadHooks& hooks) {
    PECRead read(file, hooks);
    return read.Run(resPath, lineCsv);
}

} // namespace tovi
