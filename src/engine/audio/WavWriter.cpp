#include "engine/audio/WavWriter.hpp"

#include "engine/Error.hpp"
#include "engine/audio/WavHeader.hpp"

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

namespace tovi {
namespace {

constexpr int kChannels = 2;
constexpr uint64_t kFrameBytes = kChannels * sizeof(float);

} // namespace

WavWriter::WavWriter(const std::filesystem::path& file, int sampleRate)
    : path_(file), sampleRate_(sampleRate), file_(file, std::ios::binary | std::ios::trunc) {
    if (!file_) {
        throw FileError("cannot write " + file.string() + ": " + std::strerror(errno));
    }
    WriteHeader();
}

WavWriter::~WavWriter() = default;

void WavWriter::WriteHeader() {
    const auto header = FloatWavHeader(sampleRate_, kChannels, frames_);
    file_.seekp(0);
    file_.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    file_.seekp(0, std::ios::end);
    file_.flush();
    if (!file_) {
        throw FileError("cannot write " + path_.string() + ": " + std::strerror(errno));
    }
}

void WavWriter::Write(const float* interleaved, int frames) {
    if (frames <= 0) {
        return;
    }
    constexpr uint64_t limit = (std::numeric_limits<uint32_t>::max() - kWavHeaderBytes) / kFrameBytes;
    if (frames_ + static_cast<uint64_t>(frames) > limit) {
        throw FileError("cannot write " + path_.string() + ": a WAV file holds at most 4 GiB");
    }
    const size_t samples = static_cast<size_t>(frames) * kChannels;
    bytes_.resize(samples * sizeof(float));
    for (size_t i = 0; i < samples; ++i) {
        const auto bits = std::bit_cast<uint32_t>(interleaved[i]);
        for (size_t b = 0; b < 4; ++b) {
            bytes_[i * 4 + b] = static_cast<unsigned char>(bits >> (8 * b));
        }
    }
    file_.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    frames_ += static_cast<uint32_t>(frames);
    WriteHeader();
}

} // namespace tovi
