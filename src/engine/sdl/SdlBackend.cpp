/*
 * Runs the engine's frames in a desktop window, drawn with OpenGL ES through a render thread or,
 * where that cannot be set up, with SDL_Renderer on the calling thread. BeginFrame turns SDL
 * events into input and moves the clock, Render builds and draws the batches, and EndFrame
 * presents them and waits out the frame. Whether gl_ is set decides the path in most places.
 * RefreshSizes keeps the drawing size, the input conversion and Screen in step, and times are
 * counted from start_.
 */
#include "engine/sdl/SdlBackend.hpp"

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioOutput.hpp"
#include "engine/draw/SceneRenderer.hpp"
#include "engine/gl/GlDevice.hpp"
#include "engine/gl/RenderThread.hpp"
#include "engine/headless/VirtualAudioDevice.hpp"
#include "engine/sdl/SdlError.hpp"
#include "engine/sdl/SdlGlContext.hpp"
#include "engine/sdl/SdlRendererDevice.hpp"
#include "engine/sdl/TtfGlyphs.hpp"
#include "engine/sdl/WindowManagerCheck.hpp"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

namespace tovi {
namespace {

// Tries an accelerated renderer, then a software one, then a software one without vsync, in case
// the vsync flag was what failed. Null when all of them fail. Vsync is only asked for here;
// SetFrameRate finds out whether it was granted.
SDL_Renderer* MakeRenderer(SDL_Window* window, const SdlWindowOptions& options) {
    const Uint32 vsync = options.frameRate.kind == FrameRate::Kind::Display ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (!options.software) {
        if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync)) {
            return r;
        }
    }
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | vsync)) {
        return r;
    }
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// These must be set before the video subsystem starts.
Uint32 VideoWithHints() {
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // Touches are read as touches; the mouse is turned into a touch by SdlInput itself.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // The flags come from this function so that evaluating the argument for video_ sets the hints
    // before its constructor runs.
    return SDL_INIT_VIDEO | SDL_INIT_EVENTS;
}

} // namespace

SdlBackend::SdlBackend(const SdlWindowOptions& options) : video_(VideoWithHints(), true) {
    // Without a display SDL falls back to drivers that open nothing anyone can see; a window
    // there is only wanted when asked for by name (as the tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // An empty SDL_VIDEODRIVER counts as not set, so it does not let a dummy window through.
    if (driver != nullptr && (asked == nullptr || *asked == '\0') &&
        (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen")) {
        throw SdlError("There is no display to open a window on");
    }
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.software || !OpenGl(options, flags)) {
        OpenRenderer(options, flags);
    }
    // Needs the window and its renderer, and must come before the log line, which reports the
    // vsync found here.
    SetFrameRate(options.frameRate);
    Log::Info("Renderer: " + rendererName() + (vsync() ? ", vsync" : ""));
    SDL_StartTextInput();
    if (options.fullscreen) {
        SetFullscreen(true);
    }
    // SetFullscreen refreshes the sizes only when it changes something, so a window that starts
    // windowed gets its sizes here.
    RefreshSizes();
    // Taken last, so the time spent opening the window is not part of the first frame's time.
    start_ = SDL_GetPerformanceCounter();
}

// On failure everything made here is undone, the window included, since it was created with the
// OpenGL flag and OpenRenderer opens one without it.
bool SdlBackend::OpenGl(const SdlWindowOptions& options, Uint32 flags) {
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags | SDL_WINDOW_OPENGL);
    // Read at once, before other SDL calls can change it. It counts only when the window is null;
    // otherwise the exception's text replaces it.
    std::string why = SDL_GetError();
    if (window_ != nullptr) {
        SDL_SetWindowMinimumSize(window_, 480, 270);
        try {
            gl_ = std::make_unique<SdlGlContext>(window_);
            glDevice_ = std::make_unique<GlDevice>(*gl_, GlDevice::Output::Window);
            scene_ = std::make_unique<SceneRenderer>(*glDevice_, std::make_unique<TtfGlyphs>());
            // Made last because it works with the device and the context. The callback holds this,
            // so the backend must stay at its address while the thread lives.
            renderThread_ = std::make_unique<RenderThread>(*glDevice_, [this] { gl_->Swap(); });
            return true;
        } catch (const Error& e) {
            why = e.what();
            // Torn down in the reverse order of making; the window goes last because the context
            // was made for it.
            renderThread_.reset();
            scene_.reset();
            glDevice_.reset();
            gl_.reset();
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
    }
    Log::Warning("No OpenGL ES for the window (" + why +
                 "): drawing with SDL_Renderer, and chart effects are left out");
    return false;
}

