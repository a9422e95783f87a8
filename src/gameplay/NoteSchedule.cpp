/*
 * Sorts a chart's real notes once, at construction, so that a frame can pick out candidates
 * without walking them all. Notes that can be ordered go into per-line buckets by speed and then
 * floor; the rest go on a list handed out every frame. Collect merges that list, a time cursor's
 * notes and a floor window per bucket, with Add dropping repeats. The cursor never steps back, so
 * frames have to come in time order.
 */
#include "gameplay/NoteSchedule.hpp"

#include <algorithm>
#include <cmath>
#include <map>

namespace tovi {

NoteSchedule::NoteSchedule(std::vector<NoteInfo> notes, std::vector<const ScrollDistance*> lines,
                           float showNoteHeight)
    : notes_(std::move(notes)), lines_(std::move(lines)), lineBuckets_(lines_.size()),
      height_(showNoteHeight) {
    stamp_.assign(notes_.size(), 0);
    for (size_t l = 0; l < lines_.size(); ++l) {
        double scale = 0;
        for (const SpeedEvent& e : lines_[l]->speeds()) {
            scale += std::abs((static_cast<double>(e.endTime) - e.startTime) * e.value);
        }
        // An infinite or NaN total would spread into the slack in Collect and spoil the window's
        // bounds.
        lineBuckets_[l].scale = std::isfinite(scale) ? scale : 0;
    }

    // Buckets by powers of two of the speed, so one slow note does not widen every window.
    std::vector<std::map<int, Bucket>> buckets(lines_.size());
    for (size_t i = 0; i < notes_.size(); ++i) {
        const NoteInfo& n = notes_[i];
        const int index = static_cast<int>(i);
        byTime_.push_back(index);
        // Fakes stay in byTime_ but enter no candidate list, which is why Collect tests for them
        // again at the cursor.
        if (n.fake) {
            fakes_.push_back(index);
            continue;
        }
        const ScrollDistance* line = n.line >= 0 && static_cast<size_t>(n.line) < lines_.size()
                                         ? lines_[static_cast<size_t>(n.line)]
                                         : nullptr;
        const bool ordered = line != nullptr && line->regular() && !line->speeds().empty() && n.speed > 0 &&
                             std::isfinite(n.speed) && std::isfinite(n.time) && std::isfinite(height_);
        // A line index out of range also ends here, as a null line.
        if (!ordered) {
            always_.push_back(index);
            continue;
        }
        const double floor = line->Floor(n.time);
        if (!std::isfinite(floor)) {
            always_.push_back(index);
            continue;
        }
        // The exponent is the speed's log2 rounded down: speed 3 gives 1, so minSpeed is 2 and the
        // bucket spans 2 up to 4.
        const int exponent = std::ilogb(n.speed);
        Bucket& bucket = buckets[static_cast<size_t>(n.line)][exponent];
        bucket.minSpeed = std::ldexp(1.0f, exponent);
        bucket.byFloor.emplace_back(floor, index);
    }
    for (size_t l = 0; l < lines_.size(); ++l) {
        for (auto& [exponent, bucket] : buckets[l]) {
            std::sort(bucket.byFloor.begin(), bucket.byFloor.end());
            lineBuckets_[l].buckets.push_back(std::move(bucket));
        }
    }
    std::stable_sort(byTime_.begin(), byTime_.end(), [this](int a, int b) {
        return notes_[static_cast<size_t>(a)].time < notes_[static_cast<size_t>(b)].time;
    });
    near_.reserve(256);
}

// Stamps start at 0 and Collect raises frame_ before its first call here, so a new note never
// looks already listed.
void NoteSchedule::Add(int note, std::vector<int>& out) {
    uint32_t& stamp = stamp_[static_cast<size_t>(note)];
    if (stamp != frame_) {
        stamp = frame_;
        out.push_back(note);
    }
}

void NoteSchedule::Collect(double now, std::vector<int>& out, const std::function<bool(int)>& alive) {
    ++frame_;
    // Within a second of its time (or past it): on by time, whatever the distance.
    while (timeCursor_ < byTime_.size() && notes_[static_cast<size_t>(byTime_[timeCursor_])].time < now + 1) {
        const int note = byTime_[timeCursor_++];
        if (!notes_[static_cast<size_t>(note)].fake) {
            near_.push_back(note);
        }
    }
    std::erase_if(near_, [&](int note) { return !alive(note); });
    for (const int note : near_) {
        Add(note, out);
    }
    std::erase_if(always_, [&](int note) { return !alive(note); });
    for (const int note : always_) {
        Add(note, out);
    }
    // By distance: floors from the line's current one up to the show height ahead.
    for (size_t l = 0; l < lineBuckets_.size(); ++l) {
        Line& line = lineBuckets_[l];
        if (line.buckets.empty()) {
            continue;
        }
        const double floorNow = lines_[l]->Floor(now);
        for (const Bucket& bucket : line.buckets) {
            // The bucket's slowest speed gives the widest window: height 50 and minSpeed 2 reach
            // 25 floors ahead, though a note of speed 3 is 75 away there. The result may therefore
            // hold notes beyond the show height.
            const double reach = height_ / bucket.minSpeed;
            const double slack = 1 + 1e-4 * (line.scale + std::abs(floorNow) + reach);
            // Index -1 sorts before every real index, so notes exactly on the lower bound are
            // kept.
            const auto first = std::lower_bound(bucket.byFloor.begin(), bucket.byFloor.end(),
                                                std::pair<double, int>{floorNow - slack, -1});
            for (auto it = first; it != bucket.byFloor.end() && it->first <= floorNow + reach + slack; ++it) {
                // `alive` is not asked here, so a judged note can still be listed while its floor
                // is in the window.
                Add(it->second, out);
            }
        }
    }
}

} // namespace tovi
