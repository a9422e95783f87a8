#include "engine/audio/SndfileDecoder.hpp"

#include "engine/audio/AudioLoadError.hpp"
#include "engine/audio/PieceDecode.hpp"
#include "engine/audio/Resampler.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <sndfile.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tovi {
namespace {

struct MemoryFile {
    std::string_view bytes;
    sf_count_t position = 0;
};

sf_count_t Length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : size;
    const sf_count_t target = base + offset;
    if (target < 0 || target > size) {
        return -1;
    }
    file->position = target;
    return target;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t left = static_cast<sf_count_t>(file->bytes.size()) - file->position;
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    std::memcpy(out, file->bytes.data() + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}

sf_count_t Write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t Tell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

// A file read where it lies, by position, for learning its header without reading it whole.
struct DiskFile {
    int descriptor = -1;
    sf_count_t size = 0;
    sf_count_t position = 0;
};

sf_count_t DiskLength(void* user) {
    return static_cast<DiskFile*>(user)->size;
}

sf_count_t DiskSeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<DiskFile*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->size;
    const sf_count_t target = base + offset;
    if (target < 0 || target > file->size) {
        return -1;
    }
    file->position = target;
    return target;
}

sf_count_t DiskRead(void* out, sf_count_t count, void* user) {
    auto* file = static_cast<DiskFile*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, file->size - file->position);
    const ssize_t got = ::pread(file->descriptor, out, static_cast<size_t>(n), file->position);
    if (got < 0) {
        return 0;
    }
    file->position += got;
    return got;
}

sf_count_t DiskTell(void* user) {
    return static_cast<DiskFile*>(user)->position;
}

uint32_t Read32(std::string_view bytes, size_t at, bool bigEndian) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[at + (bigEndian ? i : 3 - i)]);
        value = (value << 8) | byte;
    }
    return value;
}

// WAV and AIFF state their whole length up front; the library quietly plays a file cut short as
// far as it goes, so a shortfall is caught here. Streamed files that leave the length open
// (0 or all ones) are taken as they are.
void CheckContainerLength(std::string_view bytes) {
    if (bytes.size() < 12) {
        return;
    }
    const std::string_view mark = bytes.substr(0, 4);
    const bool riff = mark == "RIFF";
    const bool form = mark == "FORM";
    if (!riff && !form) {
        return;
    }
    const uint64_t declared = Read32(bytes, 4, form);
    if (declared == 0 || declared == 0xFFFFFFFFu) {
        return;
    }
    // A missing pad byte after an odd-sized last chunk is common and harmless.
    if (declared + 8 > bytes.size() + 1) {
        throw AudioLoadError("the file is cut short: its header declares " + std::to_string(declared + 8) +
                             " bytes, only " + std::to_string(bytes.size()) + " are there");
    }
}

// Ogg Vorbis and MPEG streams seek to the exact frame, so a long one is decoded in pieces, each
// with a reader of its own. The last piece reads to the end of the stream, as the one-pass decode
// does, since an MPEG stream's stated length can be off by a frame's padding (`slack`).
bool DecodeInPieces(std::string_view bytes, const SF_INFO& whole, sf_count_t slack, int toRate,
                    DecodedAudio& out) {
    constexpr sf_count_t kChunkFrames = 16384;
    const sf_count_t frames = whole.frames;
    const int channels = whole.channels;
    const PiecePlanRequest request{frames, channels, whole.samplerate, toRate, 44100 * 8, slack, false};
    const auto read = [&](const Piece& piece, PieceSink& sink) {
        MemoryFile memory{bytes};
        SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
        SF_INFO info{};
        const std::unique_ptr<SNDFILE, decltype(&sf_close)> file(
            sf_open_virtual(&io, SFM_READ, &info, &memory), &sf_close);
        if (!file || info.channels != channels || info.frames != frames ||
            sf_seek(file.get(), piece.from, SEEK_SET) != piece.from) {
            return false;
        }
        std::vector<float> in(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(channels));
        bool ended = false;
        sf_count_t at = piece.from;
        while (!ended && (piece.last || at < piece.to) && !sink.full()) {
            const sf_count_t asked = piece.last ? kChunkFrames : std::min(kChunkFrames, piece.to - at);
            const sf_count_t n = sf_readf_float(file.get(), in.data(), asked);
            if (n < 0 || (!piece.last && n != asked)) {
                return false;
            }
            ended = piece.last && n < asked;
            at += n;
            if (channels > 2) {
                FoldToTwoChannels(
                    channels, n, [&](int64_t f, int c) { return in[static_cast<size_t>(f * channels + c)]; },
                    in.data());
            }
            if (!sink.Put(in.data(), n, ended || (!piece.last && at == frames))) {
                return false;
            }
        }
        // Cut short: the one-pass decode says so.
        if (piece.last && at + slack < frames) {
            return false;
        }
        return sf_error(file.get()) == SF_ERR_NO_ERROR;
    };
    return tovi::DecodeInPieces(request, read, out);
}

} // namespace

