/*
 * Draws successive engine states into pictures used in turn and hands each one back a call later.
 * Draw returns the picture of the call before through pixels, and Finish the one still waiting at
 * the end; both find it one slot behind next_, and waiting_ says whether it is there. Skipping
 * Finish loses the last frame.
 */
#include "engine/sdl/PictureStream.hpp"

#include "engine/draw/SceneRenderer.hpp"
#include "engine/sdl/ScreenSizeScope.hpp"

#include <chrono>

namespace tovi {
namespace {

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

PictureStream::PictureStream(int width, int height, bool software, bool allowBottomFirst)
    : width_(width), height_(height), renderer_(width, height, software, 2),
      allowBottomFirst_(allowBottomFirst) {}

bool PictureStream::Draw(Engine& engine, uint8_t* pixels) {
    const int pictures = renderer_.pictures();
    // Adding pictures before taking the remainder keeps the index from going negative: with two
    // pictures and next_ at 0, (0 + 2 - 1) % 2 is 1.
    const int before = (next_ + pictures - 1) % pictures;
    bool read = false;
    auto start = std::chrono::steady_clock::now();
    // One picture only: it is read before it is drawn over.
    if (waiting_ && pictures == 1) {
        bottomFirst_ = renderer_.Read(before, pixels, width_ * 4, allowBottomFirst_);
        read = true;
    }
    drawSeconds_ += Since(start);
    start = std::chrono::steady_clock::now();
    {
        const ScreenSizeScope size(width_, height_);
        renderer_.scene().Build(engine, width_, height_);
    }
    buildSeconds_ += Since(start);
    start = std::chrono::steady_clock::now();
    renderer_.SetPicture(next_);
    renderer_.scene().Submit();
    renderer_.Flush();
    // Read after Flush, so that waiting for the older picture overlaps with the drawing of this
    // one.
    if (waiting_ && !read) {
        bottomFirst_ = renderer_.Read(before, pixels, width_ * 4, allowBottomFirst_);
        read = true;
    }
    drawSeconds_ += Since(start);
    waiting_ = true;
    next_ = (next_ + 1) % pictures;
    return read;
}

bool PictureStream::Finish(uint8_t* pixels) {
    if (!waiting_) {
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const int pictures = renderer_.pictures();
    bottomFirst_ = renderer_.Read((next_ + pictures - 1) % pictures, pixels, width_ * 4, allowBottomFirst_);
    drawSeconds_ += Since(start);
    waiting_ = false;
    return true;
}

} // namespace tovi
