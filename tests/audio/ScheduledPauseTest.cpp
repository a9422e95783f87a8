// Pauses and resumes scheduled on the DSP clock: they must land on the very frame asked for,
// wherever it falls in a buffer, so a clock that shifts its start by each paused span stays in
// step with the music however many times the player pauses.
#include "HeadlessMixing.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "engine/audio/AudioSource.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

namespace tovi {
namespace {

using test::HeadlessMixing;
using test::kRate;
using test::Ramp;
using test::RampAt;
using test::Seconds;

int64_t FrameOf(double dspTime) {
    return std::llround(dspTime * kRate);
}

std::optional<int64_t> FrameOf(const std::optional<double>& dspTime) {
    return dspTime ? std::optional<int64_t>(FrameOf(*dspTime)) : std::nullopt;
}

// From DSP frame `from` on, the ramp is heard from its frame `clipFrame`; nothing when negative.
struct Segment {
    int64_t from = 0;
    int64_t clipFrame = 0;
};

// The left sample a ramp of clipFrames frames gives at frame, heard as segments say.
float ExpectedAt(const std::vector<Segment>& segments, int64_t clipFrames, int64_t frame) {
    int64_t clipFrame = -1;
    for (const Segment& segment : segments) {
        if (segment.from <= frame) {
            clipFrame = segment.clipFrame < 0 ? -1 : segment.clipFrame + (frame - segment.from);
        }
    }
    return clipFrame >= 0 && clipFrame < clipFrames ? RampAt(static_cast<double>(clipFrame)) : 0.0f;
}

class ScheduledPause : public HeadlessMixing {
protected:
    // Every frame heard is the ramp as segments say, plus the same ramp at oneShotScale.
    static void ExpectHeard(const test::Sound& heard, const std::vector<Segment>& segments,
                            int64_t clipFrames, float oneShotScale = 0.0f) {
        for (int64_t f = 0; f < heard.Frames(); ++f) {
            const float value = ExpectedAt(segments, clipFrames, f);
            const float expected = oneShotScale != 0.0f ? value + value * oneShotScale : value;
            ASSERT_EQ(Left(heard, f), expected) << "frame " << f;
        }
    }
};

struct LandingCase {
    const char* name;
    int64_t askPause;
    int64_t askResume;
    int64_t pausedAt;
    int64_t resumedAt;
};

TEST_F(ScheduledPause, APauseAndAResumeLandOnTheirFramesAndSaySo) {
    // Sent at 0.1 s of virtual time, when 18 buffers (4608 frames) are mixed.
    const LandingCase cases[] = {
        {"inside buffers", 5000, 9999, 5000, 9999},
        {"on buffer boundaries", 20 * 256, 30 * 256, 20 * 256, 30 * 256},
        {"both inside one buffer", 6000, 6100, 6000, 6100},
        {"a resume on the pause's frame", 7000, 7000, 7000, 7000},
        {"a pause already past", 2400, 6000, 4608, 6000},
        {"both already past", 1000, 2000, 4608, 4608},
    };
    for (const LandingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(256);
        AudioSource source;
        source.SetClip(Ramp(48000));
        source.Play();
        // A one-shot on the source is held with the clip.
        source.PlayOneShot(Ramp(48000), 0.5f);
        device_->AdvanceTo(0.1);
        source.PauseScheduled(Seconds(c.askPause));
        source.UnPauseScheduled(Seconds(c.askResume));
        EXPECT_FALSE(source.LastPauseDspTime());
        EXPECT_FALSE(source.LastUnPauseDspTime());
        device_->AdvanceTo(1.0);
        EXPECT_EQ(source.LastPauseDspTime(), Seconds(c.pausedAt));
        EXPECT_EQ(source.LastUnPauseDspTime(), Seconds(c.resumedAt));
        ExpectHeard(Heard(), {{0, 0}, {c.pausedAt, -1}, {c.resumedAt, c.pausedAt}}, 48000, 0.5f);
    }
}

TEST_F(ScheduledPause, TheSourcePlaysOnUntilTheMixerReachesThePause) {
    Start(256);
    EXPECT_EQ(AudioSettings::SafeScheduleLead(), Seconds(256));
    AudioSource source;
    source.SetClip(Ramp(48000));
    source.Play();
    device_->AdvanceTo(0.1);
    source.PauseScheduled(Seconds(10000));
    device_->AdvanceTo(Seconds(9984)); // the buffer that holds frame 10000 is next
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FALSE(source.LastPauseDspTime());
    EXPECT_DOUBLE_EQ(source.Time(), Seconds(9984));
    device_->AdvanceTo(Seconds(10240));
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.LastPauseDspTime(), Seconds(10000));
    EXPECT_DOUBLE_EQ(source.Time(), Seconds(10000));

