#include "engine/audio/Mixer.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

// Adds the clip from position on into out (frames stereo frames) at the given step through the
// clip per output frame, moving position along. The output frames filled, fewer than `frames`
// when the clip has run out; `over` tells whether it has.
int MixVoice(const AudioClip& clip, double& position, double step, float volume, float* out, int frames,
             bool& over) {
    const float* samples = clip.Samples().data();
    const int64_t total = clip.Frames();
    const bool stereo = clip.Channels() == 2;
    if (step == 1.0 && position == std::floor(position)) {
        // The usual case: the clip is at the output's rate and played at its own pitch.
        const auto first = static_cast<int64_t>(position);
        const int64_t count = std::clamp<int64_t>(total - first, 0, frames);
        if (stereo) {
            const float* from = samples + first * 2;
            for (int64_t k = 0; k < count * 2; ++k) {
                out[k] += from[k] * volume;
            }
        } else {
            const float* from = samples + first;
            for (int64_t k = 0; k < count; ++k) {
                const float value = from[k] * volume;
                out[k * 2] += value;
                out[k * 2 + 1] += value;
            }
        }
        position += static_cast<double>(count);
        over = first + count >= total;
        return static_cast<int>(count);
    }
    // Any other step: linear interpolation between neighbouring frames.
    for (int k = 0; k < frames; ++k) {
        const auto index = static_cast<int64_t>(position);
        if (index >= total) {
            over = true;
            return k;
        }
        const int64_t next = index + 1 < total ? index + 1 : index;
        const auto fraction = static_cast<float>(position - static_cast<double>(index));
        if (stereo) {
            const float left = samples[index * 2] + (samples[next * 2] - samples[index * 2]) * fraction;
            const float right =
                samples[index * 2 + 1] + (samples[next * 2 + 1] - samples[index * 2 + 1]) * fraction;
            out[k * 2] += left * volume;
            out[k * 2 + 1] += right * volume;
        } else {
            const float value = (samples[index] + (samples[next] - samples[index]) * fraction) * volume;
            out[k * 2] += value;
            out[k * 2 + 1] += value;
        }
        position += step;
    }
    over = static_cast<int64_t>(position) >= total;
    return frames;
}

} // namespace

struct Mixer::DeviceSide {
    // A scheduled pause or resume waiting for its frame.
    struct Change {
        int64_t frame = 0;
        uint64_t sequence = 0;
        bool pause = true; // false: resume
    };
    // Frames of the current buffer, relative to its start, in which the source is not paused:
    // where its one-shots sound.
    struct Span {
        int from = 0;
        int to = 0;
    };
    struct Source {
        bool used = false;
        const AudioClip* clip = nullptr;
        float volume = 1.0f;
        double pitch = 1.0;
        // Plays its clip again from the start when it ends (without a time stretch).
        bool loop = false;
        PlayState state = PlayState::Stopped;
        bool paused = false;
        int64_t startFrame = 0;  // Scheduled: the frame on the DSP clock where the sound begins
        int64_t pausedDelay = 0; // Scheduled and paused: frames that were left before the start
        double position = 0.0;   // frames into the clip
        // Playback speed with the pitch kept, through the stretch stage `stretch` (-1: none).
        double tempo = 1.0;
        double tempoDelay = 0.0;
        int stretch = -1;
        bool stretchStarted = false;
        // Ordered by frame, every one at or after the start of the next buffer.
        std::array<Change, kMaxPendingChanges> pending{};
        int pendingCount = 0;
        ScheduledChangeReport pauseReport;
        ScheduledChangeReport unPauseReport;
        std::array<Span, kMaxPendingChanges + 1> unpaused{};
        int unpausedCount = 0;
    };
    struct OneShot {
        int source = -1; // -1: free
        const AudioClip* clip = nullptr;
        float volumeScale = 1.0f;
        double position = 0.0;
    };

