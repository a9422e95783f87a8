/*
 * Shows the play state in the texts and the progress bar. The number updates compare the value
 * with the one last shown and skip the formatting when it is unchanged; those memories start at
 * -1, so a first value of 0 is still written.
 */
#include "play/PlayHud.hpp"

#include <charconv>

namespace tovi {
namespace {

void SetText(ui::Text* text, std::string_view value) {
    if (text != nullptr && text->text != value) {
        text->text.assign(value);
    }
}

} // namespace

void PlayHud::UpdateCombo(const PlayStatus& state, bool isAuto) {
    SetText(comboNameText.get(), isAuto ? autoplayWord : comboWord);
    ui::Text* text = comboShow.get();
    if (text == nullptr || state.combo == shownCombo_) {
        return;
    }
    shownCombo_ = state.combo;
    // A combo of 2 hides the number, though its digits are still written below; 3 shows it.
    const bool shown = state.combo >= 3;
    if (text->enabled() != shown) {
        text->SetEnabled(shown);
    }
    // A 32-bit number needs at most 11 characters. to_chars writes no terminator, so the length
    // comes from its end pointer.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, state.combo).ptr;
    SetText(text, std::string_view(digits, static_cast<size_t>(end - digits)));
}

void PlayHud::UpdateScore(const PlayStatus& state, bool hyper) {
    const int32_t value = state.CalculateScore(hyper);
    if (value != shownScore_) {
        shownScore_ = value;
        SetText(scoreText.get(), FormatScore(value));
    }
}

void PlayHud::UpdateAcc(const PlayStatus& state) {
    if (state.counts.judged() != shownJudged_) {
        shownJudged_ = state.counts.judged();
        SetText(accText.get(), FormatAccuracy(Accuracy(state.counts)));
    }
}

void PlayHud::UpdateProgress(const PlayStatus& state, float musicLength) {
    SceneObject* bar = progressBar.get();
    if (bar == nullptr || !(musicLength > 0)) {
        return;
    }
    const Vector3 at = bar->localPosition();
    // The bar's x runs from -1920 at time 0 through -960 halfway to 0 at the music's end.
    bar->SetLocalPosition({static_cast<float>(state.nowTime) / musicLength * 1920 - 1920, at.y, at.z});
}

} // namespace tovi
