// A player of one clip at a time, plus any number of one-shot sounds on top, on the current
// output's mixer. Main thread only. Settings and commands take effect from the next buffer the
// output mixes; what the source reports (IsPlaying, Time) is what the mixer last did, or what
// the last command implies while the mixer has not reached it yet. Made without an output, a
// source keeps its settings but plays nothing.
#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/Mixer.hpp"

#include <cstdint>
#include <memory>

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

    Observed Current() const;
    void Send(MixerCommand::Type type, double value = 0.0, int64_t frame = 0,
              const AudioClipPtr& clip = nullptr);
    void Close() noexcept;

    std::shared_ptr<Mixer> mixer_;
    int source_ = -1;
    uint64_t lastSequence_ = 0;
    Observed predicted_;
    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
};

} // namespace tovi
