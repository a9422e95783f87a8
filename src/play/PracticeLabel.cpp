/*
 * Joins the label from its parts, each number with two decimals, so whole values keep an even
 * form.
 */
#include "play/PracticeLabel.hpp"

#include "engine/NumberFormat.hpp"

namespace tovi {

std::string PracticeLabel(const PracticeOptions& practice) {
    std::string text = "PRACTICE  " + FormatFixed(practice.from, 2);
    text += practice.to ? " - " + FormatFixed(*practice.to, 2) + " s" : std::string(" s - end");
    return text + "  x" + FormatFixed(practice.speed, 2);
}

} // namespace tovi
