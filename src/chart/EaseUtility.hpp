// Easing curves: the fraction of the way from an eased event's start value to its end value.
#pragma once

#include <cstdint>

namespace tovi {

class EaseUtility {
public:
    enum class Ease : int32_t {
        Linear = 0,
        InSine = 1,
        OutSine = 2,
        InOutSine = 3,
        InQuad = 4,
        OutQuad = 5,
        InOutQuad = 6,
        InCubic = 7,
        OutCubic = 8,
        InOutCubic = 9,
        InQuart = 10,
        OutQuart = 11,
        InOutQuart = 12,
        InQuint = 13,
        OutQuint = 14,
        InOutQuint = 15,
        InExpo = 16,
        OutExpo = 17,
        InOutExpo = 18,
        InCirc = 19,
        OutCirc = 20,
        InOutCirc = 21,
        InElastic = 22,
        OutElastic = 23,
        InOutElastic = 24,
        InBack = 25,
        OutBack = 26,
        InOutBack = 27,
        InBounce = 28,
        OutBounce = 29,
        InOutBounce = 30,
        Flash = 31,
        InFlash = 32,
        OutFlash = 33,
        InOutFlash = 34,
    };
    static constexpr int32_t kEaseCount = 35;

    // The eased fraction at `time` into an event of length `duration`. At or past the end (and for
    // a zero duration) the result is exactly 1, before the start exactly 0. Kinds outside the
    // enumeration evaluate as OutQuad. Arithmetic is single precision; trigonometry and powers
    // are taken in double precision on single-precision arguments.
    static float Evaluate(Ease easeType, float time, float duration, float overshootOrAmplitude,
                          float period);

    class Bounce {
    public:
        static float EaseIn(float time, float duration, float unusedOvershootOrAmplitude, float unusedPeriod);
        static float EaseOut(float time, float duration, float unusedOvershootOrAmplitude,
                             float unusedPeriod);
        static float EaseInOut(float time, float duration, float unusedOvershootOrAmplitude,
                               float unusedPeriod);
    };

    // Stepped curves: the span is cut into `overshootOrAmplitude` steps that alternately rise and
    // fall, weighted by `period`. A step count that is not positive (the 0 every caller passes) or
    // not finite has no finite curve of its own and is taken as one rising step, so the event
    // still runs from its start value to its end value: Ease is then linear, EaseIn quadratic in,
    // EaseOut quadratic out and EaseInOut quadratic in-out.
    class Flash {
    public:
        static float Ease(float time, float duration, float overshootOrAmplitude, float period);
        static float EaseIn(float time, float duration, float overshootOrAmplitude, float period);
        static float EaseOut(float time, float duration, float overshootOrAmplitude, float period);
        static float EaseInOut(float time, float duration, float overshootOrAmplitude, float period);
        static float WeightedEase(float overshootOrAmplitude, float period, int stepIndex, float dir,
                                  float res);
    };
};

} // namespace tovi
