// A resource pack made by the tests, so that no pack has to be kept as a file: solid-colour note
// pictures (the simultaneous forms with a white rim around them), hold atlases whose tail, body
// and head differ in colour and whose body is striped, a hit-effect sheet whose frames show their
// numbers, and short tones for the hit sounds and the result music.
#pragma once

#include "engine/Image.hpp"
#include "engine/PngWriter.hpp"
#include "engine/audio/OggVorbisEncoder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tovi::test {

struct Rgba {
    uint8_t r, g, b, a;
};

inline constexpr Rgba kClickColour{40, 120, 255, 255};
inline constexpr Rgba kDragColour{250, 220, 40, 255};
inline constexpr Rgba kFlickColour{240, 40, 60, 255};
inline constexpr Rgba kTailColour{220, 40, 220, 255};
inline constexpr Rgba kBodyColour{40, 200, 90, 255};
inline constexpr Rgba kBodyStripe{10, 90, 40, 255};
inline constexpr Rgba kHeadColour{255, 140, 20, 255};
inline constexpr Rgba kRim{255, 255, 255, 255};

// Sizes of the pictures, in pixels.
inline constexpr int kNoteWidth = 400;
inline constexpr int kNoteHeight = 40;
inline constexpr int kRimWidth = 20;
inline constexpr int kHoldHeight = 120;
inline constexpr int kHoldTail = 20;
inline constexpr int kHoldHead = 20;
// The simultaneous atlas is the plain one with its rim: the rim belongs to its tail and head.
inline constexpr int kHoldTailMH = kHoldTail + kRimWidth;
inline constexpr int kHoldHeadMH = kHoldHead + kRimWidth;
inline constexpr int kStripe = 20;
inline constexpr int kFrameSize = 64;
inline constexpr int kSheetColumns = 4;
inline constexpr int kSheetRows = 2;

// Tones of the hit sounds (Hz) and their lengths; the drag tone is recorded at another rate.
inline constexpr std::array<double, 3> kToneHz = {880, 1320, 660};
inline constexpr std::array<int, 3> kToneRate = {44100, 22050, 44100};
inline constexpr double kToneSeconds = 0.12;
inline constexpr double kEndingHz = 440;

struct SkinOptions {
    std::string name{"Test Skin"};
    bool holdRepeat{false};
    bool holdCompact{false};
    bool holdKeepHead{false};
    bool hitFxTinted{true};
    bool hitFxRotate{false};
    bool hideParticles{false};
    double hitFxDuration{0.4};
    double hitFxScale{1};
    std::string colorPerfect{"0xFFFFD040"};
    std::string colorGood{"0xFF40C0FF"};
    bool sounds{true};
    // Written as ending.mp3 although it holds Ogg Vorbis, as packs in the wild do.
    bool ending{true};
    // Lines added to info.yml as they stand.
    std::string extra;
};

inline SkinOptions Named(std::string name) {
    SkinOptions options;
    options.name = std::move(name);
    return options;
}

inline Image Filled(int width, int height, Rgba colour) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width * height * 4));
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = colour.r;
        image.pixels[i + 1] = colour.g;
        image.pixels[i + 2] = colour.b;
        image.pixels[i + 3] = colour.a;
    }
    return image;
}

inline void Paint(Image& image, int left, int top, int width, int height, Rgba colour) {
    for (int y = std::max(0, top); y < std::min(image.height, top + height); ++y) {
        for (int x = std::max(0, left); x < std::min(image.width, left + width); ++x) {
            uint8_t* p = &image.pixels[static_cast<size_t>((y * image.width + x) * 4)];
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = colour.a;
        }
    }
}

// The picture framed by a white rim of kRimWidth on every side.
inline Image Rimmed(const Image& inner) {
    Image image = Filled(inner.width + 2 * kRimWidth, inner.height + 2 * kRimWidth, kRim);
    for (int y = 0; y < inner.height; ++y) {
        std::copy_n(&inner.pixels[static_cast<size_t>(y * inner.width * 4)], inner.width * 4,
                    &image.pixels[static_cast<size_t>(((y + kRimWidth) * image.width + kRimWidth) * 4)]);
    }
    return image;
}

// Tail on top, a striped body, head at the bottom.
inline Image HoldAtlas() {
    Image image = Filled(kNoteWidth, kHoldHeight, kBodyColour);
    Paint(image, 0, 0, kNoteWidth, kHoldTail, kTailColour);
    for (int y = kHoldTail; y < kHoldHeight - kHoldHead; y += 2 * kStripe) {
        Paint(image, 0, y, kNoteWidth, kStripe, kBodyStripe);
    }
    Paint(image, 0, kHoldHeight - kHoldHead, kNoteWidth, kHoldHead, kHeadColour);
    return image;
}

