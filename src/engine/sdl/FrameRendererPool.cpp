/*
 * Rasterises frames on several threads and hands them back in the order they were drawn. The
 * caller's thread builds a frame's batches into the next worker in turn, the worker submits them
 * to its own software renderer, and the caller later collects the picture. Each worker's state,
 * guarded by its mutex, says which thread may touch its scene and surface. A full pool accepts no
 * further frame until its oldest picture has been taken.
 */
#include "engine/sdl/FrameRendererPool.hpp"

#include "engine/draw/SceneRenderer.hpp"
#include "engine/sdl/ScreenSizeScope.hpp"
#include "engine/sdl/SdlError.hpp"
#include "engine/sdl/SdlRendererDevice.hpp"
#include "engine/sdl/SdlSystem.hpp"
#include "engine/sdl/TtfGlyphs.hpp"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

namespace tovi {
namespace {

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// One software renderer, its surface, and the thread that rasterises into it. A frame goes
// Idle -> Built (batches made, on the caller's thread) -> Drawn (on the worker) -> Idle (taken).
struct FrameRendererPool::Worker {
    enum class State { Idle, Built, Drawn };

    SDL_Surface* surface{nullptr};
    SDL_Renderer* renderer{nullptr};
    std::unique_ptr<SdlRendererDevice> device;
    std::unique_ptr<SceneRenderer> scene;
    std::mutex mutex;
    std::condition_variable changed;
    State state{State::Idle};
    bool stopping{false};
    double rasterSeconds{0};
    std::exception_ptr failure;
    // Points at the pool's own callback, which outlives the workers because the pool declares it
    // before them.
    const AfterDraw* afterDraw;
    size_t index;
    std::thread thread;

    Worker(int width, int height, const AfterDraw* after, size_t number) : afterDraw(after), index(number) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface == nullptr) {
            throw SdlError::Last("Cannot make a picture of " + std::to_string(width) + " x " +
                                 std::to_string(height));
        }
        renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer == nullptr) {
            // The destructor does not run when a constructor throws, so the surface is freed by
            // hand, after the error has been read.
            const SdlError error = SdlError::Last("Cannot draw into a picture");
            SDL_FreeSurface(surface);
            throw error;
        }
        device = std::make_unique<SdlRendererDevice>(renderer);
        scene = std::make_unique<SceneRenderer>(*device, std::make_unique<TtfGlyphs>());
        thread = std::thread([this] { Run(); });
    }
    // A picture being drawn is finished first, its callback included, but a built one not yet
    // begun is dropped. Teardown then goes from user to used: scene, device, renderer, surface.
    ~Worker() {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
        scene.reset();
        device.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void Run() {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || state == State::Built; });
                if (stopping) {
                    return;
                }
            }
            const auto start = std::chrono::steady_clock::now();
            // The batches hold everything the picture needs; the engine may move on meanwhile.
            scene->Submit();
            // SDL may hold draw calls in a queue; flushing puts the pixels into the surface before
            // the time is taken and the callback reads them.
            SDL_RenderFlush(renderer);
            const double seconds = Since(start);
            // An exception leaving a thread's function would end the program, so it is carried to
            // the caller's thread instead.
            std::exception_ptr failed;
            if (*afterDraw) {
                try {
                    (*afterDraw)(index, static_cast<const uint8_t*>(surface->pixels), surface->pitch);
                } catch (...) {
                    failed = std::current_exception();
                }
            }
            {
                // Set together under the lock, so whoever sees Drawn also sees this frame's
                // failure, or null when it had none.
                const std::lock_guard lock(mutex);
                rasterSeconds += seconds;
                failure = failed;
                state = State::Drawn;
            }
            changed.notify_all();
        }
    }

    void WaitFor(State wanted) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return state == wanted; });
    }
    void Set(State next) {
        {
            const std::lock_guard lock(mutex);
            state = next;
        }
        changed.notify_all();
    }
};

FrameRendererPool::FrameRendererPool(int width, int height, int workers, AfterDraw afterDraw)
    : width_(width), height_(height), afterDraw_(std::move(afterDraw)) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("a picture needs a positive size, got " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
    fonts_ = std::make_unique<SdlSubsystem>(0, true);
    for (int i = 0; i < std::max(workers, 1); ++i) {
        workers_.push_back(std::make_unique<Worker>(width, height, &afterDraw_, static_cast<size_t>(i)));
    }
}

FrameRendererPool::~FrameRendererPool() = default;

void FrameRendererPool::Draw(Engine& engine) {
    // With 3 workers the fifth frame (drawn_ is 4) goes to worker 1. Taking follows the same
    // rotation, which keeps the order and means this worker is idle whenever the pool is not full.
    Worker& worker = *workers_[static_cast<size_t>(drawn_) % workers_.size()];
    if (full()) {
        throw std::logic_error("FrameRendererPool::Draw with every picture untaken");
    }
    const auto start = std::chrono::steady_clock::now();
    {
        const ScreenSizeScope size(width_, height_);
        worker.scene->Build(engine, width_, height_);
    }
    buildSeconds_ += Since(start);
    worker.Set(Worker::State::Built);
    ++drawn_;
}

void FrameRendererPool::TakeOldest(const PictureUse& use) {
    if (pending() == 0) {
        return;
    }
    Worker& worker = *workers_[static_cast<size_t>(taken_) % workers_.size()];
    const auto start = std::chrono::steady_clock::now();
    worker.WaitFor(Worker::State::Drawn);
    waitSeconds_ += Since(start);
    // The worker is idle again whatever use does.
    worker.Set(Worker::State::Idle);
    ++taken_;
    // Read without the lock, since the worker writes it again only after a later Draw. The count
    // has already moved on, so a failed frame is dropped and the next call takes the one after it.
    if (worker.failure) {
        std::rethrow_exception(std::exchange(worker.failure, nullptr));
    }
    use(static_cast<size_t>(taken_ - 1) % workers_.size(),
        static_cast<const uint8_t*>(worker.surface->pixels), worker.surface->pitch);
}

double FrameRendererPool::rasterSeconds() const {
    double sum = 0;
    for (const std::unique_ptr<Worker>& worker : workers_) {
        // The worker may be adding to its sum at this moment.
        const std::lock_guard lock(worker->mutex);
        sum += worker->rasterSeconds;
    }
    return sum;
}

} // namespace tovi
