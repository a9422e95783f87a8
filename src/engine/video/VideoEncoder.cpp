/*
 * Turns pictures and float sound into an encoded file written through a caller's descriptor.
 * Constructing the encoder opens the container, then the video and audio encoders, and writes the
 * header, since the header needs both streams described. After that, pictures go straight to the
 * video encoder while sound gathers in a buffer until it fills one audio frame. Both paths meet in
 * Send and Drain, which share one packet and hand finished packets to the muxer for interleaving.
 * Finish must come last: it sends the leftover sound, flushes both encoders and writes the
 * trailer.
 */
#include "engine/video/VideoEncoder.hpp"

#include "engine/Log.hpp"
#include "engine/video/LibraryParts.hpp"
#include "engine/video/PictureConverter.hpp"
#include "engine/video/VideoError.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace tovi {
namespace {

constexpr int kIoBufferSize = 1 << 16;
constexpr int kChannels = 2;

[[noreturn]] void Fail(const std::string& what, int code) {
    throw VideoError(what, av::Message(code));
}

// The libraries report failure as a negative code; zero and positive results are success, and
// avformat_write_header, for one, may return 1. Only negative codes therefore throw.
void Check(int code, const std::string& what) {
    if (code < 0) {
        Fail(what, code);
    }
}

using av::CodecContext;
using av::FormatContextFree;
using av::Frame;
using av::IoContextFree;
using av::PacketFree;

// The descriptor behind the container's writes; a short write is retried, a failed one ends
// the file with the system's reason.
int WriteBytes(void* opaque, uint8_t* bytes, int size) {
    // The pointer is the address of Impl::descriptor, handed over when the I/O context is made, so
    // the Impl must stay at one address while the context is in use.
    const int descriptor = *static_cast<const int*>(opaque);
    int done = 0;
    while (done < size) {
        // Continues after the bytes already taken: if 40000 of 65536 were written, the next call
        // starts at offset 40000 and asks for 25536.
        const ssize_t wrote = ::write(descriptor, bytes + done, static_cast<size_t>(size - done));
        if (wrote < 0) {
            // A signal arrived before any byte was written. Nothing is lost, so the same range is
            // tried again.
            if (errno == EINTR) {
                continue;
            }
            return AVERROR(errno);
        }
        done += static_cast<int>(wrote);
    }
    return size;
}

// The first sample layout the encoder takes of those the conversion below writes.
AVSampleFormat ChooseSampleFormat(const AVCodec& codec) {
    constexpr AVSampleFormat kWritable[] = {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16,
                                            AV_SAMPLE_FMT_S16P};
    // A null list means the codec does not state its formats; planar float is then assumed, and
    // avcodec_open2 reports it if the encoder disagrees.
    if (codec.sample_fmts == nullptr) {
        return AV_SAMPLE_FMT_FLTP;
    }
    // The outer loop walks this code's preferences, so the encoder's own order does not matter: a
    // list of S16 then FLT yields FLT. Any format added to the table also needs its own case in
    // SendSound, whose default branch writes interleaved 16-bit.
    for (const AVSampleFormat wanted : kWritable) {
        for (const AVSampleFormat* format = codec.sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format) {
            if (*format == wanted) {
                return wanted;
            }
        }
    }
    throw VideoError(std::string("the audio encoder ") + codec.name + " takes no float or 16-bit samples");
}

// Clamps first, because converting an out-of-range float to int16_t is undefined. The cast cuts
// off the fraction: 0.5 gives 16383, 1.5 gives 32767 and -1.0 gives -32767.
int16_t ToShort(float sample) {
    return static_cast<int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
}

// VP9 speed levels for the preset names, fastest first.
int Vp9Speed(const std::string& preset) {
    constexpr const char* kNames[] = {"ultrafast", "superfast", "veryfast", "faster",   "fast",
                                      "medium",    "slow",      "slower",   "veryslow", "placebo"};
    // Paired with kNames by index, so both tables must keep the same length and order: "veryfast"
    // is at index 2 and gives 6. The two slowest names share speed 0, and a name not in the table
    // gets 6 as well.
    constexpr int kSpeeds[] = {8, 7, 6, 5, 4, 3, 2, 1, 0, 0};
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (preset == kNames[i]) {
            return kSpeeds[i];
        }
    }
    return 6;
}

using av::RouteLibraryLog;

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

