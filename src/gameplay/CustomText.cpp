/*
 * Computes the text a text event shows at a given time. The eased progress is used in one of two
 * ways: if both texts carry the number mark and parse as numbers, the value between them is
 * printed; otherwise a piece of the longer text, or one of the two texts whole, is chosen. Lengths
 * are counted in UTF-8 code points so that a cut never splits a character's bytes. The list form
 * keeps a cursor in the caller's hands to avoid rescanning finished events.
 */
#include "gameplay/CustomText.hpp"

#include "chart/EaseUtility.hpp"
#include "engine/NumberFormat.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace tovi {
namespace {

constexpr std::string_view kNumberMark = "%P%";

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

// The text without its number marks, in `buffer` (number texts are short; a longer one is not a
// number anyway).
std::optional<std::string_view> WithoutMarks(std::string_view text, char (&buffer)[64]) {
    size_t length = 0;
    size_t at = 0;
    while (at < text.size()) {
        if (text.substr(at, kNumberMark.size()) == kNumberMark) {
            at += kNumberMark.size();
            continue;
        }
        // The buffer is full and another byte remains, so the text is given up rather than cut
        // short.
        if (length == sizeof buffer) {
            return std::nullopt;
        }
        buffer[length++] = text[at++];
    }
    return std::string_view(buffer, length);
}

std::optional<float> ReadNumber(std::string_view text) {
    text = Trim(text);
    // std::from_chars does not accept a leading plus, so "+5" has to lose it first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12px" stops early and is refused, as is an empty text.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

bool StartsCodePoint(char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a code point.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

size_t CodePointCount(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The first byte counts even if it is a continuation byte. OffsetOfCodePoint applies the
        // same rule, so counts and offsets agree on malformed text too.
        if (StartsCodePoint(text[i]) || i == 0) {
            ++count;
        }
    }
    return count;
}

// Byte offset where code point `n` starts (the text's size for n at or past the end).
size_t OffsetOfCodePoint(std::string_view text, size_t n) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (StartsCodePoint(text[i]) || i == 0) {
            if (seen == n) {
                return i;
            }
            ++seen;
        }
    }
    return text.size();
}

bool NumberMode(std::string_view start, std::string_view end, float t, std::string& out) {
    if (start.find(kNumberMark) == std::string_view::npos ||
        end.find(kNumberMark) == std::string_view::npos) {
        return false;
    }
    // The views returned by WithoutMarks point into these buffers, so they must live as long as a
    // and b are used.
    char startBuffer[64];
    char endBuffer[64];
    const auto a = WithoutMarks(start, startBuffer);
    const auto b = WithoutMarks(end, endBuffer);
    const auto from = a ? ReadNumber(*a) : std::nullopt;
    const auto to = b ? ReadNumber(*b) : std::nullopt;
    if (!from || !to) {
        return false;
    }
    const float v = *from + t * (*to - *from);
    // A dot in either text selects the decimal form. From 10 to 20 at t = 0.25 the value is 12.5;
    // without a dot it is rounded to 12, as ties go to even in the default rounding mode.
    if (a->find('.') != std::string_view::npos || b->find('.') != std::string_view::npos) {
        out = FormatFixed(v, 3);
        return true;
    }
    const float rounded = std::nearbyint(v);
    // Keeps the cast to long long within range, whose limit is about 9.22e18. The negated
    // comparison also sends NaN this way, since the cast would be undefined for it.
    if (!(std::abs(rounded) < 9e18f)) {
        out = FormatFixed(rounded, 0);
        return true;
    }
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(rounded)).ptr;
    out.assign(digits, written);
    return true;
}

} // namespace

void EvaluateTextEvent(const TextSet& event, double now, std::string& out) {
    const std::string_view start = event.start ? std::string_view(*event.start) : std::string_view();
    const std::string_view end = event.end ? std::string_view(*event.end) : std::string_view();
    const float t = EaseUtility::Evaluate(event.ease, static_cast<float>(now) - event.startTime,
                                          event.endTime - event.startTime, 0, 0);
    if (NumberMode(start, end, t, out)) {
        return;
    }
    const long long k = static_cast<long long>(std::nearbyint(t));
    const auto startLength = static_cast<long long>(CodePointCount(start));
    const auto endLength = static_cast<long long>(CodePointCount(end));
    // Equal lengths count the end as the longer text.
    const bool endIsLonger = endLength >= startLength;
    const std::string_view longer = endIsLonger ? end : start;
    const std::string_view shorter = endIsLonger ? start : end;
    const auto longerLength = std::max(startLength, endLength);
    // The clamp keeps n usable as a length. Going from 2 to 5 code points, k = 1 gives 5, k = 2
    // gives 8 and is cut to 5, and k = -1 gives -1 and is raised to 0.
    const long long n = std::clamp(k * (endLength - startLength) + startLength, 0LL, longerLength);
    // An empty shorter text is a prefix of anything, so it takes this branch.
    if (longer.starts_with(shorter)) {
        out.assign(longer.substr(0, OffsetOfCodePoint(longer, static_cast<size_t>(n))));
    } else if (longer.ends_with(shorter)) {
        // The shared part is at the end, so code points are dropped from the front: "bobcat"
        // against "cat" with n = 3 skips 6 - 3 = 3 and leaves "cat".
        out.assign(longer.substr(OffsetOfCodePoint(longer, static_cast<size_t>(longerLength - n))));
    } else {
        out.assign(t >= 0.5f ? end : start);
    }
}

std::string EvaluateTextEvent(const TextSet& event, double now) {
    std::string out;
    EvaluateTextEvent(event, now, out);
    return out;
}

// Events must be ordered by startTime, because the walk stops at the first one not yet started.
// Each started event overwrites out, so the latest wins; before the first one starts, out stays
// empty.
void EvaluateTextEvents(std::span<const TextSet> events, size_t& cursor, double now, std::string& out) {
    out.clear();
    for (size_t i = cursor; i < events.size(); ++i) {
        if (!(static_cast<double>(events[i].startTime) < now)) {
            break;
        }
        // The cursor rests on the latest started event, not past it, so the next call evaluates
        // that event again at the new time. It never moves back, so going back in time requires
        // the caller to reset it.
        cursor = i;
        EvaluateTextEvent(events[i], now, out);
    }
}

std::string EvaluateTextEvents(std::span<const TextSet> events, size_t& cursor, double now) {
    std::string out;
    EvaluateTextEvents(events, cursor, now, out);
    return out;
}

} // namespace tovi
