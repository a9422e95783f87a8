#include "gameplay/NoteStore.hpp"

#include "engine/Log.hpp"
#include "gameplay/NoteJudgement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace tovi {
namespace {

// Entries ahead of the walk over a bucket whose notes are fetched early.
constexpr std::ptrdiff_t kLookAhead = 12;

// Notes of the chart whose time differs from `time` by less than the highlight window.
int NotesNear(const std::vector<double>& sorted, double time) {
    const auto low = std::upper_bound(sorted.begin(), sorted.end(), time - judgement::kHighlightWindow);
    const auto high = std::lower_bound(sorted.begin(), sorted.end(), time + judgement::kHighlightWindow);
    return high > low ? static_cast<int>(high - low) : 0;
}

const NoteStyle* StyleOf(const JudgeLineSet& line, const NoteData& data) {
    if (!data.style || !line.noteStyles || *data.style < 0 ||
        static_cast<size_t>(*data.style) >= line.noteStyles->size()) {
        return nullptr;
    }
    return &(*line.noteStyles)[static_cast<size_t>(*data.style)];
}

Note FromChart(const NoteData& data, Direction direction) {
    Note note;
    note.time = data.time;
    note.holdTime = data.holdTime;
    note.positionX = data.positionX;
    note.speed = data.speed;
    note.size = data.size;
    note.alpha = data.alpha;
    note.visibleTime = data.visibleTime;
    note.yOffset = data.yOffset;
    note.type = data.type;
    const int kind = static_cast<int>(data.type);
    if (kind < 0 || kind > 3) {
        // A kind outside the four plays as a click, as the readers also take unknown kinds.
        Log::Warning("A note of kind " + std::to_string(kind) + " is made as a click");
        note.type = NoteType::Click;
    }
    note.direction = direction;
    note.isFake = data.isFake;
    return note;
}

// The first entry at or past `floor`, searched outwards from where the last frame's window began:
// windows move little from frame to frame, so this touches a few entries, not a whole search's.
template <class Entry>
typename std::vector<Entry>::const_iterator LowerBoundNear(const std::vector<Entry>& entries, double floor,
                                                           size_t& hint) {
    const Entry key{floor, -1, 0};
    const size_t size = entries.size();
    size_t low = 0;
    size_t high = size;
    size_t at = std::min(hint, size);
    if (at < size && entries[at] < key) {
        // Forward: gallop until an entry at or past the key bounds it.
        size_t step = 1;
        low = at + 1;
        while (low + step - 1 < size && entries[low + step - 1] < key) {
            low += step;
            step *= 2;
        }
        high = std::min(low + step - 1, size);
    } else {
        // Backward from an entry at or past the key (or the end).
        size_t step = 1;
        high = at;
        while (high >= step && !(entries[high - step] < key)) {
            high -= step;
            step *= 2;
        }
        low = high >= step ? high - step + 1 : 0;
    }
    const auto first = std::lower_bound(entries.begin() + static_cast<std::ptrdiff_t>(low),
                                        entries.begin() + static_cast<std::ptrdiff_t>(high), key);
    hint = static_cast<size_t>(first - entries.begin());
    return first;
}

} // namespace

