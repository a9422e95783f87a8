// Encodes pictures and sound into a video file with the installed encoding libraries: RGBA
// pictures are converted to the encoder's YUV (BT.709, limited range), stereo float sound is
// cut into the audio encoder's frames, and both are interleaved into the container.
//
//     VideoEncoder encoder(file.descriptor(), settings);   // VideoError when an encoder will not open
//     encoder.AddFrame(pixels, pitch);                     // once per frame
//     encoder.AddAudio(samples, frames);                   // any amount, in order
//     encoder.Finish();                                    // then the file is whole
#pragma once

#include "engine/video/VideoFormat.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tovi {

struct VideoSettings {
    VideoFormat format;
    int width{1920};
    int height{1080};
    int fps{60};
    int sampleRate{48000};
    int crf{23};
    std::string preset{"veryfast"};
    // Threads the video encoder may start for itself.
    int encoderThreads{3};
};

// Seconds spent in each stage, on the thread that calls the encoder.
struct EncodeTimes {
    double scaling{0};
    double encoding{0};
};

class VideoEncoder {
public:
    // Writes to descriptor, which must be open for writing and seeking, and stays the caller's.
    // Raises VideoError when the container or an encoder cannot be set up.
    VideoEncoder(int descriptor, const VideoSettings& settings);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // One picture of the settings' size: RGBA rows from the top, pitch bytes apart.
    void AddFrame(const uint8_t* rgba, int pitch);
    // Stereo frames of interleaved floats at the settings' sample rate.
    void AddAudio(const float* samples, size_t frames);
    // Encodes what is left and writes the container's index. Raises VideoError.
    void Finish();

    const EncodeTimes& times() const;
    long framesAdded() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tovi