void SdlBackend::OpenRenderer(const SdlWindowOptions& options, Uint32 flags) {
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (window_ == nullptr) {
        throw SdlError::Last("Cannot open a window");
    }
    SDL_SetWindowMinimumSize(window_, 480, 270);
    renderer_ = MakeRenderer(window_, options);
    if (renderer_ == nullptr) {
        // The message is saved before the window is destroyed, and the window is destroyed here
        // because a throwing constructor never reaches the destructor.
        const SdlError error = SdlError::Last("Cannot draw in the window");
        SDL_DestroyWindow(window_);
        throw error;
    }
    device_ = std::make_unique<SdlRendererDevice>(renderer_);
    scene_ = std::make_unique<SceneRenderer>(*device_, std::make_unique<TtfGlyphs>());
}

// Gives 0 when the display or its mode cannot be found; SDL also reports 0 for a rate it does not
// know. Callers must therefore not divide by it unchecked.
int SdlBackend::DisplayHz() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    return display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

// vsync_ records what was obtained, not what was asked: the GL path uses the result of
// SetSwapInterval, the other reads the flag back from the renderer. The pacer is then told which
// of the two it has to work with. Kinds other than Display switch vsync off.
void SdlBackend::SetFrameRate(const FrameRate& rate) {
    frameRate_ = rate;
    const bool wait = rate.kind == FrameRate::Kind::Display;
    if (gl_) {
        vsync_ = gl_->SetSwapInterval(wait ? 1 : 0) && wait;
    } else {
        SDL_RenderSetVSync(renderer_, wait ? 1 : 0);
        SDL_RendererInfo info{};
        vsync_ = wait && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                 (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    pacer_.Configure(vsync_, DisplayHz());
}

SdlBackend::~SdlBackend() {
    SDL_StopTextInput();
    // Joined before anything it draws with goes.
    renderThread_.reset();
    // The scene goes before the devices it was built on, the devices before the context or
    // renderer under them, and the window last.
    scene_.reset();
    glDevice_.reset();
    gl_.reset();
    device_.reset();
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    SDL_DestroyWindow(window_);
}

std::string SdlBackend::rendererName() const {
    if (gl_) {
        return gl_->description();
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    return info.name != nullptr ? info.name : "";
}

// Must run after every change of the window's size. On a screen of double density a 1280 x 720
// window gives input_ both 1280 x 720 and 2560 x 1440, while Screen gets 2560 x 1440, the size
// Render passes to Build.
void SdlBackend::RefreshSizes() {
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    // Drawn at the drawable's size in pixels, which high-density screens make larger than the
    // window's in points.
    bool known = false;
    if (gl_) {
        gl_->DrawableSize(pixelWidth_, pixelHeight_);
        known = true;
    } else {
        known = SDL_GetRendererOutputSize(renderer_, &pixelWidth_, &pixelHeight_) == 0;
    }
    // A size that is unknown or not positive falls back to the window's, and to at least 1 x 1.
    if (!known || pixelWidth_ <= 0 || pixelHeight_ <= 0) {
        pixelWidth_ = std::max(w, 1);
        pixelHeight_ = std::max(h, 1);
    }
    input_.SetSizes(w, h, pixelWidth_, pixelHeight_);
    Screen::SetSize(pixelWidth_, pixelHeight_);
}

void SdlBackend::SetFullscreen(bool fullscreen) {
    // Besides saving work, this keeps a repeated request from overwriting windowed_ with the
    // fullscreen rectangle.
    if (fullscreen == isFullscreen()) {
        return;
    }
    if (fullscreen) {
        // Saved before anything changes, because leaving the borderless form restores the window
        // by hand from windowed_.
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        // Without a window manager, or when SDL refuses, a borderless window over the display
        // stands in for fullscreen.
        if (!HasWindowManager(window_) ||
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            CoverDisplay();
        }
    } else if (borderless_) {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        borderless_ = false;
    } else {
        SDL_SetWindowFullscreen(window_, 0);
    }
    RefreshSizes();
}

// Leaves borderless_ false when the bounds cannot be read, so isFullscreen still says no and the
// next toggle tries again. A failed display lookup gives a negative index, which becomes display
// 0.
void SdlBackend::CoverDisplay() {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) != 0) {
        Log::Warning(std::string("Cannot go fullscreen: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
    borderless_ = true;
}

// SDL's flags know nothing of the borderless form, so borderless_ is asked as well.
bool SdlBackend::isFullscreen() const {
    return borderless_ ||
           (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

// Returns the seconds since start_. Size changes and lost textures are dealt with before the input
// is taken, so the frame that follows is built with the new state.
double SdlBackend::BeginFrame(InputFrame& input, std::vector<AppNotice>& notices) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        // Sizes first, so the positions that follow a resize are converted with the new ones.
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)) {
            RefreshSizes();
        }
        input_.Handle(event);
        // The dropped path belongs to whoever polls the event.
        if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) {
            SDL_free(event.drop.file);
        }
    }
    if (input_.TakeFullscreenToggle()) {
        SetFullscreen(!isFullscreen());
    }
    if (input_.TakeSizeChanged()) {
        RefreshSizes();
    }
    if (input_.TakeTexturesLost()) {
        scene_->ResetTextures();
    }
    input_.TakeFrame(input, notices);
    const bool touched = std::any_of(input.touches.begin(), input.touches.begin() + input.touchCount,
                                     [](const Touch& touch) { return touch.phase == TouchPhase::Began; });
    // Only keys that went down since the last frame count: with A held before and A and B held
    // now, the mask leaves B. Holding a key thus reports one press.
    if (touched || (input.heldKeys & ~heldBefore_).any()) {
        message_.OnPress(Time::realtimeSinceStartup());
    }
    // Stored before the filter runs, so keys the filter adds or removes do not disturb the press
    // detection of the next frame.
    heldBefore_ = input.heldKeys;
    if (filter_) {
        filter_(input);
    }
    const double now = static_cast<double>(SDL_GetPerformanceCounter() - start_) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
    AudioOutput* output = AudioOutput::Current();
    if (auto* silent = dynamic_cast<VirtualAudioDevice*>(output)) {
        // No sound card: the silent device follows this clock from where it was first seen.
        if (silent != silentDevice_) {
            silentDevice_ = silent;
            // Chosen so the device's clock does not jump: with 48000 frames mixed at 48000 Hz and
            // now at 5 s, the base is 4 and AdvanceTo gets 1 s, going on from there.
            silentBase_ = now - static_cast<double>(silent->FramesMixed()) / silent->SampleRate();
        }
        silent->AdvanceTo(now - silentBase_);
    } else if (output != nullptr) {
        // The device thread only mixes; commands that did not fit its queue and clips it has
        // finished with are settled here, on the main thread.
        output->GetMixer().Update();
    }
    return now;
}

// Nothing is shown yet: presenting is left to EndFrame. With a render thread the finished frame is
// handed over to it; otherwise the batches are submitted right here.
void SdlBackend::Render(Engine& engine) {
    scene_->Build(engine, pixelWidth_, pixelHeight_, &message_);
    if (renderThread_) {
        renderThread_->Draw(scene_->FinishFrame(), scene_->frame());
    } else {
        scene_->Submit();
    }
}

void SdlBackend::EndFrame() {
    if (renderThread_) {
        renderThread_->Present();
    } else {
        SDL_RenderPresent(renderer_);
    }
    if (frameRate_.kind == FrameRate::Kind::Unlimited) {
        return;
    }
    // Measured after presenting, so any time the display made the present wait is already
    // included.
    const double now = static_cast<double>(SDL_GetPerformanceCounter() - start_) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
    // With vsync the display paces; where presenting turns out not to wait, frames are paced to
    // the display's rate (60 when unknown), or to the chosen rate.
    const int hz = DisplayHz();
    const int rate = frameRate_.kind == FrameRate::Kind::Fixed ? frameRate_.perSecond : (hz > 0 ? hz : 60);
    const double wait = pacer_.AfterPresent(now, rate);
    // SDL stamps an event when it reads it from the system: reading them a millisecond at a time
    // through the wait keeps every touch's and key's time within a millisecond of when it came.
    const double until = now + wait;
    // Events are pumped at least once, even with no wait left, and stay queued until BeginFrame
    // polls them. A wait of 2.5 ms becomes sleeps of about 1, 1 and 0.5 ms.
    while (true) {
        SDL_PumpEvents();
        const double left = until - static_cast<double>(SDL_GetPerformanceCounter() - start_) /
                                        static_cast<double>(SDL_GetPerformanceFrequency());
        if (left <= 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, 0.001)));
    }
}

Image SdlBackend::ReadDrawn() {
    Image image;
    image.width = pixelWidth_;
    image.height = pixelHeight_;
    image.pixels.resize(static_cast<size_t>(pixelWidth_) * static_cast<size_t>(pixelHeight_) * 4);
    if (glDevice_) {
        glDevice_->ReadWindow(pixelWidth_, pixelHeight_, image.pixels.data(), pixelWidth_ * 4);
    } else {
        // SDL reads the current render target, whose contents are not kept after a present, so on
        // this path the call belongs between Render and EndFrame.
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(),
                             pixelWidth_ * 4);
    }
    return image;
}

// Uses the same real-time clock as the OnPress call in BeginFrame, so the two times can be
// compared.
void SdlBackend::ShowMessage(std::string text, MessageTime time) {
    message_.Show(std::move(text), Time::realtimeSinceStartup(), time);
}

} // namespace tovi
