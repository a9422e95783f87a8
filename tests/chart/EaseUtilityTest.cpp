// Easing curves against textbook formulas evaluated in double precision, plus the exact results
// at the edges of the span.
#include "chart/EaseUtility.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

namespace tovi {
namespace {

using Ease = EaseUtility::Ease;
// A double, because the reference must be finer than the float results it judges.
constexpr double kPi = std::numbers::pi;

double BounceOut(double x) {
    if (x < 1 / 2.75) {
        return 7.5625 * x * x;
    }
    if (x < 2 / 2.75) {
        x -= 1.5 / 2.75;
        return 7.5625 * x * x + 0.75;
    }
    if (x < 2.5 / 2.75) {
        x -= 2.25 / 2.75;
        return 7.5625 * x * x + 0.9375;
    }
    x -= 2.625 / 2.75;
    return 7.5625 * x * x + 0.984375;
}

// Fraction at a = time / duration in [0, 1), with no overshoot and the default elastic period.
double Reference(Ease ease, double a) {
    // Runs from 0 to 2, so the in-out curves use h in the first half and h - 1 or 2 - h in the
    // second.
    const double h = 2 * a; // time in half durations
    switch (ease) {
    case Ease::Linear:
        return a;
    case Ease::InSine:
        return 1 - std::cos(a * kPi / 2);
    case Ease::OutSine:
        return std::sin(a * kPi / 2);
    case Ease::InOutSine:
        return (1 - std::cos(a * kPi)) / 2;
    case Ease::InQuad:
        return a * a;
    case Ease::OutQuad:
        return 1 - (1 - a) * (1 - a);
    case Ease::InOutQuad:
        return a < 0.5 ? 2 * a * a : 1 - std::pow(2 - h, 2) / 2;
    case Ease::InCubic:
    // The back curves share the cubic formulas because, with an overshoot s of 0, a² × ((s + 1) ×
    // a - s) is just a³.
    case Ease::InBack:
        return std::pow(a, 3);
    case Ease::OutCubic:
    case Ease::OutBack:
        return 1 - std::pow(1 - a, 3);
    case Ease::InOutCubic:
    case Ease::InOutBack:
        return a < 0.5 ? 4 * std::pow(a, 3) : 1 - std::pow(2 - h, 3) / 2;
    case Ease::InQuart:
        return std::pow(a, 4);
    case Ease::OutQuart:
        return 1 - std::pow(1 - a, 4);
    case Ease::InOutQuart:
        return a < 0.5 ? 8 * std::pow(a, 4) : 1 - std::pow(2 - h, 4) / 2;
    case Ease::InQuint:
        return std::pow(a, 5);
    case Ease::OutQuint:
        return 1 - std::pow(1 - a, 5);
    case Ease::InOutQuint:
        return a < 0.5 ? 16 * std::pow(a, 5) : 1 - std::pow(2 - h, 5) / 2;
    case Ease::InExpo:
        // The power alone would give 2^-10, about 0.001, at the start, so 0 is set apart.
        return a == 0 ? 0 : std::pow(2, 10 * (a - 1));
    case Ease::OutExpo:
        // Approaches 1 - 2^-10 as a nears 1 and does not reach 1, one reason why a must stay below
        // 1 here. The exact end is tested separately.
        return 1 - std::pow(2, -10 * a);
    case Ease::InOutExpo:
        if (a == 0) {
            return 0;
        }
        return a < 0.5 ? std::pow(2, 10 * (h - 1)) / 2 : (2 - std::pow(2, -10 * (h - 1))) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - a * a);
    case Ease::OutCirc:
        return std::sqrt(1 - (a - 1) * (a - 1));
    case Ease::InOutCirc:
        return a < 0.5 ? (1 - std::sqrt(1 - h * h)) / 2 : (std::sqrt(1 - (h - 2) * (h - 2)) + 1) / 2;
    case Ease::InElastic: {
        // Period 0.3 of the duration, amplitude 1, phase a quarter period.
        if (a == 0) {
            return 0;
        }
        return -std::pow(2, 10 * (a - 1)) * std::sin((a - 1 - 0.075) * 2 * kPi / 0.3);
    }
    case Ease::OutElastic:
        if (a == 0) {
            return 0;
        }
        return std::pow(2, -10 * a) * std::sin((a - 0.075) * 2 * kPi / 0.3) + 1;
    case Ease::InOutElastic: {
        if (a == 0) {
            return 0;
        }
        // Counts from -1 to 1 with the middle at 0. There the wave is sin(-π / 2) = -1, so both
        // branches give 0.5 and the halves meet.
        const double k = h - 1;
        const double wave = std::sin((k - 0.1125) * 2 * kPi / 0.45);
        return k < 0 ? -0.5 * std::pow(2, 10 * k) * wave : 0.5 * std::pow(2, -10 * k) * wave + 1;
    }
    case Ease::InBounce:
        // The falling curve turned round in time and height; the in-out form joins the two at half
        // size.
        return 1 - BounceOut(1 - a);
    case Ease::OutBounce:
        return BounceOut(a);
    case Ease::InOutBounce:
        return a < 0.5 ? (1 - BounceOut(1 - h)) / 2 : BounceOut(h - 1) / 2 + 0.5;
    // With no step count the flash curves are one rising step.
    case Ease::Flash:
        return a;
    case Ease::InFlash:
        return a * a;
    case Ease::OutFlash:
        return 1 - (1 - a) * (1 - a);
    case Ease::InOutFlash:
        return a < 0.5 ? 2 * a * a : 1 - std::pow(2 - h, 2) / 2;
    }
    // Reached for a kind without a formula. No value is near NaN, so a kind added to the
    // enumeration fails the comparison until it gets a case above.
    return std::nan("");
}

// The parameter is the kind's number, cast back on use, so the suite can run over a plain range of
// integers.
class EveryEase : public testing::TestWithParam<int> {
protected:
    Ease ease() const { return static_cast<Ease>(GetParam()); }
};

TEST_P(EveryEase, MatchesDoublePrecisionInsideTheSpan) {
    // Durations whose fractions are exact and one that is not.
    for (const float duration : {1.0f, 2.0f, 0.7f}) {
        for (const float a :
             {0.0f, 0.05f, 0.1f, 0.25f, 0.3f, 0.45f, 0.5f, 0.55f, 0.7f, 0.8f, 0.95f, 0.999f}) {
            // The product is rounded to a float, so the fraction is worked out again from time and
            // duration. The reference then gets the fraction the call really describes and not the
            // one in the list, which matters for a duration of 0.7.
            const float time = a * duration;
            const double exactA = static_cast<double>(time / duration);
            const double expected = Reference(ease(), exactA);
            const float actual = EaseUtility::Evaluate(ease(), time, duration, 0, 0);
            // The tolerance is absolute up to 1 and grows with the value above it, where the
            // elastic curves go past their target.
            EXPECT_NEAR(actual, expected, 2e-6 * std::max(1.0, std::abs(expected)))
                << "ease " << GetParam() << " a " << exactA << " duration " << duration;
        }
    }
}

// Exact comparisons, since an event that has ended must sit on its end value without a rounding
// remainder. A NaN time counts as finished, and a zero duration is decided before the sign of the
// time.
TEST_P(EveryEase, IsExactlyOneAtAndPastTheEndAndZeroBeforeTheStart) {
    EXPECT_EQ(EaseUtility::Evaluate(ease(), 2, 2, 0, 0), 1.0f);
    EXPECT_EQ(EaseUtility::Evaluate(ease(), 3, 2, 0, 0), 1.0f);
    EXPECT_EQ(EaseUtility::Evaluate(ease(), std::numeric_limits<float>::infinity(), 2, 0, 0), 1.0f);
    EXPECT_EQ(EaseUtility::Evaluate(ease(), -0.5f, 2, 0, 0), 0.0f);
    EXPECT_EQ(EaseUtility::Evaluate(ease(), -1e30f, 2, 0, 0), 0.0f);
    // A zero duration is finished whatever the time, negative times included.
    EXPECT_EQ(EaseUtility::Evaluate(ease(), 0, 0, 0, 0), 1.0f);
    EXPECT_EQ(EaseUtility::Evaluate(ease(), -1, 0, 0, 0), 1.0f);
    EXPECT_EQ(EaseUtility::Evaluate(ease(), 1, 0, 0, 0), 1.0f);
    EXPECT_EQ(EaseUtility::Evaluate(ease(), std::nanf(""), 2, 0, 0), 1.0f);
}

// The formulas alone do not give this: at 0 the InElastic one yields about -0.0005 and the InExpo
// one about 0.001.
TEST_P(EveryEase, StartsAtZero) {
    // Every curve, the elastic ones included, is exactly 0 at the start of the span.
    EXPECT_EQ(EaseUtility::Evaluate(ease(), 0, 2, 0, 0), 0.0f) << "ease " << GetParam();
}

// The range excludes its end, so it covers 0 to kEaseCount - 1; numbers outside it have their own
// test below.
INSTANTIATE_TEST_SUITE_P(AllKinds, EveryEase, testing::Range(0, EaseUtility::kEaseCount));

TEST(EaseUtility, InExpoAtZeroIsZeroNotTwoToTheMinusTen) {
    EXPECT_EQ(EaseUtility::Evaluate(Ease::InExpo, 0, 1, 0, 0), 0.0f);
    // The curve jumps: exactly 0 at the start, but already about 0.00098 a millionth later. The
    // zero must not be spread over small times.
    EXPECT_NEAR(EaseUtility::Evaluate(Ease::InExpo, 1e-6f, 1, 0, 0), std::pow(2.0, -10.0), 1e-8);
}

// At the middle OutQuad gives 1 - 0.5² = 0.75, which tells it from Linear with 0.5 and InQuad with
// 0.25. Negative numbers must take the same way out as those that are too large.
TEST(EaseUtility, KindsOutsideTheEnumerationEvaluateAsOutQuad) {
    for (const int kind : {35, 36, 1000, -1, std::numeric_limits<int>::min()}) {
        EXPECT_EQ(EaseUtility::Evaluate(static_cast<Ease>(kind), 0.5f, 1, 0, 0), 0.75f) << kind;
    }
}

// Compared exactly, so with no overshoot the back curves must round just as the cubic ones do.
TEST(EaseUtility, BackWithoutOvershootIsCubicExactly) {
    for (const float t : {0.1f, 0.25f, 0.5f, 0.62f, 0.9f}) {
        EXPECT_EQ(EaseUtility::Evaluate(Ease::InBack, t, 1, 0, 0),
                  EaseUtility::Evaluate(Ease::InCubic, t, 1, 0, 0));
        EXPECT_EQ(EaseUtility::Evaluate(Ease::OutBack, t, 1, 0, 0),
                  EaseUtility::Evaluate(Ease::OutCubic, t, 1, 0, 0));
        EXPECT_EQ(EaseUtility::Evaluate(Ease::InOutBack, t, 1, 0, 0),
                  EaseUtility::Evaluate(Ease::InOutCubic, t, 1, 0, 0));
    }
    EXPECT_EQ(EaseUtility::Evaluate(Ease::InBack, 0.5f, 1, 0, 0), 0.125f);
}

// With an overshoot of 1 the curve is a² × (2a - 1), which is negative below one half; that is why
// the list stops at 0.49. At 0.25 it gives 0.0625 × -0.5 = -0.03125.
TEST(EaseUtility, BackWithOvershootDipsBelowZero) {
    for (const float a : {0.1f, 0.25f, 0.4f, 0.49f}) {
        const float value = EaseUtility::Evaluate(Ease::InBack, a, 1, 1, 0);
        EXPECT_LT(value, 0.0f) << a;
        EXPECT_NEAR(value, a * a * (2 * a - 1), 1e-6);
    }
}

TEST(EaseUtility, OutBounceAtTheMiddle) {
    // One half lies in the second parabola: 0.5 - 1.5 / 2.75 is -1 / 22, and 7.5625 / 484 + 0.75 =
    // 0.765625.
    EXPECT_NEAR(EaseUtility::Evaluate(Ease::OutBounce, 0.5f, 1, 0, 0), 0.765625f, 1e-6);
}

TEST(EaseUtility, ElasticDependsOnlyOnTheFraction) {
    for (const Ease ease : {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic}) {
        // Eighths, and a duration of 8, keep the products and quotients exact, so both calls see
        // the same fraction.
        for (const float a : {0.125f, 0.375f, 0.625f}) {
            EXPECT_NEAR(EaseUtility::Evaluate(ease, a, 1, 0, 0), EaseUtility::Evaluate(ease, a * 8, 8, 0, 0),
                        2e-6);
        }
    }
}

TEST(EaseUtility, ElasticWithAmplitudeAboveOneUsesTheArcsinePhase) {
    // amplitude 2, period 0.3 of the duration: phase = P / 2pi * asin(1 / 2) = P / 12.
    const double a = 0.3;
    const double expected = 2 * std::pow(2, -10 * a) * std::sin((a - 0.3 / 12) * 2 * kPi / 0.3) + 1;
    // The fourth argument is the amplitude for elastic curves, and a period of 0 selects the
    // default of 0.3 of the duration.
    EXPECT_NEAR(EaseUtility::Evaluate(Ease::OutElastic, 0.3f, 1, 2, 0), expected, 2e-6);
}

// For flash curves the argument that elsewhere means overshoot or amplitude is the number of
// steps, and the period acts as a weight. The duration is 1 in all cases, so a is both time and
// fraction.
struct FlashCase {
    Ease ease;
    float steps;
    float period;
    float a;
    float expected;
};

// Four steps take a quarter of the span each, odd ones rising and even ones falling. At 0.375 the
// second step is half done and has fallen to 0.5. The eased kinds bend the position within the
// step: at 0.125 it is 0.5, which gives 0.25 for InFlash and 0.75 for OutFlash. With a weight of 1
// or -1, e replaces res entirely.
TEST(EaseUtility, FlashStepsRiseAndFall) {
    const FlashCase cases[] = {
        {Ease::Flash, 4, 0, 0.125f, 0.5f}, // first step rising
        {Ease::Flash, 4, 0, 0.25f, 1.0f},  // top of the first step
        {Ease::Flash, 4, 0, 0.375f, 0.5f}, // second step falling
        {Ease::Flash, 4, 0, 0.5f, 0.0f},   // bottom of the second step
        {Ease::Flash, 4, 0, 0.625f, 0.5f}, // third step rising again
        {Ease::InFlash, 4, 0, 0.125f, 0.25f},
        {Ease::OutFlash, 4, 0, 0.125f, 0.75f},
        {Ease::InOutFlash, 4, 0, 0.0625f, 0.125f}, // a quadratic in-out within the step
        {Ease::InOutFlash, 4, 0, 0.125f, 0.5f},
        // Weighted: rising step 1 of 4 counts as step 2; e = 2 * 0.5 / 4 for a negative weight,
        // (4 - 2) * 0.5 / 4 for a positive one, and the result is res + (e - res) * |p| + f.
        {Ease::Flash, 4, -1, 0.125f, 0.25f},
        {Ease::Flash, 4, 1, 0.125f, 0.25f},
        // 4.5 steps: res 0.5625, f = 0.5 * 2 / 4.5, e = 2.5 * 0.5625 / 4.5.
        {Ease::Flash, 4.5f, 1, 0.125f, 0.5625f + (0.3125f - 0.5625f) + 1.0f / 4.5f},
    };
    for (const FlashCase& c : cases) {
        EXPECT_NEAR(EaseUtility::Evaluate(c.ease, c.a, 1, c.steps, c.period), c.expected, 1e-6)
            << "ease " << static_cast<int>(c.ease) << " steps " << c.steps << " period " << c.period << " a "
            << c.a;
    }
}

// Zero, negative, infinite and NaN step counts all stand for no steps. Without that, dividing by
// the count or multiplying by it could give a result that is not finite.
TEST(EaseUtility, FlashWithNoStepsRunsFromZeroToOne) {
    for (const Ease ease : {Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash}) {
        for (const float steps : {0.0f, -3.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
            EXPECT_EQ(EaseUtility::Evaluate(ease, 0, 1, steps, 0), 0.0f);
            float previous = 0;
            for (int i = 1; i < 100; ++i) {
                const float value = EaseUtility::Evaluate(ease, i / 100.0f, 1, steps, 0);
                EXPECT_TRUE(std::isfinite(value));
                // Equal neighbours are allowed, since a flat start may round to the same float,
                // but a fall is not.
                EXPECT_GE(value, previous) << "rises steadily";
                previous = value;
            }
            EXPECT_EQ(EaseUtility::Evaluate(ease, 1, 1, steps, 0), 1.0f);
        }
    }
}

} // namespace
} // namespace tovi
