/*
 * Runs drawing and presenting on a second thread, steered by flags under one mutex: callers raise
 * a request and signal wake_, Run carries it out and signals done_. A GL context can be current on
 * one thread at a time, so Draw and Present let go of it on the calling thread before they ask for
 * work.
 */
#include "engine/gl/RenderThread.hpp"

#include "engine/gl/GlDevice.hpp"

#include <utility>

namespace tovi {

RenderThread::RenderThread(GlDevice& device, std::function<void()> present)
    : device_(device), context_(device.context()), present_(std::move(present)) {
    // The thread binds it at its first frame.
    if (context_.isCurrent()) {
        GlContext::ReleaseCurrent();
    }
    context_.SetKeeper(this);
    thread_ = std::thread([this] { Run(); });
}

RenderThread::~RenderThread() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    context_.SetKeeper(nullptr);
}

void RenderThread::Draw(const DrawList& list, const FrameDrawing& frame) {
    TakeBack();
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
    // The vectors keep their capacity: no allocation once warmed up.
    list_ = list;
    frame_ = frame;
    // The copied frame still points at the caller's list, which may be rebuilt while this one is
    // drawn.
    frame_.list = &list_;
    drawAsked_ = true;
    wake_.notify_all();
    if (!frame.effects.empty()) {
        WaitIdle(lock);
        frame_.effects = {};
    }
}

void RenderThread::Present() {
    TakeBack();
    const std::lock_guard lock(mutex_);
    presentAsked_ = true;
    wake_.notify_all();
}

void RenderThread::Wait() {
    std::unique_lock lock(mutex_);
    WaitIdle(lock);
}

void RenderThread::WaitIdle(std::unique_lock<std::mutex>& lock) {
    done_.wait(lock, [this] { return idle(); });
    // Taking the error out of error_ means it is raised once, not again by the next call.
    if (error_) {
        std::rethrow_exception(std::exchange(error_, nullptr));
    }
}

void RenderThread::TakeBack() {
    if (context_.isCurrent()) {
        GlContext::ReleaseCurrent();
    }
}

bool RenderThread::onItsThread() const {
    return std::this_thread::get_id() == thread_.get_id();
}

void RenderThread::Lend() {
    std::unique_lock lock(mutex_);
    // A plain wait instead of WaitIdle: a stored error stays for the next Draw or Wait to raise.
    done_.wait(lock, [this] { return idle(); });
    releaseAsked_ = true;
    wake_.notify_all();
    done_.wait(lock, [this] { return !releaseAsked_; });
}

void RenderThread::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || drawAsked_ || presentAsked_ || releaseAsked_; });
        if (releaseAsked_) {
            GlContext::ReleaseCurrent();
            releaseAsked_ = false;
            done_.notify_all();
            continue;
        }
        if (stop_) {
            break;
        }
        // With both asked, the draw goes first and the present takes the next round.
        const bool draw = drawAsked_;
        busy_ = true;
        // Unlocked while working, so Present can be asked during the draw; afterwards just the
        // finished job's flag is cleared.
        lock.unlock();
        try {
            if (draw) {
                device_.Draw(frame_);
            } else {
                present_();
            }
        } catch (...) {
            lock.lock();
            error_ = std::current_exception();
            lock.unlock();
        }
        lock.lock();
        busy_ = false;
        (draw ? drawAsked_ : presentAsked_) = false;
        done_.notify_all();
    }
    GlContext::ReleaseCurrent();
}

} // namespace tovi