    source.UnPauseScheduled(Seconds(12000));
    EXPECT_FALSE(source.IsPlaying());
    device_->AdvanceTo(Seconds(12288));
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.LastUnPauseDspTime(), Seconds(12000));
    EXPECT_DOUBLE_EQ(source.Time(), Seconds(10000 + 288));

    // The report is of the newest request: empty again until that one is reached.
    source.PauseScheduled(Seconds(14000));
    EXPECT_FALSE(source.LastPauseDspTime());
    device_->AdvanceTo(Seconds(14080));
    EXPECT_EQ(source.LastPauseDspTime(), Seconds(14000));
}

struct DelayedStartCase {
    const char* name;
    int64_t start;
    int64_t pause;
    int64_t resume;
    std::vector<Segment> heard;
};

TEST_F(ScheduledPause, APauseBeforeAScheduledStartKeepsTheStartInStep) {
    // The clock stands still while paused, so the start moves by exactly the paused span.
    const DelayedStartCase cases[] = {
        {"pause well before the start", 14608, 9000, 20000, {{0, -1}, {20000 + 5608, 0}}},
        {"pause, then start, in one buffer", 6100, 6000, 8000, {{0, -1}, {8100, 0}}},
        {"start, then pause, in one buffer", 6000, 6100, 8000, {{0, -1}, {6000, 0}, {6100, -1}, {8000, 100}}},
        {"pause on the start's frame", 6000, 6000, 8000, {{0, -1}, {8000, 0}}},
    };
    for (const DelayedStartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(256);
        device_->AdvanceTo(0.1);
        AudioSource source;
        source.SetClip(Ramp(30000));
        source.PlayScheduled(Seconds(c.start));
        source.PauseScheduled(Seconds(c.pause));
        source.UnPauseScheduled(Seconds(c.resume));
        device_->AdvanceTo(1.0);
        ExpectHeard(Heard(), c.heard, 30000);
    }
}

void PauseAt(AudioSource& source, int64_t frame) {
    source.PauseScheduled(Seconds(frame));
}

void ResumeAt(AudioSource& source, int64_t frame) {
    source.UnPauseScheduled(Seconds(frame));
}

struct TimelineCase {
    const char* name;
    int64_t clipFrames;
    std::function<void(AudioSource&)> send;
    std::vector<Segment> heard;
    std::optional<int64_t> pauseReport;
    std::optional<int64_t> unPauseReport;
};

TEST_F(ScheduledPause, TheNewestCommandDecidesFromItsTimeOn) {
    // Each sent at 4608, while the clip plays from frame 0.
    const TimelineCase cases[] = {
        {"a pause before a waiting resume keeps the source paused",
         48000,
         [](AudioSource& s) {
             PauseAt(s, 5000);
             ResumeAt(s, 8000);
             PauseAt(s, 7000);
         },
         {{0, 0}, {5000, -1}},
         7000,
         std::nullopt},
        {"changes in time order all happen",
         48000,
         [](AudioSource& s) {
             PauseAt(s, 5000);
             ResumeAt(s, 8000);
             PauseAt(s, 9000);
             ResumeAt(s, 10000);
         },
         {{0, 0}, {5000, -1}, {8000, 5000}, {9000, -1}, {10000, 6000}},
         9000,
         10000},
        {"a resume before a waiting pause keeps it playing",
         48000,
         [](AudioSource& s) {
             PauseAt(s, 6000);
             ResumeAt(s, 5000);
         },
         {{0, 0}},
         std::nullopt,
         5000},
        {"Stop drops what waits",
         48000,
         [](AudioSource& s) {
             PauseAt(s, 6000);
             ResumeAt(s, 9000);
             s.Stop();
         },
         {{0, 0}, {4608, -1}},
         std::nullopt,
         std::nullopt},
        {"Play drops what waits",
         48000,
         [](AudioSource& s) {
             PauseAt(s, 6000);
             s.Play();
         },
         {{0, 0}, {4608, 0}},
         std::nullopt,
         std::nullopt},
        {"UnPause drops what waits",
         48000,
         [](AudioSource& s) {
             PauseAt(s, 6000);
             s.UnPause();
         },
         {{0, 0}},
         std::nullopt,
         std::nullopt},
        {"a source that ran out only reports",
         5000,
         [](AudioSource& s) {
             PauseAt(s, 6000);
             ResumeAt(s, 7000);
         },
         {{0, 0}},
         6000,
         7000},
        {"one change more than can wait brings the first forward",
         48000,
         [](AudioSource& s) {
             for (int k = 0; k <= Mixer::kMaxPendingChanges; ++k) {
                 (k % 2 == 0 ? PauseAt : ResumeAt)(s, 6000 + 100 * k);
             }
         },
         {{0, 0},
          {4608, -1},
          {6100, 4608},
          {6200, -1},
          {6300, 4708},
          {6400, -1},
          {6500, 4808},
          {6600, -1},
          {6700, 4908},
          {6800, -1}},
         6800,
         6700},
    };
    for (const TimelineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(256);
        AudioSource source;
        source.SetClip(Ramp(c.clipFrames));
        source.Play();
        device_->AdvanceTo(0.1);
        c.send(source);
        device_->AdvanceTo(1.0);
        EXPECT_EQ(FrameOf(source.LastPauseDspTime()), c.pauseReport);
        EXPECT_EQ(FrameOf(source.LastUnPauseDspTime()), c.unPauseReport);
        ExpectHeard(Heard(), c.heard, c.clipFrames);
    }
}

