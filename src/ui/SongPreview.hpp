// The song of the selected pack, played from its preview start to its preview end while the
// level stays selected: asked for once the selection has settled, decoded on the loading worker
// (the menu's frames never wait for it), faded in and out at the music's volume, and played
// again from the start when it ends. A new selection fades the old song out quickly; Stop
// silences it at once.
#pragma once

#include "engine/audio/AudioClipRequest.hpp"
#include "engine/audio/AudioSource.hpp"

#include <optional>
#include <string>

namespace tovi {

struct PreviewSong {
    std::string musicFile;
    double start{0};
    double end{15};
    bool operator==(const PreviewSong&) const = default;
};

class SongPreview {
public:
    // The music plays at full volume in play; the preview is heard as loud.
    static constexpr float kMusicVolume = 1.0f;
    static constexpr float kFadeInSeconds = 1.0f;
    static constexpr float kFadeOutSeconds = 1.5f;
    // How long the song of a level no longer selected takes to go quiet.
    static constexpr float kLeaveSeconds = 0.25f;
    // How long a selection stays before its song is asked for: scrolling past levels decodes
    // nothing.
    static constexpr float kSettleSeconds = 0.2f;

    // The song to preview, or nothing; the same song again changes nothing.
    void Select(const std::optional<PreviewSong>& song);
    // Silent at once, and nothing asked for any more.
    void Stop();
    // Once a frame: starts the song once decoded, and sets the volume of the fades.
    void Update(float deltaSeconds);

    bool IsPlaying() const { return source_.IsPlaying(); }
    const std::optional<PreviewSong>& selected() const { return selected_; }

private:
    float Envelope() const;

    AudioSource source_;
    std::optional<PreviewSong> selected_;
    // Seconds the selection has stayed while its song is not asked for yet.
    std::optional<float> settling_;
    std::optional<AudioClipRequest> request_;
    // The clip playing belongs to a song no longer selected: it fades out, then stops.
    bool leaving_{false};
    float leaveVolume_{0};
};

} // namespace tovi
