// The 35 easing curves. Every step is single precision, in the order the formulas are written;
// cos, sin, asin and powers of two go through double precision and are narrowed back.
#include "chart/EaseUtility.hpp"

#include <cmath>

namespace tovi {
namespace {

constexpr float kPiOver2 = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

float Cos(float x) {
    return static_cast<float>(std::cos(static_cast<double>(x)));
}
float Sin(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
float Asin(float x) {
    return static_cast<float>(std::asin(static_cast<double>(x)));
}
float Pow2(float x) {
    return static_cast<float>(std::pow(2.0, static_cast<double>(x)));
}
float Sqrt(float x) {
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

// Float to int toward zero, saturating well inside the int range so that the step arithmetic
// (index - 1, index + 1) can never overflow.
int ToIntSaturated(float x) {
    constexpr float kLimit = 1.0e9f;
    // Converting a NaN or an out-of-range float to int is undefined, so those cases are settled
    // before the cast; infinities fall under the two limits.
    if (std::isnan(x)) {
        return 0;
    }
    if (x >= kLimit) {
        return static_cast<int>(kLimit);
    }
    if (x <= -kLimit) {
        return -static_cast<int>(kLimit);
    }
    return static_cast<int>(x);
}

// Amplitude and phase shared by the elastic curves.
struct ElasticShape {
    float amplitude;
    float phase;
};

// An amplitude below 1 is raised to 1, as the arcsine of 1 / amplitude would not exist. The
// branches meet at 1, where the arcsine is a quarter turn and the phase period / 4; amplitude 2
// gives period / 12.
ElasticShape Elastic(float amplitude, float period) {
    if (amplitude < 1) {
        return {1, period * 0.25f};
    }
    return {amplitude, period / kTwoPi * Asin(1 / amplitude)};
}

// Here s is the amplitude and p the period in units of time, 0 meaning 0.3 of the duration. The
// swing grows from 2^-10 to full size, and the phase makes the last value amplitude * (1 /
// amplitude) = 1. Without the test for time 0 the default curve would start at about -0.0005.
float InElastic(float time, float duration, float s, float p) {
    if (time == 0) {
        return 0;
    }
    const float a = time / duration;
    const float period = p == 0 ? duration * 0.3f : p;
    const ElasticShape e = Elastic(s, period);
    const float c = a - 1;
    return -(e.amplitude * Pow2(10 * c) * Sin((c * duration - e.phase) * kTwoPi / period));
}

// Swings around 1 and dies away. With amplitude 1 and the default period, a = 0.15 is a crest:
// 2^-1.5 * 1 + 1, about 1.35, so callers must expect values above 1.
float OutElastic(float time, float duration, float s, float p) {
    if (time == 0) {
        return 0;
    }
    const float a = time / duration;
    const float period = p == 0 ? duration * 0.3f : p;
    const ElasticShape e = Elastic(s, period);
    return e.amplitude * Pow2(-10 * a) * Sin((a * duration - e.phase) * kTwoPi / period) + 1;
}

float InOutElastic(float time, float duration, float s, float p) {
    if (time == 0) {
        return 0;
    }
    const float h = time / (duration * 0.5f);
    // 0.3 * 1.5 in single precision, one step above 0.45.
    const float period = p == 0 ? duration * 0.45000002f : p;
    const ElasticShape e = Elastic(s, period);
    // Zero at the midpoint, where both halves give 0.5; the growing swing comes before it and the
    // fading one after it.
    const float k = h - 1;
    if (h < 1) {
        return -0.5f * (e.amplitude * Pow2(10 * k) * Sin((k * duration - e.phase) * kTwoPi / period));
    }
    return e.amplitude * Pow2(-10 * k) * Sin((k * duration - e.phase) * kTwoPi / period) * 0.5f + 1;
}

// The step a flash curve stands in at `time`, shared by the four flash curves.
struct FlashStep {
    float steps;
    // Counts from 1; time 0 gives 0, which counts as a falling step but still yields position 0.
    int stepIndex;
    float length;
    float inside; // time inside the step, shifted by one step length on falling steps
    float dir;
};

// Odd steps rise and even ones fall. With duration 1, 4 steps and time 0.3, the index is ceil(1.2)
// = 2, the length 0.25 and t 0.05; the step falls, so inside is -0.2 and dir * inside / length is
// 0.8, on the way from 1 down to 0.
FlashStep FlashAt(float time, float duration, float steps) {
    // Written as a negation so that NaN is caught along with zero and negative counts; each
    // becomes a single rising step.
    if (!(steps > 0) || std::isinf(steps)) {
        steps = 1;
    }
    FlashStep f{};
    f.steps = steps;
    f.stepIndex = ToIntSaturated(std::ceil(time / duration * steps));
    f.length = duration / steps;
    const float t = time - f.length * static_cast<float>(f.stepIndex - 1);
    const bool odd = f.stepIndex % 2 != 0;
    f.dir = odd ? 1.0f : -1.0f;
    f.inside = odd ? t : t - f.length;
    return f;
}

} // namespace

float EaseUtility::Evaluate(Ease easeType, float time, float duration, float s, float p) {
    const float a = time / duration;
    // A zero duration gives NaN or an infinity and so the end value, as an instantaneous event
    // needs. This has to come before the test for a < 0, or minus infinity would give 0.
    if (std::isnan(a) || a >= 1 || std::isinf(a)) {
        return 1;
    }
    if (a < 0) {
        return 0;
    }
    const auto kind = static_cast<int32_t>(easeType);
    if (kind < 0 || kind >= kEaseCount) {
        easeType = Ease::OutQuad;
    }
    // h runs from 0 to 2 over the duration, so h < 1 is the first half of the InOut curves. In the
    // second half g runs from -1 to 0 and k from 0 to 1; c runs from -1 to 0 over the whole.
    const float h = time / (duration * 0.5f);
    const float g = h - 2;
    const float k = h - 1;
    const float c = a - 1;

    switch (easeType) {
    case Ease::Linear:
        return a;
    case Ease::InSine:
        return 1 - Cos(a * kPiOver2);
    case Ease::OutSine:
        return Sin(a * kPiOver2);
    case Ease::InOutSine:
        return -0.5f * (Cos(time * kPi / duration) - 1);
    case Ease::InQuad:
        return a * a;
    case Ease::OutQuad:
        return -a * (a - 2);
    case Ease::InOutQuad:
        return h < 1 ? 0.5f * h * h : -0.5f * (k * (k - 2) - 1);
    case Ease::InCubic:
        return a * a * a;
    case Ease::OutCubic:
        return c * c * c + 1;
    case Ease::InOutCubic:
        return h < 1 ? 0.5f * h * h * h : 0.5f * (g * g * g + 2);
    case Ease::InQuart:
        return a * a * a * a;
    case Ease::OutQuart:
        return -(c * c * c * c - 1);
    case Ease::InOutQuart:
        return h < 1 ? 0.5f * h * h * h * h : -0.5f * (g * g * g * g - 2);
    case Ease::InQuint:
        return a * a * a * a * a;
    case Ease::OutQuint:
        return c * c * c * c * c + 1;
    case Ease::InOutQuint:
        return h < 1 ? 0.5f * h * h * h * h * h : 0.5f * (g * g * g * g * g + 2);
    case Ease::InExpo:
        return time == 0 ? 0 : Pow2(10 * (a - 1));
    case Ease::OutExpo:
        // Only comes near 1 (1 - 2^-10 at the end); the a >= 1 test above supplies the exact end
        // value.
        return 1 - Pow2(-10 * time / duration);
    case Ease::InOutExpo:
        if (time == 0) {
            return 0;
        }
        return h < 1 ? 0.5f * Pow2(10 * k) : 0.5f * (2 - Pow2(-10 * k));
    case Ease::InCirc:
        return -(Sqrt(1 - a * a) - 1);
    case Ease::OutCirc:
        return Sqrt(1 - c * c);
    case Ease::InOutCirc:
        return h < 1 ? -0.5f * (Sqrt(1 - h * h) - 1) : 0.5f * (Sqrt(1 - g * g) + 1);
    case Ease::InElastic:
        return InElastic(time, duration, s, p);
    case Ease::OutElastic:
        return OutElastic(time, duration, s, p);
    case Ease::InOutElastic:
        return InOutElastic(time, duration, s, p);
    case Ease::InBack:
        // Here s sets how far the curve dips below 0 first: s = 1 at a = 0.25 gives 0.0625 * (0.5
        // - 1) = -0.03125, and s = 0 leaves a plain cubic.
        return a * a * ((s + 1) * a - s);
    case Ease::OutBack:
        return c * c * ((s + 1) * c + s) + 1;
    case Ease::InOutBack: {
        const float b = s * 1.525f;
        return h < 1 ? 0.5f * (h * h * ((b + 1) * h - b)) : 0.5f * (g * g * ((b + 1) * g + b) + 2);
    }
    case Ease::InBounce:
        return Bounce::EaseIn(time, duration, s, p);
    case Ease::OutBounce:
        return Bounce::EaseOut(time, duration, s, p);
    case Ease::InOutBounce:
        return Bounce::EaseInOut(time, duration, s, p);
    case Ease::Flash:
        return Flash::Ease(time, duration, s, p);
    case Ease::InFlash:
        return Flash::EaseIn(time, duration, s, p);
    case Ease::OutFlash:
        return Flash::EaseOut(time, duration, s, p);
    case Ease::InOutFlash:
        return Flash::EaseInOut(time, duration, s, p);
    }
    return -a * (a - 2);
}

// Four parabolas of equal steepness, each meeting the next at height 1. The offsets are their
// lowest points: the second bottoms out at x = 0.545 with 0.75, the third at 0.818 with 0.9375. A
// changed constant would open a jump at a join.
float EaseUtility::Bounce::EaseOut(float time, float duration, float, float) {
    float x = time / duration;
    if (x < 0.36363637f) {
        return 7.5625f * x * x;
    }
    if (x < 0.72727275f) {
        x -= 0.54545456f;
        return 7.5625f * x * x + 0.75f;
    }
    if (x < 0.90909094f) {
        x -= 0.8181818f;
        return 7.5625f * x * x + 0.9375f;
    }
    x -= 0.95454544f;
    return 7.5625f * x * x + 0.984375f;
}

// EaseOut turned round in both time and value: at a quarter of the duration it is 1 - EaseOut at
// three quarters, about 0.027.
float EaseUtility::Bounce::EaseIn(float time, float duration, float s, float p) {
    return 1 - EaseOut(duration - time, duration, s, p);
}

// Each half runs a full bounce at double speed and half height, and both give 0.5 at the midpoint.
float EaseUtility::Bounce::EaseInOut(float time, float duration, float s, float p) {
    if (time < duration * 0.5f) {
        return (1 - EaseOut(duration - time * 2, duration, s, p)) * 0.5f;
    }
    return EaseOut(time * 2 - duration, duration, s, p) * 0.5f + 0.5f;
}

// Here s is the number of steps and p the weighting. u goes from 0 to 1 on a rising step and back
// on a falling one; the other flash curves bend u before weighting it.
float EaseUtility::Flash::Ease(float time, float duration, float s, float p) {
    const FlashStep f = FlashAt(time, duration, s);
    const float u = f.dir * f.inside / f.length;
    return WeightedEase(f.steps, p, f.stepIndex, f.dir, u);
}

float EaseUtility::Flash::EaseIn(float time, float duration, float s, float p) {
    const FlashStep f = FlashAt(time, duration, s);
    const float u = f.dir * f.inside / f.length;
    return WeightedEase(f.steps, p, f.stepIndex, f.dir, u * u);
}

float EaseUtility::Flash::EaseOut(float time, float duration, float s, float p) {
    const FlashStep f = FlashAt(time, duration, s);
    const float u = f.dir * f.inside / f.length;
    return WeightedEase(f.steps, p, f.stepIndex, f.dir, -u * (u - 2));
}

float EaseUtility::Flash::EaseInOut(float time, float duration, float s, float p) {
    const FlashStep f = FlashAt(time, duration, s);
    const float v = f.dir * f.inside / (f.length * 0.5f);
    const float res = v < 1 ? 0.5f * v * v : -0.5f * ((v - 1) * (v - 3) - 1);
    return WeightedEase(f.steps, p, f.stepIndex, f.dir, res);
}

// A p of 0 returns res itself. With 4 steps and p = 1 the peaks shrink, 0.5 and then 0; with p =
// -1 they grow, 0.5 and then 1.
float EaseUtility::Flash::WeightedEase(float n, float p, int stepIndex, float dir, float res) {
    const int whole = ToIntSaturated(n);
    // Gives neighbouring steps the same number so that the weight does not jump between them: 4
    // steps count as 2, 2, 4, 4 and 3 steps as 1, 3, 3.
    if (dir > 0 && whole % 2 == 0) {
        stepIndex += 1;
    } else if (dir < 0 && whole % 2 != 0) {
        stepIndex += 1;
    }
    const auto step = static_cast<float>(stepIndex);
    float f = 0;
    float e = 0;
    if (p > 0) {
        f = n - static_cast<float>(whole);
        // An odd count ends on a rising step, so f lifts the curve by step / n to bring the last
        // step to 1 as the swing shrinks.
        if (whole % 2 > 0) {
            f = 1 - f;
        }
        f = f * step / n;
        e = (n - step) * res / n;
    } else if (p < 0) {
        e = step * res / n;
        p = -p;
    }
    const float result = res + (e - res) * p + f;
    // The lift can carry the sum past 1: 3 steps, p = 0.5 and res = 1 in the first step give about
    // 1.17.
    return result > 1 ? 1 : result;
}

} // namespace tovi
