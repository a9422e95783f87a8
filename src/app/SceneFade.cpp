#include "app/SceneFade.hpp"

#include "app/Style.hpp"
#include "app/procedural/Pictures.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>

namespace tovi {

void SceneFade::Add() {
    // The run's first screen has nothing to come from: it shows at once.
    if (Time::frameCount() <= 1) {
        return;
    }
    SceneObject& root = SceneObject::Create("SceneFade");
    auto& canvas = root.AddComponent<ui::Canvas>();
    canvas.sortingOrder = 100;
    SceneObject& cover = SceneObject::Create("Cover", &root);
    cover.AddComponent<ui::RectTransform>().StretchToParent();
    auto& image = cover.AddComponent<ui::Image>();
    image.sprite = pictures::WhiteSquare();
    image.color = {0, 0, 0, 1};
    image.raycastTarget = false;
    auto& fade = root.AddComponent<SceneFade>();
    fade.cover = Ref<ui::Image>(image);
}

void SceneFade::Update() {
    // A long first frame (the scene being set up) does not use the fade up unseen.
    elapsed_ += std::min(Time::unscaledDeltaTime(), 0.05f);
    const float t = std::clamp(elapsed_ / style::kSceneFade, 0.0f, 1.0f);
    if (ui::Image* image = cover.get()) {
        image->color.a = 1 - t * (2 - t);
    }
    if (t >= 1) {
        object().SetActive(false);
    }
}

} // namespace tovi
