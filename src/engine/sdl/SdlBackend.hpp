// The desktop backend: a resizable, high-density-aware landscape window drawn with the OpenGL
// ES renderer (SDL's GL context), or with SDL_Renderer where no GL context can be made (said
// once; chart effects are then left out). Each frame it turns SDL's events into input and
// notices (SdlInput), keeps Screen at the drawable size in pixels, hands queued audio commands
// to the mixer of the current output (or moves a silent virtual device along where there is no
// sound card), builds the frame of the scenes (SceneRenderer) and the short message, and hands
// it to a render thread that draws and presents it (with GL) while the next is built. The frame
// rate is the display's with vsync, a rate of its own, or unlimited (FrameRate). F11 switches
// fullscreen; closing the window sends the quit notice, which ends Engine::Run.
#pragma once

#include "engine/Backend.hpp"
#include "engine/FrameRate.hpp"
#include "engine/Image.hpp"
#include "engine/sdl/FramePacer.hpp"
#include "engine/sdl/MessageOverlay.hpp"
#include "engine/sdl/SdlInput.hpp"
#include "engine/sdl/SdlSystem.hpp"

#include <SDL.h>
#include <bitset>
#include <functional>
#include <memory>
#include <string>

namespace tovi {

class GlDevice;
class RenderDevice;
class RenderThread;
class SceneRenderer;
class SdlGlContext;
class SdlRendererDevice;
class VirtualAudioDevice;

struct SdlWindowOptions {
    std::string title{"ToviPlayer"};
    // In points; high-density displays give more pixels.
    int width{1280};
    int height{720};
    bool fullscreen{false};
    FrameRate frameRate;
    // Draw with SDL's software renderer even where GL exists.
    bool software{false};
};

class SdlBackend final : public Backend {
public:
    // Raises SdlError when there is no display or no renderer.
    explicit SdlBackend(const SdlWindowOptions& options = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    double BeginFrame(InputFrame& input, std::vector<AppNotice>& notices) override;
    void Render(Engine& engine) override;
    void EndFrame() override;
    bool realTime() const override { return true; }

    // Shows the text over everything for about two seconds.
    void ShowMessage(std::string text, MessageTime time = MessageTime::Brief);
    const MessageOverlay& message() const { return message_; }

    // Desktop fullscreen where a window manager can give it; elsewhere a borderless window the
    // size of the display, which leaving fullscreen puts back where and as large as it was.
    void SetFullscreen(bool fullscreen);
    bool isFullscreen() const;
    // Presenting waits for the display.
    bool vsync() const { return vsync_ && !pacer_.pacing(); }
    // What draws: "OpenGL ES 3.2 Mesa ... (llvmpipe ...)", or SDL_Renderer's name ("software").
    std::string rendererName() const;
    // Drawn with GL (else with SDL_Renderer).
    bool gl() const { return gl_ != nullptr; }
    void SetFrameRate(const FrameRate& rate);
    // The frame drawn by the last Render, before it is presented: RGBA rows from the top, of
    // the drawable's size.
    Image ReadDrawn();
    const FrameRate& frameRate() const { return frameRate_; }

    SDL_Window* window() const { return window_; }
    SdlInput& input() { return input_; }
    // Runs on every frame's input once the window's events are in it (a replay watched in the
    // window puts its touches there).
    using InputFilter = std::function<void(InputFrame& input)>;
    void SetInputFilter(InputFilter filter) { filter_ = std::move(filter); }

private:
    void RefreshSizes();
    void CoverDisplay();
    bool OpenGl(const SdlWindowOptions& options, Uint32 flags);
    void OpenRenderer(const SdlWindowOptions& options, Uint32 flags);
    int DisplayHz() const;

    SdlSubsystem video_;
    SDL_Window* window_{nullptr};
    std::unique_ptr<SdlGlContext> gl_;
    std::unique_ptr<GlDevice> glDevice_;
    SDL_Renderer* renderer_{nullptr};
    std::unique_ptr<SdlRendererDevice> device_;
    std::unique_ptr<SceneRenderer> scene_;
    // Draws and presents the GL window's frames while the next is built.
    std::unique_ptr<RenderThread> renderThread_;
    FrameRate frameRate_;
    bool vsync_{false};
    SdlInput input_;
    InputFilter filter_;
    MessageOverlay message_;
    // The keys held in the frame before, to tell a press that puts the message away.
    std::bitset<InputFrame::kKeyCount> heldBefore_;
    FramePacer pacer_;
    Uint64 start_{0};
    int pixelWidth_{1};
    int pixelHeight_{1};
    // Fullscreen as a borderless window, and the window's place before it.
    bool borderless_{false};
    SDL_Rect windowed_{};
    const VirtualAudioDevice* silentDevice_{nullptr};
    double silentBase_{0};
};

} // namespace tovi
