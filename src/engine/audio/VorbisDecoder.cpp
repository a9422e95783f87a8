/*
 * Decodes an Ogg Vorbis file held in memory to interleaved float samples. DecodeVorbis walks the
 * pages first, then opens the bytes through read, seek and tell callbacks over a MemoryStream.
 * When a target rate is given, the declared length is plausible and the links share one format, it
 * tries decoding in pieces, each with a stream and decoder of its own. If that returns false, the
 * decoder opened at the start, whose position the pieces never moved, reads the whole sound in one
 * loop at the file's own rate. Both ways share the length check and the format of the first link.
 */
#include "engine/audio/VorbisDecoder.hpp"

#include "engine/audio/PieceDecode.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <vorbis/vorbisfile.h>

namespace tovi {
namespace {

// A view and not a copy, so the caller's bytes must outlive it. position stays within 0 and
// bytes.size(): Read subtracts it from the size without a check and relies on Seek to refuse
// anything outside.
struct MemoryStream {
    std::string_view bytes;
    size_t position = 0;
};

// Keeps fread's contract of whole items only. With 10 bytes left, size 4 and count 5 it copies 2
// items, moves on by 8 bytes and returns 2; at the end it returns 0.
size_t Read(void* out, size_t size, size_t count, void* source) {
    auto* stream = static_cast<MemoryStream*>(source);
    if (size == 0) {
        return 0;
    }
    const size_t items = std::min(count, (stream->bytes.size() - stream->position) / size);
    std::memcpy(out, stream->bytes.data() + stream->position, items * size);
    stream->position += items * size;
    return items;
}

int Seek(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(source);
    const auto size = static_cast<ogg_int64_t>(stream->bytes.size());
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(stream->position)
                                                  : size;
    // The offset is held to the file's size first, so that the sum with base cannot overflow. In
    // 100 bytes at position 90, an offset of 20 from the current place gives 110 and is refused
    // with the position unchanged; landing exactly on 100 is allowed.
    if (offset > size || offset < -size || base + offset < 0 || base + offset > size) {
        return -1;
    }
    stream->position = static_cast<size_t>(base + offset);
    return 0;
}

long Tell(void* source) {
    return static_cast<long>(static_cast<MemoryStream*>(source)->position);
}

std::string Reason(int error) {
    switch (error) {
    case OV_EREAD:
        return "the file cannot be read";
    case OV_ENOTVORBIS:
        return "the Ogg stream is not Vorbis";
    case OV_EVERSION:
        return "the Vorbis version is unknown";
    case OV_EBADHEADER:
        return "the Vorbis header is damaged";
    case OV_HOLE:
        return "the file is damaged: part of the sound is missing";
    case OV_EBADLINK:
        return "the file is damaged: a link of the stream is broken";
    case OV_EFAULT:
        return "the decoder failed";
    default:
        return "not an Ogg Vorbis file (error " + std::to_string(error) + ")";
    }
}

// The decoder quietly plays a file cut short as far as it goes, so the pages are walked here:
// each must lie whole in the file, and the last must end its stream.
void CheckPages(std::string_view bytes) {
    constexpr size_t kHeader = 27;
    size_t at = 0;
    bool ended = false;
    while (at < bytes.size()) {
        // The length test comes first, since the reads at offsets 5 and 26 below need a whole
        // fixed header. Stray bytes after the last page end up here too.
        if (bytes.size() - at < kHeader || bytes.substr(at, 4) != "OggS") {
            throw AudioLoadError("the file is damaged or cut short at byte " + std::to_string(at));
        }
        const auto type = static_cast<uint8_t>(bytes[at + 5]);
        const auto segments = static_cast<uint8_t>(bytes[at + 26]);
        if (bytes.size() - at - kHeader < segments) {
            throw AudioLoadError("the file is cut short inside a page header");
        }
        // The segment table holds one length byte per segment. Three segments of 255, 255 and 10
        // give a body of 520 and a page of 27 + 3 + 520 = 550 bytes.
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += static_cast<uint8_t>(bytes[at + kHeader + i]);
        }
        const size_t page = kHeader + segments + body;
        if (bytes.size() - at < page) {
            throw AudioLoadError("the file is cut short: its last page lacks " +
                                 std::to_string(page - (bytes.size() - at)) + " bytes");
        }
        // Overwritten by each page, so that only the last one decides. In a chained file the
        // earlier streams carry this end mark as well.
        ended = (type & 0x04) != 0;
        at += page;
    }
    if (!ended) {
        throw AudioLoadError("the file is cut short: its last page does not end the stream");
    }
}

// The first packet of the first page begins with the codec's mark.
bool NamesAnotherCodec(std::string_view bytes) {
    constexpr size_t kHeader = 27;
    if (bytes.size() <= kHeader) {
        return false;
    }
    // The packet data follows the segment table: with one segment it starts at byte 28.
    const size_t packet = kHeader + static_cast<uint8_t>(bytes[26]);
    if (packet >= bytes.size()) {
        return false;
    }
    const std::string_view first = bytes.substr(packet, 8);
    // The FLAC mark is written as two joined literals because in a single one the F would be read
    // as a further digit of the hex escape.
    return first.starts_with("OpusHead") ||
           first.starts_with("\x7F"
                             "FLAC") ||
           first.starts_with("Speex");
}

// Clears the decoder however the read ends; only a file that opened needs it.
class OpenFile {
public:
    // The decoder keeps the stream's address for its callbacks, so the stream must stay in place
    // and outlive this object. If the constructor throws, the destructor does not run.
    explicit OpenFile(MemoryStream& stream) {
        // The null entry is the close callback: the bytes belong to the caller, so there is
        // nothing to close.
        const ov_callbacks callbacks{&Read, &Seek, nullptr, &Tell};
        const int result = ov_open_callbacks(&stream, &file_, nullptr, 0, callbacks);
        if (result == OV_ENOTVORBIS && NamesAnotherCodec(stream.bytes)) {
            throw NotVorbisError(Reason(result));
        }
        if (result != 0) {
            throw AudioLoadError(Reason(result));
        }
    }
    ~OpenFile() { ov_clear(&file_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    OggVorbis_File* get() { return &file_; }

private:
    OggVorbis_File file_{};
};

// Every link of a chained stream has the first one's channels and rate.
bool OneFormatThroughout(OggVorbis_File* file, const vorbis_info& first) {
    // The pieces index the decoder's channel arrays by the first link's count and do not look at
    // the format again, unlike the single loop, so a mixed chain has to be turned away before they
    // start.
    for (long link = 0; link < ov_streams(file); ++link) {
        const vorbis_info* part = ov_info(file, static_cast<int>(link));
        if (part == nullptr || part->channels != first.channels || part->rate != first.rate) {
            return false;
        }
    }
    return true;
}

// A long stream is decoded in pieces, each by a decoder of its own over the same bytes, with a
// margin before and after each piece even at the same rate, so that the decoder's overlapping
// blocks have settled where the kept part begins and ends.
bool DecodeInPieces(std::string_view bytes, const vorbis_info& whole, int64_t frames, int toRate,
                    DecodedAudio& out) {
    constexpr int kChunkFrames = 4096;
    const int channels = whole.channels;
    const int kept = std::min(channels, 2);
    const int rate = static_cast<int>(whole.rate);
    const PiecePlanRequest request{frames, channels, rate, toRate, int64_t{8} * rate, 0, true};
    // Returning false gives up on the pieces. The stream and the decoder are made inside the call
    // because a decoder has a single read position.
    const auto read = [&](const Piece& piece, PieceSink& sink) {
        MemoryStream stream{bytes};
        OpenFile file(stream);
        if (ov_pcm_seek(file.get(), piece.from) != 0) {
            return false;
        }
        std::vector<float> in(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(kept));
        int64_t at = piece.from;
        while (at < piece.to && !sink.full()) {
            float** pcm = nullptr;
            int section = 0;
            // Never asks past the piece's end: 10000 frames are asked for as 4096, 4096 and 1808
            // if each read is filled. The decoder may return fewer, so the position moves by what
            // came.
            const auto asked = static_cast<int>(std::min<int64_t>(kChunkFrames, piece.to - at));
            const long n = ov_read_float(file.get(), &pcm, asked, &section);
            // Zero here means the stream ended before the piece did, and a negative count is an
            // error. More than was asked for would overrun the buffer.
            if (n <= 0 || n > asked) {
                return false;
            }
            at += n;
            if (channels > 2) {
                FoldToTwoChannels(
                    channels, n, [&](int64_t f, int c) { return pcm[c][f]; }, in.data());
            } else {
                const auto c = static_cast<size_t>(channels);
                for (long f = 0; f < n; ++f) {
                    for (size_t ch = 0; ch < c; ++ch) {
                        // The decoder gives one array per channel; the sink is fed interleaved
                        // frames.
                        in[static_cast<size_t>(f) * c + ch] = pcm[ch][f];
                    }
                }
            }
            if (!sink.Put(in.data(), n, at == frames)) {
                return false;
            }
        }
        if (!piece.last) {
            return true;
        }
        // The stream must end where its length says, as the one-pass decode would find it.
        float** pcm = nullptr;
        int section = 0;
        // Asks for one frame more: 0 is the end of the stream, a positive count means it runs on
        // past its declared length, and a negative one means damage.
        return at == frames && ov_read_float(file.get(), &pcm, 1, &section) == 0;
    };
    // The qualified name picks the function declared directly in tovi, not this one.
    return tovi::DecodeInPieces(request, read, out);
}

} // namespace

bool LooksLikeOgg(std::string_view bytes) {
    return bytes.starts_with("OggS");
}

DecodedAudio DecodeVorbis(std::string_view bytes, int targetRate) {
    if (!LooksLikeOgg(bytes)) {
        throw AudioLoadError("not an Ogg file: it does not start with \"OggS\"");
    }
    // Must come before the open, which would accept a file that is cut short.
    CheckPages(bytes);
    MemoryStream stream{bytes};
    OpenFile file(stream);
    const vorbis_info* info = ov_info(file.get(), -1);
    // The upper bound also keeps the conversions of the rate to int exact.
    if (info == nullptr || info->channels <= 0 || info->rate <= 0 || info->rate > 1'000'000) {
        throw AudioLoadError("the file names no channels or no sample rate");
    }
    DecodedAudio out;
    out.channels = info->channels;
    out.sampleRate = static_cast<int>(info->rate);
    const ogg_int64_t total = ov_pcm_total(file.get(), -1);
    if (total > 0) {
        CheckSongLength(total, out.sampleRate);
        // The declared length guides the first allocation only, and only when the file could
        // plausibly hold it (Vorbis packs well under a byte per sample).
        const uint64_t samples = static_cast<uint64_t>(total) * static_cast<uint64_t>(out.channels);
        // A file of 1,000,000 bytes may claim up to 64,000,000 samples, which is 32,000,000 stereo
        // frames.
        const bool plausible = samples <= static_cast<uint64_t>(bytes.size()) * 64;
        if (plausible && targetRate > 0 && OneFormatThroughout(file.get(), *info) &&
            DecodeInPieces(bytes, *info, total, targetRate, out)) {
            return out;
        }
        if (plausible) {
            out.samples.reserve(static_cast<size_t>(samples));
        }
    }
    int64_t frames = 0;
    while (true) {
        float** channels = nullptr;
        int section = 0;
        const long got = ov_read_float(file.get(), &channels, 4096, &section);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            throw AudioLoadError(Reason(static_cast<int>(got)));
        }
        const vorbis_info* part = ov_info(file.get(), section);
        // Checked for each chunk before its samples are touched, since the loop below indexes the
        // arrays by the first link's channel count.
        if (part == nullptr || part->channels != out.channels || part->rate != info->rate) {
            throw AudioLoadError("the file chains streams of different channels or rates");
        }
        for (long i = 0; i < got; ++i) {
            for (int c = 0; c < out.channels; ++c) {
                out.samples.push_back(channels[c][i]);
            }
        }
        frames += got;
        // Repeated as the sound grows, because the declared length may be missing or wrong.
        CheckSongLength(frames, out.sampleRate);
    }
    if (frames == 0) {
        throw AudioLoadError("the file holds no sound");
    }
    out.samples.shrink_to_fit();
    return out;
}

} // namespace tovi
