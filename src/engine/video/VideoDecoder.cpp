#include "engine/video/VideoDecoder.hpp"

#include "engine/video/LibraryParts.hpp"
#include "engine/video/VideoError.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include <libswscale/swscale.h>
}

namespace tovi {
namespace {

constexpr int kIoBufferSize = 1 << 16;
// Decoded pictures held at once (the one shown, the one being decoded, those ahead): as many as
// fit this budget, within the bounds below.
constexpr size_t kFrameBudgetBytes = size_t{64} << 20;
constexpr size_t kMinFrames = 3;
constexpr size_t kMaxFrames = 8;
// Asked for a time this far past the newest frame at hand, the decoder seeks instead of
// decoding its way there.
constexpr double kSeekAheadSeconds = 1.0;
// Timestamps are rounded in the file; times this close count as equal.
constexpr double kTimeSlack = 1e-4;

int ReadDescriptor(void* opaque, uint8_t* bytes, int size) {
    const int descriptor = *static_cast<const int*>(opaque);
    while (true) {
        const ssize_t got = ::read(descriptor, bytes, static_cast<size_t>(size));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return AVERROR(errno);
        }
        return got == 0 ? AVERROR_EOF : static_cast<int>(got);
    }
}

class Descriptor {
public:
    explicit Descriptor(int value) : value_(value) {}
    ~Descriptor() {
        if (value_ >= 0) {
            ::close(value_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int& value() { return value_; }

private:
    int value_;
};

struct SwsFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

std::string Size(uintmax_t bytes) {
    return bytes < (uintmax_t{1} << 20) ? std::to_string(bytes) + " bytes"
                                        : std::to_string(bytes >> 20) + " MiB";
}

} // namespace

struct VideoDecoder::Impl {
    // Everything up to `thread` is set up by the constructor and then belongs to the decoding
    // thread alone.
    std::string name;
    Descriptor file{-1};
    av::IoContext io;
    std::unique_ptr<AVFormatContext, av::InputContextFree> format;
    av::CodecContext codec;
    std::unique_ptr<SwsContext, SwsFree> scale;
    av::Packet packet;
    av::Frame picture;
    int stream{-1};
    AVRational timeBase{1, 1};
    int64_t startPts{0};
    int width{0};
    int height{0};
    double duration{0};
    int64_t decoded{0};
    bool drained{false};

    // Shared with the frame loop, under `mutex`.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ready;
    std::vector<std::unique_ptr<VideoFrame>> buffers;
    // Decoded pictures after the one shown, in time order, and buffers free to decode into.
    std::vector<VideoFrame*> queue;
    std::vector<VideoFrame*> spare;
    VideoFrame* shown{nullptr};
    // The latest time asked for, and a pending seek.
    double want{0};
    std::optional<double> seekTo;
    // A run of decoding goes on from one place: the start, or where a seek went. Its number
    // changes with each seek; it started at runStart; `discarded`: it has let a picture go, so
    // it no longer holds all it decoded; `newest`: the time of its last picture, once it has one.
    uint64_t run{0};
    double runStart{0};
    bool discarded{false};
    std::optional<double> newest;
    // The run `shown` was taken in; a picture of an earlier run is still given, but counts for
    // nothing in the new place.
    uint64_t shownRun{0};
    bool ended{false};
    bool stop{false};
    std::optional<std::string> problem;
    std::thread thread;

    void Open(const std::filesystem::path& path, const VideoLimits& limits);
    void Decode();
    // Decodes the next picture into `into`; false at the end of the stream.
    bool Next(VideoFrame& into);
    void Seek(double target);

    // Under the lock: what the frame loop asks at `t`.
    void Ask(double t);
    bool Settled(double t) const;
    void Recycle(VideoFrame* frame) {
        if (frame != nullptr) {
            spare.push_back(frame);
        }
    }
    // A picture of the current run that will not be shown.
    void LetGo(VideoFrame* frame) {
        Recycle(frame);
        discarded = true;
    }
};

void VideoDecoder::Impl::Open(const std::filesystem::path& path, const VideoLimits& limits) {
    name = path.filename().string();
    const auto fail = [&](const std::string& what, const std::string& detail = {}) {
        throw VideoError(name + ": " + what, detail);
    };
    // Not blocking: a pipe or a device put in place of a video must not stall the level.
    file.value() = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.value() < 0) {
        fail("cannot be opened: " + std::string(std::strerror(errno)));
    }
    struct stat status {};
    if (::fstat(file.value(), &status) != 0 || !S_ISREG(status.st_mode)) {
        fail("is not a file");
    }
    if (static_cast<uintmax_t>(status.st_size) > limits.maxFileBytes) {
        fail("the video is " + Size(static_cast<uintmax_t>(status.st_size)) + ", more than the " +
             Size(limits.maxFileBytes) + " a background video may have");
    }

    av::RouteLibraryLog();
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    io.reset(avio_alloc_context(buffer, kIoBufferSize, 0, &file.value(), ReadDescriptor, nullptr,
                                av::SeekDescriptor));
    if (!io) {
        av_free(buffer);
        fail("cannot be read: out of memory");
    }
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) {
        fail("cannot be read: out of memory");
    }
    context->pb = io.get();
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The name only helps tell the container; the bytes come from the descriptor.
    if (const int code = avformat_open_input(&context, name.c_str(), nullptr, nullptr); code < 0) {
        fail("is not a video the installed libraries read", av::Message(code));
    }
    format.reset(context);
    if (const int code = avformat_find_stream_info(context, nullptr); code < 0) {
        fail("is not a video the installed libraries read", av::Message(code));
    }
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr) {
        fail("holds no picture the installed libraries decode");
    }
    // Only the picture is read: the sound and everything else are skipped.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        context->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVStream& video = *context->streams[stream];
    width = video.codecpar->width;
    height = video.codecpar->height;
    if (width <= 0 || height <= 0) {
        fail("the video's frame size is not known");
    }
    if (width > limits.maxSide || height > limits.maxSide || int64_t{width} * height > limits.maxPixels) {
        fail("frames of " + std::to_string(width) + " x " + std::to_string(height) +
             " are larger than a background video's (at most " + std::to_string(limits.maxSide) +
             " a side and " + std::to_string(limits.maxPixels) + " pixels)");
    }
    timeBase = video.time_base;
    startPts = video.start_time != AV_NOPTS_VALUE ? video.start_time : 0;
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        duration = static_cast<double>(context->duration) / AV_TIME_BASE;
    } else if (video.duration != AV_NOPTS_VALUE && video.duration > 0) {
        duration = static_cast<double>(video.duration) * av_q2d(timeBase);
    }
    if (duration > limits.maxSeconds) {
        fail("the video lasts " + std::to_string(static_cast<int64_t>(duration)) + " s, more than the " +
             std::to_string(static_cast<int64_t>(limits.maxSeconds)) + " s a background video may last");
    }

    codec.reset(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), video.codecpar) < 0) {
        fail("cannot be decoded: out of memory");
    }
    // A picture in the stream larger than the first is refused by the decoder itself.
    codec->max_pixels = limits.maxPixels;
    codec->thread_count = 2;
    if (const int code = avcodec_open2(codec.get(), decoder, nullptr); code < 0) {
        fail("cannot be decoded", av::Message(code));
    }
    packet.reset(av_packet_alloc());
    picture.reset(av_frame_alloc());
    if (!packet || !picture) {
        fail("cannot be decoded: out of memory");
    }

    const size_t frameBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const size_t count = std::clamp(kFrameBudgetBytes / frameBytes, kMinFrames, kMaxFrames);
    for (size_t i = 0; i < count; ++i) {
        auto frame = std::make_unique<VideoFrame>();
        frame->pixels.resize(frameBytes);
        frame->width = width;
        frame->height = height;
        spare.push_back(frame.get());
        buffers.push_back(std::move(frame));
    }
    queue.reserve(count);
}

