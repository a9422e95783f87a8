/*
 * Turns the scene tree into one draw list of textured quads and fans, in output pixels with y
 * downwards. Build clears what the last frame left, collects world items, canvases, camera and
 * effects, sorts them, and draws background canvases, world, interface, open drop-down list and
 * overlays in that order. Sprites and most interface pictures pass through Quad, which drops,
 * darkens or splits them; text goes through painter_ into the same list. The drawing methods rely
 * on the size and matrices that Build sets, so none may run before it. Submit comes last, once the
 * list is complete.
 */
#include "engine/draw/SceneRenderer.hpp"

#include "engine/Camera.hpp"
#include "engine/Engine.hpp"
#include "engine/OverlayPasses.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteBatch.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "engine/Time.hpp"
#include "engine/draw/StreamedPicture.hpp"
#include "engine/draw/WorkingImage.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

namespace tovi {
namespace {

// alpha is the fade inherited from canvas groups; it scales only the colour's own alpha.
Rgba8 Tint(const Color& c, float alpha) {
    return ToRgba8(c.r, c.g, c.b, c.a * alpha);
}

// Uses the first two rows and the translation column only; the point's z counts as zero.
Vector2 Apply(const AffineMatrix& m, float x, float y) {
    return {m.m[0][0] * x + m.m[0][1] * y + m.m[0][3], m.m[1][0] * x + m.m[1][1] * y + m.m[1][3]};
}

// Is the quad wholly off an output of width x height?
bool Outside(const Vector2 (&p)[4], int width, int height) {
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // All four corners must lie beyond the same edge. A slanted quad that passes just outside a
    // corner of the output is therefore kept, which costs a hidden quad but never loses a visible
    // one.
    bool left = true, right = true, above = true, below = true;
    for (const Vector2& q : p) {
        left = left && q.x < 0;
        right = right && q.x > w;
        above = above && q.y < 0;
        below = below && q.y > h;
    }
    return left || right || above || below;
}

// Does the convex quad cover the whole output of width x height?
bool Covers(const Vector2 (&p)[4], int width, int height) {
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    const Vector2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // Every corner of the output on the inner side of each edge, or on it.
    float sign = 0;
    // The sign comes from the first corner off an edge, so quads wound either way are accepted.
    // For a quad that equals the output, the corners lying on an edge give zero and are passed
    // over, and the others all agree.
    for (int i = 0; i < 4; ++i) {
        const Vector2 a = p[i];
        const Vector2 b = p[(i + 1) % 4];
        for (const Vector2& c : corners) {
            const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (cross == 0) {
                continue;
            }
            if (sign != 0 && (cross > 0) != (sign > 0)) {
                return false;
            }
            sign = cross;
        }
    }
    // Still zero when the quad has shrunk to a point, which covers nothing.
    return sign != 0;
}

} // namespace

SceneRenderer::SceneRenderer(RenderDevice& device, std::unique_ptr<GlyphRasterizer> glyphs)
    : device_(device), textures_(device), atlas_(device, std::move(glyphs)), painter_(atlas_),
      overlayPainter_(device) {
    splitSlanted_ = device.traits().softwareRasteriser;
    world_.reserve(4096);
    batchItems_.reserve(4096);
    canvases_.reserve(16);
}

// list_ still carries ids handed out before, so Build must run again before the next Submit.
void SceneRenderer::ResetTextures() {
    textures_.Clear();
    atlas_.Clear();
}

// Leaves the result in list_ and frame_ and sends nothing to the device. overlay may be null, and
// a width or height below 1 counts as 1.
void SceneRenderer::Build(Engine& engine, int width, int height, const ScreenOverlay* overlay) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    list_.Clear();
    world_.clear();
    canvases_.clear();
    camera_ = nullptr;
    effects_ = nullptr;
    sequence_ = 0;
    // The share of the background colour left after full-screen dims, out of 255; Quad lowers it.
    clearKept_ = 255;
    textures_.Sweep();
    atlas_.StartFrame();

    for (const auto& scene : engine.loadedScenes()) {
        for (const SceneObject* root : scene->rootObjects()) {
            Collect(*root);
        }
    }
    // Collected after the loaded scenes, so on equal layer and order these objects lie on top, and
    // a main camera here counts only when no loaded scene has one.
    for (const SceneObject* root : engine.persistentScene().rootObjects()) {
        Collect(*root);
    }

