#include "app/HiddenWithoutPicture.hpp"

#include "engine/SceneObject.hpp"
#include "engine/ui/Graphic.hpp"

namespace tovi {

void HiddenWithoutPicture::Update() {
    if (auto* raw = object().GetComponent<ui::RawImage>()) {
        raw->color.a = raw->texture ? 1.0f : 0.0f;
    }
    if (auto* image = object().GetComponent<ui::Image>()) {
        image->color.a = image->sprite ? 1.0f : 0.0f;
    }
}

} // namespace tovi
