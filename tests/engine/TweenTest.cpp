// Tweens: eases, exact end values, scaled and real time, handles and targets.
#include "engine/Tween.hpp"

#include "engine/Color.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Time.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/ui/CanvasGroup.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

struct EaseCase {
    TweenEase ease;
    float t;
    float expected;
};

// Each row can be worked out by hand. InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and at 0.75 it
// mirrors to 1 - 0.125. InSine at 0.5 is 1 - cos(45 degrees) = 0.2929, and InOutSine at 0.25 is
// half of that.
TEST(TweenEase, CurvesAtTheirKnownPoints) {
    const EaseCase cases[] = {
        {TweenEase::Linear, 0.25f, 0.25f},          {TweenEase::OutQuad, 0.5f, 0.75f},
        {TweenEase::InQuad, 0.5f, 0.25f},           {TweenEase::InOutQuad, 0.25f, 0.125f},
        {TweenEase::InOutQuad, 0.75f, 0.875f},      {TweenEase::InSine, 0.5f, 0.29289322f},
        {TweenEase::OutSine, 0.5f, 0.70710677f},    {TweenEase::InOutSine, 0.5f, 0.5f},
        {TweenEase::InOutSine, 0.25f, 0.14644662f},
    };
    for (const EaseCase& c : cases) {
        EXPECT_NEAR(EvaluateTweenEase(c.ease, c.t), c.expected, 1e-6f)
            << static_cast<int>(c.ease) << " at " << c.t;
    }
    // The ends are compared exactly, without the 1e-6 allowed above, because a tween must not
    // begin or finish a rounding error away from its values.
    for (const TweenEase ease : {TweenEase::Linear, TweenEase::OutQuad, TweenEase::InSine, TweenEase::OutSine,
                                 TweenEase::InOutSine}) {
        EXPECT_EQ(EvaluateTweenEase(ease, 0), 0);
        EXPECT_EQ(EvaluateTweenEase(ease, 1), 1);
    }
}

TEST(Tween, EndsExactlyOnItsEndValueForEveryKind) {
    HeadlessApp app(60);
    float volume = 0;
    Vector3 scale;
    Color colour;
    // Values whose in-between steps do not land on the end value by arithmetic.
    Tween::To(0.1f, 0.7f, 0.3f, [&](const float& v) { volume = v; }).SetEase(TweenEase::OutQuad);
    Tween::To(Vector3{0.3f, 0.1f, 1}, Vector3{1.7f, 0.9f, 1}, 0.25f, [&](const Vector3& v) {
        scale = v;
    }).SetEase(TweenEase::InOutSine);
    Tween::To(Color{0, 0, 0, 0}, Color{0.1f, 0.2f, 0.3f, 0.5f}, 0.8f, [&](const Color& c) {
        colour = c;
    }).SetEase(TweenEase::InSine);
    app.RunFrames(1);
    EXPECT_EQ(volume, 0.1f); // the start value in the frame it was made
    // The longest tween takes 0.8 s, which is 48 frames at 60 a second, so these frames finish all
    // three with room to spare. Exact comparison then shows that the end value itself was passed
    // to the setter.
    app.RunFrames(60);
    EXPECT_EQ(volume, 0.7f);
    EXPECT_EQ(scale, (Vector3{1.7f, 0.9f, 1}));
    EXPECT_EQ(colour, (Color{0.1f, 0.2f, 0.3f, 0.5f}));
    EXPECT_EQ(app.engine().tweens().liveCount(), 0);
}

TEST(Tween, CompletesAfterItsDurationAndRunsOnCompleteOnce) {
    HeadlessApp app(10);
    SceneObject& bar = SceneObject::Create("Bar");
    int completed = 0;
    const TweenHandle handle = Tween::LocalScaleX(bar, 0.5f, 0.3f);
    handle.OnComplete([&] { ++completed; });
    // A tween shows its start value in its first frame. At 10 frames a second the next two reach
    // 0.1 and 0.2 s of the 0.3 s, so it is still under way after three.
    app.RunFrames(3);
    EXPECT_TRUE(handle.IsPlaying());
    EXPECT_LT(bar.localScale().x, 1);
    EXPECT_GT(bar.localScale().x, 0.5f);
    app.RunFrames(2);
    EXPECT_FALSE(handle.IsPlaying());
    EXPECT_EQ(bar.localScale().x, 0.5f);
    EXPECT_EQ(bar.localScale().y, 1);
    // Extra frames after the end, in which a second call of the callback would show up in the
    // count.
    app.RunFrames(3);
    EXPECT_EQ(completed, 1);
}