    const auto w = static_cast<float>(width_);
    const auto h = static_cast<float>(height_);
    screenToPixels_ = AffineMatrix::Identity();
    // Screen coordinates grow upwards and pixels downwards: in an output 720 high, y 700 lands on
    // row 20.
    screenToPixels_.m[1][1] = -1;
    screenToPixels_.m[1][3] = h;
    // std::sort may reorder equal elements, so the sequence number settles ties and keeps canvases
    // of one order in tree order.
    std::sort(canvases_.begin(), canvases_.end(), [](const CanvasItem& a, const CanvasItem& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });
    const ui::UILayout screen = ui::ScreenLayout();
    // Pointers borrowed for this frame; DrawText compares them with the text it draws to find the
    // one that shows a caret.
    const ui::InputField* focused = engine.ui().focused();
    focusedText_ = focused != nullptr ? focused->textComponent.get() : nullptr;
    focusedEdit_ = focused != nullptr ? &focused->editState() : nullptr;
    // On during the first half of each second: shown at 3.2, hidden at 3.7.
    caretOn_ = std::fmod(Time::realtimeSinceStartup(), 1.0) < 0.5;
    // A view narrower than the picture (a kept aspect) is its middle: the world and the
    // background behind it stay inside it.
    const auto* camera = static_cast<const Camera*>(camera_);
    const Rect shown = camera != nullptr ? camera->ViewRect(width_, height_) : Rect{0, 0, w, h};
    const ClipRect viewClip = shown.width < w
                                  ? ClipRect{static_cast<int>(shown.x), 0, static_cast<int>(shown.width),
                                             static_cast<int>(shown.height)}
                                  : ClipRect{};
    list_.SetClip(viewClip);
    // Background canvases, then the world, then the interface over it.
    for (const CanvasItem& item : canvases_) {
        if (item.canvas->behindWorld) {
            DrawUI(item.canvas->object(), screen, 1);
        }
    }
    // Stays opaque black without a camera; with one, the background's alpha is ignored and set to
    // 1.
    clear_ = {0, 0, 0, 255};
    if (camera != nullptr) {
        const Color& c = camera->backgroundColor;
        clear_ = ToRgba8(c.r, c.g, c.b, 1);
        // World units to screen pixels about the view's centre, then y turned downwards.
        const float pixelsPerUnit = shown.height * 0.5f / camera->orthographicSize;
        AffineMatrix view = AffineMatrix::Identity();
        // orthographicSize is half the view's height in world units: a view 720 pixels high with a
        // size of 5 gives 72 pixels per unit.
        view.m[0][0] = pixelsPerUnit;
        view.m[0][3] = shown.x + shown.width * 0.5f;
        view.m[1][1] = -pixelsPerUnit;
        // The view's centre measured from the top, because shown.y counts from the bottom.
        view.m[1][3] = h - shown.y - shown.height * 0.5f;
        // Goes through the camera's own space first, so moving or turning the camera's object
        // moves or turns the world the other way.
        worldToPixels_ = view * camera->object().worldToLocal();

        // Layer outranks order, and order outranks the place in the tree; later items cover
        // earlier ones.
        std::sort(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) {
            if (a.layer != b.layer) {
                return a.layer < b.layer;
            }
            if (a.order != b.order) {
                return a.order < b.order;
            }
            return a.sequence < b.sequence;
        });
        for (const WorldItem& item : world_) {
            // kind is what allows the casts below: Collect stores it together with a component of
            // exactly that type.
            switch (item.kind) {
            case WorldKind::Sprite:
                DrawSprite(*static_cast<const SpriteRenderer*>(item.component));
                break;
            case WorldKind::Text:
                DrawTextMesh(*static_cast<const TextMesh*>(item.component));
                break;
            case WorldKind::Batch:
                DrawBatch(*static_cast<const SpriteBatch*>(item.component));
                break;
            }
        }
    }
    // The interface may use the whole output, also beside a narrower view.
    list_.SetClip({});

    // The boundary must be taken after the last world item and before the first interface quad,
    // since a device uses it to tell the chart's batches from the rest.
    frame_.chartEnd = list_.Cut();
    for (const CanvasItem& item : canvases_) {
        if (!item.canvas->behindWorld) {
            DrawUI(item.canvas->object(), screen, 1);
        }
    }
    frame_.hudEnd = list_.Cut();
    // Drawn after hudEnd is taken, so the list lies over every canvas and stays out of the
    // effects.
    if (const ui::Dropdown* open = engine.ui().expanded()) {
        // The event system may still name a drop-down whose object has been switched off or is
        // being destroyed.
        if (open->object().activeInHierarchy() && !open->object().IsDestroying()) {
            DrawDropdownList(*open);
        }
    }
    // It gets this renderer itself, so what it draws lands in the same list, above the drop-down
    // list.
    if (overlay != nullptr) {
        overlay->Paint(*this, Time::realtimeSinceStartup());
    }
    if (const ImDrawData* passes = OverlayPasses::Build(width_, height_)) {
        list_.Cut();
        overlayPainter_.Paint(*passes, list_);
    }
    frame_.list = &list_;
    frame_.width = width_;
    frame_.height = height_;
    // The clear colour is no quad in the list, so darkening the list cannot reach it and the dim
    // is applied here. Adding 127 rounds to nearest: 200 with 128 kept gives 100.
    const auto kept = [this](uint8_t v) { return static_cast<uint8_t>((v * clearKept_ + 127) / 255); };
    frame_.clear = {kept(clear_.r), kept(clear_.g), kept(clear_.b), clear_.a};
    frame_.effects = {};
    frame_.effectTime = 0;
    if (effects_ != nullptr) {
        // Views the component's own effects without copying them, so they must stay as they are
        // until the device has drawn the frame.
        frame_.effects = effects_->effects;
        frame_.effectTime = effects_->time;
    }
}

