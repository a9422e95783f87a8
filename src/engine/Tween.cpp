/*
 * Runs tweens from a pool of reusable slots. Add fills a slot and returns a handle of index and
 * generation; the handle's methods look the slot up again on each call, so a handle whose tween
 * has ended finds nothing. Advance walks the creation order once a frame, turns elapsed time into
 * eased progress and passes it to the slot's setter. Freeing a slot raises its generation, which
 * makes old handles and old order entries stale. Setters and callbacks may add or kill tweens
 * while the walk is under way.
 */
#include "engine/Tween.hpp"

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Time.hpp"

#include <cmath>
#include <numbers>

namespace tovi {

float EvaluateTweenEase(TweenEase ease, float t) {
    constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
    // The ends are returned exactly, with no rounding from the curves, so a finished tween lands
    // on its end value.
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    switch (ease) {
    case TweenEase::Linear:
        return t;
    case TweenEase::InQuad:
        return t * t;
    case TweenEase::OutQuad:
        // Fast first, then slowing: t = 0.5 gives -0.5 × -1.5 = 0.75.
        return -t * (t - 2);
    case TweenEase::InOutQuad:
        // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives -1 + 2.5 × 0.75
        // = 0.875.
        return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case TweenEase::InSine:
        return 1 - std::cos(t * kHalfPi);
    case TweenEase::OutSine:
        return std::sin(t * kHalfPi);
    case TweenEase::InOutSine:
        return -0.5f * (std::cos(std::numbers::pi_v<float> * t) - 1);
    }
    return t;
}

TweenSystem::TweenSystem() {
    free_.reserve(256);
    order_.reserve(256);
    slots_.emplace_back(); // index 0 is the empty handle
}

TweenHandle TweenSystem::Add(float duration, std::function<void(float)> apply) {
    uint32_t index = 0;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    // A reused slot still holds the settings of its last tween, so every field but the generation
    // is set again; Free has already raised that one.
    Slot& slot = slots_[index];
    slot.live = true;
    slot.fresh = true;
    slot.duration = duration;
    slot.startTime = 0;
    slot.ease = TweenEase::Linear;
    slot.time = TweenTime::Scaled;
    slot.hasTarget = false;
    slot.target = {};
    slot.apply = std::move(apply);
    slot.onComplete = nullptr;
    order_.emplace_back(index, slot.generation);
    return {index, slot.generation};
}

// Null for the empty handle, an unknown index, a freed slot, or a slot that now belongs to a later
// tween.
TweenSystem::Slot* TweenSystem::Find(uint32_t index, uint32_t generation) {
    if (index == 0 || index >= slots_.size()) {
        return nullptr;
    }
    Slot& slot = slots_[index];
    return slot.live && slot.generation == generation ? &slot : nullptr;
}

void TweenSystem::Free(uint32_t index) {
    Slot& slot = slots_[index];
    slot.live = false;
    // From here on, handles and order entries made for the old tween no longer match, even once
    // the slot is live again.
    ++slot.generation;
    // The closures may own captured state; it goes with the tween.
    slot.apply = nullptr;
    slot.onComplete = nullptr;
    slot.target = {};
    free_.push_back(index);
}

void TweenSystem::Kill(uint32_t index, bool complete) {
    Slot& slot = slots_[index];
    if (!slot.live) {
        return;
    }
    // Read before Free, which clears the target and both closures.
    const bool targetAlive = !slot.hasTarget || static_cast<bool>(slot.target);
    std::function<void(float)> apply = std::move(slot.apply);
    std::function<void()> onComplete = std::move(slot.onComplete);
    // Freed before the closures run, so they see this tween as ended and may reuse its slot for a
    // new one.
    Free(index);
    if (complete && targetAlive) {
        apply(1);
        if (onComplete) {
            onComplete();
        }
    }
}

void TweenSystem::Advance() {
    // Tweens added by a setter or callback during this walk lie beyond count and take their first
    // step in the next one.
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied, not referenced: a setter that adds a tween can make order_ reallocate.
        const auto [index, generation] = order_[i];
        Slot& slot = slots_[index];
        if (!slot.live || slot.generation != generation) {
            continue;
        }
        if (slot.hasTarget && !slot.target) {
            Free(index);
            continue;
        }
        const double clock = slot.time == TweenTime::Realtime ? Time::realtimeSinceStartup() : Time::time();
        // The start time is taken at the first step, not in Add, so elapsed is 0 here and the
        // setter gets the start value unless the duration is 0 or less.
        if (slot.fresh) {
            slot.fresh = false;
            slot.startTime = clock;
        }
        const double elapsed = clock - slot.startTime;
        // With a duration of 0.5, an elapsed 0.4999995 already counts as done because the slack
        // lifts it past 0.5.
        const bool done = slot.duration <= 0 || elapsed + Time::kDeadlineSlack >= slot.duration;
        const float t = done ? 1.0f : static_cast<float>(elapsed / slot.duration);
        // The setter runs from a local copy: it may kill its own tween or make new ones.
        std::function<void(float)> apply = std::move(slot.apply);
        try {
            apply(done ? 1.0f : EvaluateTweenEase(slot.ease, t));
        } catch (const std::exception& error) {
            // A throwing setter does not end its tween: it is called again next frame, or
            // completes now if this was the last step.
            Log::Exception(error);
        }
        // The setter may have ended this tween and a new one may hold the slot; putting the old
        // closure back would then overwrite the new tween's setter.
        const bool stillMine = slot.live && slot.generation == generation;
        if (stillMine && !done) {
            slot.apply = std::move(apply);
        }
        if (done && stillMine) {
            std::function<void()> onComplete = std::move(slot.onComplete);
            // Freed before the callback, which may start a new tween in this very slot.
            Free(index);
            if (onComplete) {
                try {
                    onComplete();
                } catch (const std::exception& error) {
                    Log::Exception(error);
                }
            }
        }
    }
    // Stale entries go only after the walk, since erasing earlier would shift the indices it uses;
    // the rest keep their creation order.
    std::erase_if(order_, [this](const std::pair<uint32_t, uint32_t>& entry) {
        const Slot& slot = slots_[entry.first];
        return !slot.live || slot.generation != entry.second;
    });
}

