// A background video decoded ahead of time on a thread of its own into RGBA frames, for drawing
// behind a chart. Only the picture is decoded, never the sound.
//
//     VideoDecoder video(path);                   // VideoError when the file is refused
//     if (const VideoFrame* frame = video.FrameAt(t)) { upload when frame->number changed }
//     const VideoFrame& exact = video.WaitFrameAt(t);   // headless pictures: the exact frame
//
// The file is checked before anything large is allocated: its size, its duration and its frame
// size against the limits, each refusal a VideoError naming the file. FrameAt never waits for
// decoding: it gives the newest decoded frame at or before t (or the one it gave last while the
// frame for t is not ready). Asking for a time before the frames at hand, or more than a second
// past them, as a pause, practice section or restart does, makes the thread seek there. Past
// the last frame the last frame stays. A frame given stays valid and unchanged until the next
// FrameAt or WaitFrameAt; both belong to one thread (the frame loop).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

struct VideoLimits {
    uintmax_t maxFileBytes{uintmax_t{1} << 30};
    double maxSeconds{3600};
    int maxSide{4096};
    int64_t maxPixels{int64_t{3840} * 2160};
};

struct VideoFrame {
    // RGBA, rows from the top, width * 4 bytes each.
    std::vector<uint8_t> pixels;
    int width{0};
    int height{0};
    // Seconds from the video's first frame.
    double time{0};
    // Rises with every frame decoded: a new number means new pixels.
    int64_t number{0};
};

class VideoDecoder {
public:
    // Opens and checks the file and starts decoding from its start. Raises VideoError naming
    // the file (its name as given) when it cannot be opened, is not a regular file, is over a
    // limit, or holds no picture the installed libraries decode.
    explicit VideoDecoder(const std::filesystem::path& file, const VideoLimits& limits = {});
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int width() const;
    int height() const;
    // Seconds, as the file tells them.
    double duration() const;

    // The frame showing at video time `t` as far as decoded; nothing until a first frame is.
    const VideoFrame* FrameAt(double t);
    // The frame showing at `t`, waiting for it. Raises VideoError when the video stops
    // decoding before any frame.
    const VideoFrame& WaitFrameAt(double t);

    // Why decoding stopped early (a broken stream), when it did; the frames so far stay.
    std::optional<std::string> problem() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tovi
