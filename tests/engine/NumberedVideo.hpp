// Videos made for tests whose frames show their number: eight bars across the top half, bar i
// white when bit i of the number is set (read back by FrameNumberShown), and the number in
// digits below, for a person looking at a picture. Encoded as H.264 in MP4 with a quiet sound
// track, as a chart's background video usually is.
#pragma once

#include "engine/video/PictureConverter.hpp"
#include "engine/video/VideoEncoder.hpp"

#include <array>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace tovi::testing_video {

inline constexpr int kWidth = 160;
inline constexpr int kHeight = 96;
inline constexpr int kBars = 8;

// Digits 0 ... 9 in a 3 x 5 font, a row a number of three bits, the top row first.
inline constexpr std::array<std::array<uint8_t, 5>, 10> kDigits{{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};

inline std::vector<uint8_t> NumberedPicture(int number) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    const auto paint = [&](int x, int y, uint8_t level) {
        uint8_t* pixel = &rgba[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
        pixel[0] = pixel[1] = pixel[2] = level;
        pixel[3] = 255;
    };
    const int barWidth = kWidth / kBars;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool set = y < kHeight / 2 && ((number >> (x / barWidth)) & 1) != 0;
            paint(x, y, set ? 255 : 0);
        }
    }
    const std::string digits = std::to_string(number);
    constexpr int kScale = 8;
    for (size_t d = 0; d < digits.size(); ++d) {
        const auto& rows = kDigits[static_cast<size_t>(digits[d] - '0')];
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 3; ++column) {
                if (((rows[static_cast<size_t>(row)] >> (2 - column)) & 1) == 0) {
                    continue;
                }
                for (int dy = 0; dy < kScale / 2; ++dy) {
                    for (int dx = 0; dx < kScale / 2; ++dx) {
                        paint(4 + static_cast<int>(d) * 16 + column * kScale / 2 + dx,
                              kHeight / 2 + 4 + row * kScale / 2 + dy, 200);
                    }
                }
            }
        }
    }
    return rgba;
}

// Writes `frames` numbered frames at `fps` to `file` (ending .mp4).
inline void WriteNumberedVideo(const std::filesystem::path& file, int frames, int fps) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    VideoSettings settings;
    settings.format = *VideoFormatFor(file);
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = fps;
    settings.crf = 10;
    settings.preset = "ultrafast";
    settings.encoderThreads = 1;
    {
        VideoEncoder encoder(descriptor, settings);
        PictureConverter converter(kWidth, kHeight);
        const std::vector<float> quiet(static_cast<size_t>(settings.sampleRate / fps) * 2, 0.0f);
        for (int n = 0; n < frames; ++n) {
            const std::vector<uint8_t> picture = NumberedPicture(n);
            converter.Convert(picture.data(), kWidth * 4);
            encoder.AddFrame(converter);
            encoder.AddAudio(quiet.data(), quiet.size() / 2);
        }
        encoder.Finish();
    }
    ::close(descriptor);
}

// The number a decoded RGBA picture of NumberedPicture's size shows in its bars.
inline int FrameNumberShown(const uint8_t* rgba, int width, int height) {
    int number = 0;
    const int barWidth = width / kBars;
    for (int bar = 0; bar < kBars; ++bar) {
        const int x = bar * barWidth + barWidth / 2;
        const int y = height / 4;
        if (rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4] > 128) {
            number |= 1 << bar;
        }
    }
    return number;
}

} // namespace tovi::testing_video
