// The play field's frame on its own: a fake note costs nothing while it cannot be seen, and is
// placed and drawn as soon as it can; a play whose notes to draw are never asked for is the play
// whose notes are drawn every frame.
#include "gameplay/PlayField.hpp"

#include "StillLineChart.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace tovi {
namespace {

constexpr int kFps = 120;

NoteData Fake(double time, float x) {
    NoteData n = testing::MakeNote(NoteType::Click, time, x);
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

// Lines of every kind the note store tells apart: a moving, turning line with a speed ramp; one
// whose speed events leave gaps; one with a hold that ends before it starts and notes of speed 0
// and below; a still line where the fingers are.
Chart MixedChart() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> along(-6, 6);
    Chart chart;
    chart.judgeLineList.resize(4);
    for (size_t l = 0; l < chart.judgeLineList.size(); ++l) {
        JudgeLineSet& line = chart.judgeLineList[l];
        line.bpm = {{150, 0, 0}};
        for (int k = 0; k < 24; ++k) {
            const float gap = l == 1 ? 0.25f : 0;
            line.speedEvents.push_back(
                {static_cast<float>(k), k == 23 ? 9999.0f : k + 1 - gap, 1.0f + (k % 4)});
        }
        line.alphaEvents = {{{0, 1, 1, 1}}};
        if (l == 0) {
            line.moveYEvents = {{{0, 8, -4, 4, EaseUtility::Ease::InOutSine}, {8, 20, 4, -3}}};
            line.rotateEvents = {{{0, 20, -30, 60}}};
        } else {
            line.moveYEvents = {{{0, 1, static_cast<float>(l) - 3, static_cast<float>(l) - 3}}};
        }
    }
    for (int n = 0; n < 400; ++n) {
        NoteData note;
        note.type = static_cast<NoteType>(random() % 4);
        note.time = 0.5 + 19.0 * n / 400;
        note.holdTime = note.type == NoteType::Hold ? 0.2 + (random() % 6) * 0.15 : 0;
        note.positionX = along(random);
        note.speed = 0.5f + static_cast<float>(random() % 4);
        note.size = 1;
        note.alpha = 1;
        note.visibleTime = 999999;
        note.isFake = random() % 10 == 0;
        JudgeLineSet& line = chart.judgeLineList[random() % 4];
        (random() % 3 == 0 ? line.notesBelow : line.notesAbove).push_back(note);
    }
    NoteData odd = chart.judgeLineList[2].notesAbove.front();
    odd.type = NoteType::Hold;
    odd.time = 9;
    odd.holdTime = -3;
    odd.isFake = true;
    chart.judgeLineList[2].notesAbove.push_back(odd);
    odd.time = 11;
    odd.speed = 0;
    odd.holdTime = 0;
    odd.isFake = false;
    odd.type = NoteType::Click;
    chart.judgeLineList[2].notesAbove.push_back(odd);
    odd.time = 12;
    odd.speed = -1;
    chart.judgeLineList[2].notesBelow.push_back(odd);
    for (const JudgeLineSet& line : chart.judgeLineList) {
        chart.numOfNotes += static_cast<int>(line.notesAbove.size() + line.notesBelow.size());
    }
    return chart;
}

// A finger that stays down and wanders across the still line, and one that taps now and then,
// each event half a frame before the frame that takes it.
std::vector<PlayInputEvent> TouchesAt(int frame) {
    std::vector<PlayInputEvent> touches;
    const auto t = static_cast<float>(frame) / kFps;
    PlayInputEvent held;
    held.id = 0;
    held.time = (frame - 0.5) / kFps;
    held.phase = frame == 1 ? TouchPhase::Began : TouchPhase::Moved;
    held.world = {5 * std::sin(t * 1.3f), 0, 0};
    touches.push_back(held);
    if (frame % 9 < 2) {
        PlayInputEvent tap;
        tap.id = 1;
        tap.time = held.time;
        tap.phase = frame % 9 == 0 ? TouchPhase::Began : TouchPhase::Ended;
        tap.world = {6 * std::cos(static_cast<float>(frame / 9) * 0.7f), 0, 0};
        touches.push_back(tap);
    }
    return touches;
}

void ExpectSameShown(std::span<const ShownNote> a, std::span<const ShownNote> b, int frame) {
    ASSERT_EQ(a.size(), b.size()) << "frame " << frame;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].line, b[i].line) << "frame " << frame << " shown " << i;
        EXPECT_EQ(a[i].type, b[i].type) << "frame " << frame << " shown " << i;
        EXPECT_EQ(a[i].position, b[i].position) << "frame " << frame << " shown " << i;
        EXPECT_EQ(a[i].alpha, b[i].alpha) << "frame " << frame << " shown " << i;
        EXPECT_EQ(a[i].length, b[i].length) << "frame " << frame << " shown " << i;
        EXPECT_EQ(a[i].head, b[i].head) << "frame " << frame << " shown " << i;
    }
}