// Goes depth first, parents before children, so on ties a child is drawn over its parent. An
// object that is inactive or being destroyed hides its whole subtree.
void SceneRenderer::Collect(const SceneObject& object) {
    if (!object.activeSelf() || object.IsDestroying()) {
        return;
    }
    for (const auto& owned : object.components()) {
        const Component* component = owned.get();
        // Compares exact types, so a class derived from one of these is passed over until it gets
        // a branch of its own.
        const std::type_info& type = typeid(*component);
        if (type == typeid(SpriteRenderer)) {
            const auto* sprite = static_cast<const SpriteRenderer*>(component);
            // Made with the first frame its object is in the scene, seen yet or not.
            if (sprite->frames) {
                textures_.Prepare(*sprite->frames);
            }
            // The sprite is checked here because DrawSprite dereferences it without asking again.
            if (sprite->enabled() && sprite->sprite && sprite->color.a > 0) {
                world_.push_back(
                    {sprite->sortingLayer, sprite->sortingOrder, sequence_++, sprite, WorldKind::Sprite});
            }
        } else if (type == typeid(TextMesh)) {
            const auto* text = static_cast<const TextMesh*>(component);
            if (text->enabled() && !text->text.empty() && text->color.a > 0) {
                world_.push_back(
                    {text->sortingLayer, text->sortingOrder, sequence_++, text, WorldKind::Text});
            }
        } else if (type == typeid(SpriteBatch)) {
            const auto* batch = static_cast<const SpriteBatch*>(component);
            // DrawBatch calls fill unchecked, so a batch without one must not get into world_.
            if (batch->enabled() && batch->fill) {
                world_.push_back(
                    {batch->sortingLayer, batch->sortingOrder, sequence_++, batch, WorldKind::Batch});
            }
        } else if (type == typeid(Camera)) {
            const auto* camera = static_cast<const Camera*>(component);
            // The first enabled main camera in tree order wins; later ones are ignored.
            if (camera_ == nullptr && camera->enabled() && camera->isMain) {
                camera_ = camera;
            }
        } else if (type == typeid(ScreenEffects)) {
            const auto* effects = static_cast<const ScreenEffects*>(component);
            // An empty effect list does not claim the place, so a later component with effects can
            // still take it.
            if (effects_ == nullptr && !effects->effects.empty()) {
                effects_ = effects;
            }
        } else if (type == typeid(ui::Canvas)) {
            const auto* canvas = static_cast<const ui::Canvas*>(component);
            if (canvas->enabled()) {
                // As the walk ends here, a canvas nested below is drawn as part of this one and
                // its own sortingOrder has no say. Below a disabled canvas the walk goes on and
                // may find others.
                canvases_.push_back({canvas->sortingOrder, sequence_++, canvas});
                // Everything under a canvas is its UI.
                return;
            }
        }
    }
    for (const SceneObject* child : object.children()) {
        Collect(*child);
    }
}

// r is in the space that toPixels starts from, with y upwards; v0 belongs to its upper edge and v1
// to its lower, matching texture rows that count from the top.
void SceneRenderer::Quad(const TextureRef& texture, const AffineMatrix& toPixels, const Rect& r, float u0,
                         float v0, float u1, float v1, Rgba8 color) {
    const Vector2 corners[4] = {Apply(toPixels, r.x, r.y + r.height),
                                Apply(toPixels, r.x + r.width, r.y + r.height),
                                Apply(toPixels, r.x + r.width, r.y), Apply(toPixels, r.x, r.y)};
    if (Outside(corners, width_, height_)) {
        return;
    }
    // A dim over the whole output: everything before it darkened instead of one more screen filled.
    if (color.r == 0 && color.g == 0 && color.b == 0 && textures_.TexelsOf(texture) == Texels::White &&
        Covers(corners, width_, height_) && list_.Darken(color.a)) {
        // Reached only when the list accepted the dim; otherwise it is drawn as an ordinary quad.
        // Dims multiply: two of alpha 128 leave 127, then 63, of 255.
        clearKept_ = (clearKept_ * (255 - color.a) + 127) / 255;
        return;
    }
    const Vector2 uv[4] = {texture.At(u0, v0), texture.At(u1, v0), texture.At(u1, v1), texture.At(u0, v1)};
    if (splitSlanted_) {
        AddSplit(texture.id, corners, uv, color);
    } else {
        list_.AddQuad(texture.id, corners, uv, color, textures_.TexelsOf(texture));
    }
}