void NoteStore::Build(const Chart& chart, std::span<const LineState> lines,
                      std::span<const std::vector<int>> styleSounds) {
    lines_.clear();
    lines_.resize(lines.size());
    byTime_.clear();
    realNotes_ = 0;
    fakeNotes_ = 0;
    std::vector<double> times;
    int32_t index = 0;
    for (size_t l = 0; l < lines.size() && l < chart.judgeLineList.size(); ++l) {
        const JudgeLineSet& set = chart.judgeLineList[l];
        Line& line = lines_[l];
        line.state = &lines[l];
        line.notes.reserve(set.notesAbove.size() + set.notesBelow.size());
        for (const auto& [side, direction] :
             {std::pair{&set.notesAbove, Direction::Above}, std::pair{&set.notesBelow, Direction::Below}}) {
            for (const NoteData& data : *side) {
                Note note = FromChart(data, direction);
                if (const NoteStyle* style = StyleOf(set, data)) {
                    note.judgeArea = style->judgeArea;
                    note.tint = style->tint.value_or(Color{1, 1, 1, 1});
                    note.effectTint = style->tintHitEffects.value_or(Color{1, 1, 1, 1});
                    const auto styleIndex = static_cast<size_t>(*data.style);
                    if (l < styleSounds.size() && styleIndex < styleSounds[l].size()) {
                        note.soundID = styleSounds[l][styleIndex];
                    }
                }
                note.index = index++;
                note.order = static_cast<int32_t>(line.notes.size());
                ++(note.isFake ? fakeNotes_ : realNotes_);
                times.push_back(note.time);
                line.notes.push_back(note);
            }
        }
        std::stable_sort(line.notes.begin(), line.notes.end(),
                         [](const Note& a, const Note& b) { return a.time < b.time; });
        line.live.reserve(64);
        line.open.reserve(32);
        line.frame.reserve(256);
        line.keys.reserve(256);
    }
    std::sort(times.begin(), times.end());

    for (size_t l = 0; l < lines_.size(); ++l) {
        Line& line = lines_[l];
        const ScrollDistance& scroll = line.state->scroll();
        double scale = 0;
        for (const SpeedEvent& e : scroll.speeds()) {
            scale += std::abs((static_cast<double>(e.endTime) - e.startTime) * e.value);
        }
        line.scale = std::isfinite(scale) ? scale : 0;
        // Buckets by side, kind and power of two of the speed, so one slow note or one long
        // hold does not widen every window.
        std::map<std::tuple<bool, Direction, bool, int>, Bucket> buckets;
        for (size_t n = 0; n < line.notes.size(); ++n) {
            Note& note = line.notes[n];
            note.highlight = NotesNear(times, note.time) > 1;
            byTime_.push_back({static_cast<int32_t>(l), static_cast<int32_t>(n)});
            // Rules that could act on the note more than a second ahead of its time.
            if (!std::isfinite(note.time) || !std::isfinite(note.holdTime) || note.holdTime < 0) {
                line.playsWindow = true;
            }
            note.speedsStarted = static_cast<uint32_t>(scroll.StartedBy(note.time));
            if (note.isHold()) {
                note.holdSpan = scroll.FindHoldSpan(note.time, note.time + note.holdTime);
            }
            const bool ordered = scroll.regular() && !scroll.speeds().empty() && note.speed > 0 &&
                                 std::isfinite(note.speed) && std::isfinite(note.time) &&
                                 std::isfinite(note.holdTime) && std::isfinite(note.yOffset) &&
                                 std::isfinite(note.size);
            const double floor = ordered ? scroll.Floor(note.time) : 0;
            if (!ordered || !std::isfinite(floor)) {
                line.always.push_back(static_cast<int32_t>(n));
                continue;
            }
            const int exponent = std::ilogb(note.speed);
            Bucket& bucket = buckets[{note.isFake, note.direction, note.isHold(), exponent}];
            if (bucket.byFloor.empty()) {
                bucket.minSpeed = std::ldexp(1.0f, exponent);
                bucket.fake = note.isFake;
                bucket.direction = note.direction;
                bucket.minYOffset = note.yOffset;
                bucket.maxYOffset = note.yOffset;
            }
            bucket.maxSize = std::max(bucket.maxSize, std::abs(note.size));
            bucket.minYOffset = std::min(bucket.minYOffset, note.yOffset);
            bucket.maxYOffset = std::max(bucket.maxYOffset, note.yOffset);
            if (note.isHold()) {
                const float area =
                    HoldAreaByWalk(scroll.speeds(), note.time, note.time, note.time + note.holdTime);
                bucket.maxHold = std::max(bucket.maxHold, std::abs(area) * note.speed * 0.5f);
            }
            bucket.byFloor.push_back({floor, static_cast<int32_t>(n), note.order});
        }
        for (auto& [key, bucket] : buckets) {
            std::sort(bucket.byFloor.begin(), bucket.byFloor.end());
            line.buckets.push_back(std::move(bucket));
        }
    }
    std::stable_sort(byTime_.begin(), byTime_.end(), [this](const NoteRef& a, const NoteRef& b) {
        const Note& x = lines_[static_cast<size_t>(a.line)].notes[static_cast<size_t>(a.note)];
        const Note& y = lines_[static_cast<size_t>(b.line)].notes[static_cast<size_t>(b.note)];
        return x.time != y.time ? x.time < y.time : x.index < y.index;
    });
}

int32_t NoteStore::PassOver(double time) {
    int32_t real = 0;
    for (Line& line : lines_) {
        size_t n = 0;
        for (; n < line.notes.size() && line.notes[n].time < time; ++n) {
            Note& note = line.notes[n];
            if (!note.gone && !note.isFake) {
                ++real;
            }
            note.gone = true;
        }
        // Gone, they never go live.
        if (line.timeCursor < n) {
            line.timeCursor = n;
            line.nextLive = -std::numeric_limits<double>::infinity();
        }
    }
    return real;
}

void NoteStore::Look(Line& line, int32_t n) {
    Note& note = line.notes[static_cast<size_t>(n)];
    if (note.gone || note.stamp == line.played) {
        return;
    }
    note.stamp = line.played;
    line.frame.push_back(n);
}

std::span<const int32_t> NoteStore::Collect(size_t l, const Query& query, ScreenSpan screen) {
    CollectPlayed(l, query, screen);
    return CollectShown(l, query, screen);
}

std::span<const int32_t> NoteStore::CollectPlayed(size_t l, const Query& query, ScreenSpan screen) {
    Line& line = lines_[l];
    line.played = ++frame_;
    line.shown = ++frame_;
    line.frame.clear();
    // Within a second of their time, or past it: judged or missed soon.
    if (line.nextLive < query.now + 1) {
        while (line.timeCursor < line.notes.size() && line.notes[line.timeCursor].time < query.now + 1) {
            line.live.push_back(static_cast<int32_t>(line.timeCursor++));
        }
        line.nextLive = line.timeCursor < line.notes.size() ? line.notes[line.timeCursor].time
                                                            : std::numeric_limits<double>::infinity();
    }
    const auto gone = [&line](int32_t n) { return line.notes[static_cast<size_t>(n)].gone; };
    std::erase_if(line.live, gone);
    for (const int32_t n : line.live) {
        Look(line, n);
    }
    std::erase_if(line.always, gone);
    for (const int32_t n : line.always) {
        Look(line, n);
    }
    if (line.playsWindow) {
        CollectWindows(line, query, screen, true);
    }
    SortFrame(line);
    return line.frame;
}

