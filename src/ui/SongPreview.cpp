/*
 * Carries a selection through three stages: settling, decoding, playing. Select only records the
 * song and resets the stages; Update, called each frame, moves them on and is the only place
 * playback starts. The old clip can fade out while the new song settles and decodes, since both
 * share one audio source.
 */
#include "ui/SongPreview.hpp"

#include "engine/Log.hpp"

#include <algorithm>

namespace tovi {

void SongPreview::Select(const std::optional<PreviewSong>& song) {
    if (song == selected_) {
        return;
    }
    selected_ = song;
    // A decode nobody holds any more is skipped by the worker.
    request_.reset();
    // A clip already fading out is left alone, so quick scrolling does not restart its fade.
    if (source_.Clip() && !leaving_) {
        if (source_.IsPlaying()) {
            leaving_ = true;
            leaveVolume_ = source_.Volume();
        } else {
            source_.Stop();
            source_.SetClip(nullptr);
        }
    }
    settling_.reset();
    if (song) {
        settling_ = 0.0f;
    }
}

void SongPreview::Stop() {
    selected_.reset();
    settling_.reset();
    request_.reset();
    leaving_ = false;
    source_.Stop();
    source_.SetClip(nullptr);
}

float SongPreview::Envelope() const {
    const AudioClipPtr& clip = source_.Clip();
    if (!clip) {
        return 0;
    }
    const auto t = static_cast<float>(source_.Time());
    const float left = clip->Length() - t;
    // The smaller ramp wins. In a 15 second clip, 0.5 seconds in gives 0.5, and 0.75 seconds
    // before the end also gives 0.5.
    return std::clamp(std::min(t / kFadeInSeconds, left / kFadeOutSeconds), 0.0f, 1.0f);
}

void SongPreview::Update(float deltaSeconds) {
    if (leaving_) {
        // The rate is fixed, so a clip caught at half volume is gone in half of kLeaveSeconds.
        leaveVolume_ -= kMusicVolume * deltaSeconds / kLeaveSeconds;
        if (leaveVolume_ <= 0 || !source_.IsPlaying()) {
            leaving_ = false;
            source_.Stop();
            source_.SetClip(nullptr);
        } else {
            source_.SetVolume(leaveVolume_);
        }
    }
    if (settling_ && selected_) {
        *settling_ += deltaSeconds;
        if (*settling_ >= kSettleSeconds) {
            settling_.reset();
            request_ = AudioClipRequest::LoadSection(selected_->musicFile, AudioType::Unknown,
                                                     selected_->start, selected_->end);
        }
    }
    if (request_ && request_->IsDone()) {
        AudioClipPtr clip = request_->Clip();
        if (!clip) {
            Log::Warning("No song preview: " + request_->ErrorText());
        }
        // Cleared on failure too, so a song that cannot be decoded is not asked for again each
        // frame.
        request_.reset();
        if (clip && clip->Frames() > 0) {
            // A new clip that is ready early cuts the old one's fade short.
            leaving_ = false;
            source_.SetClip(std::move(clip));
            source_.SetVolume(0);
            source_.Play();
        }
    }
    // During the leaving fade the volume was set above, and the envelope must not overwrite it.
    if (leaving_ || !source_.Clip()) {
        return;
    }
    if (!source_.IsPlaying()) {
        // The section is over: once more from its start.
        source_.SetVolume(0);
        source_.Play();
        return;
    }
    source_.SetVolume(kMusicVolume * Envelope());
}

} // namespace tovi
