/*
 * Keeps one message with a start and an end time and paints it between them. Showing sets both
 * times, a press can only bring the end nearer, and painting derives the opacity from them at each
 * call, so no per-frame update is needed.
 */
#include "engine/sdl/MessageOverlay.hpp"

#include "engine/draw/TextPainter.hpp"

#include <algorithm>

namespace tovi {

void MessageOverlay::Show(std::string text, double now, MessageTime time) {
    text_ = std::move(text);
    shownAt_ = now;
    endsAt_ = now + (time == MessageTime::UntilRead ? kReadSeconds : kBriefSeconds);
}

void MessageOverlay::OnPress(double now) {
    // The last test keeps a press from lengthening the message: with the end at 4.0, a press at
    // 1.0 moves it to 1.25, while one at 3.9 leaves the running fade alone.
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
    // Full until the last 0.25 seconds, then linear: 0.1 seconds before the end gives 0.4.
    return static_cast<float>(std::min(1.0, (endsAt_ - now) / kFadeSeconds));
}

void MessageOverlay::Paint(OverlayCanvas& canvas, double now) const {
    const float opacity = OpacityAt(now);
    if (opacity <= 0) {
        return;
    }
    const auto w = static_cast<float>(canvas.width());
    const auto h = static_cast<float>(canvas.height());
    const float scale = std::min(w / 1920.0f, h / 1080.0f);
    TextBlock block;
    block.text = text_;
    block.fontSize = 36 * scale;
    block.box = {0, 0, w * 0.7f, 0};
    block.wrap = true;
    block.alignment = TextAnchor::MiddleCenter;
    const Vector2 size = canvas.Measure(block);
    if (size.x <= 0) {
        return;
    }
    const float padX = 36 * scale;
    const float padY = 18 * scale;
    const Rect box{(w - size.x) / 2 - padX, h * 0.12f, size.x + 2 * padX, size.y + 2 * padY};
    canvas.Box(box, ToRgba8(0.08f, 0.08f, 0.1f, 0.82f * opacity));
    // A pixel to spare, so the lines measured above do not wrap again.
    block.box = {box.x + padX - 0.5f, box.y + padY, size.x + 1, size.y};
    block.color = ToRgba8(1, 1, 1, opacity);
    canvas.Text(block);
}

} // namespace tovi
