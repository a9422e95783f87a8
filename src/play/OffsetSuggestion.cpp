/*
 * Turns the hit offsets of a play into an offer to move the stored music offset. Show summarizes
 * them, rescales the summary to music time and keeps the resulting shift in shift_, which also
 * decides whether the texts and the button appear. Apply adds that same shift to the setting, so
 * it does nothing until Show has found one.
 */
#include "play/OffsetSuggestion.hpp"

#include "engine/Error.hpp"
#include "engine/NumberFormat.hpp"
#include "engine/SceneObject.hpp"
#include "gameplay/HitOffsets.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/SettingTable.hpp"

#include <cmath>

namespace tovi {

// The sign only picks the wording and the size is rounded: -29.6 gives HITS_EARLY with "30".
std::string OffsetSuggestion::MessageFor(double meanMs) {
    const auto ms = static_cast<long>(std::lround(std::abs(meanMs)));
    return TrFormat(meanMs > 0 ? "HITS_LATE" : "HITS_EARLY", {std::to_string(ms)});
}

// At speed 0.5 a mean of 20 ms becomes 40 ms. A speed of zero or less leaves the summary as it is,
// which avoids dividing by zero.
HitErrorSummary OffsetSuggestion::InMusicTime(HitErrorSummary chartTime, double speed) {
    if (speed > 0) {
        chartTime.meanMs /= speed;
        chartTime.sdMs /= speed;
    }
    return chartTime;
}

void OffsetSuggestion::Show(std::span<const float> offsetsMs, double speed) {
    const HitErrorSummary summary = InMusicTime(SummarizeHitErrors(offsetsMs), speed);
    shift_ = SuggestedOffsetShift(summary);
    const bool offered = shift_ != 0;
    if (ui::Text* text = message.get()) {
        text->text = offered ? MessageFor(summary.meanMs) : std::string();
    }
    if (ui::Button* button = apply.get()) {
        button->object().SetActive(offered);
    }
    if (ui::Text* label = applyLabel.get(); label != nullptr && offered) {
        label->text = TrFormat("SHIFT_OFFSET", {std::string(shift_ > 0 ? "+" : "") + FormatFixed(shift_, 3)});
    }
}

void OffsetSuggestion::Apply() {
    if (applied_ || shift_ == 0) {
        return;
    }
    // Set before the write, so a failed write uses up the offer too.
    applied_ = true;
    // The setting is read at the press, so a change made since Show is kept.
    const double now = ReadSetting(&SettingsSnapshot::musicOffset) + shift_;
    std::string said = TrFormat("OFFSET_NOW", {FormatFixed(now, 3)});
    try {
        WriteSetting(&SettingsSnapshot::musicOffset, static_cast<float>(now));
    } catch (const Error& e) {
        said = TrFormat("OFFSET_NOT_STORED", {FormatFixed(now, 3), e.what()});
    }
    if (ui::Text* text = message.get()) {
        text->text = said;
    }
    if (ui::Button* button = apply.get()) {
        button->object().SetActive(false);
    }
}

} // namespace tovi
