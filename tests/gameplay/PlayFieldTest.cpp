// The play field's frame on its own: a fake note costs nothing while it cannot be seen, and is
// placed and drawn as soon as it can.
#include "gameplay/PlayField.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace tovi {
namespace {

constexpr int kFps = 120;

NoteData Fake(double time, float x) {
    NoteData n;
    n.type = NoteType::Click;
    n.time = time;
    n.positionX = x;
    n.speed = 1;
    n.size = 1;
    n.alpha = 1;
    n.visibleTime = 999999;
    n.isFake = true;
    return n;
}

JudgeLineSet Line(std::vector<ValueSet> moveY) {
    JudgeLineSet line;
    line.bpm = {{120, 0, 0}};
    line.speedEvents = {{0, 9999, 1}};
    line.moveYEvents = {std::move(moveY)};
    line.alphaEvents = {{{0, 1, 1, 1}}};
    return line;
}

// The frame at `now` seen by a camera over the play area: 16 x 10 units around the origin.
FrameInput FrameAt(int frame) {
    FrameInput input;
    input.dspTime = static_cast<double>(frame) / kFps;
    input.deltaTime = 1.0f / kFps;
    input.view = {Vector2{-8, -5}, Vector2{8, -5}, Vector2{-8, 5}, Vector2{8, 5}};
    return input;
}

TEST(PlayField, AFakeNoteThatCannotBeSeenIsNeverLookedAtAndIsDrawnOnceItCanBe) {
    Chart chart;
    // Line 0 waits 40 units above the screen and comes down to the middle between 2 s and 3 s;
    // its fake note (2 units above it at 3 s) comes with it. Line 1 stays in the middle: its
    // fake note at 5 s is on screen from the start; the one at 60 s is 30 units up until late.
    JudgeLineSet away = Line({{0, 2, 40, 40}, {2, 3, 40, 0}});
    away.notesAbove = {Fake(7.0, 1)};
    JudgeLineSet still = Line({{0, 1, 0, 0}});
    still.notesAbove = {Fake(5.0, -1), Fake(60.0, 2)};
    chart.judgeLineList = {away, still};
    chart.numOfNotes = 3;

    PlayField field;
    field.Build(chart, {}, FieldSettings{});
    field.progressControl().StartAudioAt(0);
    field.state().phase = PlayPhase::Running;
    const Note& coming = field.store().notes(0)[0];
    const Note& near = field.store().notes(1)[0];
    const Note& far = field.store().notes(1)[1];

    const auto shown = [&field](int line, float x) {
        for (const ShownNote& note : field.shownNotes()) {
            if (note.line == line && note.position.x == x) {
                return true;
            }
        }
        return false;
    };
    uint32_t nearSeen = 0;
    for (int frame = 1; frame <= 4 * kFps; ++frame) {
        field.Step(FrameAt(frame));
        const double now = field.state().nowTime;
        EXPECT_TRUE(shown(1, -1)) << now;
        EXPECT_NE(near.stamp, nearSeen) << "looked at every frame, " << now;
        nearSeen = near.stamp;
        EXPECT_EQ(far.stamp, 0u) << "30 units up, " << now;
        EXPECT_FALSE(shown(1, 2)) << now;
        // Line 0 is 40 - 40 (now - 2) units up; its note 2 units above it at 3 s, 2.5 at 2 s.
        if (now < 2.6) {
            EXPECT_EQ(coming.stamp, 0u) << "above the screen, " << now;
            EXPECT_FALSE(shown(0, 1)) << now;
        }
        if (now > 2.95) {
            ASSERT_TRUE(shown(0, 1)) << now;
            EXPECT_FLOAT_EQ(coming.posY, field.lines()[0].GetSpeedDistance(7.0)) << now;
        }
    }
}

} // namespace
} // namespace tovi
