#include "engine/sdl/SdlBackend.hpp"

#include "engine/Application.hpp"
#include "engine/Log.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioOutput.hpp"
#include "engine/headless/VirtualAudioDevice.hpp"
#include "engine/sdl/SceneRenderer.hpp"
#include "engine/sdl/SdlError.hpp"
#include "engine/sdl/WindowManagerCheck.hpp"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <thread>

namespace tovi {
namespace {

SDL_Renderer* MakeRenderer(SDL_Window* window, const SdlWindowOptions& options) {
    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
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
    return SDL_INIT_VIDEO | SDL_INIT_EVENTS;
}

} // namespace

SdlBackend::SdlBackend(const SdlWindowOptions& options) : video_(VideoWithHints(), true) {
    // Without a display SDL falls back to drivers that open nothing anyone can see; a window
    // there is only wanted when asked for by name (as the tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (asked == nullptr || *asked == '\0') &&
        (std::string_view(driver) == "dummy" || std::string_view(driver) == "offscreen")) {
        throw SdlError("There is no display to open a window on");
    }
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (window_ == nullptr) {
        throw SdlError::Last("Cannot open a window");
    }
    SDL_SetWindowMinimumSize(window_, 480, 270);
    renderer_ = MakeRenderer(window_, options);
    if (renderer_ == nullptr) {
        const SdlError error = SdlError::Last("Cannot draw in the window");
        SDL_DestroyWindow(window_);
        throw error;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const int refresh =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    pacer_.Configure(options.vsync && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0, refresh);
    Log::Info(std::string("Renderer: ") + info.name +
              (vsync() ? ", vsync" : ", paced to the target frame rate"));
    scene_ = std::make_unique<SceneRenderer>(renderer_);
    SDL_StartTextInput();
    if (options.fullscreen) {
        SetFullscreen(true);
    }
    RefreshSizes();
    start_ = SDL_GetPerformanceCounter();
}

SdlBackend::~SdlBackend() {
    SDL_StopTextInput();
    scene_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

std::string SdlBackend::rendererName() const {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    return info.name != nullptr ? info.name : "";
}

void SdlBackend::RefreshSizes() {
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    if (SDL_GetRendererOutputSize(renderer_, &pixelWidth_, &pixelHeight_) != 0 || pixelWidth_ <= 0 ||
        pixelHeight_ <= 0) {
        pixelWidth_ = std::max(w, 1);
        pixelHeight_ = std::max(h, 1);
    }
    input_.SetSizes(w, h, pixelWidth_, pixelHeight_);
    Screen::SetSize(pixelWidth_, pixelHeight_);
}

void SdlBackend::SetFullscreen(bool fullscreen) {
    if (fullscreen == isFullscreen()) {
        return;
    }
    if (fullscreen) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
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

bool SdlBackend::isFullscreen() const {
    return borderless_ ||
           (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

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
    if (touched || (input.heldKeys & ~heldBefore_).any()) {
        message_.OnPress(Time::realtimeSinceStartup());
    }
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

void SdlBackend::Render(Engine& engine) {
    scene_->Build(engine, pixelWidth_, pixelHeight_, &message_);
    scene_->Submit();
}

void SdlBackend::EndFrame() {
    SDL_RenderPresent(renderer_);
    const double now = static_cast<double>(SDL_GetPerformanceCounter() - start_) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
    const double wait = pacer_.AfterPresent(now, Application::targetFrameRate());
    // SDL stamps an event when it reads it from the system: reading them a millisecond at a time
    // through the wait keeps every touch's and key's time within a millisecond of when it came.
    const double until = now + wait;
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

void SdlBackend::ShowMessage(std::string text, MessageTime time) {
    message_.Show(std::move(text), Time::realtimeSinceStartup(), time);
}

} // namespace tovi
