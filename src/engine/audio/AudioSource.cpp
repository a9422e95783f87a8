/*
 * Steers one source of a mixer by sending commands, and answers questions about its state and time
 * without waiting for the mixer to apply them. The number of the last command is kept in
 * lastSequence_; until a snapshot has reached it, Current returns predicted_, the source's own
 * forecast, and from then on the mixer's view. Sending therefore makes the present snapshot too
 * old to use, which is why methods such as SetVolume copy Current into predicted_ before they call
 * Send. With no mixer, the forecast is all there is.
 */
#include "engine/audio/AudioSource.hpp"

#include "engine/Log.hpp"
#include "engine/audio/AudioOutput.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tovi {
namespace {

// A start keeps the time of a stopped or paused source; a playing one starts over.
bool KeepsItsTime(const auto& observed) {
    return observed.state == PlayState::Stopped || observed.paused;
}

// The frame of dspTime on a clock at rate. Not a number means at once; a time too far to count
// in frames is kept within reach of the clock.
int64_t FrameAt(double dspTime, int rate) {
    // Lies well inside the int64_t range of about 9.2e18, so the cast below is defined even for an
    // infinite time. An ordinary time is simply rounded: 1.5 seconds at 48000 is frame 72000.
    constexpr double kFarthest = 4.0e18;
    const double frame = std::round(dspTime * rate);
    // Tested before the clamp, which would let a NaN through to a cast with no defined result.
    if (std::isnan(frame)) {
        return static_cast<int64_t>(-kFarthest);
    }
    return static_cast<int64_t>(std::clamp(frame, -kFarthest, kFarthest));
}

std::shared_ptr<Mixer> CurrentMixer() {
    AudioOutput* output = AudioOutput::Current();
    return output != nullptr ? output->SharedMixer() : nullptr;
}

} // namespace

AudioSource::AudioSource() : AudioSource(CurrentMixer()) {}