TEST(PlayField, APlayNobodyDrawsIsThePlayThatIsDrawn) {
    const Chart chart = MixedChart();
    for (const bool autoPlay : {false, true}) {
        SCOPED_TRACE(autoPlay ? "autoplay" : "touches");
        FieldSettings settings;
        settings.autoPlay = autoPlay;
        PlayField drawn;
        PlayField headless;
        for (PlayField* field : {&drawn, &headless}) {
            field->Build(chart, {}, settings);
            field->progressControl().StartAudioAt(0);
            field->state().phase = PlayPhase::Running;
        }
        int judged = 0;
        for (int frame = 1; frame <= 21 * kFps; ++frame) {
            const std::vector<PlayInputEvent> touches = TouchesAt(frame);
            FrameInput input = FrameAt(frame);
            input.scripted = touches;
            drawn.Step(input);
            headless.Step(input);
            const std::span<const ShownNote> shown = drawn.shownNotes();
            // Now and then the headless play is drawn too, as for a screenshot.
            if (frame % 37 == 0) {
                ExpectSameShown(shown, headless.shownNotes(), frame);
            }
            const auto a = drawn.judgements();
            const auto b = headless.judgements();
            ASSERT_EQ(a.size(), b.size()) << "frame " << frame;
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].kind, b[i].kind) << "frame " << frame;
                EXPECT_EQ(a[i].grade, b[i].grade) << "frame " << frame;
                EXPECT_EQ(a[i].note, b[i].note) << "frame " << frame;
                EXPECT_EQ(a[i].offset, b[i].offset) << "frame " << frame;
                EXPECT_EQ(a[i].place, b[i].place) << "frame " << frame;
            }
            judged += static_cast<int>(a.size());
        }
        const PlayStatus& x = drawn.state();
        const PlayStatus& y = headless.state();
        EXPECT_EQ(x.counts.perfect, y.counts.perfect);
        EXPECT_EQ(x.counts.good, y.counts.good);
        EXPECT_EQ(x.counts.bad, y.counts.bad);
        EXPECT_EQ(x.counts.miss, y.counts.miss);
        EXPECT_EQ(x.maxCombo, y.maxCombo);
        EXPECT_EQ(x.score, y.score);
        EXPECT_EQ(x.counts.judged(), x.realNotes) << "every note was judged";
        if (!autoPlay) {
            EXPECT_GT(x.counts.perfect + x.counts.good, 20) << "the fingers hit notes";
            EXPECT_GT(x.counts.miss, 20);
        }
        EXPECT_GT(judged, 0);
    }
}

TEST(PlayField, AHoldCoveredByItsTailShowsItsPartAboveTheLine) {
    // The line scrolls backwards until 5 s, then forwards four times as fast: at 1 s the long
    // hold (4 s ... 8 s) has its head beneath the line and its tail above it; the short one
    // (2 s ... 3 s) lies beneath it whole.
    Chart chart = testing::StillLineChart(
        {testing::MakeNote(NoteType::Hold, 4, -2, 4), testing::MakeNote(NoteType::Hold, 2, 2, 1)});
    chart.judgeLineList[0].speedEvents = {{0, 5, -1}, {5, 9999, 4}};
    for (const bool byTail : {false, true}) {
        SCOPED_TRACE(byTail);
        FieldSettings settings;
        settings.holdPartialCover = byTail;
        PlayField field;
        field.Build(chart, {}, settings);
        field.progressControl().StartAudioAt(0);
        field.state().phase = PlayPhase::Running;
        for (int frame = 1; frame <= kFps; ++frame) {
            field.Step(FrameAt(frame));
        }
        const LineState& line = field.lines()[0];
        ASSERT_LT(line.GetSpeedDistance(4), 0) << "the long hold's head is beneath";
        ASSERT_GT(line.GetSpeedDistance(8), 0) << "and its tail above";
        const std::span<const ShownNote> shown = field.shownNotes();
        if (!byTail) {
            EXPECT_TRUE(shown.empty()) << "the head decides: both covered";
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << "the short hold stays covered";
        EXPECT_EQ(shown[0].position.x, -2);
        EXPECT_EQ(shown[0].position.y, 0) << "drawn from the line";
        EXPECT_FALSE(shown[0].head);
        EXPECT_NEAR(shown[0].length, line.GetSpeedDistance(8), 1e-4f) << "only its part above the line";
    }
}

} // namespace
} // namespace tovi
