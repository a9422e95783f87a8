// Which container and encoders a video file gets, told from its name, and whether the installed
// encoding libraries have them: MP4 holds H.264 with AAC, WebM VP9 with Opus, Matroska either.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovi {

enum class VideoCodec { H264, VP9 };

struct VideoFormat {
    // The muxer's short name ("mp4", "matroska", "webm").
    std::string muxer;
    VideoCodec codec{VideoCodec::H264};
    // The encoders' names in the libraries ("libx264", "aac", ...).
    std::string videoEncoder;
    std::string audioEncoder;
};

// The format for a file name ending .mp4, .mkv or .webm (any case), with the codec asked for or
// the container's own; nothing for another ending or a codec the container cannot hold.
std::optional<VideoFormat> VideoFormatFor(const std::filesystem::path& file,
                                          std::optional<VideoCodec> codec = std::nullopt);

// "h264" or "vp9"; nothing for another name.
std::optional<VideoCodec> VideoCodecNamed(std::string_view name);
std::string_view VideoCodecName(VideoCodec codec);

// The first encoder of the format the installed libraries do not have, or nothing.
std::optional<std::string> MissingEncoder(const VideoFormat& format);

// The speed/size trade-offs --preset takes, fastest first ("ultrafast" ... "placebo").
bool IsVideoPreset(std::string_view name);
std::string VideoPresetList();

// The quality scale of a codec: 0 (best) to 51 for H.264, 0 to 63 for VP9, and its default.
int MaxCrf(VideoCodec codec);
int DefaultCrf(VideoCodec codec);

} // namespace tovi
