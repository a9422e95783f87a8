// A chart text as the JSON readers take it: the text, whether a zero byte follows it, and how many
// bytes after its end may be read too. The event reading reads up to the zero byte, and the
// On-Demand reading (of a text that fails) ahead of the text in blocks, so text with that much
// after it (a std::string has the zero and lends its spare capacity) is read where it lies; other
// text is copied once first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovi {

class ChartText {
public:
    ChartText(std::string_view text) : text_(text) {}
    ChartText(const char* text) : text_(text), terminated_(true) {}
    ChartText(const std::string& text)
        : text_(text), room_(text.capacity() - text.size()), terminated_(true) {}

    std::string_view view() const { return text_; }
    size_t room() const { return room_; }
    // Whether a zero byte follows the text.
    bool terminated() const { return terminated_; }

private:
    std::string_view text_;
    size_t room_{0};
    bool terminated_{false};
};

} // namespace tovi
