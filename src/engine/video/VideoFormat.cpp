/*
 * Turns a file's extension and an optional codec request into container, codec and encoder names,
 * and answers whether libavformat and libavcodec have them. Choosing a format does not consult the
 * libraries, so a format from VideoFormatFor can be relied on only after MissingEncoder has
 * returned nothing for it. The preset and quality helpers read fixed values and share no state
 * with the rest.
 */
#include "engine/video/VideoFormat.hpp"

#include <algorithm>
#include <array>
#include <cctype>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tovi {
namespace {

constexpr std::array<std::string_view, 10> kPresets = {"ultrafast", "superfast", "veryfast", "faster",
                                                       "fast",      "medium",    "slow",     "slower",
                                                       "veryslow",  "placebo"};

std::string Lowered(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes outside ASCII.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Does not check that the muxer can hold the codec; VideoFormatFor settles that before calling.
VideoFormat WithCodec(std::string muxer, VideoCodec codec) {
    if (codec == VideoCodec::VP9) {
        return {std::move(muxer), codec, "libvpx-vp9", "libopus"};
    }
    return {std::move(muxer), codec, "libx264", "aac"};
}

} // namespace

std::optional<VideoFormat> VideoFormatFor(const std::filesystem::path& file,
                                          std::optional<VideoCodec> codec) {
    const std::string extension = Lowered(file.extension().string());
    if (extension == ".mp4") {
        // No request counts as H264, so only an explicit VP9 is turned down here.
        if (codec.value_or(VideoCodec::H264) != VideoCodec::H264) {
            return std::nullopt;
        }
        return WithCodec("mp4", VideoCodec::H264);
    }
    if (extension == ".webm") {
        if (codec.value_or(VideoCodec::VP9) != VideoCodec::VP9) {
            return std::nullopt;
        }
        return WithCodec("webm", VideoCodec::VP9);
    }
    if (extension == ".mkv") {
        // Either codec fits: "clip.MKV" with VP9 gives matroska, libvpx-vp9 and libopus, and
        // without a request libx264 and aac.
        return WithCodec("matroska", codec.value_or(VideoCodec::H264));
    }
    return std::nullopt;
}

std::optional<VideoCodec> VideoCodecNamed(std::string_view name) {
    if (name == "h264") {
        return VideoCodec::H264;
    }
    if (name == "vp9") {
        return VideoCodec::VP9;
    }
    return std::nullopt;
}

std::string_view VideoCodecName(VideoCodec codec) {
    return codec == VideoCodec::VP9 ? "vp9" : "h264";
}

std::optional<std::string> MissingEncoder(const VideoFormat& format) {
    if (av_guess_format(format.muxer.c_str(), nullptr, nullptr) == nullptr) {
        // The suffix tells a missing container from a missing encoder, whose bare name is returned
        // below.
        return format.muxer + " (muxer)";
    }
    for (const std::string& name : {format.videoEncoder, format.audioEncoder}) {
        if (avcodec_find_encoder_by_name(name.c_str()) == nullptr) {
            return name;
        }
    }
    return std::nullopt;
}

bool IsVideoPreset(std::string_view name) {
    return std::find(kPresets.begin(), kPresets.end(), name) != kPresets.end();
}

std::string VideoPresetList() {
    std::string list;
    for (const std::string_view name : kPresets) {
        list += (list.empty() ? "" : ", ") + std::string(name);
    }
    return list;
}

int MaxCrf(VideoCodec codec) {
    return codec == VideoCodec::VP9 ? 63 : 51;
}

int DefaultCrf(VideoCodec codec) {
    return codec == VideoCodec::VP9 ? 31 : 23;
}

} // namespace tovi
