// Value tweens: a value moves from a start to an end over a duration with an ease, on scaled or
// real time, written through a setter every frame (tween step of the frame loop). A tween with a
// target stops silently once the target is destroyed. A tween made during a frame writes its start
// value in that frame's tween step and moves on from the next frame; its last write is exactly the
// end value.
//
//     Tween::Color(image, {0, 0, 0, 0.5f}, 0.8f).SetEase(TweenEase::OutQuad);
//     Tween::To(1.0f, 0.5f, 3.0f, [&source](float v) { source.pitch = v; });
#pragma once

#include "engine/Color.hpp"
#include "engine/Object.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Vector.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovi {

enum class TweenEase { Linear, InQuad, OutQuad, InOutQuad, InSine, OutSine, InOutSine };
enum class TweenTime { Scaled, Realtime };

// The eased progress for t in [0, 1].
float EvaluateTweenEase(TweenEase ease, float t);

inline float Lerp(float a, float b, float t) {
    return t >= 1 ? b : a + (b - a) * t;
}
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
inline Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// Names a tween; every operation on a finished or killed tween does nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}

    bool IsPlaying() const;
    // Stops it where it is; with complete, it first jumps to its end value and runs OnComplete.
    void Kill(bool complete = false) const;

    const TweenHandle& SetEase(TweenEase ease) const;
    const TweenHandle& SetUpdate(TweenTime time) const;
    const TweenHandle& SetTarget(const Object& target) const;
    const TweenHandle& OnComplete(std::function<void()> callback) const;

private:
    uint32_t index_{0};
    uint32_t generation_{0};
};

class TweenSystem {
public:
    struct Slot {
        uint32_t generation{1};
        bool live{false};
        // Set during the frame it was made: it writes its start value and waits for the next frame.
        bool fresh{true};
        float duration{0};
        // Clock reading (scaled or real, by the tween's time) of its first step.
        double startTime{0};
        TweenEase ease{TweenEase::Linear};
        TweenTime time{TweenTime::Scaled};
        bool hasTarget{false};
        Ref<Object> target;
        std::function<void(float eased)> apply;
        std::function<void()> onComplete;
    };

    TweenSystem();
    TweenHandle Add(float duration, std::function<void(float eased)> apply);
    Slot* Find(uint32_t index, uint32_t generation);
    void Kill(uint32_t index, bool complete);
    // Tween step: every live tween in creation order.
    void Advance();
    void Clear();
    int liveCount() const;

private:
    void Free(uint32_t index);

    // A deque keeps slots in place while a setter makes new tweens.
    std::deque<Slot> slots_;
    std::vector<uint32_t> free_;
    // Creation order as (slot, generation): a slot reused after a kill is a new entry.
    std::vector<std::pair<uint32_t, uint32_t>> order_;
};

class Tween {
public:
    template <class T>
    static TweenHandle To(T from, T to, float duration,
                          std::type_identity_t<std::function<void(const T&)>> setter) {
        return Add(duration, [from, to, setter = std::move(setter)](float e) { setter(Lerp(from, to, e)); });
    }

    // The component's colour from what it is now; the component is the target.
    template <class C>
    static TweenHandle Color(C& component, tovi::Color to, float duration) {
        C* target = &component;
        TweenHandle handle = To<tovi::Color>(component.color, to, duration,
                                             [target](const tovi::Color& c) { target->color = c; });
        handle.SetTarget(component);
        return handle;
    }
    // Only the alpha of the component's colour.
    template <class C>
    static TweenHandle Fade(C& component, float to, float duration) {
        C* target = &component;
        TweenHandle handle =
            To<float>(component.color.a, to, duration, [target](const float& a) { target->color.a = a; });
        handle.SetTarget(component);
        return handle;
    }
    // A component's float member, such as a canvas group's alpha.
    template <class C>
    static TweenHandle Member(C& component, float C::*member, float to, float duration) {
        C* target = &component;
        TweenHandle handle = To<float>(component.*member, to, duration,
                                       [target, member](const float& v) { target->*member = v; });
        handle.SetTarget(component);
        return handle;
    }
    static TweenHandle LocalScale(SceneObject& object, Vector3 to, float duration);
    static TweenHandle LocalScaleX(SceneObject& object, float to, float duration);
    static TweenHandle LocalPosition(SceneObject& object, Vector3 to, float duration);

private:
    static TweenHandle Add(float duration, std::function<void(float)> apply);
};

} // namespace tovi