void SceneRenderer::AddSplit(TextureId texture, const Vector2 (&p)[4], const Vector2 (&uv)[4], Rgba8 color) {
    // SDL's software rasteriser visits every pixel of a triangle's bounding box, which for a long
    // thin slanted quad (a turned judgement line) is most of the screen. Cut into pieces along its
    // length, the boxes hug the quad.
    const auto length = [](Vector2 a, Vector2 b) { return std::hypot(b.x - a.x, b.y - a.y); };
    const float across = length(p[0], p[1]);
    const float down = length(p[1], p[2]);
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vector2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    // The part of the bounding box that lies on the output. It cannot turn negative, because Quad
    // has already dropped quads wholly beyond one edge.
    const float box = (std::min(maxX, static_cast<float>(width_)) - std::max(minX, 0.0f)) *
                      (std::min(maxY, static_cast<float>(height_)) - std::max(minY, 0.0f));
    const float area = across * down;
    // Splitting pays only when the box is far larger than the quad. A line of 2000 by 4 across a
    // 1280 by 720 output may have a box near 921600 against a limit of 97536 and is split; a box
    // of up to 256 by 256 never is.
    if (box <= 4 * area + 65536) {
        list_.AddQuad(texture, p, uv, color);
        return;
    }
    // Pieces about four times as long as the quad is thin (at least 64 pixels); those off
    // screen are dropped.
    const float longSide = std::max(across, down);
    const float shortSide = std::min(across, down);
    // For 2000 by 4 the piece length is 64, and 31.25 rounds up to 32 pieces. The cap of 512
    // bounds the quads one call can add.
    const int pieces =
        static_cast<int>(std::min(512.0f, std::ceil(longSide / std::max(64.0f, 4 * shortSide))));
    const auto lerp = [](Vector2 a, Vector2 b, float t) {
        return Vector2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    };
    // Pieces run along the longer pair of sides: 0-1 and 3-2, or 1-2 and 0-3.
    const bool alongTop = across >= down;
    for (int i = 0; i < pieces; ++i) {
        // The end of one piece and the start of the next come from the same division, so their
        // shared edge is identical and leaves no gap.
        const float t0 = static_cast<float>(i) / static_cast<float>(pieces);
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(pieces);
        Vector2 q[4];
        Vector2 w[4];
        if (alongTop) {
            q[0] = lerp(p[0], p[1], t0), q[1] = lerp(p[0], p[1], t1), q[2] = lerp(p[3], p[2], t1),
            q[3] = lerp(p[3], p[2], t0);
            w[0] = lerp(uv[0], uv[1], t0), w[1] = lerp(uv[0], uv[1], t1), w[2] = lerp(uv[3], uv[2], t1),
            w[3] = lerp(uv[3], uv[2], t0);
        } else {
            // Corner 0 stays the one nearest the quad's own corner 0, so each piece keeps the
            // winding and texture direction of the whole.
            q[0] = lerp(p[0], p[3], t0), q[1] = lerp(p[1], p[2], t0), q[2] = lerp(p[1], p[2], t1),
            q[3] = lerp(p[0], p[3], t1);
            w[0] = lerp(uv[0], uv[3], t0), w[1] = lerp(uv[1], uv[2], t0), w[2] = lerp(uv[1], uv[2], t1),
            w[3] = lerp(uv[0], uv[3], t1);
        }
        if (!Outside(q, width_, height_)) {
            list_.AddQuad(texture, q, w, color);
        }
    }
}

// Needs worldToPixels_, which Build sets only when there is a camera; without one no world item is
// drawn.
void SceneRenderer::DrawSprite(const SpriteRenderer& renderer) {
    DrawSpriteAt(*renderer.sprite, worldToPixels_ * renderer.object().localToWorld(),
                 Tint(renderer.color, 1));
}

void SceneRenderer::DrawBatch(const SpriteBatch& batch) {
    // The vector is a member so that its storage serves batch after batch; it is emptied first, or
    // the last batch's items could be drawn again.
    batchItems_.clear();
    batch.fill(batchItems_);
    const AffineMatrix toPixels = worldToPixels_ * batch.object().localToWorld();
    for (const SpriteBatch::Item& item : batchItems_) {
        if (item.sprite != nullptr && item.color.a > 0) {
            // Placements are relative to the batch's object, so moving that object moves all its
            // items.
            DrawSpriteAt(*item.sprite, toPixels * item.placement, Tint(item.color, 1));
        }
    }
}