bool VideoDecoder::Impl::Next(VideoFrame& into) {
    while (true) {
        const int received = avcodec_receive_frame(codec.get(), picture.get());
        if (received == 0) {
            break;
        }
        if (received == AVERROR_EOF) {
            return false;
        }
        if (received != AVERROR(EAGAIN)) {
            throw VideoError(name + ": a picture cannot be decoded", av::Message(received));
        }
        if (drained) {
            return false;
        }
        const int read = av_read_frame(format.get(), packet.get());
        if (read == AVERROR_EOF) {
            drained = true;
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        if (read < 0) {
            throw VideoError(name + ": the file breaks off", av::Message(read));
        }
        if (packet->stream_index == stream) {
            // A damaged packet is skipped; the pictures around it still come.
            avcodec_send_packet(codec.get(), packet.get());
        }
        av_packet_unref(packet.get());
    }
    const int64_t pts = picture->best_effort_timestamp != AV_NOPTS_VALUE ? picture->best_effort_timestamp : 0;
    into.time = static_cast<double>(pts - startPts) * av_q2d(timeBase);
    into.number = decoded++;
    scale.reset(sws_getCachedContext(scale.release(), picture->width, picture->height,
                                     static_cast<AVPixelFormat>(picture->format), width, height,
                                     AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scale) {
        av_frame_unref(picture.get());
        throw VideoError(name + ": its pictures cannot be converted");
    }
    uint8_t* planes[4] = {into.pixels.data(), nullptr, nullptr, nullptr};
    const int pitches[4] = {width * 4, 0, 0, 0};
    sws_scale(scale.get(), picture->data, picture->linesize, 0, picture->height, planes, pitches);
    av_frame_unref(picture.get());
    return true;
}

void VideoDecoder::Impl::Seek(double target) {
    const int64_t at = startPts + static_cast<int64_t>(std::floor(std::max(0.0, target) / av_q2d(timeBase)));
    if (av_seek_frame(format.get(), stream, at, AVSEEK_FLAG_BACKWARD) < 0) {
        // A container that cannot seek by time is read again from its start.
        avio_seek(format->pb, 0, SEEK_SET);
        avformat_seek_file(format.get(), stream, INT64_MIN, startPts, startPts, 0);
    }
    avcodec_flush_buffers(codec.get());
    drained = false;
}

void VideoDecoder::Impl::Decode() {
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait(lock, [&] {
            return stop || seekTo.has_value() ||
                   (!ended && !spare.empty() && queue.size() + 2 <= buffers.size());
        });
        if (stop) {
            return;
        }
        if (seekTo) {
            const double target = *seekTo;
            seekTo.reset();
            lock.unlock();
            Seek(target);
            lock.lock();
            continue;
        }
        VideoFrame* frame = spare.back();
        spare.pop_back();
        const uint64_t decodingRun = run;
        lock.unlock();
        bool got = false;
        std::optional<std::string> broke;
        try {
            got = Next(*frame);
        } catch (const VideoError& e) {
            broke = std::string(e.what()) + (e.Detail().empty() ? "" : ": " + e.Detail());
        }
        lock.lock();
        if (decodingRun != run) {
            // A seek came while decoding: the picture is of the old place.
            Recycle(frame);
            continue;
        }
        if (!got) {
            Recycle(frame);
            ended = true;
            problem = broke;
            ready.notify_all();
            continue;
        }
        // Pictures before one at or before the time asked will not be shown.
        if (frame->time <= want + kTimeSlack) {
            for (VideoFrame* old : queue) {
                LetGo(old);
            }
            queue.clear();
        }
        newest = frame->time;
        queue.push_back(frame);
        ready.notify_all();
    }
}

void VideoDecoder::Impl::Ask(double asked) {
    // Before its first picture a video shows that picture.
    const double t = std::max(asked, 0.0);
    want = t;
    const bool shownCurrent = shown != nullptr && shownRun == run;
    const VideoFrame* oldest = shownCurrent ? shown : queue.empty() ? nullptr : queue.front();
    // Back: before where the run started, or before what it still holds once it has let
    // pictures go. Ahead: well past both where it started and what it has decoded, which a
    // run just started and still decoding its way to its place is not.
    const bool back =
        t < runStart - kTimeSlack || (discarded && oldest != nullptr && t < oldest->time - kTimeSlack);
    const bool ahead =
        !ended && t > runStart + kSeekAheadSeconds && t > newest.value_or(runStart) + kSeekAheadSeconds;
    if (back || ahead) {
        seekTo = t;
        runStart = t;
        ++run;
        discarded = false;
        newest.reset();
        ended = false;
        problem.reset();
        for (VideoFrame* frame : queue) {
            Recycle(frame);
        }
        queue.clear();
        wake.notify_all();
        return;
    }
    // The newest picture at or before t is shown; those before it are let go. With none yet
    // in this place, the first one there is.
    size_t next = 0;
    while (next < queue.size() && queue[next]->time <= t + kTimeSlack) {
        ++next;
    }
    if (next == 0 && !shownCurrent && !queue.empty()) {
        next = 1;
    }
    if (next > 0) {
        if (shownCurrent) {
            LetGo(shown);
        } else {
            Recycle(shown);
        }
        for (size_t i = 0; i + 1 < next; ++i) {
            LetGo(queue[i]);
        }
        shown = queue[next - 1];
        shownRun = run;
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(next));
    }
    wake.notify_all();
}

