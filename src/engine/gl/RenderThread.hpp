// Draws a window's frames on a thread of its own. A software GL does its vertex shading,
// triangle setup and binning inside the draw calls, on the thread that makes them; here that is
// this thread, so the thread that plays builds the next frame meanwhile.
//
// The thread draws a list of its own: Draw copies the one just built into it once the frame
// before has been drawn and presented, so neither thread ever reads a list the other writes, and
// the playing thread builds every frame into the same list, which stays in its cache (building
// into lists the other thread read last costs more than the copy). The thread
// keeps the context between frames and lends it to another thread that makes it current (a
// texture upload, a screenshot read back, the blur's passes) once it draws nothing.
//
//     RenderThread thread(device, [&] { context.Swap(); });
//     scene.Build(engine, w, h);
//     thread.Draw(scene.FinishFrame(), scene.frame());
//     thread.Present();
#pragma once

#include "engine/draw/RenderDevice.hpp"
#include "engine/gl/GlContext.hpp"

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tovi {

class GlDevice;

class RenderThread final : private GlContext::Keeper {
public:
    // present: shows the frame drawn last (swaps the window's buffers); run on the thread.
    RenderThread(GlDevice& device, std::function<void()> present);
    // Lets the frame being drawn finish, then joins; frames handed and not begun are dropped.
    ~RenderThread() override;
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // Hands the frame over once the frame before is drawn and presented. A frame with effects is drawn before
    // this returns: their programs and values belong to the scene, which the next frame may change. Raises
    // what drawing the frame before raised.
    void Draw(const DrawList& list, const FrameDrawing& frame);
    // Shows the frame handed last, once it is drawn.
    void Present();
    // Until everything handed is drawn and presented.
    void Wait();

private:
    bool onItsThread() const override;
    void Lend() override;
    void Run();
    // Under the lock: nothing handed waits or is being done.
    bool idle() const { return !drawAsked_ && !presentAsked_ && !busy_; }
    // Under the lock: waits until idle, then raises what the thread raised.
    void WaitIdle(std::unique_lock<std::mutex>& lock);
    // The caller's thread holds the context no longer, before the thread is handed work.
    void TakeBack();

    GlDevice& device_;
    GlContext& context_;
    std::function<void()> present_;
    DrawList list_;
    FrameDrawing frame_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool drawAsked_{false};
    bool presentAsked_{false};
    bool releaseAsked_{false};
    bool busy_{false};
    bool stop_{false};
    std::exception_ptr error_;
    std::thread thread_;
};

} // namespace tovi
