// The short message shown over everything for about two seconds (a chart that cannot be read, a
// missing music file): white text on a dark box near the bottom of the screen, fading out at the
// end. A new message replaces the one shown. Times are the engine's real time.
#pragma once

#include "engine/draw/ScreenOverlay.hpp"

#include <string>

namespace tovi {

class MessageOverlay final : public ScreenOverlay {
public:
    static constexpr double kShowSeconds = 2.0;
    static constexpr double kFadeSeconds = 0.25;

    void Show(std::string text, double now);
    void Hide() { text_.clear(); }

    // Opacity 0 ... 1 at the time; 0 once it has run out.
    float OpacityAt(double now) const;
    const std::string& text() const { return text_; }

    void Paint(OverlayCanvas& canvas, double now) const override;

private:
    std::string text_;
    double shownAt_{0};
};

} // namespace tovi