    std::array<Source, kMaxSources> sources{};
    std::array<OneShot, kMaxOneShots> oneShots{};
    std::array<std::unique_ptr<TimeStretch>, kMaxStretched> stretches{};
    std::array<bool, kMaxStretched> stretchTaken{};
    int sourceEnd = 0;
    double rate = 0.0;
    int64_t framesMixed = 0; // also the first frame of the buffer being mixed
    uint64_t appliedSequence = 0;

    void StopOneShots(int source) {
        for (OneShot& voice : oneShots) {
            if (voice.source == source) {
                voice = OneShot{};
            }
        }
    }

    void Start(Source& source, PlayState state, int64_t startFrame) {
        if (source.clip == nullptr) {
            return;
        }
        // A stopped source starts where SetTime put it and a paused one goes on from where it
        // stood; one that is playing starts over.
        if (source.state != PlayState::Stopped && !source.paused) {
            source.position = 0.0;
        }
        source.state = state;
        source.startFrame = startFrame;
        source.paused = false;
        source.stretchStarted = false;
    }

    // Holds the clip and the one-shots at frame; a start still ahead keeps the delay it had
    // left. A stopped or paused source is left as it is.
    static void Hold(Source& source, int64_t frame) {
        if (source.state != PlayState::Stopped && !source.paused) {
            source.paused = true;
            source.pausedDelay = std::max<int64_t>(0, source.startFrame - frame);
        }
    }

    // Goes on from frame; a start that was still ahead keeps the delay it had left, so the sound
    // stays in step with a clock that stood still during the pause.
    static void Resume(Source& source, int64_t frame) {
        if (source.paused) {
            source.paused = false;
            source.startFrame = frame + source.pausedDelay;
        }
    }

    static void ApplyChange(Source& source, const Change& change, int64_t frame) {
        if (change.pause) {
            Hold(source, frame);
            source.pauseReport = ScheduledChangeReport{change.sequence, frame};
        } else {
            Resume(source, frame);
            source.unPauseReport = ScheduledChangeReport{change.sequence, frame};
        }
    }

    // The newest command decides what happens from its frame on: changes waiting for a later
    // frame are dropped, those at or before it still happen first. A frame that has passed
    // means the start of this buffer.
    void Schedule(Source& source, const MixerCommand& command, bool pause) {
        const Change change{std::max(command.frame, framesMixed), command.sequence, pause};
        while (source.pendingCount > 0 &&
               source.pending[static_cast<size_t>(source.pendingCount - 1)].frame > change.frame) {
            --source.pendingCount;
        }
        if (source.pendingCount == kMaxPendingChanges) {
            ApplyChange(source, source.pending[0], framesMixed);
            std::copy(source.pending.begin() + 1, source.pending.end(), source.pending.begin());
            --source.pendingCount;
        }
        source.pending[static_cast<size_t>(source.pendingCount++)] = change;
    }

    void FreeStretch(Source& source) {
        if (source.stretch >= 0) {
            stretchTaken[static_cast<size_t>(source.stretch)] = false;
        }
    }

    void SetTempo(Source& source, const MixerCommand& command) {
        source.tempo = command.value;
        source.tempoDelay = static_cast<double>(command.frame);
        source.stretchStarted = false;
        if (source.tempo == 1.0) {
            FreeStretch(source);
            source.stretch = -1;
            return;
        }
        for (int i = 0; source.stretch < 0 && i < kMaxStretched; ++i) {
            if (!stretchTaken[static_cast<size_t>(i)]) {
                stretchTaken[static_cast<size_t>(i)] = true;
                source.stretch = i;
            }
        }
    }

