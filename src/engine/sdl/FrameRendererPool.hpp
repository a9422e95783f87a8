// The window's drawing of many frames at once: each worker thread has a software renderer of
// its own and rasterises one frame while the caller plays on and makes the next frame's batches
// (which read the engine) for another worker. Every picture is exactly what a ScreenshotRenderer
// of the same size draws, and they come out in the order they were drawn.
//
//     FrameRendererPool pool(1920, 1080, 3);
//     each frame:  if (pool.full()) pool.TakeOldest(use);  pool.Draw(app.engine());
//     at the end:  while (pool.pending() > 0) pool.TakeOldest(use);
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tovi {

class Engine;
class SdlSubsystem;

class FrameRendererPool {
public:
    // Called on a worker's thread once it has drawn a picture (RGBA rows from the top, pitch
    // bytes apart), with the worker's number: work on the picture that can run beside the rest.
    using AfterDraw = std::function<void(size_t worker, const uint8_t* pixels, int pitch)>;

    // workers: 1 or more threads. Raises SdlError when a surface or renderer cannot be made,
    // std::invalid_argument for a size that is not positive. What afterDraw raises comes back
    // from TakeOldest.
    FrameRendererPool(int width, int height, int workers, AfterDraw afterDraw = {});
    ~FrameRendererPool();
    FrameRendererPool(const FrameRendererPool&) = delete;
    FrameRendererPool& operator=(const FrameRendererPool&) = delete;

    // Makes the frame's batches on the calling thread and hands them to the next worker, waiting
    // for it when its last picture was not taken yet.
    void Draw(Engine& engine);
    // Waits for the oldest picture drawn and not taken (and its AfterDraw), and calls use with
    // it before its worker may draw again. Nothing happens when none is pending.
    using PictureUse = std::function<void(size_t worker, const uint8_t* pixels, int pitch)>;
    void TakeOldest(const PictureUse& use);

    long pending() const { return drawn_ - taken_; }
    bool full() const { return pending() == static_cast<long>(workers_.size()); }
    int width() const { return width_; }
    int height() const { return height_; }

    // Seconds the calling thread spent making batches and waiting for pictures, and the
    // workers' rasterising time summed (AfterDraw not counted).
    double buildSeconds() const { return buildSeconds_; }
    double waitSeconds() const { return waitSeconds_; }
    double rasterSeconds() const;

private:
    struct Worker;

    std::unique_ptr<SdlSubsystem> fonts_;
    int width_;
    int height_;
    AfterDraw afterDraw_;
    std::vector<std::unique_ptr<Worker>> workers_;
    long drawn_{0};
    long taken_{0};
    double buildSeconds_{0};
    double waitSeconds_{0};
};

} // namespace tovi
