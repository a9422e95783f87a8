// The window's drawing of frame after frame for a video, without a display: each frame drawn on
// the OpenGL ES renderer (two pictures in turn), so the picture before is read back while the
// rasteriser's threads finish this one; on SDL's software renderer (where GL is missing) one at
// a time. Every picture is what a ScreenshotRenderer of the same size draws.
//
//     PictureStream stream(1920, 1080);
//     each frame:  if (stream.Draw(engine, pixels)) use(pixels, stream.bottomFirst());
//     at the end:  if (stream.Finish(pixels)) use(pixels, stream.bottomFirst());
#pragma once

#include "engine/sdl/Screenshot.hpp"

#include <cstdint>

namespace tovi {

class Engine;

class PictureStream {
public:
    // Raises SdlError when no renderer can be made, std::invalid_argument for a size that is
    // not positive.
    PictureStream(int width, int height, bool software = false, bool allowBottomFirst = false);

    // Draws the engine's state now. The picture drawn before, if any, goes into pixels (RGBA,
    // width * 4 bytes a row, from the top, or from the bottom when bottomFirst): true when it
    // did. With bottomFirst allowed, rows come as the renderer keeps them (GL's from the bottom),
    // so nothing turns them on this thread.
    bool Draw(Engine& engine, uint8_t* pixels);
    // The last picture drawn into pixels; false when none is left.
    bool Finish(uint8_t* pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    bool gl() const { return renderer_.gl(); }
    // The pictures given have their bottom row first.
    bool bottomFirst() const { return bottomFirst_; }
    // Seconds the caller spent making batches, and handing them to the renderer and reading
    // pictures back (waiting for the rasteriser included).
    double buildSeconds() const { return buildSeconds_; }
    double drawSeconds() const { return drawSeconds_; }

private:
    int width_;
    int height_;
    ScreenshotRenderer renderer_;
    int next_{0};
    bool waiting_{false};
    bool allowBottomFirst_;
    bool bottomFirst_{false};
    double buildSeconds_{0};
    double drawSeconds_{0};
};

} // namespace tovi
