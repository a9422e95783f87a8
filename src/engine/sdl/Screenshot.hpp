// Pictures of any engine state without a display: the window's drawing code run on SDL's
// software renderer into a surface, saved as PNG. A headless run takes one after a frame:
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
class SceneRenderer;
class ScreenOverlay;
class SdlRendererDevice;

class ScreenshotRenderer {
public:
    // Raises SdlError when the surface or renderer cannot be made, std::invalid_argument for a
    // size that is not positive.
    ScreenshotRenderer(int width, int height);
    ~ScreenshotRenderer();
    ScreenshotRenderer(const ScreenshotRenderer&) = delete;
    ScreenshotRenderer& operator=(const ScreenshotRenderer&) = delete;

    // Draws the engine's scenes. Layouts read Screen's size, so it is the picture's while this
    // runs and is restored afterwards.
    void Render(Engine& engine, const ScreenOverlay* overlay = nullptr);

    // The picture drawn last, RGBA rows from the top.
    Image Capture() const;
    // Raises FileError when the file cannot be written (the target is left as it was).
    void SavePng(const std::filesystem::path& file) const;

    int width() const { return width_; }
    int height() const { return height_; }
    SceneRenderer& scene() { return *scene_; }

private:
    int width_;
    int height_;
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
