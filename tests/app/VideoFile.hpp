// Reads a video file back with the encoding libraries for the render tests: its streams, every
// picture counted (one kept as RGBA), and its whole sound as interleaved stereo floats.
#pragma once

#include "engine/Image.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace tovi::testing {

// Decodes a media file in one pass with FFmpeg and gathers the results in one value. DecodeVideo
// opens the container, sets up a decoder for the best picture stream and the best sound stream,
// then sends each packet to the decoder it belongs to and drains the frames that come out.
// Pictures are counted and one may be converted to RGBA; sound is appended as floats. Once the
// packets run out, both decoders are flushed for the frames they still hold.
struct DecodedVideo {
    // Stays false when the container or its stream information can't be read; the other fields
    // then keep their defaults.
    bool opened{false};
    std::string videoCodec;
    std::string audioCodec;
    int width{0};
    int height{0};
    double frameRate{0};
    // The container's duration, in seconds.
    double duration{0};
    // Counted from decoded pictures, not read from the container.
    long frames{0};
    // The picture of the frame asked for.
    Image kept;
    int sampleRate{0};
    int channels{0};
    // Interleaved, so its size divided by channels is the length in sample frames.
    std::vector<float> sound;
};

namespace video_file_detail {

// Owns the container. Closing accepts a null pointer, so returning after a failed open is fine; a
// copy would close the same context twice.
struct Input {
    AVFormatContext* format{nullptr};
    ~Input() { avformat_close_input(&format); }
};
struct Decoder {
    AVCodecContext* context{nullptr};
    ~Decoder() { avcodec_free_context(&context); }
};

inline void Open(AVFormatContext* format, int index, Decoder& decoder) {
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    decoder.context = avcodec_alloc_context3(codec);
    // Brings over the size, sample rate and codec setup data, which the decoder needs before it is
    // opened.
    avcodec_parameters_to_context(decoder.context, parameters);
    decoder.context->pkt_timebase = format->streams[index]->time_base;
    avcodec_open2(decoder.context, codec, nullptr);
}

inline Image ToRgba(const AVFrame& frame) {
    Image image;
    image.width = frame.width;
    image.height = frame.height;
    // Four bytes a pixel with no row padding: 4 by 2 pixels take 32 bytes.
    image.pixels.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4);
    SwsContext* scale = sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                       frame.width, frame.height, AV_PIX_FMT_RGBA,
                                       SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // Reads the source as BT.709 in limited range and writes full range, so luma 16 becomes 0 and
    // 235 becomes 255. Brightness is 0; contrast and saturation are 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(scale, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
    uint8_t* const out[] = {image.pixels.data()};
    const int pitches[] = {frame.width * 4};
    sws_scale(scale, frame.data, frame.linesize, 0, frame.height, out, pitches);
    sws_freeContext(scale);
    return image;
}

inline void AppendSound(const AVFrame& frame, std::vector<float>& sound) {
    const int channels = frame.ch_layout.nb_channels;
    for (int i = 0; i < frame.nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            float value = 0;
            switch (frame.format) {
            case AV_SAMPLE_FMT_FLTP:
                // Planar formats hold one plane per channel. Packed ones keep everything in plane
                // 0, where sample 3 of channel 1 in stereo is at 3 * 2 + 1 = 7.
                value = reinterpret_cast<const float*>(frame.extended_data[c])[i];
                break;
            case AV_SAMPLE_FMT_FLT:
                value = reinterpret_cast<const float*>(frame.extended_data[0])[i * channels + c];
                break;
            case AV_SAMPLE_FMT_S16P:
                // Scales to -1 up to just under 1: 16384 becomes 0.5.
                value = reinterpret_cast<const int16_t*>(frame.extended_data[c])[i] / 32768.0f;
                break;
            default:
                value = reinterpret_cast<const int16_t*>(frame.extended_data[0])[i * channels + c] / 32768.0f;
                break;
            }
            sound.push_back(value);
        }
    }
}

} // namespace video_file_detail

// keepFrame: the index of the picture to keep (-1 for none).
inline DecodedVideo DecodeVideo(const std::filesystem::path& file, long keepFrame = -1) {
    using namespace video_file_detail;
    DecodedVideo video;
    Input input;
    if (avformat_open_input(&input.format, file.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(input.format, nullptr) < 0) {
        return video;
    }
    video.opened = true;
    video.duration = static_cast<double>(input.format->duration) / AV_TIME_BASE;
    // Negative when there is no such stream, and then no packet's index matches it.
    const int videoIndex = av_find_best_stream(input.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(input.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    Decoder pictures;
    Decoder sounds;
    if (videoIndex >= 0) {
        Open(input.format, videoIndex, pictures);
        video.videoCodec = avcodec_get_name(pictures.context->codec_id);
        video.width = pictures.context->width;
        video.height = pictures.context->height;
        video.frameRate = av_q2d(input.format->streams[videoIndex]->avg_frame_rate);
    }
    if (audioIndex >= 0) {
        Open(input.format, audioIndex, sounds);
        video.audioCodec = avcodec_get_name(sounds.context->codec_id);
        video.sampleRate = sounds.context->sample_rate;
        video.channels = sounds.context->ch_layout.nb_channels;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto receive = [&](Decoder& decoder, bool picture) {
        // One packet may yield no frame or several, so this drains until the decoder wants more
        // input or has ended.
        while (avcodec_receive_frame(decoder.context, frame) >= 0) {
            if (picture) {
                // Compared before the count goes up, so frames is this picture's index from 0; -1
                // never matches.
                if (video.frames == keepFrame) {
                    video.kept = ToRgba(*frame);
                }
                ++video.frames;
            } else {
                AppendSound(*frame, video.sound);
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input.format, packet) >= 0) {
        if (packet->stream_index == videoIndex) {
            avcodec_send_packet(pictures.context, packet);
            receive(pictures, true);
        } else if (packet->stream_index == audioIndex) {
            avcodec_send_packet(sounds.context, packet);
            receive(sounds, false);
        }
        // Each packet read holds a reference, released here even for streams that are skipped.
        av_packet_unref(packet);
    }
    if (pictures.context != nullptr) {
        // A null packet starts the flush. Without it, pictures held back for reordering would be
        // missing from the count.
        avcodec_send_packet(pictures.context, nullptr);
        receive(pictures, true);
    }
    if (sounds.context != nullptr) {
        avcodec_send_packet(sounds.context, nullptr);
        receive(sounds, false);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return video;
}

} // namespace tovi::testing
