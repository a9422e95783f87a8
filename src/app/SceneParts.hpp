// Building blocks the scene builders share: the world's sorting layers and small helpers that
// place interface elements on a canvas.
#pragma once

#include "app/procedural/Pictures.hpp"
#include "engine/Callback.hpp"
#include "engine/SceneObject.hpp"
#include "engine/TextMesh.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"

#include <string>

namespace tovi::scenes {

// Sorting layers of the world, back to front.
constexpr int kBackgroundLayer = -20;
constexpr int kDimLayer = -19;
constexpr int kLineLayer = 0;
constexpr int kNoteLayer = 5;
constexpr int kEffectLayer = 10;

ui::RectTransform& Place(SceneObject& object, Vector2 anchor, Vector2 pivot, Vector2 size, Vector2 position);
ui::Text& AddText(SceneObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 size,
                  Vector2 position, int fontSize, TextAnchor alignment, std::string text = {});
ui::Image& AddImage(SceneObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 size,
                    Vector2 position, pictures::SpritePtr sprite, Color colour = {1, 1, 1, 1});
ui::Button& AddButton(SceneObject& parent, const char* name, Vector2 anchor, Vector2 size, Vector2 position,
                      const char* label, Callback<void()> onClick);

} // namespace tovi::scenes
