// The conversion and encoding of a video's pictures beside the play: each picture read back
// goes, with the sound mixed by then, into one of a few slots; converter threads turn slots into
// the video's colours several at once, and an encoding thread hands them to the video encoder in
// the order they came, sound first. The caller only waits when every slot is taken.
//
//     VideoPipeline pipeline(encoder, 1920, 1080, 2, 6);
//     each picture:  uint8_t* room = pipeline.Room();  (read the picture into room)
//                    pipeline.Queue(sound);
//     at the end:    pipeline.Finish();                 (then the encoder is the caller's again)
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace tovi {

class PictureConverter;
class VideoEncoder;

class VideoPipeline {
public:
    // Raises VideoError when a converter cannot be set up.
    VideoPipeline(VideoEncoder& encoder, int width, int height, int converters, int slots);
    ~VideoPipeline();
    VideoPipeline(const VideoPipeline&) = delete;
    VideoPipeline& operator=(const VideoPipeline&) = delete;

    // Room for the next picture (RGBA, rows from the top, width * 4 bytes each), waiting while
    // every slot is in use. Rethrows what a thread raised.
    uint8_t* Room();
    // The picture in the room goes on, with this sound (interleaved stereo) before it;
    // bottomFirst: its rows are from the bottom up.
    void Queue(std::span<const float> sound, bool bottomFirst = false);
    // Waits until every picture queued is encoded and stops the threads. Rethrows what a thread
    // raised.
    void Finish();

    // Seconds: converting (summed over the threads), on the encoding thread, and the caller's
    // waiting for room.
    double convertSeconds() const;
    double encodeSeconds() const;
    double waitSeconds() const { return waitSeconds_; }

private:
    enum class State { Free, Filling, Queued, Converting, Converted };
    struct Slot {
        State state{State::Free};
        long number{0};
        bool bottomFirst{false};
        std::vector<uint8_t> pixels;
        std::vector<float> sound;
        std::unique_ptr<PictureConverter> converter;
    };

    void Convert();
    void Encode();
    void Fail(std::exception_ptr failure);
    void RethrowLocked();

    VideoEncoder& encoder_;
    int width_;
    std::vector<Slot> slots_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    long queued_{0};
    long encoded_{0};
    int filling_{-1};
    bool stopping_{false};
    std::exception_ptr failure_;
    double convertSeconds_{0};
    double encodeSeconds_{0};
    double waitSeconds_{0};
    std::vector<std::thread> converters_;
    std::thread encoding_;
};

} // namespace tovi
