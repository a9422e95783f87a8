#include "effects/HitEffect.hpp"

#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"

#include <algorithm>

namespace tovi {

void HitEffect::Play() {
    age_ = 0;
    object().SetLocalScale({scale, scale, 1});
    if (SpriteRenderer* r = renderer.get()) {
        r->color.a = 1;
    }
}

void HitEffect::Update() {
    age_ += Time::deltaTime();
    const float t = std::clamp(age_ / kLifetime, 0.0f, 1.0f);
    // Grows a little and fades out over its life.
    const float grown = scale * (1 + 0.35f * t);
    object().SetLocalScale({grown, grown, 1});
    if (SpriteRenderer* r = renderer.get()) {
        r->color.a = 1 - t * t;
    }
}

} // namespace tovi
