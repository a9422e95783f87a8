/*
 * Turns a whole VAG file held in memory into mono float samples from -1 to just under 1. Decoding
 * checks the mark, the header's size, the rate, the declared data size and the song length before
 * it reserves room and walks the blocks. Each sample is predicted from the two before it, so the
 * blocks have to be decoded in order from the first. The header-only length check reads the same
 * two big-endian fields without needing the sound.
 */
#include "engine/audio/VagDecoder.hpp"

#include "engine/audio/AudioLoadError.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace tovi {
namespace {

constexpr size_t kHeaderSize = 48;
constexpr size_t kBlockSize = 16;
constexpr int kSamplesPerBlock = 28;

// Prediction filters in 1/64 steps: sample += (previous * first + the one before * second) / 64.
constexpr std::array<std::array<int, 2>, 5> kFilters = {{{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}}};

// Block flags: bit 0 marks the last block of the sound; 7 is a closing block without sound.
constexpr uint8_t kEndFlag = 1;
constexpr uint8_t kTerminatorBlock = 7;

uint32_t ReadBigEndian32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

} // namespace

bool LooksLikeVag(std::string_view bytes) {
    return bytes.substr(0, 4) == "VAGp";
}

// Short or unmarked input passes silently here, because DecodeVag reports both with a reason.
void CheckVagHeaderLength(std::string_view bytes) {
    if (bytes.size() < kHeaderSize || !LooksLikeVag(bytes)) {
        return;
    }
    CheckSongLength(static_cast<int64_t>(ReadBigEndian32(bytes, 12) / kBlockSize) * kSamplesPerBlock,
                    static_cast<int>(ReadBigEndian32(bytes, 16)));
}

DecodedAudio DecodeVag(std::string_view bytes) {
    if (bytes.size() < 4 || !LooksLikeVag(bytes)) {
        throw AudioLoadError("not a VAG file: it does not start with \"VAGp\"");
    }
    if (bytes.size() < kHeaderSize) {
        throw AudioLoadError("the file is cut short inside its " + std::to_string(kHeaderSize) +
                             "-byte header");
    }
    const uint32_t dataSize = ReadBigEndian32(bytes, 12);
    const uint32_t sampleRate = ReadBigEndian32(bytes, 16);
    if (sampleRate == 0 || sampleRate > 384000) {
        throw AudioLoadError("the header names an impossible sample rate of " + std::to_string(sampleRate));
    }
    // The subtraction cannot wrap: anything under 48 bytes was refused above.
    if (dataSize > bytes.size() - kHeaderSize) {
        throw AudioLoadError("the file is cut short: its header declares " + std::to_string(dataSize) +
                             " bytes of sound, only " + std::to_string(bytes.size() - kHeaderSize) +
                             " are there");
    }

    // Only whole blocks count: 40 declared bytes make two blocks, 56 samples, and the loop below
    // leaves the last 8 bytes unread too. Done before the reserve, so an overlong header claims no
    // memory.
    CheckSongLength(static_cast<int64_t>(dataSize / kBlockSize) * kSamplesPerBlock,
                    static_cast<int>(sampleRate));
    DecodedAudio out;
    out.channels = 1;
    out.sampleRate = static_cast<int>(sampleRate);
    out.samples.reserve(dataSize / kBlockSize * kSamplesPerBlock);
    // The history runs on from block to block; it is not reset at a block's start.
    int previous = 0;
    int beforePrevious = 0;
    for (size_t at = kHeaderSize; at + kBlockSize <= kHeaderSize + dataSize; at += kBlockSize) {
        const auto header = static_cast<uint8_t>(bytes[at]);
        const auto flags = static_cast<uint8_t>(bytes[at + 1]);
        // Has to come before the end test: 7 has bit 0 set too, so this block would otherwise be
        // decoded as sound.
        if (flags == kTerminatorBlock) {
            break;
        }
        const int filter = header >> 4;
        const int shift = header & 0x0F;
        if (filter >= static_cast<int>(kFilters.size()) || shift > 12) {
            throw AudioLoadError("the sound is damaged: block at byte " + std::to_string(at) +
                                 " has filter " + std::to_string(filter) + " and shift " +
                                 std::to_string(shift));
        }
        const auto [first, second] = kFilters[static_cast<size_t>(filter)];
        for (int i = 0; i < kSamplesPerBlock; ++i) {
            const auto packed = static_cast<uint8_t>(bytes[at + 2 + static_cast<size_t>(i / 2)]);
            // Low half first. A nibble of 15 becomes 0xF000, which is -4096 as int16_t, and a
            // shift of 4 makes it -256.
            const int nibble = i % 2 == 0 ? packed & 0x0F : packed >> 4;
            // The nibble is the top four bits of a 16-bit sample, scaled down by the shift.
            const int scaled = static_cast<int16_t>(static_cast<uint16_t>(nibble << 12)) >> shift;
            // The 32 rounds to nearest: with filter 1 and a previous sample of 1000, (60000 + 32)
            // >> 6 gives 938. The clamped result feeds the next prediction.
            const int sample =
                std::clamp(scaled + ((previous * first + beforePrevious * second + 32) >> 6), -32768, 32767);
            beforePrevious = previous;
            previous = sample;
            out.samples.push_back(static_cast<float>(sample) / 32768.0f);
        }
        // Tested after decoding, so the last block's own samples are kept.
        if ((flags & kEndFlag) != 0) {
            break;
        }
    }
    if (out.samples.empty()) {
        throw AudioLoadError("the file holds no sound");
    }
    return out;
}

} // namespace tovi
