/*
 * Builds the fixed 58-byte header by appending tags and little-endian numbers through a cursor, so
 * the order of the calls in FloatWavHeader is the layout of the file.
 */
#include "engine/audio/WavHeader.hpp"

#include <cstring>

namespace tovi {
namespace {

class LittleEndian {
public:
    explicit LittleEndian(std::array<unsigned char, kWavHeaderBytes>& bytes) : bytes_(bytes) {}

    void Tag(const char (&tag)[5]) {
        std::memcpy(bytes_.data() + at_, tag, 4);
        at_ += 4;
    }
    void U16(uint32_t value) { Put(value, 2); }
    void U32(uint32_t value) { Put(value, 4); }

private:
    // Shifts put the low byte first whatever the machine's own order. The cursor is not checked,
    // so the calls together must not pass 58 bytes.
    void Put(uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            bytes_[at_++] = static_cast<unsigned char>(value >> (8 * i));
        }
    }

    std::array<unsigned char, kWavHeaderBytes>& bytes_;
    size_t at_{0};
};

constexpr uint32_t kIeeeFloat = 3;
constexpr uint32_t kSampleBytes = 4;

} // namespace

std::array<unsigned char, kWavHeaderBytes> FloatWavHeader(int sampleRate, int channels, uint32_t frames) {
    const auto rate = static_cast<uint32_t>(sampleRate);
    const auto blockBytes = static_cast<uint32_t>(channels) * kSampleBytes;
    const uint32_t dataBytes = frames * blockBytes;
    std::array<unsigned char, kWavHeaderBytes> bytes{};
    LittleEndian out(bytes);
    out.Tag("RIFF");
    // This size leaves out its own tag and field: 100 stereo frames are 800 data bytes, so 850
    // goes here. The sums are 32-bit, and WavWriter limits its frames to fit.
    out.U32(kWavHeaderBytes - 8 + dataBytes);
    out.Tag("WAVE");
    out.Tag("fmt ");
    out.U32(18);
    out.U16(kIeeeFloat);
    out.U16(static_cast<uint32_t>(channels));
    out.U32(rate);
    out.U32(rate * blockBytes);
    out.U16(blockBytes);
    out.U16(kSampleBytes * 8);
    out.U16(0);
    out.Tag("fact");
    out.U32(4);
    out.U32(frames);
    out.Tag("data");
    out.U32(dataBytes);
    return bytes;
}

} // namespace tovi
