#include "gameplay/CustomText.hpp"

#include "chart/EaseUtility.hpp"
#include "engine/NumberFormat.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace tovi {
namespace {

constexpr std::string_view kNumberMark = "%P%";

std::string Without(std::string_view text, std::string_view mark) {
    std::string out;
    size_t at = 0;
    while (true) {
        const size_t found = text.find(mark, at);
        out.append(text.substr(at, found == std::string_view::npos ? std::string_view::npos : found - at));
        if (found == std::string_view::npos) {
            return out;
        }
        at = found + mark.size();
    }
}

std::string_view Trim(std::string_view text) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<float> ReadNumber(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Byte offsets where each code point starts, plus the end; a stray byte counts as one.
std::vector<size_t> CodePointStarts(std::string_view text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 || starts.empty()) {
            starts.push_back(i);
        }
    }
    starts.push_back(text.size());
    return starts;
}

size_t CodePointCount(std::string_view text) {
    return CodePointStarts(text).size() - 1;
}

} // namespace

std::string EvaluateTextEvent(const TextSet& event, double now) {
    const std::string start = event.start.value_or("");
    const std::string end = event.end.value_or("");
    const float t = EaseUtility::Evaluate(event.ease, static_cast<float>(now) - event.startTime,
                                          event.endTime - event.startTime, 0, 0);

    if (start.find(kNumberMark) != std::string::npos && end.find(kNumberMark) != std::string::npos) {
        const std::string a = Without(start, kNumberMark);
        const std::string b = Without(end, kNumberMark);
        const auto from = ReadNumber(a);
        const auto to = ReadNumber(b);
        if (from && to) {
            const float v = *from + t * (*to - *from);
            if (a.find('.') != std::string::npos || b.find('.') != std::string::npos) {
                return FormatFixed(v, 3);
            }
            const float rounded = std::nearbyint(v);
            return std::abs(rounded) < 9e18f ? std::to_string(static_cast<long long>(rounded))
                                             : FormatFixed(rounded, 0);
        }
    }

    const long long k = static_cast<long long>(std::nearbyint(t));
    const auto startLength = static_cast<long long>(CodePointCount(start));
    const auto endLength = static_cast<long long>(CodePointCount(end));
    const bool endIsLonger = endLength >= startLength;
    const std::string& longer = endIsLonger ? end : start;
    const std::string& shorter = endIsLonger ? start : end;
    const auto longerLength = std::max(startLength, endLength);
    const long long n = std::clamp(k * (endLength - startLength) + startLength, 0LL, longerLength);
    const std::vector<size_t> starts = CodePointStarts(longer);
    if (longer.starts_with(shorter)) {
        return longer.substr(0, starts[static_cast<size_t>(n)]);
    }
    if (longer.ends_with(shorter)) {
        return longer.substr(starts[static_cast<size_t>(longerLength - n)]);
    }
    return t >= 0.5f ? end : start;
}

std::string EvaluateTextEvents(std::span<const TextSet> events, size_t& cursor, double now) {
    std::string shown;
    for (size_t i = cursor; i < events.size(); ++i) {
        if (!(static_cast<double>(events[i].startTime) < now)) {
            break;
        }
        cursor = i;
        shown = EvaluateTextEvent(events[i], now);
    }
    return shown;
}

} // namespace tovi
