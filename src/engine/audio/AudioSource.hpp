// A player of one clip at a time, plus any number of one-shot sounds on top, on the current
// output's mixer. Main thread only. Settings and commands take effect from the next buffer the
// output mixes; what the source reports (IsPlaying, Time) is what the mixer last did, or what
// the last command implies while the mixer has not reached it yet. Made without an output, a
// source keeps its settings but plays nothing.
//
// Scheduled pauses and resumes make a timeline per source. The newest one decides what happens
// from its time on: changes still waiting for a later time are dropped (a pause that lands
// before a waiting resume keeps the source paused, a resume that lands before a waiting pause
// keeps it playing), while changes at or before its time still happen first, in order. Pause,
// UnPause, Play, PlayScheduled, Stop and SetClip drop every change still waiting. A scheduled
// pause of a stopped or already paused source, or a resume of one not paused, changes nothing
// and is reported all the same. At most Mixer::kMaxPendingChanges changes wait per source; one
// more makes the earliest take effect at once (and be reported so).
//
// A clock that stands still while paused uses them as: pauseTime = DspTime() + lead,
// PauseScheduled(pauseTime); on resume resumeTime = DspTime() + lead, UnPauseScheduled(resumeTime)
// and move its start on by resumeTime - pauseTime. Should a report differ from the time asked
// for, the clock moves by the difference too.
#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/Mixer.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace tovi {

class AudioSource {
public:
    AudioSource();
    explicit AudioSource(std::shared_ptr<Mixer> mixer);
    ~AudioSource();
    AudioSource(AudioSource&& other) noexcept;
    AudioSource& operator=(AudioSource&& other) noexcept;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    const AudioClipPtr& Clip() const { return clip_; }
    // Stops what the source plays (its one-shots go on).
    void SetClip(AudioClipPtr clip);

    float Volume() const { return volume_; }
    // Kept within 0 ... 1. Applies to the one-shots too.
    void SetVolume(float volume);
    float Pitch() const { return pitch_; }
    // Playback speed factor (1 = as recorded); below 0 counts as 0. Applies to the one-shots too.
    void SetPitch(float pitch);

    double Tempo() const { return tempo_; }
    // Playback speed with the pitch kept, kept within 0.5 ... 2 (1 = as recorded): the clip time
    // moves on by tempo seconds each second. Takes effect from where the clip next starts (Play,
    // PlayScheduled, SetTime), exactly there; one-shots keep their speed.
    void SetTempo(double tempo);

    bool Loop() const { return loop_; }
    // Whether the clip plays again from its start, without a gap, each time it ends (with a tempo
    // other than 1 it plays once).
    void SetLoop(bool loop);

    // Starts the clip at once: a playing clip from the beginning, a paused one from where it
    // stands, a stopped one from the time set while it was stopped (normally 0).
    void Play();
    // Starts the clip, from where Play would, exactly at dspTime on the DSP clock (at once when
    // that has passed).
    void PlayScheduled(double dspTime);
    // Holds the clip and the one-shots where they are; a start still ahead keeps what was left
    // of its delay.
    void Pause();
    void UnPause();
    // Pause and UnPause exactly at dspTime on the DSP clock, in whichever buffer holds that frame;
    // the source plays (or stays paused) until then. A time that has passed when the mixer
    // receives the command applies at the start of the buffer it arrives in. A pause before a
    // scheduled start keeps what was left of the delay, and the resume starts the clip that much
    // after its own time. Sent at least AudioSettings::SafeScheduleLead() ahead of the DSP time,
    // the change lands where it was asked for.
    void PauseScheduled(double dspTime);
    void UnPauseScheduled(double dspTime);
    // The DSP time at which the mixer applied the last PauseScheduled (resp. UnPauseScheduled) of
    // this source: the time asked for, or a later one when the command reached the mixer late.
    // Empty until it has been applied, and for good when a later command dropped it. Without an
    // output nothing is mixed, so the time asked for is reported at once.
    std::optional<double> LastPauseDspTime() const;
    std::optional<double> LastUnPauseDspTime() const;
    // Stops the clip and the one-shots; the time goes back to 0.
    void Stop();
    // Plays clip once on top of whatever the source plays, at volume × volumeScale.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // Plays clip once at volume on no source of its own (it cannot be stopped).
    static void PlayClipOnce(const AudioClipPtr& clip, float volume = 1.0f);

    // Seconds into the clip.
    double Time() const;
    void SetTime(double seconds);
    // Playing or waiting for a scheduled start, and not paused. One-shots do not count.
    bool IsPlaying() const;

private:
    struct Observed {
        PlayState state = PlayState::Stopped;
        bool paused = false;
        double time = 0.0;
    };

    // The last scheduled pause or resume asked for: its command, or without a mixer the time
    // asked for.
    struct ScheduledRequest {
        uint64_t sequence = 0;
        std::optional<double> withoutMixer;
    };

    Observed Current() const;
    std::optional<double> Reported(const ScheduledRequest& request,
                                   ScheduledChangeReport SourceView::*report) const;
    void Send(MixerCommand::Type type, double value = 0.0, int64_t frame = 0,
              const AudioClipPtr& clip = nullptr);
    void Close() noexcept;

    std::shared_ptr<Mixer> mixer_;
    int source_ = -1;
    uint64_t lastSequence_ = 0;
    Observed predicted_;
    ScheduledRequest pauseRequest_;
    ScheduledRequest unPauseRequest_;
    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    double tempo_ = 1.0;
    bool loop_ = false;
};

} // namespace tovi
