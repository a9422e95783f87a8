/*
 * Animates a hit effect from its age over its lifetime. Play restarts the age and fixes the spark
 * headings, Update and Seek move the age, and the look is worked out from it afresh: Pose writes
 * scale and colour to a ghost's renderer, while Draw adds a burst's quads to the caller's list.
 * Nothing here ends an effect; past its lifetime it holds its last look until its owner puts it
 * away.
 */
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

// Maps the low 16 bits to 0 to 1, both ends included, so one hash yields two numbers: the bits as
// they are and shifted down by 16.
float Unit(uint32_t bits) {
    return static_cast<float>(bits & 0xffffU) / 65535.0f;
}

} // namespace

void HitEffect::Play(uint32_t seed) {
    age_ = 0;
    const size_t count = std::min(sparkCount, heading_.size());
    // Evenly around, each a little off its share so no two bursts look alike.
    const float share = 2 * std::numbers::pi_v<float> / static_cast<float>(std::max<size_t>(count, 1));
    const float start = Unit(Mix(seed)) * share;
    for (size_t i = 0; i < count; ++i) {
        // Counted from i + 1, as i = 0 would hash the bare seed again and tie spark 0 to `start`.
        const uint32_t bits = Mix(seed + 0x9e3779b9U * static_cast<uint32_t>(i + 1));
        // The offset is at most 0.3 of a share: with six sparks, 18 degrees either way out of 60,
        // so neighbours stay at least 24 degrees apart.
        const float angle = start + share * (static_cast<float>(i) + (Unit(bits) - 0.5f) * 0.6f);
        const float reach = 0.7f + 0.3f * Unit(bits >> 16);
        heading_[i] = {std::cos(angle) * reach, std::sin(angle) * reach};
    }
    // Needed for bursts: Pose leaves an effect without a renderer alone, and Draw takes `scale`
    // from this object's placement.
    object().SetLocalScale({scale, scale, 1});
    Pose();
}

void HitEffect::Seek(float seconds) {
    age_ = seconds;
    Pose();
}

void HitEffect::Update() {
    age_ += Time::deltaTime();
    if (renderer) {
        Pose();
    }
}

void HitEffect::Pose() {
    SpriteRenderer* r = renderer.get();
    if (r == nullptr) {
        return;
    }
    const float t = std::clamp(age_ / lifetime, 0.0f, 1.0f);
    const float grown = scale * (growFrom + (growTo - growFrom) * OutCubic(t));
    object().SetLocalScale({grown, grown, 1});
    r->color = {tint.r, tint.g, tint.b, tint.a * (1 - t * t)};
}

void HitEffect::Draw(std::vector<SpriteBatch::Item>& items, const AffineMatrix& toBatch) const {
    const bool sheet = frames && !frames->empty();
    if (!burst && !sheet) {
        return;
    }
    const float t = std::clamp(age_ / lifetime, 0.0f, 1.0f);
    const float eased = OutCubic(t);
    const AffineMatrix place = toBatch * object().localToWorld();
    const float grown = growFrom + (growTo - growFrom) * eased;
    const Color base{tint.r * noteTint.r, tint.g * noteTint.g, tint.b * noteTint.b, tint.a * noteTint.a};
    if (sheet) {
        const size_t count = frames->size();
        // At t = 1 the product equals the count, so it is held at the last frame; with 8 frames, t
        // = 0.5 shows frame 4.
        const size_t frame = std::min(count - 1, static_cast<size_t>(t * static_cast<float>(count)));
        items.push_back(
            {(*frames)[frame].get(), place * AffineMatrix::TRS({}, turn * eased, {grown, grown, 1}), base});
    } else {
        // Bright at first, then fading faster towards the end.
        items.push_back({burst.get(),
                         place * AffineMatrix::TRS({}, turn * eased, {grown, grown, 1}),
                         {base.r, base.g, base.b, base.a * (1 - t * t)}});
    }
    if (!spark) {
        return;
    }
    // The sparks fly out quickly, slow down and shrink away.
    const float flown = sparkReach * OutCubic(std::min(1.0f, t * 1.25f));
    const float size = sparkSize * (1 - t);
    const Color colour{base.r, base.g, base.b, base.a * (1 - t)};
    const size_t count = std::min(sparkCount, heading_.size());
    for (size_t i = 0; i < count; ++i) {
        const Vector3 at{heading_[i].x * flown, heading_[i].y * flown, 0};
        items.push_back({spark.get(), place * AffineMatrix::TRS(at, 45, {size, size, 1}), colour});
    }
}

} // namespace tovi
