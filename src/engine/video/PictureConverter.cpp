/*
 * Converts RGBA rows into one reused YUV frame that the encoder reads. The constructor allocates
 * the frame and the scaling context, which Parts owns; picture_ only borrows the frame. Each
 * Convert replaces the picture before it and adds its time to seconds_.
 */
#include "engine/video/PictureConverter.hpp"

#include "engine/video/VideoError.hpp"

#include <chrono>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace tovi {

struct PictureConverter::Parts {
    SwsContext* scale{nullptr};
    AVFrame* frame{nullptr};
    // Both calls accept null, so a constructor that throws halfway still releases what it had
    // made.
    ~Parts() {
        sws_freeContext(scale);
        av_frame_free(&frame);
    }
};

PictureConverter::PictureConverter(int width, int height)
    : parts_(std::make_unique<Parts>()), height_(height) {
    parts_->frame = av_frame_alloc();
    if (parts_->frame == nullptr) {
        throw VideoError("out of memory for a picture");
    }
    picture_ = parts_->frame;
    // Format and size come first, because av_frame_get_buffer works out the planes from them.
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = width;
    picture_->height = height;
    if (av_frame_get_buffer(picture_, 0) < 0) {
        throw VideoError("out of memory for a picture of " + std::to_string(width) + " x " +
                         std::to_string(height));
    }
    parts_->scale = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (parts_->scale == nullptr) {
        throw VideoError("cannot convert pictures to the video's colours");
    }
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // BT.709 on both sides, full range in (1) and limited range out (0). Brightness stays at 0;
    // contrast and saturation are 16.16 fixed point, so 1 << 16 means 1.0.
    sws_setColorspaceDetails(parts_->scale, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
}

// Defined here because unique_ptr needs the complete Parts to delete it.
PictureConverter::~PictureConverter() = default;

void PictureConverter::Convert(const uint8_t* rgba, int pitch) {
    const auto start = std::chrono::steady_clock::now();
    // The encoder may still hold the last picture; then this one gets new room.
    if (av_frame_make_writable(picture_) < 0) {
        throw VideoError("out of memory for a picture");
    }
    const uint8_t* const source[] = {rgba};
    const int pitches[] = {pitch};
    sws_scale(parts_->scale, source, pitches, 0, height_, picture_->data, picture_->linesize);
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace tovi
