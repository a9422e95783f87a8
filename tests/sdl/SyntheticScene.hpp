// A small scene with one of everything the renderer draws: overlapping coloured sprites whose
// sorting layers and orders differ from their creation order, a rotated thin line, a sprite cut
// from the top half of a two-colour picture, a rotated world text, and a UI canvas with texts,
// a horizontal and a radial fill, a button and a half-transparent group. Positions are chosen so
// tests can probe single pixels; see the probes in DrawingTest.
#pragma once

#include "engine/Camera.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

#include <memory>

namespace tovi::testing {

inline std::shared_ptr<const Image> SolidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b,
                                               uint8_t a = 255) {
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < image->pixels.size(); i += 4) {
        image->pixels[i] = r;
        image->pixels[i + 1] = g;
        image->pixels[i + 2] = b;
        image->pixels[i + 3] = a;
    }
    return image;
}

inline SpriteRenderer& AddSprite(const char* name, std::shared_ptr<const Sprite> sprite, Color color,
                                 Vector3 at, float scale, int layer = 0, int order = 0) {
    SceneObject& object = SceneObject::Create(name);
    object.SetLocalPosition(at);
    object.SetLocalScale({scale, scale, 1});
    auto& renderer = object.AddComponent<SpriteRenderer>();
    renderer.sprite = std::move(sprite);
    renderer.color = color;
    renderer.sortingLayer = layer;
    renderer.sortingOrder = order;
    return renderer;
}

inline SceneObject& AddUI(const char* name, SceneObject& parent, Vector2 size, Vector2 at) {
    SceneObject& object = SceneObject::Create(name, &parent);
    object.AddComponent<ui::RectTransform>().SetCentered(size, at);
    return object;
}

// Background colour of the scene's camera.
inline constexpr Color kBackground{0.08f, 0.09f, 0.14f, 1};

inline void BuildSyntheticScene() {
    SceneObject::Create("Main Camera").AddComponent<Camera>().backgroundColor = kBackground;

    // A 100 x 100 white square is one unit wide.
    const auto square = Sprite::FromImage(SolidImage(100, 100, 255, 255, 255));
    // Created in an order that differs from the drawing order: blue, red, green; the yellow
    // square sits on a higher layer with a low order.
    AddSprite("Blue", square, {0.15f, 0.35f, 0.95f, 1}, {-4.4f, 0.8f, 0}, 1.5f, 0, 1);
    AddSprite("Yellow", square, {1, 0.9f, 0.1f, 1}, {-4.8f, 1.1f, 0}, 0.4f, 1, -5);
    AddSprite("Red", square, {0.95f, 0.15f, 0.15f, 1}, {-6, 2, 0}, 1.5f, 0, 0);
    AddSprite("Green", square, {0.2f, 0.85f, 0.3f, 1}, {-5.2f, 1.4f, 0}, 1.5f, 0, 2);

    // A judgement line: one white pixel stretched, turned 20 degrees, gold.
    const auto pixel = Sprite::FromImage(SolidImage(1, 1, 255, 255, 255));
    SpriteRenderer& line = AddSprite("Line", pixel, {1, 0.85f, 0.4f, 1}, {2, -1.5f, 0}, 1);
    line.object().SetLocalScale({700, 10, 1});
    line.object().SetLocalRotation(20);
    // Half-transparent white over part of the line.
    AddSprite("Veil", square, {1, 1, 1, 0.5f}, {3.5f, -1.0f, 0}, 1.2f, 0, 5);

    // The top row of a 2 x 2 picture (magenta above cyan) as a one-unit sprite.
    auto bands = std::make_shared<Image>(*SolidImage(2, 2, 0, 255, 255));
    for (size_t i = 0; i < 8; i += 4) {
        bands->pixels[i] = 255;
        bands->pixels[i + 1] = 0;
    }
    auto top = std::make_shared<Sprite>();
    top->texture = bands;
    top->rect = {0, 0, 2, 1};
    top->pixelsPerUnit = 2;
    AddSprite("Magenta", top, {1, 1, 1, 1}, {6, 3, 0}, 1);

    SceneObject& label = SceneObject::Create("Line Label");
    label.SetLocalPosition({2.5f, 1, 0});
    label.SetLocalRotation(10);
    auto& text = label.AddComponent<TextMesh>();
    text.text = "Line 3 判定线";
    text.fontSize = 40;
    text.characterSize = 0.02f;
    text.color = {0.9f, 0.95f, 1, 1};

    SceneObject& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<ui::Canvas>();

    SceneObject& score = SceneObject::Create("Score", &canvas);
    auto& scoreRect = score.AddComponent<ui::RectTransform>();
    scoreRect.anchorMin = scoreRect.anchorMax = scoreRect.pivot = {1, 1};
    scoreRect.sizeDelta = {520, 90};
    scoreRect.SetAnchoredPosition({-40, -30});
    auto& scoreText = score.AddComponent<ui::Text>();
    scoreText.text = "0964000";
    scoreText.fontSize = 64;
    scoreText.alignment = TextAnchor::UpperRight;

    SceneObject& title = SceneObject::Create("Title", &canvas);
    auto& titleRect = title.AddComponent<ui::RectTransform>();
    titleRect.anchorMin = titleRect.anchorMax = titleRect.pivot = {0, 0};
    titleRect.sizeDelta = {900, 60};
    titleRect.SetAnchoredPosition({40, 30});
    auto& titleText = title.AddComponent<ui::Text>();
    titleText.text = "Synthetic 合成曲  IN  Lv.12";
    titleText.fontSize = 40;
    titleText.alignment = TextAnchor::LowerLeft;

    SceneObject& progress = SceneObject::Create("Progress", &canvas);
    auto& progressRect = progress.AddComponent<ui::RectTransform>();
    progressRect.anchorMin = {0, 1};
    progressRect.anchorMax = {1, 1};
    progressRect.pivot = {0.5f, 1};
    progressRect.sizeDelta = {0, 12};
    auto& bar = progress.AddComponent<ui::Image>();
    bar.type = ui::ImageType::Filled;
    bar.fillAmount = 0.4f;

    SceneObject& ring = AddUI("Ring", canvas, {160, 160}, {-700, -300});
    auto& ringImage = ring.AddComponent<ui::Image>();
    ringImage.type = ui::ImageType::Filled;
    ringImage.fillMethod = ui::FillMethod::Radial360;
    ringImage.fillAmount = 0.3f;
    ringImage.color = {1, 0.55f, 0.1f, 1};

    SceneObject& button = AddUI("Continue", canvas, {360, 110}, {0, -300});
    button.AddComponent<ui::Image>().color = {0.2f, 0.5f, 0.9f, 1};
    button.AddComponent<ui::Button>();
    SceneObject& caption = SceneObject::Create("Text", &button);
    caption.AddComponent<ui::RectTransform>().StretchToParent();
    auto& captionText = caption.AddComponent<ui::Text>();
    captionText.text = "继续 Continue";
    captionText.fontSize = 40;

    SceneObject& panel = AddUI("Panel", canvas, {300, 200}, {560, -250});
    panel.AddComponent<ui::CanvasGroup>().alpha = 0.5f;
    panel.AddComponent<ui::Image>();
    SceneObject& note = SceneObject::Create("Note", &panel);
    note.AddComponent<ui::RectTransform>().StretchToParent();
    auto& noteText = note.AddComponent<ui::Text>();
    noteText.text = "半透明 half";
    noteText.fontSize = 36;
    noteText.color = {0, 0, 0, 1};
}

} // namespace tovi::testing
