#include "engine/audio/Mixer.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {
namespace {

// Adds the clip from position on into out (frames stereo frames) at the given step through the
// clip per output frame, moving position along. True when the clip has run out.
bool MixVoice(const AudioClip& clip, double& position, double step, float volume, float* out, int frames) {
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
        return first + count >= total;
    }
    // Any other step: linear interpolation between neighbouring frames.
    for (int k = 0; k < frames; ++k) {
        const auto index = static_cast<int64_t>(position);
        if (index >= total) {
            return true;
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
    return static_cast<int64_t>(position) >= total;
}

} // namespace

struct Mixer::DeviceSide {
    struct Source {
        bool used = false;
        const AudioClip* clip = nullptr;
        float volume = 1.0f;
        double pitch = 1.0;
        PlayState state = PlayState::Stopped;
        bool paused = false;
        int64_t startFrame = 0;  // Scheduled: the frame on the DSP clock where the sound begins
        int64_t pausedDelay = 0; // Scheduled and paused: frames that were left before the start
        double position = 0.0;   // frames into the clip
    };
    struct OneShot {
        int source = -1; // -1: free
        const AudioClip* clip = nullptr;
        float volumeScale = 1.0f;
        double position = 0.0;
    };

    std::array<Source, kMaxSources> sources{};
    std::array<OneShot, kMaxOneShots> oneShots{};
    int sourceEnd = 0;
    int64_t framesMixed = 0;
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
    }

    void Apply(const MixerCommand& command) {
        Source& source = sources[static_cast<size_t>(command.source)];
        switch (command.type) {
        case MixerCommand::Type::Reset:
            source = Source{};
            source.used = true;
            sourceEnd = std::max(sourceEnd, command.source + 1);
            StopOneShots(command.source);
            break;
        case MixerCommand::Type::Release:
            source = Source{};
            StopOneShots(command.source);
            break;
        case MixerCommand::Type::SetClip:
            source.clip = command.clip;
            source.state = PlayState::Stopped;
            source.paused = false;
            source.position = 0.0;
            break;
        case MixerCommand::Type::SetVolume:
            source.volume = static_cast<float>(command.value);
            break;
        case MixerCommand::Type::SetPitch:
            source.pitch = command.value;
            break;
        case MixerCommand::Type::Play:
            Start(source, PlayState::Playing, 0);
            break;
        case MixerCommand::Type::PlayScheduled:
            Start(source, PlayState::Scheduled, command.frame);
            break;
        case MixerCommand::Type::Pause:
            if (source.state != PlayState::Stopped && !source.paused) {
                source.paused = true;
                source.pausedDelay = std::max<int64_t>(0, source.startFrame - framesMixed);
            }
            break;
        case MixerCommand::Type::UnPause:
            // A start that was still ahead keeps the delay it had left, so the sound stays in
            // step with a clock that stood still during the pause.
            if (source.paused) {
                source.paused = false;
                source.startFrame = framesMixed + source.pausedDelay;
            }
            break;
        case MixerCommand::Type::Stop:
            source.state = PlayState::Stopped;
            source.paused = false;
            source.position = 0.0;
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
};

Mixer::Mixer(int sampleRate)
    : sampleRate_(sampleRate), device_(std::make_unique<DeviceSide>()),
      commands_(std::make_unique<SpscQueue<MixerCommand, 4096>>()),
      snapshots_(std::make_unique<TripleBuffer<Snapshot>>()) {
    overflow_.reserve(256);
    retained_.reserve(64);
    freeSources_.reserve(kMaxSources);
    for (int source = kMaxSources - 1; source > kDetachedSource; --source) {
        freeSources_.push_back(source);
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
    const int64_t begin = device.framesMixed;
    const double rate = sampleRate_;
    for (int i = 0; i < device.sourceEnd; ++i) {
        DeviceSide::Source& source = device.sources[static_cast<size_t>(i)];
        if (!source.used || source.paused || source.state == PlayState::Stopped || source.clip == nullptr) {
            continue;
        }
        int64_t offset = 0;
        if (source.state == PlayState::Scheduled) {
            if (source.startFrame >= begin + frames) {
                continue;
            }
            offset = std::max<int64_t>(0, source.startFrame - begin);
            source.state = PlayState::Playing;
        }
        const double step = source.pitch * source.clip->SampleRate() / rate;
        if (MixVoice(*source.clip, source.position, step, source.volume, out + offset * 2,
                     frames - static_cast<int>(offset))) {
            source.state = PlayState::Stopped;
            source.position = 0.0;
        }
    }
    for (DeviceSide::OneShot& voice : device.oneShots) {
        if (voice.source < 0) {
            continue;
        }
        const DeviceSide::Source& owner = device.sources[static_cast<size_t>(voice.source)];
        if (owner.paused) {
            continue;
        }
        const double step = owner.pitch * voice.clip->SampleRate() / rate;
        if (MixVoice(*voice.clip, voice.position, step, owner.volume * voice.volumeScale, out, frames)) {
            voice = DeviceSide::OneShot{};
        }
    }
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

void Mixer::Update() {
    FlushOverflow();
    ReleaseUnusedClips();
}

} // namespace tovi
