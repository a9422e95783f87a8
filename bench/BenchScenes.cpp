/*
 * Builds scenes that change every frame, so a drawing benchmark never measures a still picture.
 * The builders create objects and attach the two behaviours, whose Update methods then turn the
 * lines and rewrite the score from the engine's time and frame count. The builders take the look
 * and the canvas from the caller.
 */
#include "BenchScenes.hpp"

#include "engine/Camera.hpp"
#include "engine/Image.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

#include <cmath>
#include <cstdio>

namespace tovi::bench {

void Sway::Update() {
    // The phase is in radians, so lines with different phases are out of step: at time 0, phase 0
    // gives no turn, and phase 1 with 20 degrees gives about 16.8.
    object().SetLocalRotation(std::sin(static_cast<float>(Time::time()) + phase) * degrees);
}

void ScoreTicker::Update() {
    // Frame 100 shows 0003700. The remainder stays below 1000000, so the text is always seven
    // digits and fits the buffer.
    std::snprintf(digits, sizeof digits, "%07ld", Time::frameCount() * 37 % 1000000);
    text->text.assign(digits);
}

std::shared_ptr<const Sprite> SolidSprite(int width, int height) {
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    return Sprite::FromImage(image);
}

void AddCamera() {
    SceneObject::Create("Main Camera").AddComponent<Camera>();
}

void AddTickingScore(SceneObject& canvas) {
    SceneObject& score = SceneObject::Create("Score", &canvas);
    score.AddComponent<ui::RectTransform>().SetCentered({500, 80}, {650, 480});
    auto& text = score.AddComponent<ui::Text>();
    text.fontSize = 56;
    // The ticker holds a plain pointer to the Text beside it and uses it in Update without a
    // check.
    score.AddComponent<ScoreTicker>().text = &text;
}

void BuildSimpleScene(const SimpleSceneLook& look) {
    AddCamera();
    const auto pixel = SolidSprite(1, 1);
    for (int l = 0; l < 3; ++l) {
        SceneObject& line = SceneObject::Create("JudgeLine");
        line.SetLocalPosition({0, -2.0f + 2.0f * static_cast<float>(l), 0});
        line.SetLocalScale({5393.2583f, 8.31f, 1});
        auto& sway = line.AddComponent<Sway>();
        sway.phase = static_cast<float>(l);
        sway.degrees = look.swayDegrees;
        line.AddComponent<SpriteRenderer>().sprite = pixel;
    }
    for (int n = 0; n < 20; ++n) {
        SceneObject& object = SceneObject::Create("Note");
        // Notes step right from -7 to 6.3 while their height cycles through seven rows: note 7 is
        // at x -2.1, back on the lowest row, -1.5.
        object.SetLocalPosition(
            {-7 + 0.7f * static_cast<float>(n), -1.5f + 0.15f * static_cast<float>(n % 7), 0});
        object.SetLocalScale({look.noteScale, look.noteScale, 1});
        auto& sprite = object.AddComponent<SpriteRenderer>();
        sprite.sprite = look.note;
        sprite.color = look.noteColor;
    }
    SceneObject& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<ui::Canvas>();
    AddTickingScore(canvas);
}

} // namespace tovi::bench