std::span<const int32_t> NoteStore::CollectShown(size_t l, const Query& query, ScreenSpan screen) {
    Line& line = lines_[l];
    if (line.playsWindow) {
        // CollectPlayed listed them all.
        return line.frame;
    }
    const size_t played = line.keys.size();
    CollectWindows(line, query, screen, false);
    if (line.keys.size() != played) {
        std::sort(line.keys.begin(), line.keys.end());
        line.frame.resize(line.keys.size());
        for (size_t i = 0; i < line.keys.size(); ++i) {
            line.frame[i] = static_cast<int32_t>(line.keys[i] & 0xffffffffu);
        }
    }
    return line.frame;
}

void NoteStore::CollectWindows(Line& line, const Query& query, ScreenSpan screen, bool played) {
    if (line.buckets.empty()) {
        return;
    }
    // Each bucket's search starts where the last frame's began: ask for those entries together.
    for (const Bucket& bucket : line.buckets) {
        if (bucket.hint < bucket.byFloor.size()) {
            __builtin_prefetch(&bucket.byFloor[bucket.hint]);
        }
    }
    const double floorNow = line.state->scroll().Floor(query.now);
    for (Bucket& bucket : line.buckets) {
        CollectWindow(line, bucket, query, screen, floorNow, played);
    }
}

void NoteStore::SortFrame(Line& line) {
    // Sorted as plain numbers, drawing order above the note: no note is read while sorting.
    line.keys.clear();
    for (const int32_t n : line.frame) {
        line.keys.push_back(static_cast<uint64_t>(line.notes[static_cast<size_t>(n)].order) << 32 |
                            static_cast<uint32_t>(n));
    }
    std::sort(line.keys.begin(), line.keys.end());
    for (size_t i = 0; i < line.keys.size(); ++i) {
        line.frame[i] = static_cast<int32_t>(line.keys[i] & 0xffffffffu);
    }
}

// The notes of the bucket whose distance puts them on screen (and, for real notes, within the
// show height and not behind the line).
void NoteStore::CollectWindow(Line& line, Bucket& bucket, const Query& query, ScreenSpan screen,
                              double floorNow, bool played) {
    const float reach = query.pictureReach * query.noteScale * bucket.maxSize;
    const float hold = query.holdLengthFactor > 0 ? bucket.maxHold / query.holdLengthFactor : bucket.maxHold;
    double low = 0;
    double high = 0;
    if (bucket.direction == Direction::Above) {
        // Height yOffset + d; a hold's body reaches up from there.
        low = static_cast<double>(screen.low) - reach - hold - bucket.maxYOffset;
        high = static_cast<double>(screen.high) + reach - bucket.minYOffset;
    } else {
        // Height yOffset - d; a hold is turned, its body reaches down.
        low = static_cast<double>(bucket.minYOffset) - screen.high - reach - hold;
        high = static_cast<double>(bucket.maxYOffset) - screen.low + reach;
    }
    if (!bucket.fake) {
        low = std::max(low, 0.0);
        high = std::min(high, static_cast<double>(query.showNoteHeight));
    }
    if (!(low <= high)) {
        return;
    }
    // d = speed x (floor - floorNow) with speed in [minSpeed, 2 x minSpeed).
    const double slow = bucket.minSpeed;
    const double fast = 2.0 * bucket.minSpeed;
    const double from = low >= 0 ? low / fast : low / slow;
    const double to = high >= 0 ? high / slow : high / fast;
    const double slack =
        1 + 1e-4 * (line.scale + std::abs(floorNow) + std::max(std::abs(from), std::abs(to)));
    const auto first = LowerBoundNear(bucket.byFloor, floorNow + from - slack, bucket.hint);
    const double last = floorNow + to + slack;
    const auto end = bucket.byFloor.end();
    for (auto it = first; it != end && it->floor <= last; ++it) {
        if (!played) {
            // Notes before the time cursor are listed to play or gone; those after it are
            // neither, as nothing judges a note more than a second ahead.
            if (static_cast<size_t>(it->note) >= line.timeCursor) {
                line.keys.push_back(static_cast<uint64_t>(it->order) << 32 | static_cast<uint32_t>(it->note));
            }
            continue;
        }
        // A bucket's notes lie apart among the line's: ask for the note a few entries on early,
        // so that it is at hand when its turn comes.
        if (end - it > kLookAhead) {
            __builtin_prefetch(&line.notes[static_cast<size_t>((it + kLookAhead)->note)].stamp);
        }
        Look(line, it->note);
    }
}

} // namespace tovi
