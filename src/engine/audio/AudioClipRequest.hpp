// Loading a clip in the background: the request decodes on the loading worker thread and the
// caller polls it from the frame loop (a routine waits until IsDone()).
//
//     AudioClipRequest request = AudioClipRequest::Load(path, AudioType::OGGVORBIS);
//     co_await WaitUntil{[&] { return request.IsDone(); }};
//     if (request.Clip()) { ... } else { Log::Error(request.ErrorText()); }
#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioType.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace tovi {

class AudioClipRequest {
public:
    // Reads and decodes the file, resampled to the current output's rate.
    static AudioClipRequest Load(std::filesystem::path file, AudioType type);
    // Only the part from `start` to `end` seconds (cut to the sound's length), as a clip of its
    // own: what a song preview plays, without keeping the whole song in memory.
    static AudioClipRequest LoadSection(std::filesystem::path file, AudioType type, double start, double end);
    // The same for bytes already in memory (a bundle entry); name appears in errors.
    static AudioClipRequest FromBytes(std::string name, std::string bytes, AudioType type);

    // A request that was never started: done, without a clip, with an error text.
    AudioClipRequest();

    bool IsDone() const;
    // The clip once done and loaded; null before that and after a failure.
    AudioClipPtr Clip() const;
    // Once done and failed, the reason ("Cannot load a.wav as WAV: the file is empty"); else empty.
    std::string ErrorText() const;

    // Blocks until every request started so far is done. A headless run calls it each frame so
    // a load always completes by the next frame, whatever the machine's speed.
    static void WaitForAll();

    struct State;

private:
    explicit AudioClipRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

} // namespace tovi