TEST_F(ScheduledPause, FivePausesLeaveEveryClickWhereThePlaybackClockPutsIt) {
    // A click track against a clock kept as the play scene keeps it: the music starts a music
    // offset after the clock, and each pause and resume is scheduled one lead ahead, off the
    // buffer grid, at the DSP time the clock records; the clock's start moves on by each paused
    // span. The first pause comes before the music has started.
    Start(1024);
    constexpr int64_t kClickEvery = 4800;
    constexpr int kClicks = 40;
    std::vector<float> track(static_cast<size_t>(kClicks * kClickEvery), 0.0f);
    for (int k = 0; k < kClicks; ++k) {
        track[static_cast<size_t>(k * kClickEvery)] = static_cast<float>(k + 1) / 64.0f;
    }
    AudioSource music;
    music.SetClip(std::make_shared<const AudioClip>("clicks", std::move(track), 1, kRate));

    int frame = 0;
    const auto runFrames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            device_->AdvanceTo(frame / 60.0);
        }
    };
    runFrames(10);
    const double musicOffset = 0.25;
    const double startTime = AudioSettings::DspTime();
    music.PlayScheduled(startTime + musicOffset);
    struct Paused {
        int64_t from;
        int64_t to;
    };
    std::vector<Paused> pauses;
    for (int cycle = 0; cycle < 5; ++cycle) {
        SCOPED_TRACE(cycle);
        runFrames(cycle == 0 ? 6 : 40 + 9 * cycle);
        const double pauseTime =
            AudioSettings::DspTime() + AudioSettings::SafeScheduleLead() + Seconds(101 * cycle + 37);
        music.PauseScheduled(pauseTime);
        runFrames(25 + 5 * cycle);
        EXPECT_EQ(FrameOf(music.LastPauseDspTime()), FrameOf(pauseTime));
        const double resumeTime =
            AudioSettings::DspTime() + AudioSettings::SafeScheduleLead() + Seconds(53 * cycle + 11);
        music.UnPauseScheduled(resumeTime);
        runFrames(4);
        EXPECT_EQ(FrameOf(music.LastUnPauseDspTime()), FrameOf(resumeTime));
        pauses.push_back({FrameOf(pauseTime), FrameOf(resumeTime)});
    }
    runFrames(60 * 4);

    // Music position p belongs to chart time p + offset, which the clock puts at DSP time
    // start + p + offset, moved on by every paused span that began before it.
    std::vector<int64_t> expected;
    for (int k = 0; k < kClicks; ++k) {
        int64_t at = FrameOf(startTime + musicOffset) + k * kClickEvery;
        for (const Paused& paused : pauses) {
            if (at >= paused.from) {
                at += paused.to - paused.from;
            }
        }
        expected.push_back(at);
    }
    const test::Sound heard = Heard();
    std::vector<int64_t> clicks;
    for (int64_t f = 0; f < heard.Frames(); ++f) {
        if (Left(heard, f) != 0.0f) {
            EXPECT_EQ(Left(heard, f), static_cast<float>(clicks.size() + 1) / 64.0f) << "frame " << f;
            clicks.push_back(f);
        }
    }
    EXPECT_EQ(clicks, expected);
}

// A device that mixes on a thread of its own, one buffer per buffer's worth of real time (and
// in a burst when it has fallen behind), as a sound card's callback does. It keeps what it
// mixed in memory.
class ThreadedDevice final : public AudioOutput {
public:
    ThreadedDevice(int bufferSize, int64_t capacity)
        : AudioOutput(kRate), bufferSize_(bufferSize), heard_(static_cast<size_t>(capacity) * 2) {}
    ~ThreadedDevice() override { Stop(); }
    ThreadedDevice(const ThreadedDevice&) = delete;
    ThreadedDevice& operator=(const ThreadedDevice&) = delete;

