#include "app/TitleCard.hpp"

#include "app/procedural/Pictures.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "play/LevelInfo.hpp"

#include <algorithm>
#include <string>

namespace tovi {
namespace {

// "Composer,Charter" as the card shows it: the known ones, joined by a middle dot.
std::string Credits(std::string_view fields) {
    std::string shown;
    size_t from = 0;
    while (from <= fields.size()) {
        const size_t comma = std::min(fields.find(',', from), fields.size());
        std::string_view field = fields.substr(from, comma - from);
        while (!field.empty() && field.front() == ' ') {
            field.remove_prefix(1);
        }
        while (!field.empty() && field.back() == ' ') {
            field.remove_suffix(1);
        }
        if (!field.empty() && field != "Unknown") {
            shown += shown.empty() ? "" : "  \xC2\xB7  ";
            shown += field;
        }
        from = comma + 1;
    }
    return shown;
}

} // namespace

void TitleCard::Start() {
    const LevelInfo* info = level.get();
    if (info == nullptr) {
        object().SetActive(false);
        return;
    }
    if (ui::Text* text = title.get()) {
        text->text = info->musicName;
    }
    if (ui::Text* text = credits.get()) {
        text->text = Credits(info->levelInfo);
    }
    if (ui::Text* text = difficulty.get()) {
        text->text = DifficultyText(*info);
    }
    if (ui::Image* image = badge.get()) {
        // A level's own difficulty text sits on the badge of the class it names, or on none.
        const std::optional<LevelInfo::HarderLV> shown = DifficultyBadgeClass(*info);
        image->sprite = pictures::DifficultyBadge(static_cast<int>(shown.value_or(info->levelHarderLv)));
        image->SetEnabled(shown.has_value());
    }
    if (ui::Image* image = picture.get()) {
        image->sprite = info->illustration;
        // Without an illustration the card keeps its framed gradient.
        if (!info->illustration) {
            image->sprite = pictures::PlayBackdrop();
        }
    }
}

void TitleCard::Update() {
    // A long first frame (the scene being set up) does not eat the card's time.
    elapsed_ += std::min(Time::unscaledDeltaTime(), 0.1f);
    const float t = std::clamp((elapsed_ - kHold) / kFade, 0.0f, 1.0f);
    if (ui::CanvasGroup* g = group.get()) {
        // Eases out: the play area comes through gently at first.
        g->alpha = 1 - t * t * (3 - 2 * t);
    }
    if (t >= 1) {
        object().SetActive(false);
    }
}

} // namespace tovi