void TweenSystem::Clear() {
    for (const auto& [index, generation] : order_) {
        if (slots_[index].live && slots_[index].generation == generation) {
            Free(index);
        }
    }
    order_.clear();
}

int TweenSystem::liveCount() const {
    int live = 0;
    for (const auto& [index, generation] : order_) {
        live += slots_[index].live && slots_[index].generation == generation ? 1 : 0;
    }
    return live;
}

namespace {

// Without a current engine every handle behaves as if its tween had ended.
TweenSystem::Slot* SlotOf(uint32_t index, uint32_t generation) {
    Engine* engine = Engine::Current();
    return engine != nullptr ? engine->tweens().Find(index, generation) : nullptr;
}

} // namespace

bool TweenHandle::IsPlaying() const {
    return SlotOf(index_, generation_) != nullptr;
}

void TweenHandle::Kill(bool complete) const {
    if (SlotOf(index_, generation_) != nullptr) {
        Engine::Get().tweens().Kill(index_, complete);
    }
}

const TweenHandle& TweenHandle::SetEase(TweenEase ease) const {
    if (auto* slot = SlotOf(index_, generation_)) {
        slot->ease = ease;
    }
    return *this;
}

const TweenHandle& TweenHandle::SetUpdate(TweenTime time) const {
    if (auto* slot = SlotOf(index_, generation_)) {
        slot->time = time;
    }
    return *this;
}

const TweenHandle& TweenHandle::SetTarget(const Object& target) const {
    if (auto* slot = SlotOf(index_, generation_)) {
        slot->hasTarget = true;
        // The cast is needed because Ref takes a mutable object; the tween itself only tests
        // whether the target is still there.
        slot->target = Ref<Object>(const_cast<Object&>(target));
    }
    return *this;
}

const TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) const {
    if (auto* slot = SlotOf(index_, generation_)) {
        slot->onComplete = std::move(callback);
    }
    return *this;
}

TweenHandle Tween::Add(float duration, std::function<void(float)> apply) {
    return Engine::Get().tweens().Add(duration, std::move(apply));
}

TweenHandle Tween::LocalScale(SceneObject& object, Vector3 to, float duration) {
    // The setter holds a plain pointer. SetTarget below is what keeps it from being used after the
    // object is destroyed, as Advance and Kill check the target first.
    SceneObject* target = &object;
    TweenHandle handle = To<Vector3>(object.localScale(), to, duration,
                                     [target](const Vector3& v) { target->SetLocalScale(v); });
    handle.SetTarget(object);
    return handle;
}

TweenHandle Tween::LocalScaleX(SceneObject& object, float to, float duration) {
    SceneObject* target = &object;
    TweenHandle handle = To<float>(object.localScale().x, to, duration, [target](const float& x) {
        // The scale is read anew at each step, so y and z may be changed by others while x is
        // tweened.
        const Vector3 s = target->localScale();
        target->SetLocalScale({x, s.y, s.z});
    });
    handle.SetTarget(object);
    return handle;
}

TweenHandle Tween::LocalPosition(SceneObject& object, Vector3 to, float duration) {
    SceneObject* target = &object;
    TweenHandle handle = To<Vector3>(object.localPosition(), to, duration,
                                     [target](const Vector3& v) { target->SetLocalPosition(v); });
    handle.SetTarget(object);
    return handle;
}

} // namespace tovi
