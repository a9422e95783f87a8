// What `toviplayer render` is asked for: the play (the same choices `play` takes, run headless)
// and the video made of it.
#pragma once

#include "app/PlayCommand.hpp"
#include "engine/video/VideoEncoder.hpp"

#include <optional>
#include <string>

namespace tovi {

struct RenderOptions {
    // The level, autoplay, touches, data folder, practice section: run headless at the video's
    // size and rate.
    PlayOptions play;
    std::string out;
    std::string size{"1920x1080"};
    int fps{60};
    std::optional<int> crf;
    std::string preset{"veryfast"};
    // "h264" or "vp9"; the container's own when not given.
    std::optional<std::string> codec;
    bool quiet{false};
    // A line of how the time went: frames a second, and the shares of drawing, converting and
    // encoding.
    bool stats{false};
};

// The largest picture a video may have.
constexpr int kMaxVideoWidth = 7680;
constexpr int kMaxVideoHeight = 4320;

// "WxH" with both even and within 2 ... 7680 x 4320; raises UsageError otherwise.
void ParseVideoSize(const std::string& text, int& width, int& height);

// Checks everything that can be checked before any work and gives the encoder's settings.
// Raises UsageError for options that are malformed or do not go together (an unknown
// container, an odd size, --fps outside 1 ... 240, a practice looped until left, ...), FileError for a level
// folder that is not there, VideoError for an encoder the installed libraries do not have.
VideoSettings CheckRenderOptions(const RenderOptions& options);

} // namespace tovi
