/*
 * Copies the stored settings and replaces just the fields for which the run made a choice.
 */
#include "util/RunChoices.hpp"

#include "util/SettingTable.hpp"

namespace tovi {
namespace {

template <class T>
void LayOver(T& stored, const std::optional<T>& chosen) {
    if (chosen) {
        stored = *chosen;
    }
}

} // namespace

SettingsSnapshot LayRunChoices(SettingsSnapshot stored, const RunChoices& choices) {
    LayOver(stored.autoPlay, choices.autoPlay);
    LayOver(stored.hyperMode, choices.hyperMode);
    LayOver(stored.keyboardPlay, choices.keyboardPlay);
    LayOver(stored.musicOffset, choices.musicOffset);
    LayOver(stored.noteSize, choices.noteSize);
    LayOver(stored.dspBuffer, choices.dspBuffer);
    LayOver(stored.resourcePack, choices.skin);
    // Must come last: a chosen autoplay can meet a stored hyper mode, and the pair is then settled
    // as neither.
    ApplyExclusions(stored);
    return stored;
}

} // namespace tovi
