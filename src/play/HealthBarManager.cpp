/*
 * Shows a hyper-mode play's health as a bar and breaks the scene apart on failure. The health
 * itself belongs to the play; this class only reads it. Start registers for judgements when hyper
 * mode is on, each Bad or Miss then tweens the bar's x scale to the current health, and Update
 * derives the colours from that scale. HPZero is a separate step, run by its caller.
 */
#include "play/HealthBarManager.hpp"

#include "chart/Chart.hpp"
#include "engine/Physics2D.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Tween.hpp"
#include "gameplay/JudgementLine.hpp"
#include "play/LevelController.hpp"

#include <algorithm>

namespace tovi {
namespace {

Ref<HealthBarManager> g_instance;

} // namespace

// Null until Start has run in hyper mode, and again once that bar is destroyed.
HealthBarManager* HealthBarManager::instance() {
    return g_instance.get();
}

namespace {

// The static views go through the level controller and not through the bar, so they also answer in
// a play without hyper mode.
const Play* PlayOfTheScene() {
    const LevelController* controller = LevelController::instance();
    return controller != nullptr ? &controller->play() : nullptr;
}

} // namespace

HealthBarManager::EnabledView::operator bool() const {
    const Play* play = PlayOfTheScene();
    return play != nullptr && play->hyper();
}

HealthBarManager::HealthView::operator float() const {
    const Play* play = PlayOfTheScene();
    return play != nullptr ? play->health().nowHP : 1.0f;
}

HealthBarManager::LimitView::operator int32_t() const {
    const Play* play = PlayOfTheScene();
    return play != nullptr ? play->health().maxMissAndBad : HyperHealth::MaxMissAndBad(0);
}

int32_t HealthBarManager::MaxMissAndBad(int32_t notes) {
    return HyperHealth::MaxMissAndBad(notes);
}

void HealthBarManager::Start() {
    LevelController* controller = level.get();
    enabled_ = controller != nullptr && controller->play().hyper();
    if (ui::Text* text = HPText.get()) {
        text->object().SetActive(enabled_);
    }
    if (ui::Image* bar = HPBar.get()) {
        bar->object().SetActive(enabled_);
    }
    // Leaving here keeps the instance unset and adds no listener, so an ordinary play sends this
    // bar no judgements.
    if (!enabled_) {
        SetEnabled(false);
        return;
    }
    g_instance = Ref<HealthBarManager>(this);
    // The controller cannot be null here, since enabled_ is true only when it was found.
    controller->AddJudgementListener(*this, *this);
}

void HealthBarManager::OnDestroy() {
    // A newer bar may already have registered itself; destroying the older one must not clear it.
    if (g_instance.Is(this)) {
        g_instance = nullptr;
    }
}

void HealthBarManager::Decrease(float) {
    const LevelController* controller = level.get();
    if (controller == nullptr) {
        return;
    }
    const float health = controller->play().health().nowHP;
    if (ui::Image* bar = HPBar.get()) {
        // The target is the health itself and not a step down from the bar's present width, so
        // quick successive hits cannot make the bar drift from the true value.
        Tween::LocalScaleX(bar->object(), health, 0.1f);
    }
}

void HealthBarManager::OnJudgement(const JudgementRecord& record, SceneObject*) {
    if (record.kind == JudgementRecord::Kind::Judged &&
        (record.grade == HitACC::Bad || record.grade == HitACC::Miss) && g_instance.Is(this)) {
        Decrease(1);
    }
}

void HealthBarManager::Update() {
    ui::Image* bar = HPBar.get();
    if (bar == nullptr) {
        return;
    }
    Vector3 scale = bar->object().localScale();
    // The colour follows the tweened width. From full down to half the bar stays white, at 0.25
    // green and blue are 0.5, and at 0 it is pure red.
    const float weight = std::clamp(2 * scale.x, 0.0f, 1.0f);
    const Color colour{1, weight, weight, 1};
    bar->color = colour;
    if (ui::Text* text = HPText.get()) {
        text->color = colour;
    }
    // Health can fall below zero, and a negative scale would draw the bar mirrored.
    if (scale.x < 0) {
        scale.x = 0;
        bar->object().SetLocalScale(scale);
    }
}

// Pushes sideways by up to 2 either way and upwards by up to 2, with a spin of up to 2 either way.
// r[1] and r[4] only choose signs: r[0] = 0.5 with r[1] = 0.7 gives a sideways push of -1.
void HealthBarManager::BreakLoose(SceneObject& object) {
    std::uniform_real_distribution<float> unit(0, 1);
    float r[5];
    for (float& value : r) {
        value = unit(random_);
    }
    const float s1 = r[1] <= 0.5f ? 1.0f : -1.0f;
    const float s2 = r[4] <= 0.5f ? 1.0f : -1.0f;
    auto& body = object.AddComponent<Rigidbody2D>();
    body.AddRelativeForce({2 * r[0] * s1, 2 * r[2]}, ForceMode2D::Impulse);
    body.AddTorque(2 * r[3] * s2, ForceMode2D::Impulse);
}

void HealthBarManager::HPZero(const std::vector<Ref<JudgementLine>>& judgelines,
                              std::span<SceneObject* const> notes) {
    for (SceneObject* note : notes) {
        if (note == nullptr) {
            continue;
        }
        SceneObject& object = *note;
        BreakLoose(object);
        if (auto* own = object.GetComponent<SpriteRenderer>()) {
            Tween::Color(*own, {1, 1, 1, 0}, 3);
        }
        // Only the note's own sprite and those of its direct children fade; deeper ones are not
        // visited.
        for (SceneObject* child : object.children()) {
            if (auto* sprite = child->GetComponent<SpriteRenderer>()) {
                Tween::Color(*sprite, {1, 1, 1, 0}, 3);
            }
        }
    }
    for (const Ref<JudgementLine>& ref : judgelines) {
        JudgementLine* line = ref.get();
        if (line == nullptr) {
            continue;
        }
        SceneObject& object = line->object();
        BreakLoose(object);
        if (SceneObject* visible = object.GetChild(0)) {
            if (auto* sprite = visible->GetComponent<SpriteRenderer>()) {
                Tween::Color(*sprite, {1, 1, 1, 0}, 3);
            }
        }
        // Removes the line component and not its object, which stays to fall and fade. It comes
        // last because the object is reached through the line.
        Destroy(*line);
    }
}

} // namespace tovi