    void Apply(const MixerCommand& command) {
        Source& source = sources[static_cast<size_t>(command.source)];
        switch (command.type) {
        case MixerCommand::Type::Reset:
            FreeStretch(source);
            source = Source{};
            source.used = true;
            sourceEnd = std::max(sourceEnd, command.source + 1);
            StopOneShots(command.source);
            break;
        case MixerCommand::Type::Release:
            FreeStretch(source);
            source = Source{};
            StopOneShots(command.source);
            break;
        case MixerCommand::Type::SetTempo:
            SetTempo(source, command);
            break;
        case MixerCommand::Type::SetClip:
            source.stretchStarted = false;
            source.clip = command.clip;
            source.state = PlayState::Stopped;
            source.paused = false;
            source.position = 0.0;
            source.pendingCount = 0;
            break;
        case MixerCommand::Type::SetVolume:
            source.volume = static_cast<float>(command.value);
            break;
        case MixerCommand::Type::SetPitch:
            source.pitch = command.value;
            break;
        case MixerCommand::Type::SetLoop:
            source.loop = command.value != 0.0;
            break;
        case MixerCommand::Type::Play:
            source.pendingCount = 0;
            Start(source, PlayState::Playing, 0);
            break;
        case MixerCommand::Type::PlayScheduled:
            source.pendingCount = 0;
            Start(source, PlayState::Scheduled, command.frame);
            break;
        case MixerCommand::Type::Pause:
            source.pendingCount = 0;
            Hold(source, framesMixed);
            break;
        case MixerCommand::Type::UnPause:
            source.pendingCount = 0;
            Resume(source, framesMixed);
            break;
        case MixerCommand::Type::PauseScheduled:
            Schedule(source, command, true);
            break;
        case MixerCommand::Type::UnPauseScheduled:
            Schedule(source, command, false);
            break;
        case MixerCommand::Type::Stop:
            source.stretchStarted = false;
            source.state = PlayState::Stopped;
            source.paused = false;
            source.position = 0.0;
            source.pendingCount = 0;
            StopOneShots(command.source);
            break;
        case MixerCommand::Type::SetTime:
            if (source.clip != nullptr) {
                // A time that names a frame up to rounding lands exactly on it.
                double position = command.value * source.clip->SampleRate();
                if (std::abs(position - std::round(position)) < 1e-6) {
                    position = std::round(position);
                }
                source.position = std::clamp(position, 0.0, static_cast<double>(source.clip->Frames()));
                source.stretchStarted = false;
            }
            break;
        case MixerCommand::Type::PlayOneShot:
            // With every voice busy the new sound is dropped rather than cutting another off.
            for (OneShot& voice : oneShots) {
                if (voice.source < 0) {
                    voice = OneShot{command.source, command.clip, static_cast<float>(command.value), 0.0};
                    break;
                }
            }
            break;
        }
    }

    // Adds the source's clip over frames [from, to) of the DSP clock into out, which holds the
    // buffer that begins at frame begin.
    void MixSpan(Source& source, int64_t from, int64_t to, int64_t begin, float* out) {
        if (to <= from || source.paused || source.state == PlayState::Stopped || source.clip == nullptr) {
            return;
        }
        if (source.state == PlayState::Scheduled) {
            if (source.startFrame >= to) {
                return;
            }
            from = std::max(from, source.startFrame);
            source.state = PlayState::Playing;
        }
        const int frames = static_cast<int>(to - from);
        if (source.stretch >= 0) {
            // The pitch is kept; a pause leaves the stage where it was, so the sound goes on
            // seamlessly from there.
            TimeStretch& stretch = *stretches[static_cast<size_t>(source.stretch)];
            if (!source.stretchStarted) {
                stretch.Start(*source.clip, source.position, source.tempo, source.tempoDelay);
                source.stretchStarted = true;
            }
            const bool over = stretch.Mix(*source.clip, source.volume, out + (from - begin) * 2, frames);
            source.position = stretch.Position();
            if (over) {
                source.state = PlayState::Stopped;
                source.position = 0.0;
                source.stretchStarted = false;
            }
            return;
        }
        const double step = source.pitch * source.tempo * source.clip->SampleRate() / rate;
        float* at = out + (from - begin) * 2;
        for (int left = frames; left > 0;) {
            bool over = false;
            const int filled = MixVoice(*source.clip, source.position, step, source.volume, at, left, over);
            if (!over) {
                return;
            }
            // A looping clip goes on from its start in the same buffer; a silent one, never.
            if (!source.loop || source.clip->Frames() == 0 || (filled == 0 && source.position == 0.0)) {
                source.state = PlayState::Stopped;
                source.position = 0.0;
                return;
            }
            // What a step overshot the end by carries into the next pass.
            source.position = std::max(0.0, source.position - static_cast<double>(source.clip->Frames()));
            at += static_cast<ptrdiff_t>(filled) * 2;
            left -= filled;
        }
    }

