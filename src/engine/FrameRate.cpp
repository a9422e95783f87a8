/*
 * Turns the frame rate setting into a FrameRate and back, so that text written by FrameRateText
 * for a choice in range parses to an equal value.
 */
#include "engine/FrameRate.hpp"

#include <charconv>

namespace tovi {

std::optional<FrameRate> ParseFrameRate(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (text == "display") {
        return FrameRate{};
    }
    if (text == "unlimited") {
        // perSecond stays 0 here because operator== compares it as well.
        return FrameRate{FrameRate::Kind::Unlimited, 0};
    }
    int perSecond = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), perSecond);
    // The number must fill the text: "60fps" stops at the f and gives nothing, as do 29 and 1001.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        perSecond < FrameRate::kLowest || perSecond > FrameRate::kHighest) {
        return std::nullopt;
    }
    return FrameRate{FrameRate::Kind::Fixed, perSecond};
}

std::string FrameRateText(const FrameRate& rate) {
    switch (rate.kind) {
    case FrameRate::Kind::Display:
        return "display";
    case FrameRate::Kind::Unlimited:
        return "unlimited";
    case FrameRate::Kind::Fixed:
        break;
    }
    return std::to_string(rate.perSecond);
}

} // namespace tovi
