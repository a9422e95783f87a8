/*
 * Encodes interleaved float samples as Ogg Vorbis with libsndfile, which writes through a set of
 * callbacks into a growing string instead of a file. The callbacks share one Memory, whose
 * position moves with each read, write and seek. The encoder opens the stream, sets the quality,
 * writes all frames in one call, and closes the stream before handing over the string.
 */
#include "engine/audio/OggVorbisEncoder.hpp"

#include "engine/audio/AudioLoadError.hpp"

#include <algorithm>
#include <memory>
#include <sndfile.h>

namespace tovi {
namespace {

// A file in memory that libsndfile writes into.
struct Memory {
    std::string bytes;
    sf_count_t at{0};
};

sf_count_t Length(void* data) {
    return static_cast<sf_count_t>(static_cast<Memory*>(data)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* data) {
    auto* memory = static_cast<Memory*>(data);
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? memory->at
                                                 : static_cast<sf_count_t>(memory->bytes.size());
    // A position before the start becomes 0; one past the end is kept, and the string grows only
    // at the next Write.
    memory->at = std::max<sf_count_t>(0, base + offset);
    return memory->at;
}

sf_count_t Read(void* to, sf_count_t count, void* data) {
    auto* memory = static_cast<Memory*>(data);
    const auto size = static_cast<sf_count_t>(memory->bytes.size());
    const sf_count_t taken = std::clamp<sf_count_t>(size - memory->at, 0, count);
    std::copy_n(memory->bytes.data() + memory->at, taken, static_cast<char*>(to));
    memory->at += taken;
    return taken;
}

sf_count_t Write(const void* from, sf_count_t count, void* data) {
    auto* memory = static_cast<Memory*>(data);
    const auto end = static_cast<size_t>(memory->at + count);
    // Grows but never shrinks, so writing over earlier bytes keeps what follows. With 10 bytes
    // held and the position at 12, writing 4 resizes to 16 and leaves bytes 10 and 11 zero.
    if (memory->bytes.size() < end) {
        memory->bytes.resize(end);
    }
    std::copy_n(static_cast<const char*>(from), count, memory->bytes.data() + memory->at);
    memory->at += count;
    return count;
}

sf_count_t Tell(void* data) {
    return static_cast<Memory*>(data)->at;
}

} // namespace

std::string EncodeOggVorbis(std::span<const float> interleaved, int channels, int sampleRate,
                            double quality) {
    Memory memory;
    SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    {
        // This inner scope closes the file before the bytes are returned, since sf_close still
        // writes out the stream's last pages through the callbacks.
        const std::unique_ptr<SNDFILE, decltype(&sf_close)> file(
            sf_open_virtual(&io, SFM_WRITE, &info, &memory), &sf_close);
        if (!file) {
            throw AudioLoadError(std::string("cannot encode Ogg Vorbis: ") + sf_strerror(nullptr));
        }
        // Must come before the first write, when the encoder is set up.
        sf_command(file.get(), SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
        // Whole frames only: 5 samples in 2 channels give 2 frames, and the last sample is
        // dropped.
        const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
        if (sf_writef_float(file.get(), interleaved.data(), frames) != frames) {
            throw AudioLoadError(std::string("cannot encode Ogg Vorbis: ") + sf_strerror(file.get()));
        }
    }
    return std::move(memory.bytes);
}

} // namespace tovi