void SceneRenderer::DrawSpriteAt(const Sprite& sprite, const AffineMatrix& toPixels, Rgba8 color) {
    if (!sprite.texture || sprite.pixelsPerUnit <= 0) {
        return;
    }
    const TextureRef texture = textures_.Get(sprite.texture);
    if (!texture) {
        return;
    }
    const Vector2 size = sprite.size();
    // Puts the pivot on the object's origin: a size of 2 by 1 with pivot 0.5, 0.5 gives a
    // rectangle from -1, -0.5 to 1, 0.5.
    const Rect local{-sprite.pivot.x * size.x, -sprite.pivot.y * size.y, size.x, size.y};
    const auto tw = static_cast<float>(sprite.texture->width);
    const auto th = static_cast<float>(sprite.texture->height);
    // Texels become fractions of the texture: a region 64 wide at x 128 of a 256 wide texture runs
    // from u 0.5 to 0.75.
    Quad(texture, toPixels, local, sprite.rect.x / tw, sprite.rect.y / th,
         (sprite.rect.x + sprite.rect.width) / tw, (sprite.rect.y + sprite.rect.height) / th, color);
}

void SceneRenderer::DrawTextMesh(const TextMesh& text) {
    TextBlock block;
    block.text = text.text;
    // The size in the object's own units: a font size of 40 with a characterSize of 0.1 makes text
    // 4 units high, which the matrix then scales.
    block.fontSize = static_cast<float>(text.fontSize) * text.characterSize;
    block.alignment = text.anchor;
    block.color = Tint(text.color, 1);
    painter_.Paint(list_, block, worldToPixels_ * text.object().localToWorld());
}

// Lays out and draws an object, then its children inside its layout. alpha is passed by value, so
// a group fades its own object and everything below it but not its siblings.
void SceneRenderer::DrawUI(const SceneObject& object, const ui::UILayout& parent, float alpha) {
    if (!object.activeSelf() || object.IsDestroying()) {
        return;
    }
    const ui::UILayout layout = ui::LayoutOf(object, parent);
    // Groups are gathered in a pass of their own, so one listed after an image still fades it.
    // They multiply: 0.5 inside 0.5 leaves 0.25.
    for (const auto& owned : object.components()) {
        const auto& component = *owned;
        if (typeid(component) == typeid(ui::CanvasGroup)) {
            alpha *= static_cast<const ui::CanvasGroup&>(component).alpha;
        }
    }
    // Children can only be fainter or equally faint for group alphas up to 1, so the whole subtree
    // is skipped.
    if (alpha <= 0) {
        return;
    }
    const AffineMatrix toPixels = screenToPixels_ * layout.toScreen;
    for (const auto& owned : object.components()) {
        const Component* component = owned.get();
        const std::type_info& type = typeid(*component);
        if (type == typeid(ui::Image)) {
            const auto* image = static_cast<const ui::Image*>(component);
            if (image->enabled()) {
                DrawImage(*image, layout, toPixels, alpha);
            }
        } else if (type == typeid(ui::RawImage)) {
            const auto* image = static_cast<const ui::RawImage*>(component);
            if (image->enabled()) {
                DrawRawImage(*image, layout, toPixels, alpha);
            }
        } else if (type == typeid(ui::Text)) {
            const auto* text = static_cast<const ui::Text*>(component);
            if (text->enabled()) {
                DrawText(*text, layout, toPixels, alpha);
            }
        }
    }
    // Children come after the object's own pictures and so lie over them, each later child over
    // the earlier ones.
    for (const SceneObject* child : object.children()) {
        DrawUI(*child, layout, alpha);
    }
}

