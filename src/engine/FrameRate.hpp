// How fast the window draws (the "FrameRate" setting): at the display's rate with vsync, at a
// rate of its own from 30 to 1000 frames a second, or as fast as it can. Headless runs keep the
// virtual clock's rate.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovi {

struct FrameRate {
    enum class Kind { Display, Fixed, Unlimited };
    static constexpr int kLowest = 30;
    static constexpr int kHighest = 1000;

    Kind kind{Kind::Display};
    // Frames a second, for Fixed.
    int perSecond{0};

    bool operator==(const FrameRate&) const = default;
};

// "display", "unlimited" or a whole number from 30 to 1000 (white space around allowed);
// nothing for anything else.
std::optional<FrameRate> ParseFrameRate(std::string_view text);
// The setting's text for the choice.
std::string FrameRateText(const FrameRate& rate);

} // namespace tovi