void CheckSndfileHeaderLength(int descriptor, uint64_t size) {
    DiskFile disk{descriptor, static_cast<sf_count_t>(size)};
    SF_VIRTUAL_IO io{&DiskLength, &DiskSeek, &DiskRead, &Write, &DiskTell};
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, decltype(&sf_close)> file(sf_open_virtual(&io, SFM_READ, &info, &disk),
                                                             &sf_close);
    if (file && info.frames > 0 && info.frames < SF_COUNT_MAX) {
        CheckSongLength(info.frames, info.samplerate);
    }
}

DecodedAudio DecodeWithSndfile(std::string_view bytes, int targetRate) {
    MemoryFile memory{bytes};
    SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, decltype(&sf_close)> file(sf_open_virtual(&io, SFM_READ, &info, &memory),
                                                             &sf_close);
    if (!file) {
        throw AudioLoadError(sf_strerror(nullptr));
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        throw AudioLoadError("the file names no channels or no sample rate");
    }
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_WAV || major == SF_FORMAT_AIFF) {
        CheckContainerLength(bytes);
    }

    DecodedAudio out;
    out.channels = info.channels;
    out.sampleRate = info.samplerate;
    const bool lengthKnown = info.frames > 0 && info.frames < SF_COUNT_MAX;
    if (lengthKnown) {
        CheckSongLength(info.frames, info.samplerate);
    }
    // MPEG lengths from the stream header can be off by a frame's padding; the rest are exact.
    const sf_count_t tolerance = major == SF_FORMAT_MPEG ? 2 * 1152 : 0;
    // A stream longer than its bytes could hold is damaged; the one-pass decode finds where.
    const bool vorbis = major == SF_FORMAT_OGG && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
    if (targetRate > 0 && (vorbis || major == SF_FORMAT_MPEG) && lengthKnown &&
        static_cast<uint64_t>(info.frames) <= bytes.size() * 64 &&
        DecodeInPieces(bytes, info, tolerance, targetRate, out)) {
        return out;
    }
    // The declared length guides the first allocation only; a damaged header cannot make it huge.
    // Counted in samples, so that many channels cannot multiply it either.
    const uint64_t declared =
        lengthKnown ? static_cast<uint64_t>(info.frames) * static_cast<uint64_t>(info.channels) : 0;
    if (lengthKnown && declared <= static_cast<uint64_t>(bytes.size()) * 64) {
        out.samples.reserve(static_cast<size_t>(declared));
    }
    constexpr sf_count_t kChunkFrames = 16384;
    sf_count_t frames = 0;
    while (true) {
        const size_t at = out.samples.size();
        out.samples.resize(at + static_cast<size_t>(kChunkFrames * info.channels));
        const sf_count_t got = sf_readf_float(file.get(), out.samples.data() + at, kChunkFrames);
        out.samples.resize(at + static_cast<size_t>(std::max<sf_count_t>(got, 0) * info.channels));
        if (got <= 0) {
            break;
        }
        frames += got;
        CheckSongLength(frames, info.samplerate);
    }
    if (const int error = sf_error(file.get()); error != SF_ERR_NO_ERROR) {
        throw AudioLoadError(std::string("the file is damaged: ") + sf_error_number(error));
    }
    if (lengthKnown && frames + tolerance < info.frames) {
        throw AudioLoadError("the file is cut short: it declares " + std::to_string(info.frames) +
                             " frames, only " + std::to_string(frames) + " could be decoded");
    }
    if (frames == 0) {
        throw AudioLoadError("the file holds no sound");
    }
    out.samples.shrink_to_fit();
    return out;
}

} // namespace tovi
