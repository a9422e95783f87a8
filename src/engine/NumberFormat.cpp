#include "engine/NumberFormat.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tovi {

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    decimals = decimals < 0 ? 0 : decimals > 20 ? 20 : decimals;
    // Forty digits past the ones kept settle the rounding digit exactly: a double lies nowhere
    // near close enough to a rounding boundary for printf's own rounding out there to carry in.
    constexpr int kGuard = 40;
    char exact[400];
    std::snprintf(exact, sizeof exact, "%.*f", decimals + kGuard, std::abs(value));
    char* point = std::strchr(exact, '.');
    const size_t wholeLength = static_cast<size_t>(point - exact);
    // Digits without the point: the whole part, then the kept decimals.
    char digits[400];
    std::memcpy(digits, exact, wholeLength);
    std::memcpy(digits + wholeLength, point + 1, static_cast<size_t>(decimals));
    size_t length = wholeLength + static_cast<size_t>(decimals);
    const bool roundUp = point[1 + decimals] >= '5';
    size_t lead = 0;
    if (roundUp) {
        size_t i = length;
        bool carry = true;
        while (carry && i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                carry = false;
            }
        }
        if (carry) {
            std::memmove(digits + 1, digits, length);
            digits[0] = '1';
            ++length;
            lead = 1;
        }
    }
    bool zero = true;
    for (size_t i = 0; i < length; ++i) {
        zero = zero && digits[i] == '0';
    }
    char text[420];
    size_t at = 0;
    if (value < 0 && !zero) {
        text[at++] = '-';
    }
    const size_t whole = wholeLength + lead;
    std::memcpy(text + at, digits, whole);
    at += whole;
    if (decimals > 0) {
        text[at++] = '.';
        std::memcpy(text + at, digits + whole, static_cast<size_t>(decimals));
        at += static_cast<size_t>(decimals);
    }
    return std::string(text, at);
}

} // namespace tovi