TEST(Tween, RealTimeTweensIgnoreTheTimeScale) {
    HeadlessApp app(10);
    SceneObject& object = SceneObject::Create("Panel");
    ui::CanvasGroup& group = object.AddComponent<ui::CanvasGroup>();
    SpriteRenderer& ring = object.AddComponent<SpriteRenderer>();
    Tween::Member(group, &ui::CanvasGroup::alpha, 0.0f, 0.5f).SetUpdate(TweenTime::Realtime);
    Tween::Fade(ring, 0.0f, 0.5f);
    // Set before the first frame, so scaled time never advances here. The group needs 0.5 s of
    // real time, five frames after its first, while the ring stays at its starting alpha of 1.
    Time::SetTimeScale(0);
    app.RunFrames(8);
    EXPECT_EQ(group.alpha, 0);
    EXPECT_EQ(ring.color.a, 1);
}

TEST(Tween, KillStopsWhereItIsOrJumpsToTheEnd) {
    HeadlessApp app(10);
    SceneObject& object = SceneObject::Create("Ring");
    SpriteRenderer& ring = object.AddComponent<SpriteRenderer>();
    const TweenHandle fade = Tween::Color(ring, {1, 1, 1, 0}, 1.0f);
    int completed = 0;
    fade.OnComplete([&] { ++completed; });
    app.RunFrames(3);
    // A plain Kill leaves the value of the last frame in place and does not count as completion,
    // so the callback stays silent.
    fade.Kill();
    const float stopped = ring.color.a;
    app.RunFrames(20);
    EXPECT_EQ(ring.color.a, stopped);
    EXPECT_GT(stopped, 0);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(fade.IsPlaying());
    fade.Kill(true); // a dead handle does nothing
    EXPECT_EQ(ring.color.a, stopped);

    const TweenHandle again = Tween::Color(ring, {1, 1, 1, 0}, 1.0f);
    again.OnComplete([&] { ++completed; });
    // Killed before any frame has run: with true the end value is written and the callback runs
    // inside this call.
    again.Kill(true);
    EXPECT_EQ(ring.color.a, 0);
    EXPECT_EQ(completed, 1);
}

TEST(Tween, StopsQuietlyWhenItsTargetIsDestroyed) {
    HeadlessApp app(10);
    SceneObject& object = SceneObject::Create("Note");
    const TweenHandle fade = Tween::Fade(object.AddComponent<SpriteRenderer>(), 0.0f, 3.0f);
    app.RunFrames(2);
    // The tween writes into the renderer, so it has to be dropped along with it. The object goes
    // at the end of a frame, hence the frames run before the checks.
    Destroy(object);
    app.RunFrames(2);
    EXPECT_FALSE(fade.IsPlaying());
    EXPECT_EQ(app.engine().tweens().liveCount(), 0);
}

TEST(Tween, ASetterMayKillItsOwnTweenAndStartAnother) {
    HeadlessApp app(10);
    std::vector<float> seen;
    // Declared ahead of the assignment so that the setter can capture it by reference. The setter
    // first runs in a frame, when the handle is already filled in.
    TweenHandle self;
    self = Tween::To(0.0f, 1.0f, 1.0f, [&](const float& v) {
        seen.push_back(v);
        if (seen.size() == 2) {
            // The setter goes on using its captures after this call, so its function object must
            // survive until it returns, even though its tween is dead.
            self.Kill();
            // Takes the killed tween's slot: it must still run once per frame, not twice.
            Tween::To(5.0f, 6.0f, 0.2f, [&](const float& w) { seen.push_back(w); });
        }
    });
    app.RunFrames(6);
    // The first tween gives 0 and 0.1 and is then killed, so 0.2 is missing. The second lasts two
    // steps of 0.1 s and gives 5, 5.5 and 6. Running it twice in a frame would skip or repeat
    // values.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.1f, 5.0f, 5.5f, 6.0f}));
}

} // namespace
} // namespace tovi