// A light grey frame with its number (1 ...) drawn in black, 3 x 5 cells of 8 pixels a digit.
inline Image HitSheet() {
    constexpr std::array<uint16_t, 10> kDigits = {0x7b6f, 0x2c97, 0x73e7, 0x73cf, 0x5bc9,
                                                  0x79cf, 0x79ef, 0x7249, 0x7bef, 0x7bcf};
    Image sheet = Filled(kFrameSize * kSheetColumns, kFrameSize * kSheetRows, {0, 0, 0, 0});
    for (int frame = 0; frame < kSheetColumns * kSheetRows; ++frame) {
        const int left = (frame % kSheetColumns) * kFrameSize;
        const int top = (frame / kSheetColumns) * kFrameSize;
        Paint(sheet, left + 4, top + 4, kFrameSize - 8, kFrameSize - 8, {230, 230, 230, 255});
        const uint16_t glyph = kDigits[static_cast<size_t>((frame + 1) % 10)];
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 3; ++column) {
                if ((glyph >> (14 - row * 3 - column)) & 1) {
                    Paint(sheet, left + 20 + column * 8, top + 12 + row * 8, 8, 8, {0, 0, 0, 255});
                }
            }
        }
    }
    return sheet;
}

inline std::string Tone(double hz, double seconds, int rate) {
    std::vector<float> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] =
            static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * hz * static_cast<double>(i) / rate));
    }
    return EncodeOggVorbis(samples, 1, rate);
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string SkinInfo(const SkinOptions& options) {
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    return "name: " + options.name + "\nauthor: the tests\ndescription: solid colours and numbered frames\n" +
           "hitFx: [" + std::to_string(kSheetColumns) + ", " + std::to_string(kSheetRows) + "]\n" +
           "holdAtlas: [" + std::to_string(kHoldTail) + ", " + std::to_string(kHoldHead) + "]\n" +
           "holdAtlasMH: [" + std::to_string(kHoldTailMH) + ", " + std::to_string(kHoldHeadMH) + "]\n" +
           "hitFxDuration: " + std::to_string(options.hitFxDuration) +
           "\nhitFxScale: " + std::to_string(options.hitFxScale) +
           "\nhitFxRotate: " + flag(options.hitFxRotate) + "\nhitFxTinted: " + flag(options.hitFxTinted) +
           "\nhideParticles: " + flag(options.hideParticles) +
           "\nholdKeepHead: " + flag(options.holdKeepHead) + "\nholdRepeat: " + flag(options.holdRepeat) +
           "\nholdCompact: " + flag(options.holdCompact) + "\ncolorPerfect: " + options.colorPerfect +
           "\ncolorGood: " + options.colorGood + "\n" + options.extra;
}

// Gives the key of `line` that line in the pack's info.yml, in place of its own.
inline void ReplaceInfoLine(const std::filesystem::path& folder, const std::string& line) {
    std::ifstream in(folder / "info.yml");
    const std::string key = line.substr(0, line.find(':') + 1);
    std::string text;
    for (std::string own; std::getline(in, own);) {
        text += (own.starts_with(key) ? line : own) + "\n";
    }
    in.close();
    WriteFile(folder / "info.yml", text);
}

// Writes the pack's files into `folder` (made if needed).
inline void WriteSkin(const std::filesystem::path& folder, const SkinOptions& options = {}) {
    std::filesystem::create_directories(folder);
    WriteFile(folder / "info.yml", SkinInfo(options));
    const std::array<std::pair<const char*, Rgba>, 3> notes = {
        {{"click", kClickColour}, {"drag", kDragColour}, {"flick", kFlickColour}}};
    for (const auto& [name, colour] : notes) {
        const Image plain = Filled(kNoteWidth, kNoteHeight, colour);
        WriteFile(folder / (std::string(name) + ".png"), EncodePng(plain));
        WriteFile(folder / (std::string(name) + "_mh.png"), EncodePng(Rimmed(plain)));
    }
    WriteFile(folder / "hold.png", EncodePng(HoldAtlas()));
    WriteFile(folder / "hold_mh.png", EncodePng(Rimmed(HoldAtlas())));
    WriteFile(folder / "hit_fx.png", EncodePng(HitSheet()));
    if (options.sounds) {
        const char* names[] = {"click.ogg", "drag.ogg", "flick.ogg"};
        for (size_t i = 0; i < 3; ++i) {
            WriteFile(folder / names[i], Tone(kToneHz[i], kToneSeconds, kToneRate[i]));
        }
    }
    if (options.ending) {
        WriteFile(folder / "ending.mp3", Tone(kEndingHz, 1.0, 44100));
    }
}

} // namespace tovi::test
