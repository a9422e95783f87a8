/*
 * Gives the hit-effect manager the factories it makes its effects with, and a sprite batch to draw
 * through. Perfect and Good effects get pictures and motion values but no renderer: the batch's
 * fill callback asks the manager for their items. Bad effects carry a sprite renderer of their
 * own, on the same sorting layer as the batch.
 */
#include "app/HitEffectLook.hpp"

#include "app/SceneParts.hpp"
#include "app/procedural/Pictures.hpp"
#include "effects/HitEffect.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteBatch.hpp"
#include "engine/SpriteRenderer.hpp"

namespace tovi {
namespace {

using pictures::SpritePtr;

SpriteRenderer& Picture(SceneObject& object, SpritePtr sprite) {
    auto& renderer = object.AddComponent<SpriteRenderer>();
    renderer.sprite = std::move(sprite);
    renderer.sortingLayer = scenes::kEffectLayer;
    return renderer;
}

// Perfect and Good: a square that grows and turns a quarter, with sparks flying out, drawn by
// the manager's batch.
Factory<HitEffect> BurstTemplate(bool perfect) {
    return [perfect](SceneObject* parent) -> HitEffect& {
        SceneObject& object = SceneObject::Create("HitEffect", parent);
        auto& effect = object.AddComponent<HitEffect>();
        effect.burst = pictures::Burst(perfect);
        effect.spark = pictures::Spark(perfect);
        effect.sparkCount = 4;
        effect.growFrom = 0.55f;
        effect.growTo = 1;
        effect.turn = 90;
        effect.sparkReach = 1.3f;
        effect.sparkSize = 1.8f;
        return effect;
    };
}

// Bad: the note's ghost in red, fading where it was missed.
Factory<HitEffect> BadTemplate(NoteType kind) {
    return [kind](SceneObject* parent) -> HitEffect& {
        SceneObject& object = SceneObject::Create("HitEffect", parent);
        auto& effect = object.AddComponent<HitEffect>();
        effect.renderer = Ref<SpriteRenderer>(Picture(object, pictures::BadFlash(kind)));
        // Start and end size are equal, so the ghost keeps its size; only the burst goes from 0.55
        // to 1.
        effect.growFrom = 1;
        effect.growTo = 1;
        effect.tint = {1, 1, 1, 0.85f};
        return effect;
    };
}

} // namespace

void DressHitEffects(HitEffectManager& manager) {
    auto& batch = manager.object().AddComponent<SpriteBatch>();
    batch.sortingLayer = scenes::kEffectLayer;
    // The callback outlives this call, so it holds a Ref and looks the manager up at each fill;
    // once that gives null, no items are added.
    Ref<HitEffectManager> drawn(manager);
    batch.fill = [drawn](std::vector<SpriteBatch::Item>& items) {
        if (const HitEffectManager* effects = drawn.get()) {
            effects->DrawBursts(items);
        }
    };
    manager.perfectEffect = BurstTemplate(true);
    manager.goodEffect = BurstTemplate(false);
    // The slot number is also the NoteType value, so each ghost matches its slot. Only values 0 to
    // 3 get a factory here.
    for (int kind = 0; kind < 4; ++kind) {
        manager.badEffects[static_cast<size_t>(kind)] = BadTemplate(static_cast<NoteType>(kind));
    }
}

} // namespace tovi
