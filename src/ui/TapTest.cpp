/*
 * Compares taps with a row of evenly spaced beats. Begin clears the old taps and sets the time of
 * the first beat, Tap stores offsets while the test runs, and Finish ends it. The offsets stay
 * afterwards, so the statistics and ResultText can be read until the next Begin.
 */
#include "ui/TapTest.hpp"

#include "ui/SettingsForm.hpp"
#include "util/LanguageDictionary.hpp"

#include <cmath>

namespace tovi {

void TapTest::Begin(double firstBeat) {
    firstBeat_ = firstBeat;
    running_ = true;
    offsets_.clear();
}

void TapTest::Tap(double time) {
    if (!running_ || static_cast<int>(offsets_.size()) >= kBeats) {
        return;
    }
    // With the first beat at 10, a tap at 11.27 gives 2.54, so beat 3 at 11.5 and an offset of
    // -0.23.
    const double beat = std::round((time - firstBeat_) / kInterval);
    if (beat < 0 || beat >= kBeats) {
        return;
    }
    const double offset = time - BeatTime(static_cast<int>(beat));
    if (std::abs(offset) <= kInterval / 2) {
        offsets_.push_back(offset);
    }
}

bool TapTest::Finish(double now) {
    // Without enough taps, the test ends 8 seconds after the first beat: 7.5 to the last one plus
    // one interval.
    if (running_ && (taps() >= kBeats || now > BeatTime(kBeats - 1) + kInterval)) {
        running_ = false;
        return true;
    }
    return false;
}

double TapTest::mean() const {
    if (offsets_.empty()) {
        return 0;
    }
    double sum = 0;
    for (const double offset : offsets_) {
        sum += offset;
    }
    return sum / static_cast<double>(offsets_.size());
}

double TapTest::spread() const {
    if (offsets_.size() < 2) {
        return 0;
    }
    const double centre = mean();
    double sum = 0;
    for (const double offset : offsets_) {
        sum += (offset - centre) * (offset - centre);
    }
    // Dividing by one less than the count gives the sample deviation, hence the early return below
    // two taps.
    return std::sqrt(sum / static_cast<double>(offsets_.size() - 1));
}

std::string TapTest::ResultText() const {
    const auto ms = [](double seconds) { return std::to_string(std::lround(std::abs(seconds) * 1000)); };
    // The sign is taken after rounding to milliseconds, so a mean of -0.0003 reads as 0 late, not
    // 0 early.
    const char* key = std::lround(mean() * 1000) < 0 ? "TAP_RESULT_EARLY" : "TAP_RESULT_LATE";
    return TrFormat(
        key, {std::to_string(taps()), ms(mean()), ms(spread()), FormatSettingNumber(SuggestedOffset())});
}

} // namespace tovi
