#include "app/HiddenWithoutPicture.hpp"

#include "engine/SceneObject.hpp"

namespace tovi {

void HiddenWithoutPicture::Update() {
    bool shown = false;
    if (auto* raw = object().GetComponent<ui::RawImage>()) {
        shown = raw->texture != nullptr;
        raw->color.a = shown ? 1.0f : 0.0f;
    }
    if (auto* image = object().GetComponent<ui::Image>()) {
        shown = image->sprite != nullptr;
        image->color.a = shown ? 1.0f : 0.0f;
    }
    if (ui::Image* other = standIn.get()) {
        other->color.a = shown ? 0.0f : 1.0f;
    }
}

} // namespace tovi
