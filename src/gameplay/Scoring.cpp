/*
 * Turns hit weight, combo and grade counts into a score and an accuracy, and both into text.
 */
#include "gameplay/Scoring.hpp"

#include "engine/NumberFormat.hpp"

#include <cmath>
#include <cstdio>

namespace tovi {

int32_t CalculateScore(float hitWeight, int32_t maxCombo, int32_t realNotes, bool hyper) {
    if (realNotes <= 0) {
        return 0;
    }
    const auto n = static_cast<float>(realNotes);
    // With 100 notes, weight 96 and best combo 100, this gives 864000 + 100000 = 964000, or 960000
    // in hyper, where combo has no part.
    const float score =
        hyper ? hitWeight / n * 1000000 : hitWeight / n * 900000 + static_cast<float>(maxCombo) / n * 100000;
    return static_cast<int32_t>(std::nearbyint(score));
}

float Accuracy(const GradeCounts& counts) {
    const int32_t judged = counts.judged();
    if (judged == 0) {
        return 1;
    }
    return (static_cast<float>(counts.good) * 0.6f + static_cast<float>(counts.perfect)) /
           static_cast<float>(judged);
}

std::string FormatAccuracy(float accuracy) {
    return FormatFixed(accuracy * 100, 2) + "%";
}

std::string FormatScore(int32_t score) {
    char text[32];
    // Pads with zeros to seven digits: 964000 becomes 0964000.
    std::snprintf(text, sizeof text, "%07d", score);
    return text;
}

} // namespace tovi
