// The play's phases as step tables, without a scene: each step is a frame at a DSP time, what
// the player does after it, the phase the play is left in, the game time it shows and what the
// music was asked to do. Every change is scheduled on the DSP clock a lead ahead (1/64 s here,
// so that every time is exact in binary).
#include "../gameplay/StillLineChart.hpp"
#include "play/LevelInfo.hpp"
#include "play/Play.hpp"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tovi {
namespace {

constexpr double kLead = 1.0 / 64;
constexpr double kFrame = 1.0 / 64;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

struct MusicLog final : PlayMusic {
    std::vector<std::string> calls;
    void PlayScheduled(double dsp, double from) override {
        calls.push_back("play at " + Number(dsp) + " from " + Number(from));
    }
    void PauseScheduled(double dsp) override { calls.push_back("pause at " + Number(dsp)); }
    void UnPauseScheduled(double dsp) override { calls.push_back("unpause at " + Number(dsp)); }
    void Stop() override { calls.push_back("stop"); }
};

std::shared_ptr<LevelInfo> LevelOf(const std::vector<double>& clicks) {
    std::vector<NoteData> notes;
    for (const double time : clicks) {
        notes.push_back(testing::MakeNote(NoteType::Click, time, 0));
    }
    auto level = std::make_shared<LevelInfo>();
    level->Chart = std::make_shared<const Chart>(testing::StillLineChart(std::move(notes)));
    level->musicName = "Steps";
    return level;
}

enum class Do { Nothing, StartDue, MusicReady, Pause, Continue, ContinueAtOnce, Seek };

struct Step {
    double dsp;
    Do what;
    // Whether the play took the command (Pause and Continue).
    bool taken;
    PlayPhase phase;
    double gameTime;
    std::vector<std::string> music;
    // Seek: the game time and the speed sought.
    double to{0};
    double speed{1};
};

class Steps {
public:
    explicit Steps(PlayRequest request) : play(std::move(request)) {
        play.SetMusic(&music);
        play.Build({}, FieldSettings{});
    }

    PlayFrameOutput Frame(double dsp) {
        FrameInput input;
        input.dspTime = dsp;
        input.deltaTime = static_cast<float>(kFrame);
        input.scheduleLead = kLead;
        input.view = {Vector2{-8, -5}, Vector2{8, -5}, Vector2{-8, 5}, Vector2{8, 5}};
        return play.Step(input);
    }

    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE("at DSP " + Number(step.dsp));
            music.calls.clear();
            Frame(step.dsp);
            bool taken = true;
            switch (step.what) {
            case Do::Nothing:
                break;
            case Do::StartDue:
                play.StartDue(step.dsp, kLead);
                break;
            case Do::MusicReady:
                play.MusicReady(20, step.dsp, kLead);
                break;
            case Do::Pause:
                taken = play.Pause(step.dsp, kLead);
                break;
            case Do::Continue:
                taken = play.Continue(step.dsp);
                break;
            case Do::ContinueAtOnce:
                taken = play.Continue(step.dsp, 0);
                break;
            case Do::Seek:
                taken = play.Seek(step.to, step.speed, step.dsp, kLead);
                break;
            }
            EXPECT_EQ(taken, step.taken);
            EXPECT_EQ(play.phase(), step.phase);
            EXPECT_EQ(play.state().nowTime, step.gameTime);
            EXPECT_EQ(music.calls, step.music);
        }
    }

    Play play;
    MusicLog music;
};

using P = PlayPhase;

