/*
 * Offers the play's replay for keeping and reports the outcome in the status text.
 */
#include "app/KeepReplayControl.hpp"

#include "app/ReplayStore.hpp"
#include "engine/Error.hpp"
#include "engine/SceneObject.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/TrimWhiteSpace.hpp"

namespace tovi {

void KeepReplayControl::Start() {
    // Decided once, so saved must be set before Start runs.
    object().SetActive(saved.has_value());
}

void KeepReplayControl::Keep() {
    // kept_ is set only after a successful copy, so a failed attempt can be repeated under another
    // name, while a second press after success does nothing.
    if (kept_ || !saved) {
        return;
    }
    const std::string typed =
        name.get() != nullptr ? std::string(TrimWhiteSpace(name->text())) : std::string();
    try {
        const auto file = KeepReplay(*saved, typed);
        kept_ = true;
        if (ui::Text* text = status.get()) {
            text->text = TrFormat("KEPT_AS", {file.stem().string()});
        }
    } catch (const Error& e) {
        if (ui::Text* text = status.get()) {
            text->text = e.what();
        }
    }
}

} // namespace tovi