    int BufferSize() const override { return bufferSize_; }
    void RequestBufferSize(int /*frames*/) override {}

    void Run() {
        thread_ = std::thread([this] {
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(Seconds(bufferSize_)));
            auto next = std::chrono::steady_clock::now();
            while (running_ && static_cast<size_t>(mixed_ + bufferSize_) * 2 <= heard_.size()) {
                next += period;
                std::this_thread::sleep_until(next);
                GetMixer().Mix(heard_.data() + mixed_ * 2, bufferSize_);
                mixed_ += bufferSize_;
            }
        });
    }
    void Stop() {
        running_ = false;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // After Stop: the left channel of frame.
    float Left(int64_t frame) const { return frame < mixed_ ? heard_[static_cast<size_t>(frame) * 2] : 0.0f; }
    int64_t FramesMixed() const { return mixed_; }

private:
    int bufferSize_;
    std::vector<float> heard_;
    int64_t mixed_ = 0; // the mixing thread's own until Stop
    std::atomic<bool> running_ = true;
    std::thread thread_;
};

TEST(ScheduledPauseOnAnAudioThread, ChangesSentALeadAheadLandExactly) {
    constexpr int kBuffer = 256;
    ThreadedDevice device(kBuffer, int64_t{kRate} * 20);
    EXPECT_EQ(AudioSettings::SafeScheduleLead(), Seconds(2 * kBuffer)); // a buffer and a margin of one
    AudioSource source;
    source.SetClip(Ramp(int64_t{kRate} * 10));
    source.Play();
    device.Run();

    struct Sent {
        bool pause;
        int64_t asked;
        int64_t applied;
        bool surelyInTime; // the mixer began at most one buffer between reading the clock and sending
    };
    std::vector<Sent> sent;
    for (int k = 0; k < 10; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 3 * k));
        const bool pause = k % 2 == 0;
        const double at = AudioSettings::DspTime() + AudioSettings::SafeScheduleLead() + Seconds(17 + 41 * k);
        if (pause) {
            source.PauseScheduled(at);
        } else {
            source.UnPauseScheduled(at);
        }
        // Pushed before this read, the command is taken at the latest by the buffer after the
        // one the mixer may be inside now.
        const int64_t takenBy = FrameOf(AudioSettings::DspTime()) + kBuffer;
        std::optional<double> applied;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!applied && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            device.GetMixer().Update();
            applied = pause ? source.LastPauseDspTime() : source.LastUnPauseDspTime();
        }
        ASSERT_TRUE(applied) << "change " << k << " was never applied";
        sent.push_back({pause, FrameOf(at), FrameOf(*applied), FrameOf(at) >= takenBy});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    device.Stop();

    int inTime = 0;
    std::vector<Segment> segments{{0, 0}};
    int64_t pausedAt = 0;
    int64_t heldFrames = 0;
    for (const Sent& change : sent) {
        SCOPED_TRACE(change.asked);
        EXPECT_GE(change.applied, change.asked);
        if (change.surelyInTime) {
            ++inTime;
            EXPECT_EQ(change.applied, change.asked);
        }
        if (change.pause) {
            pausedAt = change.applied;
            segments.push_back({pausedAt, -1});
        } else {
            heldFrames += change.applied - pausedAt;
            segments.push_back({change.applied, change.applied - heldFrames});
        }
    }
    // A machine too busy to keep a single change in time shows nothing about landing exactly.
    EXPECT_GT(inTime, 0);
    // What was heard is what the reports say, late or not.
    for (int64_t f = 0; f < device.FramesMixed(); ++f) {
        ASSERT_EQ(device.Left(f), ExpectedAt(segments, int64_t{kRate} * 10, f)) << "frame " << f;
    }
}

TEST(ScheduledPauseWithoutOutput, TheChangeHappensAtOnceAtTheTimeAskedFor) {
    ASSERT_EQ(AudioOutput::Current(), nullptr);
    EXPECT_EQ(AudioSettings::SafeScheduleLead(), 0.0);
    AudioSource source;
    source.SetClip(Ramp(100));
    source.PlayScheduled(1.0);
    source.PauseScheduled(2.0);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.LastPauseDspTime(), 2.0);
    source.UnPauseScheduled(3.0);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.LastUnPauseDspTime(), 3.0);
}

} // namespace
} // namespace tovi
