/*
 * Turns text into numbers and back with from_chars and to_chars, which ignore the locale. Both
 * parsers share one template that trims white space and accepts the text only when the number uses
 * all of it; the float parser also refuses values that are not finite.
 */
#include "util/DecimalText.hpp"

#include "util/TrimWhiteSpace.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace tovi {
namespace {

// The whole text as one number of type T, an explicit '+' allowed (from_chars takes only '-').
template <class T>
std::optional<T> ParseWhole(std::string_view text) {
    text = TrimWhiteSpace(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would lose its '+' and be read as -5.
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<int32_t> ParseDecimalInt(std::string_view text) {
    return ParseWhole<int32_t>(text);
}

std::optional<float> ParseSettingNumber(std::string_view text) {
    const std::optional<float> value = ParseWhole<float>(text);
    // from_chars reads "nan" and "inf" as numbers, so they are turned away here.
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

std::string FormatSettingNumber(float value) {
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string("0");
}

} // namespace tovi
