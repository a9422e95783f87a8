// Draws an engine's scenes with SDL_Renderer, into a window or a software surface alike:
//   1. the world: sprite renderers and world texts through the main camera, ordered by sorting
//      layer, sorting order, then hierarchy order (loaded scenes in load order, then the
//      persistent set, each depth first);
//   2. the UI: every root canvas by sorting order (hierarchy order among equal orders), its
//      elements depth first, opacity multiplied down through canvas groups; the focused input
//      field's caret; an open drop-down list above every canvas;
//   3. the short message, if one is showing;
//   4. the immediate-mode overlays (OverlayPasses).
// Build makes the frame's batches and touches the GPU only to upload pictures and glyphs seen
// for the first time; Submit rasterises them.
#pragma once

#include "engine/Matrix.hpp"
#include "engine/SpriteBatch.hpp"
#include "engine/sdl/DrawList.hpp"
#include "engine/sdl/GlyphAtlas.hpp"
#include "engine/sdl/OverlayPainter.hpp"
#include "engine/sdl/TextPainter.hpp"
#include "engine/sdl/TextureCache.hpp"

#include <SDL.h>
#include <cstdint>
#include <vector>

namespace tovi {

class Component;
class Engine;
class MessageOverlay;
class SceneObject;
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

class SceneRenderer {
public:
    explicit SceneRenderer(SDL_Renderer* renderer);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The frame's batches for an output of width x height pixels. Layouts read Screen's size, so
    // the caller keeps it equal to the output's. message: drawn over everything while showing
    // (at the engine's real time).
    void Build(Engine& engine, int width, int height, const MessageOverlay* message = nullptr);
    // Clears to the camera's background colour (black without a camera) and draws the batches.
    void Submit();

    const DrawList& drawList() const { return list_; }
    // The renderer lost its textures (device reset): everything is uploaded again.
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
    void DrawSpriteAt(const Sprite& sprite, const AffineMatrix& toPixels, SDL_Color color);
    void DrawTextMesh(const TextMesh& text);
    void DrawUI(const SceneObject& object, const ui::UILayout& parent, float alpha);
    void DrawImage(const ui::Image& image, const ui::UILayout& layout, const AffineMatrix& toPixels,
                   float alpha);
    void DrawSliced(SDL_Texture* texture, const Sprite& sprite, const AffineMatrix& toPixels, const Rect& r,
                    SDL_Color color);
    void DrawRawImage(const ui::RawImage& image, const ui::UILayout& layout, const AffineMatrix& toPixels,
                      float alpha);
    void DrawText(const ui::Text& text, const ui::UILayout& layout, const AffineMatrix& toPixels,
                  float alpha);
    void DrawDropdownList(const ui::Dropdown& dropdown);
    void DrawMessage(const MessageOverlay& message, double now);
    // A rectangle of local units (y up) with texture coordinates u0, v0 at its top left and
    // u1, v1 at its bottom right.
    void Quad(SDL_Texture* texture, const AffineMatrix& toPixels, const Rect& local, float u0, float v0,
              float u1, float v1, SDL_Color color);
    void AddSplit(SDL_Texture* texture, const SDL_FPoint (&corners)[4], const SDL_FPoint (&uv)[4],
                  SDL_Color color);

    SDL_Renderer* renderer_;
    TextureCache textures_;
    GlyphAtlas atlas_;
    TextPainter painter_;
    DrawList list_;
    OverlayPainter overlayPainter_;
    // The immediate-mode overlays of the frame, drawn over everything else.
    const ImDrawData* overlay_{nullptr};
    std::vector<WorldItem> world_;
    // The items of the batch being drawn, kept from frame to frame.
    std::vector<SpriteBatch::Item> batchItems_;
    std::vector<CanvasItem> canvases_;
    const Component* camera_{nullptr};
    AffineMatrix worldToPixels_;
    // Screen pixels (origin bottom left) to SDL's (origin top left).
    AffineMatrix screenToPixels_;
    SDL_Color clear_{0, 0, 0, 255};
    int width_{1};
    int height_{1};
    int sequence_{0};
    // Software renderers: long slanted quads are drawn in pieces.
    bool splitSlanted_{false};
    // The text of the focused input field, which shows a caret.
    const ui::Text* focusedText_{nullptr};
    const ui::TextEditState* focusedEdit_{nullptr};
    bool caretOn_{false};
};

} // namespace tovi