// Whether the picture shown is the one for t: the newest at or before it (or the earliest the
// run has when it has nothing before t), with the next one decoded or none to come.
bool VideoDecoder::Impl::Settled(double t) const {
    if (seekTo || shown == nullptr || shownRun != run) {
        return false;
    }
    if (shown->time > std::max(t, 0.0) + kTimeSlack && discarded) {
        return false;
    }
    return ended || !queue.empty();
}

VideoDecoder::VideoDecoder(const std::filesystem::path& file, const VideoLimits& limits)
    : impl_(std::make_unique<Impl>()) {
    impl_->Open(file, limits);
    impl_->thread = std::thread([impl = impl_.get()] { impl->Decode(); });
}

VideoDecoder::~VideoDecoder() {
    {
        const std::lock_guard lock(impl_->mutex);
        impl_->stop = true;
    }
    impl_->wake.notify_all();
    impl_->thread.join();
}

int VideoDecoder::width() const {
    return impl_->width;
}
int VideoDecoder::height() const {
    return impl_->height;
}
double VideoDecoder::duration() const {
    return impl_->duration;
}

const VideoFrame* VideoDecoder::FrameAt(double t) {
    const std::lock_guard lock(impl_->mutex);
    impl_->Ask(t);
    return impl_->shown;
}

const VideoFrame& VideoDecoder::WaitFrameAt(double t) {
    std::unique_lock lock(impl_->mutex);
    while (true) {
        impl_->Ask(t);
        if (impl_->Settled(t)) {
            return *impl_->shown;
        }
        if (impl_->ended && impl_->queue.empty() && !impl_->seekTo) {
            if (impl_->shown != nullptr) {
                return *impl_->shown;
            }
            throw VideoError(impl_->name + ": no picture could be decoded", impl_->problem.value_or(""));
        }
        impl_->ready.wait(lock);
    }
}

std::optional<std::string> VideoDecoder::problem() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->problem;
}

} // namespace tovi
