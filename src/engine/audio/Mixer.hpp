// The mixer: every playing sound summed into the output, one buffer at a time.
//
// Two sides. The device side (Mix) runs on whatever thread the output calls it from, normally
// its audio callback; it never locks, allocates or frees. The main thread drives the sounds
// through commands that travel a lock-free queue and are applied at the start of the next
// buffer, and it reads back what the mixer did (source positions, the DSP clock) from a
// snapshot the device side publishes after each buffer. Clips sent to the mixer are kept alive
// on the main side until the snapshot shows the mixer no longer refers to them, so the device
// side never releases memory.
//
// The DSP clock is the number of frames mixed divided by the sample rate: it advances by one
// buffer per Mix call. A scheduled start, pause or resume names a frame on that clock and takes
// effect exactly there, in whichever buffer holds that frame; one whose frame has passed by the
// time the mixer receives it takes effect at the start of the buffer it arrives in. The snapshot
// tells the frame at which each scheduled pause and resume took effect.
#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/Limiter.hpp"
#include "engine/audio/SpscQueue.hpp"
#include "engine/audio/TimeStretch.hpp"
#include "engine/audio/TripleBuffer.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovi {

enum class PlayState : uint8_t { Stopped, Scheduled, Playing };

struct MixerCommand {
    enum class Type : uint8_t {
        Reset,   // a source slot starts over with default settings
        Release, // a source slot is given up; its sounds stop
        SetClip,
        SetVolume,     // value
        SetPitch,      // value
        Play,          // from the set time (0 unless set while stopped)
        PlayScheduled, // at frame
        Pause,
        UnPause,
        Stop,
        SetTime,          // value, seconds into the clip
        PlayOneShot,      // clip at volume scale value, on top of what the source plays
        PauseScheduled,   // at frame
        UnPauseScheduled, // at frame
        SetTempo,         // value; frame: the stretch stage's delay at it, output frames
        SetLoop,          // value: 1 plays the clip again from its start when it ends
    };
    Type type = Type::Stop;
    int source = 0;
    uint64_t sequence = 0; // given by Send
    const AudioClip* clip = nullptr;
    double value = 0.0;
    int64_t frame = 0;
};

// Where the mixer handled a scheduled pause or resume: the command's sequence number and the
// frame on the DSP clock at which it took effect. Sequence 0: none handled yet.
struct ScheduledChangeReport {
    uint64_t sequence = 0;
    int64_t frame = 0;
};

// What one source looked like at the end of the last buffer mixed.
struct SourceView {
    const AudioClip* clip = nullptr;
    double time = 0.0; // seconds into the clip
    PlayState state = PlayState::Stopped;
    bool paused = false;
    ScheduledChangeReport pause;   // the last scheduled pause handled
    ScheduledChangeReport unPause; // the last scheduled resume handled
};

class Mixer {
public:
    static constexpr int kMaxSources = 512;
    static constexpr int kMaxOneShots = 256;
    // Scheduled pauses and resumes one source can have waiting. One more takes effect the
    // earliest at once.
    static constexpr int kMaxPendingChanges = 8;
    // Plays the one-shots that belong to no source (AudioSource::PlayClipOnce).
    static constexpr int kDetachedSource = 0;
    // Sources that can play at a tempo other than 1 at once (the music); one more plays its
    // tempo as a pitch.
    static constexpr int kMaxStretched = 2;

    struct Snapshot {
        uint64_t appliedSequence = 0; // every command up to this one has taken effect
        int64_t framesMixed = 0;
        int sourceEnd = 0; // sources at and above this index were never used
        std::array<SourceView, kMaxSources> sources{};
        std::array<const AudioClip*, kMaxOneShots> oneShotClips{};
    };

    explicit Mixer(int sampleRate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int SampleRate() const { return sampleRate_; }

    // Device side: overwrites out with frames stereo frames (left, right interleaved) and
    // advances the DSP clock by frames. One thread at a time.
    void Mix(float* out, int frames);

    // Main thread from here on.

    struct OpenedSource {
        int source = -1;       // -1 when every slot is taken
        uint64_t sequence = 0; // the reset that readies the slot; older views of it are stale
    };
    // A free source slot, reset to defaults.
    OpenedSource OpenSource();
    void CloseSource(int source);

    // Queues a command and returns its sequence number. clip, when given, is kept alive for as
    // long as the mixer may use it (command.clip is set from it).
    uint64_t Send(MixerCommand command, const AudioClipPtr& clip = nullptr);

    // The newest snapshot published by the device side.
    const Snapshot& Latest() { return snapshots_->Latest(); }

    // Some sound is playing or waiting for its scheduled start, as of the last buffer mixed, or
    // commands are still on their way to the mixer; a paused sound does not count.
    bool Sounding();
    // Seconds on the DSP clock, as of the last buffer mixed.
    double DspTime() { return static_cast<double>(Latest().framesMixed) / sampleRate_; }

    // Hands over commands that did not fit in the queue and lets go of clips the mixer has
    // finished with. The output calls it from the main thread, once per frame or more.
    void Update();

private:
    struct DeviceSide;
    struct RetainedClip {
        AudioClipPtr clip;
        uint64_t lastSequence = 0;
    };

    void FlushOverflow();
    void ReleaseUnusedClips();

    int sampleRate_;
    // Device side, after the sum.
    Limiter limiter_;
    std::unique_ptr<DeviceSide> device_;
    std::unique_ptr<SpscQueue<MixerCommand, 4096>> commands_;
    std::unique_ptr<TripleBuffer<Snapshot>> snapshots_;

    // Main side.
    uint64_t nextSequence_ = 1;
    std::vector<MixerCommand> overflow_;
    std::vector<RetainedClip> retained_;
    std::vector<int> freeSources_;
};

} // namespace tovi
