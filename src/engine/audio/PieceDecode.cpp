/*
 * Cuts a stream into spans, runs the caller's reader on each span in its own thread, and joins the
 * results in one buffer. Each reader pushes decoded frames into a PieceSink, which converts them
 * and copies only the output frames that belong to the span. The buffer is sized before the
 * threads start and the spans don't overlap, so the writes need no lock. The result stands only
 * when each piece succeeded.
 */
#include "engine/audio/PieceDecode.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

namespace tovi {

PieceSink::PieceSink(const Piece& piece, int channels, int fromRate, int toRate, int64_t capacity,
                     std::vector<float>& samples)
    : piece_(piece), channels_(channels), capacity_(capacity), samples_(samples) {
    if (fromRate != toRate) {
        resampler_.emplace(channels, fromRate, toRate);
    }
}

bool PieceSink::Put(const float* frames, int64_t count, bool finalInput) {
    const float* result = frames;
    if (resampler_) {
        resampler_->Feed(frames, static_cast<long>(count), finalInput, converted_);
        result = converted_.data();
        count = static_cast<int64_t>(converted_.size() / static_cast<size_t>(channels_));
    }
    // low and high bound the kept part of this batch, counted from its first frame. With skip
    // 8960, produced_ 8000 and a batch of 2000, low is 960 and the target is exactly place.
    const int64_t low = std::max<int64_t>(piece_.skip - produced_, 0);
    const int64_t high = std::min(count, piece_.skip + piece_.keep - produced_);
    if (high > low) {
        const int64_t target = piece_.place + produced_ + low - piece_.skip;
        if (target + (high - low) > capacity_) {
            return false;
        }
        std::copy(result + low * channels_, result + high * channels_,
                  samples_.begin() + static_cast<std::ptrdiff_t>(target * channels_));
    }
    // Dropped margin frames count too, since skip and keep are measured from the piece's first
    // output frame.
    produced_ += count;
    return true;
}

int64_t PieceSink::writtenEnd() const {
    return piece_.place + std::max<int64_t>(produced_ - piece_.skip, 0);
}

bool DecodeInPieces(const PiecePlanRequest& request, const PieceReader& read, DecodedAudio& out) {
    const int64_t frames = request.frames;
    const int kept = std::min(request.channels, 2);
    const bool convert = request.fromRate != request.toRate;
    const RatePeriod period = convert ? RatePeriod(request.fromRate, request.toRate) : RatePeriod(1, 1);
    const int64_t margin = convert || request.marginWithoutConversion ? PieceMargin(period) : 0;
    const auto cores = static_cast<int64_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const int64_t pieces = std::min(cores, frames / std::max<int64_t>(request.shortestPiece, 1));
    if (pieces <= 1) {
        return false;
    }
    // Rounding up to a whole input period makes each span start on a whole output frame.
    const int64_t span = (frames / pieces + period.in - 1) / period.in * period.in;
    if (span <= margin) {
        return false;
    }
    const double ratio = static_cast<double>(period.out) / static_cast<double>(period.in);
    const auto capacity =
        static_cast<int64_t>(std::ceil(static_cast<double>(frames + request.slack) * ratio)) + 64;
    out.samples.resize(static_cast<size_t>(capacity) * static_cast<size_t>(kept));
    // One char per piece, so threads write separate objects; vector<bool> would pack them into
    // shared bits. The count comes from span because a remainder can add a piece: 1,000,003 frames
    // cut in 4 at period 1 give spans of 250,000 and a fifth of 3.
    std::vector<char> good(static_cast<size_t>((frames + span - 1) / span), 0);
    int64_t lastEnd = 0;

    const auto decode = [&](size_t k) {
        try {
            Piece piece;
            piece.begin = static_cast<int64_t>(k) * span;
            piece.end = std::min(piece.begin + span, frames);
            piece.last = piece.end == frames;
            // Only the first piece is clamped here, as span is longer than margin; its skip is
            // then 0.
            piece.from = std::max<int64_t>(piece.begin - margin, 0);
            piece.to = piece.last ? frames : std::min<int64_t>(piece.end + margin, frames);
            piece.place = piece.begin / period.in * period.out;
            piece.skip = (piece.begin - piece.from) / period.in * period.out;
            piece.keep =
                piece.last ? capacity - piece.place : (piece.end - piece.begin) / period.in * period.out;
            PieceSink sink(piece, kept, request.fromRate, request.toRate, capacity, out.samples);
            // A piece before the last must fill its span, or a gap would stay in the joined sound.
            // The last has no fixed length, so writtenEnd supplies it.
            if (!read(piece, sink) || (!piece.last && !sink.full())) {
                return;
            }
            if (piece.last) {
                lastEnd = sink.writtenEnd();
            }
            good[k] = 1;
        } catch (const std::exception&) {
            // Left to the one-pass decode.
        }
    };
    {
        std::vector<std::jthread> threads;
        for (size_t k = 1; k < good.size(); ++k) {
            threads.emplace_back(decode, k);
        }
        // The calling thread takes the first piece. Leaving this block joins the others, so good
        // and lastEnd are read only after all writes.
        decode(0);
    }
    if (std::find(good.begin(), good.end(), 0) != good.end()) {
        out.samples.clear();
        out.samples.shrink_to_fit();
        return false;
    }
    out.samples.resize(static_cast<size_t>(lastEnd) * static_cast<size_t>(kept));
    out.channels = kept;
    out.sampleRate = request.toRate;
    return true;
}

} // namespace tovi