// Keeps the corners at border size and stretches the edges and the middle. The caller must have
// checked sprite.texture, which is dereferenced at once.
void SceneRenderer::DrawSliced(const TextureRef& texture, const Sprite& sprite, const AffineMatrix& toPixels,
                               const Rect& r, Rgba8 color) {
    const auto tw = static_cast<float>(sprite.texture->width);
    const auto th = static_cast<float>(sprite.texture->height);
    const SpriteBorder& b = sprite.border;
    // Borders wider than the rectangle shrink together, so the corners meet instead of crossing.
    const float fitX =
        b.left + b.right > r.width && b.left + b.right > 0 ? r.width / (b.left + b.right) : 1.0f;
    // Borders of 30 and 30 in a height of 40 scale by 2/3 and become 20 each, leaving no middle
    // row.
    const float fitY =
        b.top + b.bottom > r.height && b.top + b.bottom > 0 ? r.height / (b.top + b.bottom) : 1.0f;
    // Border texels count as layout units one to one, so a border of 12 texels is 12 units wide
    // whatever the rectangle's size.
    const float xs[4] = {r.x, r.x + b.left * fitX, r.x + r.width - b.right * fitX, r.x + r.width};
    const float ys[4] = {r.y, r.y + b.bottom * fitY, r.y + r.height - b.top * fitY, r.y + r.height};
    const Rect& s = sprite.rect;
    // Not scaled by the fit: a shrunken border still shows its whole part of the texture.
    const float us[4] = {s.x / tw, (s.x + b.left) / tw, (s.x + s.width - b.right) / tw, (s.x + s.width) / tw};
    // Texture rows count from the top, the rectangle's y from the bottom.
    const float vs[4] = {(s.y + s.height) / th, (s.y + s.height - b.bottom) / th, (s.y + b.top) / th,
                         s.y / th};
    // Unturned, the nine parts meet on whole pixels: edges shared at fractions of a pixel leave
    // hairline gaps in the software rasteriser.
    if (toPixels.m[0][1] == 0 && toPixels.m[1][0] == 0) {
        float px[4];
        float py[4];
        // Each edge is rounded once and then used by the parts on both sides of it, so neighbours
        // cannot round apart.
        for (int i = 0; i < 4; ++i) {
            px[i] = std::round(Apply(toPixels, xs[i], 0).x);
            py[i] = std::round(Apply(toPixels, 0, ys[i]).y);
        }
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // A part without width or height is left out, such as the side of a zero border or
                // a middle squeezed away by rounding.
                if (px[column] == px[column + 1] || py[row] == py[row + 1]) {
                    continue;
                }
                const Vector2 corners[4] = {{px[column], py[row + 1]},
                                            {px[column + 1], py[row + 1]},
                                            {px[column + 1], py[row]},
                                            {px[column], py[row]}};
                if (Outside(corners, width_, height_)) {
                    continue;
                }
                const Vector2 uv[4] = {texture.At(us[column], vs[row + 1]),
                                       texture.At(us[column + 1], vs[row + 1]),
                                       texture.At(us[column + 1], vs[row]), texture.At(us[column], vs[row])};
                // Added directly, not through Quad: the corners are already pixels, and upright
                // parts fill their bounding boxes, so splitting would gain nothing.
                list_.AddQuad(texture.id, corners, uv, color, textures_.TexelsOf(texture));
            }
        }
        return;
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect part{xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]};
            if (part.width <= 0 || part.height <= 0) {
                continue;
            }
            Quad(texture, toPixels, part, us[column], vs[row + 1], us[column + 1], vs[row], color);
        }
    }
}

