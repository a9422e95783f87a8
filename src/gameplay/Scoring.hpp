// Score and accuracy arithmetic of a play, in single precision as displayed.
#pragma once

#include <cstdint>
#include <string>

namespace tovi {

struct GradeCounts {
    int32_t perfect{0};
    int32_t good{0};
    int32_t bad{0};
    int32_t miss{0};

    int32_t judged() const { return perfect + good + bad + miss; }
};

// Out of 1,000,000: hits weigh 900,000 and the longest combo 100,000, or hits alone in hyper
// mode; rounded half to even. A chart without real notes has nothing to score and gives 0.
int32_t CalculateScore(float hitWeight, int32_t maxCombo, int32_t realNotes, bool hyper);

// (Good x 0.6 + Perfect) / judged; 1 while nothing has been judged.
float Accuracy(const GradeCounts& counts);

// "96.00%".
std::string FormatAccuracy(float accuracy);

// Seven zero-padded digits: "0964000".
std::string FormatScore(int32_t score);

} // namespace tovi