struct VideoEncoder::Impl {
    VideoSettings settings;
    int descriptor;
    // The format context owns both streams, so videoStream and audioStream are plain pointers that
    // are valid only while it lives.
    std::unique_ptr<AVFormatContext, FormatContextFree> format;
    std::unique_ptr<AVIOContext, IoContextFree> io;
    CodecContext video;
    CodecContext audio;
    AVStream* videoStream{nullptr};
    AVStream* audioStream{nullptr};
    Frame sound;
    std::unique_ptr<AVPacket, PacketFree> packet;
    // Sound waiting for a whole audio frame, interleaved.
    std::vector<float> pending;
    // Counted in stereo frames, not floats: 300 here means 600 floats in use. Between AddAudio
    // calls it stays below audioFrameSize, because a full buffer is sent at once.
    size_t pendingFrames{0};
    int audioFrameSize{1024};
    // Timestamps in each encoder's own time base: pictures for video, samples per channel for
    // audio. At 60 fps picture 90 stands at 1.5 seconds. This counter also serves as framesAdded.
    int64_t nextVideoPts{0};
    int64_t nextAudioPts{0};
    bool headerWritten{false};
    bool finished{false};
    EncodeTimes times;

    Impl(int fd, const VideoSettings& s) : settings(s), descriptor(fd) {
        RouteLibraryLog();
        AVFormatContext* made = nullptr;
        Check(avformat_alloc_output_context2(&made, nullptr, settings.format.muxer.c_str(), nullptr),
              "cannot make a " + settings.format.muxer + " file");
        format.reset(made);
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
        if (buffer == nullptr) {
            throw VideoError("out of memory for the file's buffer");
        }
        AVIOContext* madeIo = avio_alloc_context(buffer, kIoBufferSize, 1, &descriptor, nullptr, WriteBytes,
                                                 av::SeekDescriptor);
        if (madeIo == nullptr) {
            // The I/O context takes over the buffer only when it was made, so on this path it must
            // be freed here.
            av_free(buffer);
            throw VideoError("out of memory for the file's buffer");
        }
        io.reset(madeIo);
        // The context must be attached before the header is written, as that is the first output.
        // The flag tells the library that the I/O object belongs to this code and is not its own
        // to close.
        format->pb = io.get();
        format->flags |= AVFMT_FLAG_CUSTOM_IO;

        OpenVideo();
        OpenAudio();
        packet.reset(av_packet_alloc());
        if (!packet) {
            throw VideoError("out of memory for a packet");
        }
        // Comes after both streams are set up, because the muxer reads their parameters here. It
        // may also replace the streams' time bases, which is why Drain rescales every packet.
        Check(avformat_write_header(format.get(), nullptr), "cannot write the file's header");
        headerWritten = true;
    }