void SceneRenderer::DrawImage(const ui::Image& image, const ui::UILayout& layout,
                              const AffineMatrix& toPixels, float alpha) {
    if (image.color.a * alpha <= 0) {
        return;
    }
    Rect r = layout.rect;
    // An image without a sprite is a plain rectangle in its own colour.
    TextureRef texture = textures_.White();
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (image.sprite && image.sprite->texture) {
        const Sprite& sprite = *image.sprite;
        texture = textures_.Get(sprite.texture);
        const auto tw = static_cast<float>(sprite.texture->width);
        const auto th = static_cast<float>(sprite.texture->height);
        u0 = sprite.rect.x / tw;
        v0 = sprite.rect.y / th;
        u1 = (sprite.rect.x + sprite.rect.width) / tw;
        v1 = (sprite.rect.y + sprite.rect.height) / th;
        if (image.preserveAspect && sprite.rect.width > 0 && sprite.rect.height > 0 && r.width > 0 &&
            r.height > 0) {
            const float aspect = sprite.rect.width / sprite.rect.height;
            if (r.width / r.height > aspect) {
                const float w = r.height * aspect;
                // The rectangle is relative to its pivot, so -r.x / r.width is the pivot's
                // fraction, and the spare width is shared out by it. A rectangle at -100, 200 wide
                // and fitted to 100, moves to -50. The old width is needed here, so r.width
                // changes afterwards.
                r.x += (r.width - w) * (-r.x / r.width);
                r.width = w;
            } else {
                const float h = r.width / aspect;
                r.y += (r.height - h) * (-r.y / r.height);
                r.height = h;
            }
        }
    }
    if (!texture) {
        return;
    }
    const Rgba8 color = Tint(image.color, alpha);
    // Comes after the aspect fit, so the slices fill the fitted rectangle.
    if (image.type == ui::ImageType::Sliced && image.sprite && image.sprite->texture) {
        DrawSliced(texture, *image.sprite, toPixels, r, color);
        return;
    }
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    // A full fill is an ordinary rectangle and needs no fan.
    if (image.type != ui::ImageType::Filled || fill >= 1) {
        Quad(texture, toPixels, r, u0, v0, u1, v1, color);
        return;
    }
    if (fill <= 0) {
        return;
    }
    switch (image.fillMethod) {
    case ui::FillMethod::Horizontal:
        // Rectangle and texture are cut by the same share, so the picture is uncovered from the
        // left, not squeezed.
        Quad(texture, toPixels, {r.x, r.y, r.width * fill, r.height}, u0, v0, u0 + (u1 - u0) * fill, v1,
             color);
        return;
    case ui::FillMethod::Vertical:
        // Uncovered from the bottom: with v from 0 to 1 and a fill of 0.25, the upper edge samples
        // v 0.75.
        Quad(texture, toPixels, {r.x, r.y, r.width, r.height * fill}, u0, v1 - (v1 - v0) * fill, u1, v1,
             color);
        return;
    case ui::FillMethod::Radial360:
        break;
    }
    // The sector from the top, as a fan round the centre through the corners it passes.
    const float halfW = r.width / 2;
    const float halfH = r.height / 2;
    const float cx = r.x + halfW;
    const float cy = r.y + halfH;
    if (halfW <= 0 || halfH <= 0) {
        return;
    }
    // Angles count from the top; the sign mirrors x, so one set of angles serves both directions.
    const float side = image.fillClockwise ? 1.0f : -1.0f;
    // Follows a ray from the centre to whichever side it meets first. Near an axis one component
    // is almost zero, and infinity stands in for that division. At angle 0 the result is the
    // middle of the top edge.
    const auto boundary = [&](float angle) {
        const float dx = std::sin(angle) * side;
        const float dy = std::cos(angle);
        const float tx = std::abs(dx) > 1e-6f ? halfW / std::abs(dx) : INFINITY;
        const float ty = std::abs(dy) > 1e-6f ? halfH / std::abs(dy) : INFINITY;
        const float t = std::min(tx, ty);
        return Vector2{cx + dx * t, cy + dy * t};
    };
    const float end = fill * 2 * std::numbers::pi_v<float>;
    // The angle from straight up to the first corner, 45 degrees in a square; the other three
    // follow by symmetry.
    const float corner = std::atan2(halfW, halfH);
    const float corners[4] = {corner, std::numbers::pi_v<float> - corner, std::numbers::pi_v<float> + corner,
                              2 * std::numbers::pi_v<float> - corner};
    // Room for the most a fan can need: centre, start, four corners and end.
    Vector2 local[7];
    int count = 0;
    local[count++] = {cx, cy};
    local[count++] = boundary(0);
    for (const float a : corners) {
        // Only corners strictly before the end are added, so one at the end angle itself is not
        // doubled. In a square, a fill of 0.5 ends at 180 degrees, passes the corners at 45 and
        // 135, and gives five points.
        if (a < end) {
            local[count++] = boundary(a);
        }
    }
    local[count++] = boundary(end);
    Vector2 points[7];
    Vector2 uv[7];
    for (int i = 0; i < count; ++i) {
        const float fx = (local[i].x - r.x) / r.width;
        const float fy = (local[i].y - r.y) / r.height;
        points[i] = Apply(toPixels, local[i].x, local[i].y);
        // fy grows upwards while texture rows grow downwards, so the bottom takes v1 and the top
        // v0.
        uv[i] = texture.At(u0 + (u1 - u0) * fx, v1 + (v0 - v1) * fy);
    }
    list_.AddFan(texture.id, points, uv, count, color);
}

void SceneRenderer::DrawRawImage(const ui::RawImage& image, const ui::UILayout& layout,
                                 const AffineMatrix& toPixels, float alpha) {
    if (image.color.a * alpha <= 0) {
        return;
    }
    // A working image (a blur in progress) or a changing picture (a video) before the picture.
    TextureRef texture;
    if (image.workingImage) {
        texture = textures_.Get(*image.workingImage);
    } else if (image.stream) {
        texture = textures_.Get(*image.stream);
    } else {
        texture = image.texture ? textures_.Get(image.texture) : textures_.White();
    }
    if (!texture) {
        return;
    }
    // uvRect counts y from the bottom, hence the turn: y 0 with height 0.5 becomes v 0.5 to 1, the
    // lower half of the picture.
    const Rect& uv = image.uvRect;
    Quad(texture, toPixels, layout.rect, uv.x, 1 - (uv.y + uv.height), uv.x + uv.width, 1 - uv.y,
         Tint(image.color, alpha));
}