    // Mixes one buffer of the source, applying the pauses and resumes that fall inside it at
    // their frames, and notes where its one-shots may sound.
    void MixSource(Source& source, float* out, int frames) {
        source.unpausedCount = 0;
        if (!source.used) {
            return;
        }
        const int64_t begin = framesMixed;
        const int64_t end = begin + frames;
        int64_t at = begin;
        int applied = 0;
        for (;;) {
            const bool change =
                applied < source.pendingCount && source.pending[static_cast<size_t>(applied)].frame < end;
            const int64_t until = change ? source.pending[static_cast<size_t>(applied)].frame : end;
            if (until > at && !source.paused) {
                const Span span{static_cast<int>(at - begin), static_cast<int>(until - begin)};
                Span* last = source.unpausedCount > 0
                                 ? &source.unpaused[static_cast<size_t>(source.unpausedCount - 1)]
                                 : nullptr;
                if (last != nullptr && last->to == span.from) {
                    last->to = span.to;
                } else {
                    source.unpaused[static_cast<size_t>(source.unpausedCount++)] = span;
                }
            }
            MixSpan(source, at, until, begin, out);
            if (!change) {
                break;
            }
            ApplyChange(source, source.pending[static_cast<size_t>(applied)], until);
            at = until;
            ++applied;
        }
        if (applied > 0) {
            std::copy(source.pending.begin() + applied, source.pending.begin() + source.pendingCount,
                      source.pending.begin());
            source.pendingCount -= applied;
        }
    }
};

Mixer::Mixer(int sampleRate)
    : sampleRate_(sampleRate), limiter_(sampleRate), device_(std::make_unique<DeviceSide>()),
      commands_(std::make_unique<SpscQueue<MixerCommand, 4096>>()),
      snapshots_(std::make_unique<TripleBuffer<Snapshot>>()) {
    overflow_.reserve(256);
    retained_.reserve(64);
    freeSources_.reserve(kMaxSources);
    for (int source = kMaxSources - 1; source > kDetachedSource; --source) {
        freeSources_.push_back(source);
    }
    device_->rate = sampleRate;
    for (std::unique_ptr<TimeStretch>& stretch : device_->stretches) {
        stretch = std::make_unique<TimeStretch>(sampleRate);
    }
    // The detached source plays at full volume and is never released.
    device_->Apply(MixerCommand{MixerCommand::Type::Reset, kDetachedSource});
}

Mixer::~Mixer() = default;

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) {
        return;
    }
    DeviceSide& device = *device_;
    MixerCommand command;
    while (commands_->TryPop(command)) {
        device.Apply(command);
        device.appliedSequence = command.sequence;
    }

    std::fill(out, out + static_cast<ptrdiff_t>(frames) * 2, 0.0f);
    for (int i = 0; i < device.sourceEnd; ++i) {
        device.MixSource(device.sources[static_cast<size_t>(i)], out, frames);
    }
    for (DeviceSide::OneShot& voice : device.oneShots) {
        if (voice.source < 0) {
            continue;
        }
        const DeviceSide::Source& owner = device.sources[static_cast<size_t>(voice.source)];
        const double step = owner.pitch * voice.clip->SampleRate() / device.rate;
        const float volume = owner.volume * voice.volumeScale;
        for (int s = 0; s < owner.unpausedCount; ++s) {
            const DeviceSide::Span span = owner.unpaused[static_cast<size_t>(s)];
            bool over = false;
            MixVoice(*voice.clip, voice.position, step, volume, out + span.from * 2, span.to - span.from,
                     over);
            if (over) {
                voice = DeviceSide::OneShot{};
                break;
            }
        }
    }
    limiter_.Process(out, frames);
    device.framesMixed += frames;

    Snapshot& snapshot = snapshots_->Back();
    snapshot.appliedSequence = device.appliedSequence;
    snapshot.framesMixed = device.framesMixed;
    snapshot.sourceEnd = device.sourceEnd;
    for (int i = 0; i < device.sourceEnd; ++i) {
        const DeviceSide::Source& source = device.sources[static_cast<size_t>(i)];
        SourceView& view = snapshot.sources[static_cast<size_t>(i)];
        view.clip = source.clip;
        view.state = source.state;
        view.paused = source.paused;
        view.time = source.clip != nullptr ? source.position / source.clip->SampleRate() : 0.0;
        view.pause = source.pauseReport;
        view.unPause = source.unPauseReport;
    }
    for (size_t i = 0; i < device.oneShots.size(); ++i) {
        snapshot.oneShotClips[i] = device.oneShots[i].clip;
    }
    snapshots_->Publish();
}

