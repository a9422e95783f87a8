// Encodes pictures and sound into a video file with the installed encoding libraries: pictures
// converted to the video's colours (PictureConverter), stereo float sound cut into the audio
// encoder's frames, both interleaved into the container.
//
//     VideoEncoder encoder(file.descriptor(), settings);   // VideoError when an encoder will not open
//     converter.Convert(pixels, pitch);                    // on any thread
//     encoder.AddFrame(converter);                         // once per frame, in order
//     encoder.AddAudio(samples, frames);                   // any amount, in order
//     encoder.Finish();                                    // then the file is whole
#pragma once

#include "engine/video/VideoFormat.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tovi {

class PictureConverter;

struct VideoSettings {
    VideoFormat format;
    int width{1920};
    int height{1080};
    int fps{60};
    int sampleRate{48000};
    int crf{23};
    std::string preset{"veryfast"};
    // Threads the video encoder may start for itself.
    int encoderThreads{2};
};

// Seconds spent on the thread that calls the encoder.
struct EncodeTimes {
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

    // The converter's picture, which must have the settings' size.
    void AddFrame(PictureConverter& converted);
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