AudioSource::AudioSource(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {
    if (!mixer_) {
        return;
    }
    const Mixer::OpenedSource opened = mixer_->OpenSource();
    if (opened.source < 0) {
        Log::Warning("Every audio source of the mixer is in use; this one stays silent");
        // Dropping the mixer puts the source in the same silent state as having no output, so the
        // other methods need only test mixer_.
        mixer_.reset();
        return;
    }
    source_ = opened.source;
    // Makes Current pass over snapshots from before this source was opened and answer with the
    // fresh predicted_ instead.
    lastSequence_ = opened.sequence;
}

AudioSource::~AudioSource() {
    Close();
}

// Gives the source back while mixer_ is still held, as this may be its last owner. Afterwards
// mixer_ is null, so closing again does nothing; the destructor of a closed or moved-from object
// relies on that.
void AudioSource::Close() noexcept {
    if (mixer_) {
        mixer_->CloseSource(source_);
        mixer_->Update();
    }
    mixer_.reset();
    source_ = -1;
}

AudioSource::AudioSource(AudioSource&& other) noexcept
    : mixer_(std::move(other.mixer_)), source_(std::exchange(other.source_, -1)),
      lastSequence_(other.lastSequence_), predicted_(other.predicted_), pauseRequest_(other.pauseRequest_),
      unPauseRequest_(other.unPauseRequest_), clip_(std::move(other.clip_)), volume_(other.volume_),
      pitch_(other.pitch_), tempo_(other.tempo_), loop_(other.loop_) {}

AudioSource& AudioSource::operator=(AudioSource&& other) noexcept {
    if (this != &other) {
        // The source held so far must go back to its mixer before its number is overwritten. The
        // self-assignment test above keeps this from closing the very source that is to be kept.
        Close();
        mixer_ = std::move(other.mixer_);
        source_ = std::exchange(other.source_, -1);
        lastSequence_ = other.lastSequence_;
        predicted_ = other.predicted_;
        pauseRequest_ = other.pauseRequest_;
        unPauseRequest_ = other.unPauseRequest_;
        clip_ = std::move(other.clip_);
        volume_ = other.volume_;
        pitch_ = other.pitch_;
        tempo_ = other.tempo_;
        loop_ = other.loop_;
    }
    return *this;
}

AudioSource::Observed AudioSource::Current() const {
    if (mixer_) {
        const Mixer::Snapshot& snapshot = mixer_->Latest();
        // If the last command was number 7, a snapshot that has applied 6 is passed over and one
        // that has applied 7 or more is read.
        if (snapshot.appliedSequence >= lastSequence_) {
            const SourceView& view = snapshot.sources[static_cast<size_t>(source_)];
            return Observed{view.state, view.paused, view.time};
        }
    }
    return predicted_;
}

void AudioSource::Send(MixerCommand::Type type, double value, int64_t frame, const AudioClipPtr& clip) {
    if (!mixer_) {
        return;
    }
    MixerCommand command;
    command.type = type;
    command.source = source_;
    command.value = value;
    command.frame = frame;
    lastSequence_ = mixer_->Send(command, clip);
}

void AudioSource::SetClip(AudioClipPtr clip) {
    clip_ = std::move(clip);
    predicted_ = Observed{};
    Send(MixerCommand::Type::SetClip, 0.0, 0, clip_);
    if (mixer_) {
        mixer_->Update();
    }
}

void AudioSource::SetVolume(float volume) {
    // A NaN has to be replaced before the clamp, which would return it unchanged.
    volume_ = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
    predicted_ = Current();
    Send(MixerCommand::Type::SetVolume, volume_);
}

void AudioSource::SetPitch(float pitch) {
    // The comparison is false for NaN, so that becomes 0 just as negative pitches do.
    pitch_ = pitch > 0.0f ? pitch : 0.0f;
    predicted_ = Current();
    Send(MixerCommand::Type::SetPitch, pitch_);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    Send(MixerCommand::Type::SetLoop, loop ? 1.0 : 0.0);
}

void AudioSource::SetTempo(double tempo) {
    tempo_ = std::clamp(std::isfinite(tempo) ? tempo : 1.0, TimeStretch::kMinTempo, TimeStretch::kMaxTempo);
    predicted_ = Current();
    if (mixer_) {
        // For this command the frame field carries a delay, not a moment on the DSP clock. Tempo 1
        // sends 0.
        const double delay = tempo_ == 1.0 ? 0.0 : TimeStretch::OutputDelay(tempo_, mixer_->SampleRate());
        Send(MixerCommand::Type::SetTempo, tempo_, static_cast<int64_t>(std::llround(delay)));
    }
}

void AudioSource::Play() {
    if (!clip_) {
        return;
    }
    const Observed now = Current();
    // Paused at 12.5 seconds, the source is forecast to go on from 12.5; playing at 12.5, it
    // starts again from 0.
    predicted_ = Observed{PlayState::Playing, false, KeepsItsTime(now) ? now.time : 0.0};
    Send(MixerCommand::Type::Play);
}

void AudioSource::PlayScheduled(double dspTime) {
    if (!clip_) {
        return;
    }
    const Observed now = Current();
    predicted_ = Observed{PlayState::Scheduled, false, KeepsItsTime(now) ? now.time : 0.0};
    if (mixer_) {
        Send(MixerCommand::Type::PlayScheduled, 0.0, FrameAt(dspTime, mixer_->SampleRate()));
    }
}

void AudioSource::Pause() {
    predicted_ = Current();
    // A stopped source is not marked as paused, but a scheduled one is. The command goes to the
    // mixer in either case.
    if (predicted_.state != PlayState::Stopped) {
        predicted_.paused = true;
    }
    Send(MixerCommand::Type::Pause);
}

void AudioSource::UnPause() {
    predicted_ = Current();
    predicted_.paused = false;
    Send(MixerCommand::Type::UnPause);
}

void AudioSource::PauseScheduled(double dspTime) {
    if (!mixer_) {
        Pause();
        // With no mixer to wait for, the pause takes effect at once and the time asked for is
        // later reported as the time it happened.
        pauseRequest_ = ScheduledRequest{0, dspTime};
        return;
    }
    // Nothing changes before the mixer reaches the time; the snapshot tells when it has.
    predicted_ = Current();
    Send(MixerCommand::Type::PauseScheduled, 0.0, FrameAt(dspTime, mixer_->SampleRate()));
    // Must follow Send, which has just stored this command's number in lastSequence_; Reported
    // looks for that number in the mixer's report.
    pauseRequest_ = ScheduledRequest{lastSequence_, std::nullopt};
}

void AudioSource::UnPauseScheduled(double dspTime) {
    if (!mixer_) {
        UnPause();
        unPauseRequest_ = ScheduledRequest{0, dspTime};
        return;
    }
    predicted_ = Current();
    Send(MixerCommand::Type::UnPauseScheduled, 0.0, FrameAt(dspTime, mixer_->SampleRate()));
    unPauseRequest_ = ScheduledRequest{lastSequence_, std::nullopt};
}

std::optional<double> AudioSource::LastPauseDspTime() const {
    return Reported(pauseRequest_, &SourceView::pause);
}

std::optional<double> AudioSource::LastUnPauseDspTime() const {
    return Reported(unPauseRequest_, &SourceView::unPause);
}

std::optional<double> AudioSource::Reported(const ScheduledRequest& request,
                                            ScheduledChangeReport SourceView::*report) const {
    if (!mixer_) {
        return request.withoutMixer;
    }
    // 0 stands for no request sent, and is answered here so that it cannot match a report whose
    // number is 0 too.
    if (request.sequence == 0) {
        return std::nullopt;
    }
    const ScheduledChangeReport& handled = mixer_->Latest().sources[static_cast<size_t>(source_)].*report;
    // The report may still be about another request, so a time is given only when the numbers
    // agree. Frame 96000 at a rate of 48000 then reads as 2.0 seconds.
    if (handled.sequence != request.sequence) {
        return std::nullopt;
    }
    return static_cast<double>(handled.frame) / mixer_->SampleRate();
}

void AudioSource::Stop() {
    predicted_ = Observed{};
    Send(MixerCommand::Type::Stop);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip) {
        return;
    }
    predicted_ = Current();
    // With 0 as the first argument, std::max turns a NaN into 0 as well. Scales above 1 are passed
    // on as they are.
    Send(MixerCommand::Type::PlayOneShot, std::max(0.0f, volumeScale), 0, clip);
}

