/*
 * Replaces the text of the label on its own object once, at the start; an object without a text
 * component is skipped.
 */
#include "ui/Language.hpp"

#include "engine/SceneObject.hpp"
#include "engine/ui/Graphic.hpp"
#include "util/LanguageDictionary.hpp"

namespace tovi {

void Language::Start() {
    ui::Text* text = object().GetComponent<ui::Text>();
    if (text == nullptr) {
        return;
    }
    if (std::optional<std::string> entry = LanguageDictionary::Lookup(keyZh, keyEn)) {
        text->text = std::move(*entry);
    }
}

} // namespace tovi
