// Draws an engine's scenes through a render device, into a window or a picture alike:
//   1. the world: sprite renderers and world texts through the main camera, ordered by sorting
//      layer, sorting order, then hierarchy order (loaded scenes in load order, then the
//      persistent set, each depth first);
//   2. the UI: every root canvas by sorting order (hierarchy order among equal orders), its
//      elements depth first, opacity multiplied down through canvas groups; the focused input
//      field's caret; an open drop-down list above every canvas;
//   3. the screen overlay (the short message), if one is showing;
//   4. the immediate-mode overlays (OverlayPasses).
// Canvases behind the world and the world make the chart part of the frame, the canvases in
// front of it the heads-up display: a scene's ScreenEffects run over the first, or over both
// when global, before the rest is drawn.
// Build makes the frame's batches and touches the device only to upload pictures and glyphs
// seen for the first time; Submit draws them.
#pragma once

#include "engine/Matrix.hpp"
#include "engine/SpriteBatch.hpp"
#include "engine/draw/DrawList.hpp"
#include "engine/draw/GlyphAtlas.hpp"
#include "engine/draw/OverlayPainter.hpp"
#include "engine/draw/RenderDevice.hpp"
#include "engine/draw/ScreenOverlay.hpp"
#include "engine/draw/TextPainter.hpp"
#include "engine/draw/TextureCache.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace tovi {

class Component;
class Engine;
class SceneObject;
class ScreenEffects;
class SpriteRenderer;

class TextMesh;
namespace ui {
class Canvas;
class Dropdown;
class Image;
class RawImage;
class Text;
struct TextEditState;
struct UILayout;
} // namespace ui

class SceneRenderer final : private OverlayCanvas {
public:
    SceneRenderer(RenderDevice& device, std::unique_ptr<GlyphRasterizer> glyphs);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The frame's batches for an output of width x height pixels. Layouts read Screen's size, so
    // the caller keeps it equal to the output's. overlay: painted over everything (at the
    // engine's real time).
    void Build(Engine& engine, int width, int height, const ScreenOverlay* overlay = nullptr);
    // Clears to the camera's background colour (black without a camera) and draws the batches
    // and the effects.
    void Submit();
    // For a device drawn on a thread of its own: the glyphs flushed, the list frame() draws.
    const DrawList& FinishFrame();

    const DrawList& drawList() const { return list_; }
    // What Submit hands the device.
    const FrameDrawing& frame() const { return frame_; }
    RenderDevice& device() { return device_; }
    // The device lost its textures (device reset): everything is uploaded again.
    void ResetTextures();
    TextureCache& textures() { return textures_; }
    GlyphAtlas& glyphs() { return atlas_; }
    TextPainter& painter() { return painter_; }

private:
    enum class WorldKind : uint8_t { Sprite, Text, Batch };
    struct WorldItem {
        int layer{0};
        int order{0};
        int sequence{0};
        const Component* component{nullptr};
        WorldKind kind{WorldKind::Sprite};
    };
    struct CanvasItem {
        int order{0};
        int sequence{0};
        const ui::Canvas* canvas{nullptr};
    };

    void Collect(const SceneObject& object);
    void DrawSprite(const SpriteRenderer& renderer);
    void DrawBatch(const SpriteBatch& batch);
    // A sprite whose local frame goes to pixels by toPixels.
    void DrawSpriteAt(const Sprite& sprite, const AffineMatrix& toPixels, Rgba8 color);
    void DrawTextMesh(const TextMesh& text);
    void DrawUI(const SceneObject& object, const ui::UILayout& parent, float alpha);
    void DrawImage(const ui::Image& image, const ui::UILayout& layout, const AffineMatrix& toPixels,
                   float alpha);
    void DrawSliced(const TextureRef& texture, const Sprite& sprite, const AffineMatrix& toPixels,
                    const Rect& r, Rgba8 color);
    void DrawRawImage(const ui::RawImage& image, const ui::UILayout& layout, const AffineMatrix& toPixels,
                      float alpha);
    void DrawText(const ui::Text& text, const ui::UILayout& layout, const AffineMatrix& toPixels,
                  float alpha);
    void DrawDropdownList(const ui::Dropdown& dropdown);
    // A rectangle of local units (y up) with texture coordinates u0, v0 at its top left and
    // u1, v1 at its bottom right (of the picture, mapped into its texture).
    void Quad(const TextureRef& texture, const AffineMatrix& toPixels, const Rect& local, float u0, float v0,
              float u1, float v1, Rgba8 color);
    void AddSplit(TextureId texture, const Vector2 (&corners)[4], const Vector2 (&uv)[4], Rgba8 color);

    // The overlay's canvas.
    int width() const override { return width_; }
    int height() const override { return height_; }
    void Box(const Rect& box, Rgba8 color) override;
    Vector2 Measure(const TextBlock& block) override;
    void Text(const TextBlock& block) override;

    RenderDevice& device_;
    TextureCache textures_;
    GlyphAtlas atlas_;
    TextPainter painter_;
    DrawList list_;
    OverlayPainter overlayPainter_;
    std::vector<WorldItem> world_;
    // The items of the batch being drawn, kept from frame to frame.
    std::vector<SpriteBatch::Item> batchItems_;
    std::vector<CanvasItem> canvases_;
    const Component* camera_{nullptr};
    const ScreenEffects* effects_{nullptr};
    FrameDrawing frame_;
    AffineMatrix worldToPixels_;
    // Screen pixels (origin bottom left) to the output's (origin top left).
    AffineMatrix screenToPixels_;
    Rgba8 clear_{0, 0, 0, 255};
    // What full-screen black quads folded into the list left of the clear colour, 0 ... 255.
    int clearKept_{255};
    int width_{1};
    int height_{1};
    int sequence_{0};
    // Software rasterisers: long slanted quads are drawn in pieces.
    bool splitSlanted_{false};
    // The text of the focused input field, which shows a caret.
    const ui::Text* focusedText_{nullptr};
    const ui::TextEditState* focusedEdit_{nullptr};
    bool caretOn_{false};
};

} // namespace tovi