TEST(PlayPhases, PauseDoubleContinueAndPauseWhilePaused) {
    PlayRequest request;
    request.level = LevelOf({30});
    Steps s(request);
    s.Run({
        // The start falls due before the music is ready: it waits for it, then the music and
        // the chart clock start together (no offset).
        {0, Do::StartDue, true, P::Waiting, 0, {}},
        {0.25, Do::MusicReady, true, P::Waiting, 0, {"play at 0.25 from 0"}},
        {0.5, Do::Nothing, true, P::Running, 0.25, {}},
        // A pause a lead ahead: the music and the clock stop there.
        {2.5, Do::Pause, true, P::Paused, 2.25, {"pause at 2.515625"}},
        {3, Do::Pause, false, P::Paused, 2.25, {}},
        {3.5, Do::Continue, true, P::CountingDown, 2.25, {}},
        // Continue again, and pause, while counting down: nothing.
        {4, Do::Continue, false, P::CountingDown, 2.25, {}},
        {4.5, Do::Pause, false, P::CountingDown, 2.25, {}},
        {6.484375, Do::Nothing, true, P::CountingDown, 2.25, {}},
        // Three seconds on the DSP clock: the music comes back a lead ahead, and the clock goes
        // on from the pause's own point, so music and chart are where they were.
        {6.5, Do::Nothing, true, P::Resuming, 2.25, {"unpause at 6.515625"}},
        {6.515625, Do::Nothing, true, P::Running, 2.265625, {}},
        // Running again, it pauses again.
        {6.53125, Do::Pause, true, P::Paused, 2.28125, {"pause at 6.546875"}},
    });
}

