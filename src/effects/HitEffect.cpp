#include "effects/HitEffect.hpp"

#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovi {
namespace {

float OutCubic(float t) {
    const float u = 1 - t;
    return 1 - u * u * u;
}

// A small integer hash: spark headings vary from hit to hit without a random source.
uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float Unit(uint32_t bits) {
    return static_cast<float>(bits & 0xffffU) / 65535.0f;
}

} // namespace

void HitEffect::Play(uint32_t seed) {
    age_ = 0;
    size_t count = 0;
    for (const Ref<SpriteRenderer>& spark : sparks) {
        count += spark ? 1 : 0;
    }
    // Evenly around, each a little off its share so no two bursts look alike.
    const float share = 2 * std::numbers::pi_v<float> / static_cast<float>(std::max<size_t>(count, 1));
    const float start = Unit(Mix(seed)) * share;
    for (size_t i = 0; i < heading_.size(); ++i) {
        const uint32_t bits = Mix(seed + 0x9e3779b9U * static_cast<uint32_t>(i + 1));
        const float angle = start + share * (static_cast<float>(i) + (Unit(bits) - 0.5f) * 0.6f);
        const float reach = 0.7f + 0.3f * Unit(bits >> 16);
        heading_[i] = {std::cos(angle) * reach, std::sin(angle) * reach};
    }
    Pose(0);
}

void HitEffect::Update() {
    age_ += Time::deltaTime();
    Pose(std::clamp(age_ / kLifetime, 0.0f, 1.0f));
}

void HitEffect::Pose(float t) {
    const float eased = OutCubic(t);
    const float grown = growFrom + (growTo - growFrom) * eased;
    // Bright at first, then fading faster towards the end.
    const float alpha = 1 - t * t;
    SceneObject& self = object();
    if (SpriteRenderer* r = renderer.get()) {
        SceneObject& picture = r->object();
        if (&picture == &self) {
            self.SetLocalScale({scale * grown, scale * grown, 1});
        } else {
            self.SetLocalScale({scale, scale, 1});
            picture.SetLocalScale({grown, grown, 1});
            picture.SetLocalRotation(turn * eased);
        }
        r->color = {tint.r, tint.g, tint.b, tint.a * alpha};
    }
    // The sparks fly out quickly, slow down and shrink away.
    const float flown = sparkReach * OutCubic(std::min(1.0f, t * 1.25f));
    const float size = sparkSize * (1 - t);
    for (size_t i = 0; i < sparks.size(); ++i) {
        if (SpriteRenderer* spark = sparks[i].get()) {
            SceneObject& dot = spark->object();
            dot.SetLocalPosition({heading_[i].x * flown, heading_[i].y * flown, 0});
            dot.SetLocalScale({size, size, 1});
            dot.SetLocalRotation(45);
            spark->color = {tint.r, tint.g, tint.b, tint.a * (1 - t)};
        }
    }
}

} // namespace tovi
