// RGBA pictures into the video's own colours: YUV 4:2:0, BT.709, limited range. One converter
// belongs to one thread at a time, so several frames convert at once.
#pragma once

#include <cstdint>
#include <memory>

struct AVFrame;

namespace tovi {

class PictureConverter {
public:
    // Raises VideoError when the conversion cannot be set up.
    PictureConverter(int width, int height);
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // One picture of the converter's size: RGBA rows from the top, pitch bytes apart (a negative
    // pitch walks up from the last row of a picture kept bottom up).
    void Convert(const uint8_t* rgba, int pitch);

    // The picture converted last, for the encoder.
    AVFrame& picture() const { return *picture_; }
    // Seconds spent converting.
    double seconds() const { return seconds_; }

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    AVFrame* picture_{nullptr};
    int height_;
    double seconds_{0};
};

} // namespace tovi