Mixer::OpenedSource Mixer::OpenSource() {
    if (freeSources_.empty()) {
        return {};
    }
    const int source = freeSources_.back();
    freeSources_.pop_back();
    return {source, Send(MixerCommand{MixerCommand::Type::Reset, source})};
}

void Mixer::CloseSource(int source) {
    Send(MixerCommand{MixerCommand::Type::Release, source});
    // Commands run in order, so a later owner's reset comes after this release.
    freeSources_.push_back(source);
}

uint64_t Mixer::Send(MixerCommand command, const AudioClipPtr& clip) {
    command.sequence = nextSequence_++;
    if (clip) {
        command.clip = clip.get();
        auto held = std::find_if(retained_.begin(), retained_.end(),
                                 [&](const RetainedClip& r) { return r.clip == clip; });
        if (held != retained_.end()) {
            held->lastSequence = command.sequence;
        } else {
            retained_.push_back(RetainedClip{clip, command.sequence});
        }
    }
    FlushOverflow();
    if (!overflow_.empty() || !commands_->TryPush(command)) {
        overflow_.push_back(command);
    }
    return command.sequence;
}

void Mixer::FlushOverflow() {
    size_t sent = 0;
    while (sent < overflow_.size() && commands_->TryPush(overflow_[sent])) {
        ++sent;
    }
    overflow_.erase(overflow_.begin(), overflow_.begin() + static_cast<ptrdiff_t>(sent));
}

void Mixer::ReleaseUnusedClips() {
    const Snapshot& snapshot = Latest();
    auto inUse = [&](const AudioClip* clip) {
        for (int i = 0; i < snapshot.sourceEnd; ++i) {
            if (snapshot.sources[static_cast<size_t>(i)].clip == clip) {
                return true;
            }
        }
        return std::find(snapshot.oneShotClips.begin(), snapshot.oneShotClips.end(), clip) !=
               snapshot.oneShotClips.end();
    };
    for (size_t i = retained_.size(); i-- > 0;) {
        RetainedClip& held = retained_[i];
        // Only the mixer could still be using it, and it has seen every command naming it.
        if (held.clip.use_count() > 1 || held.lastSequence > snapshot.appliedSequence ||
            inUse(held.clip.get())) {
            continue;
        }
        held = std::move(retained_.back());
        retained_.pop_back();
    }
}

bool Mixer::Sounding() {
    const Snapshot& snapshot = Latest();
    // A command not mixed yet may start a sound (a Play sent this frame).
    if (snapshot.appliedSequence + 1 < nextSequence_) {
        return true;
    }
    for (int i = 0; i < snapshot.sourceEnd; ++i) {
        const SourceView& source = snapshot.sources[static_cast<size_t>(i)];
        if (source.state != PlayState::Stopped && !source.paused) {
            return true;
        }
    }
    return std::any_of(snapshot.oneShotClips.begin(), snapshot.oneShotClips.end(),
                       [](const AudioClip* clip) { return clip != nullptr; });
}

void Mixer::Update() {
    FlushOverflow();
    ReleaseUnusedClips();
}

} // namespace tovi
