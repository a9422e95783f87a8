/*
 * Supplies the hit effects as factories: each returns a function that makes a new effect object
 * under a given parent whenever it is called. Perfect and Good effects get no renderer here and
 * are drawn together by a sprite batch on the manager, while a Bad effect carries its own
 * renderer. OwnHitEffects and SheetHitEffects fill the same template set from different pictures,
 * and DressHitEffects installs the program's own set with the batch.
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

// Uses the same sorting layer as the batch in DressHitEffects, so Bad ghosts and bursts share one
// layer.
SpriteRenderer& Picture(SceneObject& object, SpritePtr sprite) {
    auto& renderer = object.AddComponent<SpriteRenderer>();
    renderer.sprite = std::move(sprite);
    renderer.sortingLayer = scenes::kEffectLayer;
    return renderer;
}

HitEffect& MakeEffect(SceneObject* parent) {
    SceneObject& object = SceneObject::Create("HitEffect", parent);
    return object.AddComponent<HitEffect>();
}

// Sparks flying out of a Perfect or Good burst.
void AddSparks(HitEffect& effect, bool perfect) {
    effect.spark = pictures::Spark(perfect);
    effect.sparkCount = 4;
    effect.sparkReach = 1.3f;
    effect.sparkSize = 1.8f;
}

// Perfect and Good: a square that grows and turns a quarter, with sparks flying out, drawn by
// the manager's batch.
Factory<HitEffect> BurstTemplate(bool perfect) {
    // Only the flag is captured; the pictures are asked for each time an effect is made.
    return [perfect](SceneObject* parent) -> HitEffect& {
        HitEffect& effect = MakeEffect(parent);
        effect.burst = pictures::Burst(perfect);
        AddSparks(effect, perfect);
        effect.growFrom = 0.55f;
        effect.growTo = 1;
        effect.turn = 90;
        return effect;
    };
}

// Bad: the note's ghost in red, fading where it was missed.
Factory<HitEffect> BadTemplate(SpritePtr ghost, Color tint) {
    // Captured by value because the function runs after BadTemplate has returned.
    return [ghost, tint](SceneObject* parent) -> HitEffect& {
        HitEffect& effect = MakeEffect(parent);
        effect.renderer = Ref<SpriteRenderer>(Picture(effect.object(), ghost));
        // Equal ends keep the ghost at one size.
        effect.growFrom = 1;
        effect.growTo = 1;
        effect.tint = tint;
        return effect;
    };
}

Factory<HitEffect> SheetTemplate(const SheetEffects& sheet, bool perfect) {
    // Copies the sheet so that the caller's may go away; the frames sit behind a shared pointer
    // and are not duplicated.
    return [sheet, perfect](SceneObject* parent) -> HitEffect& {
        HitEffect& effect = MakeEffect(parent);
        effect.frames = sheet.frames;
        effect.lifetime = sheet.duration;
        // The manager scales bursts for its own picture; a frame's pixels are note pixels.
        effect.growFrom = sheet.scale / HitEffectManager::kBurstScale;
        // The division cancels the manager's scaling: a sheet scale equal to kBurstScale gives 1
        // here. Equal ends mean the frames do not grow.
        effect.growTo = effect.growFrom;
        effect.tint = perfect ? sheet.perfect : sheet.good;
        effect.turnsWithLine = sheet.rotate;
        if (sheet.particles) {
            AddSparks(effect, perfect);
        }
        return effect;
    };
}

} // namespace

HitEffectTemplates OwnHitEffects() {
    HitEffectTemplates templates{BurstTemplate(true), BurstTemplate(false), {}};
    for (size_t kind = 0; kind < 4; ++kind) {
        // The index is the note type's enum value, so the four slots rely on the types being
        // numbered 0 to 3. The tint is white because the picture brings its own colour, with only
        // the opacity lowered.
        templates.bad[kind] = BadTemplate(pictures::BadFlash(static_cast<NoteType>(kind)), {1, 1, 1, 0.85f});
    }
    return templates;
}

HitEffectTemplates SheetHitEffects(const SheetEffects& sheet) {
    HitEffectTemplates templates{SheetTemplate(sheet, true), SheetTemplate(sheet, false), {}};
    for (size_t kind = 0; kind < 4; ++kind) {
        // The skin's picture is an ordinary note, so the tint has to make it red by cutting green
        // and blue.
        templates.bad[kind] = BadTemplate(sheet.notes[kind], {1, 0.3f, 0.3f, 0.85f});
    }
    return templates;
}

void DressHitEffects(HitEffectManager& manager) {
    auto& batch = manager.object().AddComponent<SpriteBatch>();
    batch.sortingLayer = scenes::kEffectLayer;
    // The batch's function looks the manager up through a Ref at each fill and draws nothing once
    // it is gone.
    Ref<HitEffectManager> drawn(manager);
    batch.fill = [drawn](std::vector<SpriteBatch::Item>& items) {
        if (const HitEffectManager* effects = drawn.get()) {
            effects->DrawBursts(items);
        }
    };
    HitEffectTemplates templates = OwnHitEffects();
    manager.perfectEffect = std::move(templates.perfect);
    manager.goodEffect = std::move(templates.good);
    manager.badEffects = std::move(templates.bad);
}

} // namespace tovi
