// The short message shown over everything (a chart that cannot be read, a missing music file, an
// import under way): white text on a dark box near the bottom of the screen, fading out at the
// end. A brief one stays about two seconds; one that must be read (a problem) about four, or until
// the player's next press. A new message replaces the one shown. Times are the engine's real time.
#pragma once

#include "engine/draw/ScreenOverlay.hpp"

#include <string>

namespace tovi {

enum class MessageTime { Brief, UntilRead };

class MessageOverlay final : public ScreenOverlay {
public:
    static constexpr double kBriefSeconds = 2.0;
    static constexpr double kReadSeconds = 4.0;
    static constexpr double kFadeSeconds = 0.25;
    // A press this soon after the message came is the one that brought it, not an answer to it.
    static constexpr double kPressGraceSeconds = 0.4;

    void Show(std::string text, double now, MessageTime time = MessageTime::Brief);
    void Hide() { text_.clear(); }
    // A key or a touch went down: the message fades out now.
    void OnPress(double now);

    // Opacity 0 ... 1 at the time; 0 once it has run out.
    float OpacityAt(double now) const;
    const std::string& text() const { return text_; }

    void Paint(OverlayCanvas& canvas, double now) const override;

private:
    std::string text_;
    double shownAt_{0};
    double endsAt_{0};
};

} // namespace tovi
