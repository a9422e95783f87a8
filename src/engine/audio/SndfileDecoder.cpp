#include "engine/audio/SndfileDecoder.hpp"

#include "engine/audio/AudioLoadError.hpp"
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

// Ogg Vorbis and MPEG streams seek to the exact frame, so a long one is decoded in pieces side by
// side, each with a reader of its own, folded to two channels and converted to the wanted rate on the
// way, straight into its place in the one buffer that holds the sound: no copy at the file's
// rate is ever held. Each piece starts on a whole period of the two rates and converts a margin
// around its span, so the joined sound is the one-pass conversion. A piece that comes up short
// or fails leaves it to the one-pass decode, which tells what is wrong. The last piece reads to
// the end of the stream, as the one-pass decode does, since an MPEG stream's stated length can
// be off by a frame's padding (`slack`).
bool DecodeInPieces(std::string_view bytes, const SF_INFO& whole, sf_count_t slack, int toRate,
                    DecodedAudio& out) {
    constexpr sf_count_t kShortestPiece = 44100 * 8;
    constexpr sf_count_t kChunkFrames = 16384;
    const sf_count_t frames = whole.frames;
    const int channels = whole.channels;
    const int kept = std::min(channels, 2);
    const bool convert = whole.samplerate != toRate;
    const RatePeriod period = convert ? RatePeriod(whole.samplerate, toRate) : RatePeriod(1, 1);
    const long margin = convert ? PieceMargin(period) : 0;
    const auto cores = static_cast<sf_count_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const sf_count_t pieces = std::min(cores, frames / kShortestPiece);
    if (pieces <= 1) {
        return false;
    }
    const sf_count_t span = (frames / pieces + period.in - 1) / period.in * period.in;
    if (span <= margin) {
        return false;
    }
    const double ratio = static_cast<double>(period.out) / static_cast<double>(period.in);
    const auto capacity =
        static_cast<sf_count_t>(std::ceil(static_cast<double>(frames + slack) * ratio)) + 64;
    out.samples.resize(static_cast<size_t>(capacity) * static_cast<size_t>(kept));
    std::vector<char> good(static_cast<size_t>((frames + span - 1) / span), 0);
    sf_count_t lastEnd = 0;

    const auto decode = [&](size_t k) {
        try {
            const sf_count_t begin = static_cast<sf_count_t>(k) * span;
            const sf_count_t end = std::min(begin + span, frames);
            const bool last = end == frames;
            const sf_count_t from = std::max<sf_count_t>(begin - margin, 0);
            const sf_count_t to = last ? frames : std::min<sf_count_t>(end + margin, frames);
            MemoryFile memory{bytes};
            SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
            SF_INFO info{};
            const std::unique_ptr<SNDFILE, decltype(&sf_close)> file(
                sf_open_virtual(&io, SFM_READ, &info, &memory), &sf_close);
            if (!file || info.channels != channels || info.frames != frames ||
                sf_seek(file.get(), from, SEEK_SET) != from) {
                return;
            }
            // Output frames of the piece: `skip` of the margin before, then `keep` of its span.
            const sf_count_t place = begin / period.in * period.out;
            const sf_count_t skip = (begin - from) / period.in * period.out;
            const sf_count_t keep = last ? capacity - place : (end - begin) / period.in * period.out;
            std::optional<StreamResampler> resampler;
            if (convert) {
                resampler.emplace(kept, whole.samplerate, toRate);
            }
            std::vector<float> in(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(channels));
            std::vector<float> converted;
            sf_count_t produced = 0;
            bool ended = false;
            sf_count_t at = from;
            while (!ended && (last || at < to) && produced < skip + keep) {
                const sf_count_t asked = last ? kChunkFrames : std::min(kChunkFrames, to - at);
                const sf_count_t n = sf_readf_float(file.get(), in.data(), asked);
                if (n < 0 || (!last && n != asked)) {
                    return;
                }
                ended = last && n < asked;
                at += n;
                if (channels > 2) {
                    // Even channels to the left, odd ones to the right, each side averaged.
                    const int left = (channels + 1) / 2;
                    const int right = channels / 2;
                    for (sf_count_t f = 0; f < n; ++f) {
                        float l = 0;
                        float r = 0;
                        for (int c = 0; c < channels; ++c) {
                            (c % 2 == 0 ? l : r) += in[static_cast<size_t>(f * channels + c)];
                        }
                        in[static_cast<size_t>(f * 2)] = l / static_cast<float>(left);
                        in[static_cast<size_t>(f * 2 + 1)] = r / static_cast<float>(right);
                    }
                }
                const float* result = in.data();
                sf_count_t count = n;
                if (resampler) {
                    resampler->Feed(in.data(), static_cast<long>(n), ended || (!last && at == frames),
                                    converted);
                    result = converted.data();
                    count = static_cast<sf_count_t>(converted.size() / static_cast<size_t>(kept));
                }
                const sf_count_t low = std::max<sf_count_t>(skip - produced, 0);
                const sf_count_t high = std::min(count, skip + keep - produced);
                if (high > low) {
                    const sf_count_t target = place + produced + low - skip;
                    if (target + (high - low) > capacity) {
                        return;
                    }
                    std::copy(result + low * kept, result + high * kept,
                              out.samples.begin() + static_cast<std::ptrdiff_t>(target * kept));
                }
                produced += count;
            }
            if (last) {
                // Cut short: the one-pass decode says so.
                if (at + slack < frames) {
                    return;
                }
                lastEnd = place + std::max<sf_count_t>(produced - skip, 0);
            } else if (produced < skip + keep) {
                return;
            }
            good[k] = sf_error(file.get()) == SF_ERR_NO_ERROR;
        } catch (const std::exception&) {
            // Left to the one-pass decode.
        }
    };
    {
        std::vector<std::jthread> threads;
        for (size_t k = 1; k < good.size(); ++k) {
            threads.emplace_back(decode, k);
        }
        decode(0);
    }
    if (std::find(good.begin(), good.end(), 0) != good.end()) {
        out.samples.clear();
        out.samples.shrink_to_fit();
        return false;
    }
    out.samples.resize(static_cast<size_t>(lastEnd) * static_cast<size_t>(kept));
    out.channels = kept;
    out.sampleRate = toRate;
    return true;
}

} // namespace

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
