/*
 * Picks one of two dictionary texts by whether the section has an end, and fills in its times and
 * speed, each written with two decimals.
 */
#include "play/PracticeLabel.hpp"

#include "engine/NumberFormat.hpp"

namespace tovi {

std::string PracticeLabel(const PracticeOptions& practice, UiLanguage language) {
    const std::string from = FormatFixed(practice.from, 2);
    const std::string speed = FormatFixed(practice.speed, 2);
    if (practice.to) {
        return FillIn(LanguageDictionary::TextIn("PRACTICE_LABEL", language),
                      {from, FormatFixed(*practice.to, 2), speed});
    }
    return FillIn(LanguageDictionary::TextIn("PRACTICE_LABEL_TO_END", language), {from, speed});
}

} // namespace tovi
