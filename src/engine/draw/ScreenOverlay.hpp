// What lies over the whole frame, after the interface and before the immediate-mode overlays
// (the short message): it paints plain boxes and text in screen pixels (origin bottom left).
#pragma once

#include "engine/Sprite.hpp"
#include "engine/draw/DrawList.hpp"

namespace tovi {

struct TextBlock;

class OverlayCanvas {
public:
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void Box(const Rect& box, Rgba8 color) = 0;
    // The block's size laid out at one unit a pixel.
    virtual Vector2 Measure(const TextBlock& block) = 0;
    virtual void Text(const TextBlock& block) = 0;

protected:
    ~OverlayCanvas() = default;
};

class ScreenOverlay {
public:
    // now: the engine's real time.
    virtual void Paint(OverlayCanvas& canvas, double now) const = 0;

protected:
    ~ScreenOverlay() = default;
};

} // namespace tovi