void AudioSource::PlayClipOnce(const AudioClipPtr& clip, float volume) {
    AudioOutput* output = AudioOutput::Current();
    if (!clip || output == nullptr) {
        return;
    }
    MixerCommand command;
    command.type = MixerCommand::Type::PlayOneShot;
    // The sound belongs to no AudioSource, so the caller need not keep one alive, and no sequence
    // number is stored to follow it.
    command.source = Mixer::kDetachedSource;
    command.value = std::clamp(volume, 0.0f, 1.0f);
    output->GetMixer().Send(command, clip);
}

double AudioSource::Time() const {
    return Current().time;
}

void AudioSource::SetTime(double seconds) {
    predicted_ = Current();
    if (clip_) {
        // Only the forecast is held within the clip, so 144000 frames at 48000 allow at most 3.0;
        // the command carries the seconds as given. Without a clip the forecast time stays as it
        // was.
        predicted_.time =
            std::clamp(seconds, 0.0, static_cast<double>(clip_->Frames()) / clip_->SampleRate());
    }
    Send(MixerCommand::Type::SetTime, seconds);
}

bool AudioSource::IsPlaying() const {
    const Observed now = Current();
    // A scheduled source counts as playing even before its start time has come.
    return now.state != PlayState::Stopped && !now.paused;
}

} // namespace tovi