void SceneRenderer::DrawText(const ui::Text& text, const ui::UILayout& layout, const AffineMatrix& toPixels,
                             float alpha) {
    TextBlock block;
    block.text = text.text;
    block.fontSize = static_cast<float>(text.fontSize);
    block.box = layout.rect;
    block.alignment = text.alignment;
    block.wrap = !text.ellipsis;
    block.ellipsis = text.ellipsis;
    block.richText = text.richText;
    block.color = Tint(text.color, alpha);
    // Caret and selection are positions in the edit's own string, so they are used only while the
    // text shown is that same string.
    const bool focused = &text == focusedText_ && focusedEdit_ != nullptr && focusedEdit_->text == text.text;
    if (focused) {
        block.caretAt = focusedEdit_->caret;
        block.selectionBegin = focusedEdit_->selectionBegin();
        block.selectionEnd = focusedEdit_->selectionEnd();
    }
    painter_.Paint(list_, block, toPixels);
    // Read right after Paint, which records the caret of the block it has just drawn; painting
    // another block in between could replace it.
    if (!focused || !painter_.caret().found) {
        return;
    }
    const TextPainter::Caret& caret = painter_.caret();
    // The focused input field's selection, over its text, and its caret, blinking twice a second.
    if (caret.selection) {
        Rgba8 shade = block.color;
        // 30 per cent of the text's alpha, so the letters show through: 255 becomes 76.
        shade.a = static_cast<uint8_t>(static_cast<float>(shade.a) * 0.3f);
        Quad(textures_.White(), toPixels,
             {caret.selectionLeft, caret.top - caret.height, caret.selectionRight - caret.selectionLeft,
              caret.height},
             0, 0, 1, 1, shade);
    }
    if (caretOn_) {
        const float width = std::max(2.0f, caret.height * 0.06f);
        Quad(textures_.White(), toPixels, {caret.x, caret.top - caret.height, width, caret.height}, 0, 0, 1,
             1, block.color);
    }
}

// Draws one row per option, hanging below the drop-down's own rectangle and as large as it.
void SceneRenderer::DrawDropdownList(const ui::Dropdown& dropdown) {
    const ui::UILayout layout = ui::LayoutOf(dropdown.object());
    const Rect& r = layout.rect;
    if (r.height <= 0) {
        return;
    }
    const AffineMatrix toPixels = screenToPixels_ * layout.toScreen;
    const ui::Text* caption = dropdown.captionText.get();
    // Rows follow the caption's font size, or 28 when there is no caption.
    const float fontSize = caption != nullptr ? static_cast<float>(caption->fontSize) : 28.0f;
    const auto& options = dropdown.options();
    for (size_t i = 0; i < options.size(); ++i) {
        // y grows upwards, so each row goes one height lower: for a rectangle at y 300 and 40
        // high, the first two rows start at 260 and 220.
        const Rect row{r.x, r.y - static_cast<float>(i + 1) * r.height, r.width, r.height};
        const bool selected = static_cast<int>(i) == dropdown.value();
        const Rgba8 background = selected ? ToRgba8(0.82f, 0.88f, 1, 1) : ToRgba8(0.97f, 0.97f, 0.97f, 1);
        Quad(textures_.White(), toPixels, row, 0, 0, 1, 1, background);
        // A hairline between rows.
        Quad(textures_.White(), toPixels, {row.x, row.y, row.width, std::max(1.0f, r.height * 0.02f)}, 0, 0,
             1, 1, ToRgba8(0.75f, 0.75f, 0.75f, 1));
        TextBlock block;
        block.text = options[i].text;
        block.fontSize = fontSize;
        const float padding = fontSize * 0.5f;
        // Half a font size is kept free on either side, so the width loses twice the padding.
        block.box = {row.x + padding, row.y, row.width - 2 * padding, row.height};
        block.alignment = TextAnchor::MiddleLeft;
        block.color = ToRgba8(0.1f, 0.1f, 0.12f, 1);
        painter_.Paint(list_, block, toPixels);
    }
}

// Takes screen coordinates with y upwards, and depends on the matrix Build has set for the current
// output size.
void SceneRenderer::Box(const Rect& box, Rgba8 color) {
    Quad(textures_.White(), screenToPixels_, box, 0, 0, 1, 1, color);
}

// Measures at one pixel per unit, the scale at which Text draws, because screenToPixels_ only
// turns y round.
Vector2 SceneRenderer::Measure(const TextBlock& block) {
    return painter_.Measure(block, 1);
}

void SceneRenderer::Text(const TextBlock& block) {
    painter_.Paint(list_, block, screenToPixels_);
}

// Called once all text of the frame is painted, since painting is what asks the atlas for glyphs.
// The returned list belongs to the renderer and is emptied by the next Build.
const DrawList& SceneRenderer::FinishFrame() {
    atlas_.Flush();
    return list_;
}

// frame_ points to list_ instead of copying it, so the device must be given the frame before
// another Build starts.
void SceneRenderer::Submit() {
    FinishFrame();
    device_.Draw(frame_);
}

} // namespace tovi
