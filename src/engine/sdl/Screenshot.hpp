// Pictures of any engine state without a display: the window's drawing code run on the OpenGL
// ES renderer through EGL (Mesa's software rasteriser where there is no GPU), or on SDL's
// software renderer where no GL context can be made (said once in the log), saved as PNG. A
// headless run takes one after a frame:
//
//     app.RunFrames(n);
//     RenderScreenshot(app.engine(), Screen::width(), Screen::height(), "shot.png");
//
// A ScreenshotRenderer kept across frames keeps its uploaded pictures and glyphs.
#pragma once

#include "engine/Image.hpp"
#include "engine/PngWriter.hpp"

#include <SDL.h>
#include <filesystem>
#include <memory>

namespace tovi {

class Engine;
class GlDevice;
class SceneRenderer;
class ScreenOverlay;
class SdlRendererDevice;

class ScreenshotRenderer {
public:
    // Raises SdlError when no renderer can be made, std::invalid_argument for a size that is
    // not positive. software: SDL's software renderer even where GL is there. pictures: how many
    // pictures it keeps to draw into in turn (with GL; the software renderer keeps one).
    ScreenshotRenderer(int width, int height, bool software = false, int pictures = 1);
    ~ScreenshotRenderer();
    ScreenshotRenderer(const ScreenshotRenderer&) = delete;
    ScreenshotRenderer& operator=(const ScreenshotRenderer&) = delete;

    // Draws the engine's scenes. Layouts read Screen's size, so it is the picture's while this
    // runs and is restored afterwards.
    void Render(Engine& engine, const ScreenOverlay* overlay = nullptr);

    // The picture drawn last, RGBA rows from the top.
    Image Capture() const;
    // The picture Render draws into next (0 ... pictures() - 1).
    void SetPicture(int index);
    int pictures() const;
    // Lets the drawing go on without waiting for it; Finish waits until it is done.
    void Flush();
    void Finish();
    // A picture drawn, RGBA, pitch bytes apart, rows from the top or, where that is what the
    // renderer keeps and bottomFirst allows it, from the bottom; true when from the bottom.
    // Waits for its drawing.
    bool Read(int index, uint8_t* pixels, int pitch, bool bottomFirst = false) const;
    // Raises FileError when the file cannot be written (the target is left as it was).
    void SavePng(const std::filesystem::path& file) const;

    int width() const { return width_; }
    int height() const { return height_; }
    SceneRenderer& scene() { return *scene_; }
    // Drawn with OpenGL ES (else with SDL's software renderer).
    bool gl() const { return gl_ != nullptr; }
    // The GL renderer, nullptr with SDL's software one.
    GlDevice* glDevice() { return gl_.get(); }

private:
    void MakeSoftware();

    int width_;
    int height_;
    int picture_{0};
    std::unique_ptr<GlDevice> gl_;
    SDL_Surface* surface_{nullptr};
    SDL_Renderer* renderer_{nullptr};
    std::unique_ptr<SdlRendererDevice> device_;
    std::unique_ptr<SceneRenderer> scene_;
};

// Renders the engine's state at width x height and writes it to file as PNG.
void RenderScreenshot(Engine& engine, int width, int height, const std::filesystem::path& file,
                      const ScreenOverlay* overlay = nullptr);

// Reads a PNG, JPEG or BMP as RGBA through the picture door; raises FileError when that fails.
Image LoadPicture(const std::filesystem::path& file);

} // namespace tovi
