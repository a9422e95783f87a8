// The VAG decoder on blocks written by hand, with the expected samples worked out on paper.
#include "engine/audio/VagDecoder.hpp"

#include "engine/audio/AudioClipRequest.hpp"
#include "engine/audio/AudioLoadError.hpp"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

// One 16-byte block before packing: a byte for filter and shift, a flag byte, and 28 four-bit
// values in 14 bytes. By default nothing is predicted and each nibble is zero, so a test sets just
// what it needs.
struct Block {
    int filter = 0;
    int shift = 0;
    int flags = 0;
    std::array<int, 28> nibbles{}; // -8 ... 7
};

// Overwrites four bytes in place, so the string must already reach at + 4. A rate of 22050 is
// 0x5622 and lands as 00 00 56 22.
void PutBigEndian32(std::string& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    }
}

// A negative declaredSize means the header tells the true size, 16 bytes a block: five blocks
// declare 80.
std::string VagFile(const std::vector<Block>& blocks, uint32_t sampleRate, int64_t declaredSize = -1) {
    std::string bytes(48, '\0');
    bytes.replace(0, 4, "VAGp");
    PutBigEndian32(bytes, 4, 0x20);
    PutBigEndian32(bytes, 12,
                   declaredSize >= 0 ? static_cast<uint32_t>(declaredSize)
                                     : static_cast<uint32_t>(blocks.size() * 16));
    PutBigEndian32(bytes, 16, sampleRate);
    bytes.replace(32, 4, "test");
    for (const Block& block : blocks) {
        std::string raw(16, '\0');
        // Filter 2 with shift 4 packs to 0x24; a shift above 15 would spill into the filter's
        // bits.
        raw[0] = static_cast<char>((block.filter << 4) | block.shift);
        raw[1] = static_cast<char>(block.flags);
        for (size_t i = 0; i < 28; ++i) {
            // The mask keeps the low four bits of the two's complement form: -8 becomes 8 and -1
            // becomes 15.
            const int nibble = block.nibbles[i] & 0x0F;
            // The earlier sample sits in the low half of the byte, so 7 followed by -8 gives 0x87.
            raw[2 + i / 2] =
                static_cast<char>(static_cast<uint8_t>(raw[2 + i / 2]) | (i % 2 == 0 ? nibble : nibble << 4));
        }
        bytes += raw;
    }
    return bytes;
}

// Four blocks of sound, then one after the end mark that must not be heard.
std::vector<Block> HandWorkedBlocks() {
    Block plain;            // no prediction, no shift: each nibble is the top of a sample
    plain.nibbles[0] = 7;   // 28672
    plain.nibbles[1] = -8;  // -32768
    plain.nibbles[2] = 1;   // 4096
    plain.nibbles[27] = -1; // -4096, which the next block predicts from
    Block predicted;        // filter 2 (115, -52), shift 4
    predicted.filter = 2;
    predicted.shift = 4;
    predicted.nibbles[1] = 1;
    Block lead;           // sets up a large previous sample for the next block
    lead.nibbles[27] = 7; // 28672
    Block loud;           // filter 4 (122, -60) overshoots and is held at the limit
    loud.filter = 4;
    loud.nibbles[0] = 7;
    loud.nibbles[1] = -8;
    loud.flags = 1; // the last block
    Block after;
    // Loud on purpose: if this block were decoded, the sample count would be 140 instead of 112.
    after.nibbles.fill(7);
    return {plain, predicted, lead, loud, after};
}

// Scaling by a power of two is exact, so a sample stored as s / 32768 comes back as s. An index
// past the end throws.
int16_t At(const DecodedAudio& audio, size_t index) {
    return static_cast<int16_t>(audio.samples.at(index) * 32768.0f);
}

TEST(VagDecoder, DecodesHandWorkedBlocks) {
    const DecodedAudio audio = DecodeVag(VagFile(HandWorkedBlocks(), 22050));
    EXPECT_EQ(audio.channels, 1);
    EXPECT_EQ(audio.sampleRate, 22050);
    ASSERT_EQ(audio.samples.size(), 4u * 28);
    EXPECT_EQ(At(audio, 0), 28672);
    EXPECT_EQ(At(audio, 1), -32768);
    EXPECT_EQ(At(audio, 2), 4096);
    EXPECT_EQ(At(audio, 3), 0);
    EXPECT_EQ(At(audio, 27), -4096);
    // (-4096 × 115 + 32) / 64 = -7359.5, rounded down: the prediction floors.
    EXPECT_EQ(At(audio, 28), -7360);
    // 1 << 12 >> 4 = 256, plus (-7360 × 115 - 4096 × -52 + 32) / 64 = -9896.5 rounded down.
    EXPECT_EQ(At(audio, 29), 256 - 9897);
    EXPECT_EQ(At(audio, 83), 28672);
    // 28672 + (28672 × 122 + 32) / 64 = 83328, held at 32767.
    EXPECT_EQ(At(audio, 84), 32767);
    // -32768 + (32767 × 122 - 28672 × 60 + 32) / 64 = -32768 + 35582.
    EXPECT_EQ(At(audio, 85), 2814);
}

// Unlike flag 1, whose block is still heard, flag 7 drops its own block too: 28 samples remain,
// those of the first block.
TEST(VagDecoder, AClosingBlockEndsTheSound) {
    std::vector<Block> blocks = HandWorkedBlocks();
    blocks[1].flags = 7;
    EXPECT_EQ(DecodeVag(VagFile(blocks, 44100)).samples.size(), 28u);
}

TEST(VagDecoder, BadFilesAreRefusedWithTheReason) {
    std::vector<Block> damaged = HandWorkedBlocks();
    // Block 2 starts at 48 + 2 × 16 = 80, the byte the expected message names.
    damaged[2].filter = 5;
    const std::string good = VagFile(HandWorkedBlocks(), 22050);
    // The bytes come from a C string in the first case, so they stop at the first NUL, after five
    // bytes. The wrong mark must therefore be reported before the short header.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"another format", "RIFF\x24\0\0\0WAVEfmt ", "does not start with \"VAGp\""},
        {"cut inside the header", good.substr(0, 30), "cut short inside its 48-byte header"},
        {"cut inside the sound", good.substr(0, 48 + 40), "cut short: its header declares 80 bytes"},
        {"no sound at all", VagFile({}, 22050), "holds no sound"},
        {"a rate of zero", VagFile(HandWorkedBlocks(), 0), "impossible sample rate of 0"},
        {"an unknown filter", VagFile(damaged, 22050), "block at byte 80 has filter 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeVag(c.bytes);
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "decoded";
        } catch (const AudioLoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(VagDecoder, TheClipTakesTheHeadersRateToTheOutputRate) {
    const AudioClipRequest request =
        AudioClipRequest::FromBytes("beat.vag", VagFile(HandWorkedBlocks(), 24000), AudioType::VAG);
    AudioClipRequest::WaitForAll();
    // Stops here if loading failed, since the lines below dereference the clip. Going from 24000
    // to 48000 doubles the 112 samples to 224 frames, give or take 2.
    ASSERT_TRUE(request.Clip()) << request.ErrorText();
    EXPECT_EQ(request.Clip()->SampleRate(), 48000);
    EXPECT_NEAR(static_cast<double>(request.Clip()->Frames()), 4 * 28 * 2, 2);
}

} // namespace
} // namespace tovi
