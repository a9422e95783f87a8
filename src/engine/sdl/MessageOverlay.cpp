#include "engine/sdl/MessageOverlay.hpp"

#include <algorithm>

namespace tovi {

void MessageOverlay::Show(std::string text, double now, MessageTime time) {
    text_ = std::move(text);
    shownAt_ = now;
    endsAt_ = now + (time == MessageTime::UntilRead ? kReadSeconds : kBriefSeconds);
}

void MessageOverlay::OnPress(double now) {
    if (!text_.empty() && now - shownAt_ >= kPressGraceSeconds && endsAt_ > now + kFadeSeconds) {
        endsAt_ = now + kFadeSeconds;
    }
}

float MessageOverlay::OpacityAt(double now) const {
    if (text_.empty()) {
        return 0;
    }
    if (now < shownAt_ || now >= endsAt_) {
        return 0;
    }
    return static_cast<float>(std::min(1.0, (endsAt_ - now) / kFadeSeconds));
}

} // namespace tovi
