/*
 * Streams stereo float frames into a WAV file whose length is unknown until the end. A header for
 * zero frames goes out first, writes append samples behind it while counting frames, and closing
 * overwrites the header before committing the file. Holding output_ is what marks the writer as
 * open; closing or a failed write gives it up for good.
 */
#include "engine/audio/WavWriter.hpp"

#include "engine/Error.hpp"
#include "engine/Log.hpp"
#include "engine/audio/WavHeader.hpp"

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>
#include <unistd.h>

namespace tovi {
namespace {

constexpr int kChannels = 2;
constexpr uint64_t kFrameBytes = kChannels * sizeof(float);

} // namespace

WavWriter::WavWriter(const std::filesystem::path& file, int sampleRate)
    : path_(file), sampleRate_(sampleRate), output_(std::make_unique<OutputFile>(file)) {
    // A header for no samples yet; Close writes the real counts over it.
    const auto header = FloatWavHeader(sampleRate_, kChannels, 0);
    output_->Write(std::string_view(reinterpret_cast<const char*>(header.data()), header.size()));
}

WavWriter::~WavWriter() {
    if (!output_) {
        return;
    }
    try {
        Close();
    } catch (const Error& e) {
        Log::Error(e.what());
    }
}

void WavWriter::Write(const float* interleaved, int frames) {
    if (!output_) {
        throw FileError("cannot write " + path_.string() + ": the file was already closed");
    }
    if (frames <= 0) {
        return;
    }
    // Comes to (4294967295 - 58) / 8 = 536870904 frames, which keeps the 32-bit sizes and frames_
    // from overflowing. The sum below is made in 64 bits, so it cannot wrap past the test.
    constexpr uint64_t limit = (std::numeric_limits<uint32_t>::max() - kWavHeaderBytes) / kFrameBytes;
    if (frames_ + static_cast<uint64_t>(frames) > limit) {
        throw FileError("cannot write " + path_.string() + ": a WAV file holds at most 4 GiB");
    }
    const size_t samples = static_cast<size_t>(frames) * kChannels;
    bytes_.resize(samples * sizeof(float));
    for (size_t i = 0; i < samples; ++i) {
        const auto bits = std::bit_cast<uint32_t>(interleaved[i]);
        // Lowest byte first whatever the machine's order: 1.0f, 0x3F800000, is stored as 00 00 80
        // 3F.
        for (size_t b = 0; b < 4; ++b) {
            bytes_[i * 4 + b] = static_cast<char>(static_cast<unsigned char>(bits >> (8 * b)));
        }
    }
    try {
        output_->Write(bytes_);
    } catch (const FileError&) {
        // The new file is gone with the failed write: nothing is left to close.
        output_.reset();
        throw;
    }
    // Counted only after the write succeeded, so the final header never promises frames that were
    // refused.
    frames_ += static_cast<uint32_t>(frames);
}

void WavWriter::Close() {
    // Taken out of the member first, so a second Close does nothing and a throw below drops the
    // file without a Commit.
    const std::unique_ptr<OutputFile> output = std::move(output_);
    if (!output) {
        return;
    }
    // Over the placeholder; pwrite leaves the file's own offset alone.
    const auto header = FloatWavHeader(sampleRate_, kChannels, frames_);
    if (::pwrite(output->descriptor(), header.data(), header.size(), 0) !=
        static_cast<ssize_t>(header.size())) {
        throw FileError("cannot write " + path_.string() + ": " + std::strerror(errno));
    }
    output->Commit();
}

} // namespace tovi
