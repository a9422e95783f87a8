// What the video encoder and decoder share of the encoding libraries: owners that free their
// objects, their error texts, and their messages routed to the log.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tovi::av {

// The libraries' text for an error code.
std::string Message(int code);

// The libraries' own messages go to the log's debug lines (shown with --verbose), a whole line
// at a time, from any thread. Once is enough; later calls do nothing.
void RouteLibraryLog();

// Seeking in a file for an I/O context whose opaque value points at its descriptor (an int).
int64_t SeekDescriptor(void* opaque, int64_t offset, int whence);

struct FormatContextFree {
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
// For a format context opened for reading (avformat_open_input).
struct InputContextFree {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct IoContextFree {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using IoContext = std::unique_ptr<AVIOContext, IoContextFree>;

} // namespace tovi::av
