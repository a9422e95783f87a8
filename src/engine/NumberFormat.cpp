#include "engine/NumberFormat.hpp"

#include <cmath>
#include <cstdio>

namespace tovi {

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    // Every double has a finite decimal expansion; 1100 digits hold the longest.
    char exact[1500];
    std::snprintf(exact, sizeof exact, "%.1100f", std::abs(value));
    std::string digits(exact);
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = digits.substr(point + 1, static_cast<size_t>(decimals));
    const bool roundUp = digits[point + 1 + static_cast<size_t>(decimals)] >= '5';
    std::string number = whole + fraction;
    if (roundUp) {
        size_t i = number.size();
        while (i > 0) {
            --i;
            if (number[i] == '9') {
                number[i] = '0';
            } else {
                ++number[i];
                break;
            }
            if (i == 0) {
                number.insert(number.begin(), '1');
            }
        }
    }
    const size_t wholeLength = number.size() - static_cast<size_t>(decimals);
    std::string text = number.substr(0, wholeLength);
    if (decimals > 0) {
        text += '.';
        text += number.substr(wholeLength);
    }
    bool zero = true;
    for (const char c : number) {
        zero = zero && c == '0';
    }
    if (value < 0 && !zero) {
        text.insert(text.begin(), '-');
    }
    return text;
}

} // namespace tovi