    // Makes an encoder context that is not yet open, and adds its stream to the container. The
    // caller fills in the settings, opens the encoder and then copies the parameters to the
    // stream. OpenVideo runs first, so video is stream 0 and audio stream 1.
    CodecContext MakeContext(const std::string& name, AVStream*& stream) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
        if (codec == nullptr) {
            throw VideoError("the installed libraries have no " + name + " encoder");
        }
        CodecContext context(avcodec_alloc_context3(codec));
        stream = avformat_new_stream(format.get(), nullptr);
        if (!context || stream == nullptr) {
            throw VideoError("out of memory for the " + name + " encoder");
        }
        // Some containers, MP4 among them, keep the codec headers once in the file header instead
        // of in the packets. The encoder has to know this before it is opened.
        if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        return context;
    }

    void OpenVideo() {
        const std::string& name = settings.format.videoEncoder;
        video = MakeContext(name, videoStream);
        AVCodecContext& v = *video;
        v.width = settings.width;
        v.height = settings.height;
        v.time_base = {1, settings.fps};
        v.framerate = {settings.fps, 1};
        v.pix_fmt = AV_PIX_FMT_YUV420P;
        v.thread_count = std::max(1, settings.encoderThreads);
        // These fields only label the stream so that players decode the colours correctly; no
        // pixel is converted here. The picture handed to AddFrame must already be limited-range
        // BT.709.
        v.color_primaries = AVCOL_PRI_BT709;
        v.color_trc = AVCOL_TRC_BT709;
        v.colorspace = AVCOL_SPC_BT709;
        v.color_range = AVCOL_RANGE_MPEG;
        // A key frame every two seconds, so players can seek.
        v.gop_size = settings.fps * 2;
        if (settings.format.codec == VideoCodec::VP9) {
            const int speed = Vp9Speed(settings.preset);
            // With libvpx a zero bit rate next to a crf selects constant quality; a nonzero rate
            // would act as a cap on it.
            v.bit_rate = 0;
            av_opt_set_int(v.priv_data, "crf", settings.crf, 0);
            // Speeds 6 to 8, from "veryfast" up to "ultrafast", use the realtime mode; "faster"
            // gives 5 and falls to the good mode.
            av_opt_set(v.priv_data, "deadline", speed >= 6 ? "realtime" : "good", 0);
            av_opt_set_int(v.priv_data, "cpu-used", speed, 0);
            av_opt_set_int(v.priv_data, "row-mt", 1, 0);
        } else {
            av_opt_set(v.priv_data, "preset", settings.preset.c_str(), 0);
            av_opt_set_double(v.priv_data, "crf", settings.crf, 0);
            // The look-ahead runs on the calling thread, not on one more of its own, so the
            // encoder keeps to the threads it was given.
            av_opt_set(v.priv_data, "x264-params", "sync-lookahead=0", 0);
        }
        Check(avcodec_open2(&v, v.codec, nullptr), "cannot open the " + name + " encoder");
        Check(avcodec_parameters_from_context(videoStream->codecpar, &v), "cannot describe the video stream");
        videoStream->time_base = v.time_base;
        videoStream->avg_frame_rate = v.framerate;
    }

    void OpenAudio() {
        const std::string& name = settings.format.audioEncoder;
        audio = MakeContext(name, audioStream);
        AVCodecContext& a = *audio;
        a.sample_rate = settings.sampleRate;
        av_channel_layout_default(&a.ch_layout, kChannels);
        a.sample_fmt = ChooseSampleFormat(*a.codec);
        a.bit_rate = settings.format.codec == VideoCodec::VP9 ? 128000 : 192000;
        a.time_base = {1, settings.sampleRate};
        Check(avcodec_open2(&a, a.codec, nullptr), "cannot open the " + name + " encoder");
        Check(avcodec_parameters_from_context(audioStream->codecpar, &a), "cannot describe the audio stream");
        audioStream->time_base = a.time_base;
        // The frame size is known only once the encoder is open, so the buffers are sized after
        // that. Zero means that any length is accepted, and 1024 is used; pending then holds 2048
        // floats.
        audioFrameSize = a.frame_size > 0 ? a.frame_size : 1024;
        pending.resize(static_cast<size_t>(audioFrameSize) * kChannels);

        sound.reset(av_frame_alloc());
        if (!sound) {
            throw VideoError("out of memory for sound");
        }
        sound->format = a.sample_fmt;
        sound->nb_samples = audioFrameSize;
        sound->sample_rate = a.sample_rate;
        Check(av_channel_layout_copy(&sound->ch_layout, &a.ch_layout), "cannot describe the sound");
        // Allocates from the format, sample count and channel layout set above, so those must come
        // first. The frame gets room for a whole audio frame and is reused for each send.
        Check(av_frame_get_buffer(sound.get(), 0), "cannot make a sound frame");
    }

    // Everything the encoder has ready goes into the file.
    void Drain(AVCodecContext& context, AVStream& stream) {
        // EAGAIN means the encoder wants more input before it gives another packet; EOF means it
        // has been flushed and is empty. Emptying it after each send also leaves it ready to
        // accept the next frame.
        for (;;) {
            const int got = avcodec_receive_packet(&context, packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                return;
            }
            Check(got, "the encoder failed");
            // Converts from the encoder's ticks to the container's: with a stream time base of
            // 1/1000, timestamp 90 at 1/60 becomes 1500.
            av_packet_rescale_ts(packet.get(), context.time_base, stream.time_base);
            packet->stream_index = stream.index;
            // Takes over the packet's data and leaves the packet blank, so the same one can be
            // filled again on the next pass.
            Check(av_interleaved_write_frame(format.get(), packet.get()), "cannot write the video file");
        }
    }

    // A null frame starts the flush: the encoder gives out what it still holds and Drain runs on
    // to EOF. No further frame may be sent to that encoder afterwards.
    void Send(AVCodecContext& context, AVStream& stream, const AVFrame* frame) {
        Check(avcodec_send_frame(&context, frame), "the encoder refused a frame");
        Drain(context, stream);
    }

    void AddFrame(PictureConverter& converted) {
        AVFrame& picture = converted.picture();
        if (picture.width != settings.width || picture.height != settings.height) {
            throw VideoError("a picture of " + std::to_string(picture.width) + " x " +
                             std::to_string(picture.height) + " for a video of " +
                             std::to_string(settings.width) + " x " + std::to_string(settings.height));
        }
        const auto start = std::chrono::steady_clock::now();
        picture.pts = nextVideoPts++;
        Send(*video, *videoStream, &picture);
        times.encoding += Since(start);
    }

    // The pending sound, frames long, into the sound frame in the encoder's layout.
    void SendSound(int frames) {
        // The encoder may still hold a reference to the samples of the last send; in that case the
        // frame gets a fresh buffer, so that writing here cannot change sound already handed over.
        Check(av_frame_make_writable(sound.get()), "cannot make a sound frame");
        sound->nb_samples = frames;
        const float* in = pending.data();
        const auto count = static_cast<size_t>(frames);
        switch (audio->sample_fmt) {
        case AV_SAMPLE_FMT_FLTP:
            // Planar layouts keep one array per channel, so the interleaved input L0 R0 L1 R1
            // becomes L0 L1 and R0 R1.
            for (int c = 0; c < kChannels; ++c) {
                auto* out = reinterpret_cast<float*>(sound->data[c]);
                for (size_t i = 0; i < count; ++i) {
                    out[i] = in[i * kChannels + static_cast<size_t>(c)];
                }
            }
            break;
        case AV_SAMPLE_FMT_FLT:
            std::memcpy(sound->data[0], in, count * kChannels * sizeof(float));
            break;
        case AV_SAMPLE_FMT_S16P:
            for (int c = 0; c < kChannels; ++c) {
                auto* out = reinterpret_cast<int16_t*>(sound->data[c]);
                for (size_t i = 0; i < count; ++i) {
                    out[i] = ToShort(in[i * kChannels + static_cast<size_t>(c)]);
                }
            }
            break;
        // Interleaved 16-bit, the one remaining format that ChooseSampleFormat can return.
        default: {
            auto* out = reinterpret_cast<int16_t*>(sound->data[0]);
            for (size_t i = 0; i < count * kChannels; ++i) {
                out[i] = ToShort(in[i]);
            }
            break;
        }
        }
        sound->pts = nextAudioPts;
        nextAudioPts += frames;
        Send(*audio, *audioStream, sound.get());
        pendingFrames = 0;
    }

    // Cuts input of any length into whole audio frames. With a frame of 1024 and 1000 pending,
    // 1100 new frames split into 24, 1024 and 52: two sends, and 52 left waiting for the next call
    // or Finish.
    void AddAudio(const float* samples, size_t frames) {
        const auto start = std::chrono::steady_clock::now();
        const auto whole = static_cast<size_t>(audioFrameSize);
        while (frames > 0) {
            const size_t take = std::min(frames, whole - pendingFrames);
            std::memcpy(pending.data() + pendingFrames * kChannels, samples,
                        take * kChannels * sizeof(float));
            pendingFrames += take;
            samples += take * kChannels;
            frames -= take;
            if (pendingFrames == whole) {
                SendSound(audioFrameSize);
            }
        }
        times.encoding += Since(start);
    }

    void Finish() {
        if (finished) {
            return;
        }
        // Set before the work, so a second call does nothing even if the first one threw.
        finished = true;
        if (pendingFrames > 0) {
            if ((audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0) {
                SendSound(static_cast<int>(pendingFrames));
            } else {
                // The encoder takes whole frames only: the end is padded with silence.
                std::fill(pending.begin() + static_cast<std::ptrdiff_t>(pendingFrames * kChannels),
                          pending.end(), 0.0f);
                SendSound(audioFrameSize);
            }
        }
        // Both encoders must be flushed before the trailer, as they may still hold delayed
        // packets, and no packet can follow the trailer.
        Send(*video, *videoStream, nullptr);
        Send(*audio, *audioStream, nullptr);
        Check(av_write_trailer(format.get()), "cannot finish the video file");
        avio_flush(io.get());
        // avio_flush returns nothing; a failed write is remembered in the context's error field,
        // so it has to be read here for a full disk, say, to be reported.
        if (io->error < 0) {
            Fail("cannot write the video file", io->error);
        }
    }
};

VideoEncoder::VideoEncoder(int descriptor, const VideoSettings& settings)
    : impl_(std::make_unique<Impl>(descriptor, settings)) {}

// Defined here because Impl is an incomplete type in the header. Destruction does not call Finish,
// so the trailer is missing unless the caller did.
VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::AddFrame(PictureConverter& converted) {
    impl_->AddFrame(converted);
}

void VideoEncoder::AddAudio(const float* samples, size_t frames) {
    impl_->AddAudio(samples, frames);
}

void VideoEncoder::Finish() {
    impl_->Finish();
}

const EncodeTimes& VideoEncoder::times() const {
    return impl_->times;
}

long VideoEncoder::framesAdded() const {
    return static_cast<long>(impl_->nextVideoPts);
}

} // namespace tovi
