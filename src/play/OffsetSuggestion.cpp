#include "play/OffsetSuggestion.hpp"

#include "engine/Error.hpp"
#include "engine/NumberFormat.hpp"
#include "engine/SceneObject.hpp"
#include "gameplay/HitOffsets.hpp"
#include "util/SettingTable.hpp"

#include <cmath>

namespace tovi {

std::string OffsetSuggestion::MessageFor(double meanMs) {
    const auto ms = static_cast<long>(std::lround(std::abs(meanMs)));
    return "hits are " + std::to_string(ms) + " ms " + (meanMs > 0 ? "late" : "early") + " on average";
}

void OffsetSuggestion::Show(std::span<const float> offsetsMs) {
    const HitErrorSummary summary = SummarizeHitErrors(offsetsMs);
    shift_ = SuggestedOffsetShift(summary);
    const bool offered = shift_ != 0;
    if (ui::Text* text = message.get()) {
        text->text = offered ? MessageFor(summary.meanMs) : std::string();
    }
    if (ui::Button* button = apply.get()) {
        button->object().SetActive(offered);
    }
    if (ui::Text* label = applyLabel.get(); label != nullptr && offered) {
        label->text = "Shift offset " + std::string(shift_ > 0 ? "+" : "") + FormatFixed(shift_, 3) + " s";
    }
}

void OffsetSuggestion::Apply() {
    if (applied_ || shift_ == 0) {
        return;
    }
    applied_ = true;
    const double now = ReadSetting(&SettingsSnapshot::musicOffset) + shift_;
    std::string said = "MusicOffset is now " + FormatFixed(now, 3) + " s";
    try {
        WriteSetting(&SettingsSnapshot::musicOffset, static_cast<float>(now));
    } catch (const Error& e) {
        said += " for this run only: " + std::string(e.what());
    }
    if (ui::Text* text = message.get()) {
        text->text = said;
    }
    if (ui::Button* button = apply.get()) {
        button->object().SetActive(false);
    }
}

} // namespace tovi