TEST(PlayPhases, AMusicOffsetDelaysTheMusicOrTheChartClock) {
    struct Case {
        float offset;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // Later music: scheduled that much ahead, the chart clock starts now.
        {0.25f,
         {{1, Do::MusicReady, true, P::Waiting, 0, {}},
          {1, Do::StartDue, true, P::Waiting, 0, {"play at 1.25 from 0"}},
          {1.015625, Do::Nothing, true, P::Running, 0.015625, {}}}},
        // Earlier music: a second ahead, the chart clock starts the offset after it.
        {-0.5f,
         {{1, Do::MusicReady, true, P::Waiting, 0, {}},
          {1, Do::StartDue, true, P::Waiting, 0, {"play at 2 from 0"}},
          {2.484375, Do::Nothing, true, P::Waiting, 0, {}},
          {2.5, Do::Nothing, true, P::Running, 0, {}},
          {2.75, Do::Nothing, true, P::Running, 0.25, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        PlayRequest request;
        request.level = LevelOf({30});
        request.settings.musicOffset = c.offset;
        Steps s(request);
        s.Run(c.steps);
    }
}

TEST(PlayPhases, HyperModeFailsOnTheTenthMissAndTakesNothingMore) {
    // Ten untouched clicks a second apart: each missed 0.18 s late, the tenth fails the play.
    std::vector<double> clicks;
    for (int i = 1; i <= 10; ++i) {
        clicks.push_back(i);
    }
    PlayRequest request;
    request.level = LevelOf(clicks);
    request.hyper = true;
    Steps s(request);
    s.play.StartDue(0, kLead);
    s.play.MusicReady(20, 0, kLead);
    int failures = 0;
    double failedAt = -1;
    for (double dsp = 0; dsp < 12; dsp += kFrame) {
        if (s.Frame(dsp).failed) {
            ++failures;
            failedAt = s.play.state().nowTime;
        }
    }
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(failedAt, 10.1875) << "the first frame more than 0.18 s past the tenth click";
    EXPECT_EQ(s.play.phase(), P::Failed);
    EXPECT_EQ(s.play.state().counts.miss, 10);
    // Ten single-precision tenths taken off.
    EXPECT_NEAR(s.play.health().nowHP, 0, 1e-6);
    EXPECT_EQ(s.play.state().nowTime, 10.1875) << "the clock stands still";
    EXPECT_FALSE(s.play.Pause(12, kLead));
    const PlayOutcome outcome = s.play.Outcome();
    EXPECT_TRUE(outcome.failed);
    EXPECT_TRUE(outcome.hyper);
    // Autoplay never plays hyper mode.
    request.autoPlay = true;
    EXPECT_FALSE(Play(request).hyper());
}

TEST(PlayPhases, APracticeLoopStartsItsSectionOverWithItsNotesAfresh) {
    // The section from 2 s to 4 s holds two of the four clicks; two passes under autoplay.
    PlayRequest request;
    request.level = LevelOf({1, 2.5, 3.5, 5});
    request.autoPlay = true;
    request.practice = PracticeOptions{2, 4, 2, 1};
    Steps s(request);
    s.Run({
        {0, Do::MusicReady, true, P::Waiting, 0, {}},
        // The music from the section's place, with the chart clock at its start, a lead ahead.
        {0, Do::StartDue, true, P::Waiting, 0, {"play at 0.015625 from 2"}},
        {0.015625, Do::Nothing, true, P::Running, 2, {}},
        {1.015625, Do::Nothing, true, P::Running, 3, {}},
    });
    EXPECT_EQ(s.play.state().counts.perfect, 1);
    // The first frame past 4 s ends the pass: the music and the section start over at once.
    s.Run({
        {2.015625, Do::Nothing, true, P::Running, 4, {}},
        {2.03125, Do::Nothing, true, P::Waiting, 0, {"stop", "play at 2.046875 from 2"}},
    });
    EXPECT_EQ(s.play.passesDone(), 1);
    EXPECT_EQ(s.play.state().counts.judged(), 0) << "a pass counts afresh";
    int ended = 0;
    for (double dsp = 2.046875; dsp < 5; dsp += kFrame) {
        ended += s.Frame(dsp).ended ? 1 : 0;
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(s.play.phase(), P::Ended);
    EXPECT_EQ(s.play.passesDone(), 2);
    EXPECT_EQ(s.play.Outcome().counts.perfect, 2) << "the last pass's";
}

TEST(PlayPhases, APlayCanBeginAtAGameTimePausedAndTakeAnotherChartKeepingItsTime) {
    // A live preview: from 12 s, paused there, then the chart edited while it plays.
    PlayRequest request;
    request.level = LevelOf({12.5, 20});
    request.startAt = 12;
    request.startPaused = true;
    Steps s(request);
    s.Run({
        {0, Do::MusicReady, true, P::Waiting, 0, {}},
        // Scheduled from the place and paused at the same moment: nothing is heard.
        {0, Do::StartDue, true, P::Waiting, 0, {"play at 0.015625 from 12", "pause at 0.015625"}},
        // Standing paused at its place, the play shows it.
        {0.015625, Do::Nothing, true, P::Paused, 12, {}},
        {1, Do::Continue, true, P::CountingDown, 12, {}},
        {4, Do::Nothing, true, P::Resuming, 12, {"unpause at 4.015625"}},
        {5.015625, Do::Nothing, true, P::Running, 13, {}},
    });
    EXPECT_EQ(s.play.state().counts.miss, 1) << "the click at 12.5, untouched";
    s.play.SwapChart(LevelOf({13.5, 14})->Chart);
    EXPECT_EQ(s.play.state().nowTime, 13);
    EXPECT_EQ(s.play.phase(), P::Running);
    EXPECT_EQ(s.play.state().counts.judged(), 0);
    s.Run({{5.5, Do::Nothing, true, P::Running, 13.484375, {}}});
    s.Run({{6.5, Do::Nothing, true, P::Running, 14.484375, {}}});
    EXPECT_EQ(s.play.state().counts.miss, 2) << "the new chart's clicks, at their times";
}

TEST(PlayPhases, APreviewSeeksWhilePausedAndWhileRunningAndStandsAtTheEnd) {
    // clicks     5         10        15
    // start    8 (paused)  |         |
    // seek 4 ---^ go on at once: 5 is hit, 10 is not reached
    // seek 14 at speed 2, running:  15 is hit, the music's end (20) pauses the play
    PlayRequest request;
    request.level = LevelOf({5, 10, 15});
    request.preview = true;
    request.startAt = 8;
    request.startPaused = true;
    Steps s(request);
    s.Run({
        {0, Do::MusicReady, true, P::Waiting, 0, {}},
        {0, Do::StartDue, true, P::Waiting, 0, {"play at 0.015625 from 8", "pause at 0.015625"}},
        {0.015625, Do::Nothing, true, P::Paused, 8, {}},
    });
    EXPECT_EQ(s.play.state().realNotes, 2) << "the click at 5 is before the start: passed over";
    s.Run({
        // Paused, it stands at the place sought, the music paused there with it.
        {1, Do::Seek, true, P::Paused, 4, {"stop", "play at 1.015625 from 4", "pause at 1.015625"}, 4},
        {2, Do::ContinueAtOnce, true, P::CountingDown, 4, {}},
        {2.015625, Do::Nothing, true, P::Resuming, 4, {"unpause at 2.03125"}},
        {3.03125, Do::Nothing, true, P::Running, 5, {}},
        {3.046875, Do::Nothing, true, P::Running, 5.015625, {}},
    });
    EXPECT_EQ(s.play.state().realNotes, 3) << "sought back to 4, every click is ahead";
    EXPECT_EQ(s.play.state().counts.perfect, 1) << "autoplay's, at 5";
    s.Run({
        // Running, the music and the clock go on from there a lead ahead, at twice the speed.
        {5, Do::Seek, true, P::Running, 14, {"stop", "play at 5.015625 from 14"}, 14, 2},
        {5.015625, Do::Nothing, true, P::Running, 14, {}},
        {5.515625, Do::Nothing, true, P::Running, 15, {}},
        {5.53125, Do::Nothing, true, P::Running, 15.03125, {}},
    });
    EXPECT_EQ(s.play.speed(), 2);
    EXPECT_EQ(s.play.state().counts.perfect, 1) << "the field afresh: 15 only";
    // 0.1 s before the music's end (20) at twice the speed: it pauses, never ends.
    PlayFrameOutput out;
    double dsp = 5.53125;
    while (s.play.phase() == P::Running && dsp < 10) {
        dsp += kFrame;
        out = s.Frame(dsp);
        EXPECT_FALSE(out.ended);
    }
    EXPECT_EQ(s.play.phase(), P::Paused);
    EXPECT_EQ(s.play.state().nowTime, 19.90625);
    EXPECT_EQ(s.music.calls, (std::vector<std::string>{"pause at 7.984375"}));
    s.music.calls.clear();
    s.Run({{9, Do::Seek, true, P::Paused, 0, {"stop", "play at 9.015625 from 0", "pause at 9.015625"}, 0}});
}

TEST(PlayPhases, OnlyAPlayUnderWayIsSought) {
    PlayRequest practice;
    practice.level = LevelOf({5});
    practice.practice = PracticeOptions{2, std::nullopt, 1, 1};
    Steps section(practice);
    EXPECT_FALSE(section.play.Seek(4, 1, 0, kLead)) << "a practice keeps its section";

    PlayRequest whole;
    whole.level = LevelOf({1});
    whole.startAt = 18;
    Steps s(whole);
    s.Run({
        // Sought before it began, it begins there.
        {0, Do::Seek, true, P::Waiting, 0, {}, 3},
        {0, Do::MusicReady, true, P::Waiting, 0, {}},
        {0, Do::StartDue, true, P::Waiting, 0, {"play at 0.015625 from 3"}},
        {0.515625, Do::Nothing, true, P::Running, 3.5, {}},
    });
    double dsp = 0.515625;
    while (s.play.phase() != P::Ended && dsp < 30) {
        dsp += kFrame;
        s.Frame(dsp);
    }
    ASSERT_EQ(s.play.phase(), P::Ended) << "not a preview: it ends";
    EXPECT_FALSE(s.play.Seek(2, 1, dsp, kLead));
}

} // namespace
} // namespace tovi
