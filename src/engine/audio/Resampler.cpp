/*
 * Converts interleaved float audio between sample rates with libsamplerate. StreamResampler
 * carries the converter's state from one Feed to the next, so a stream can arrive in parts.
 * Resample handles a whole buffer: short input goes through one converter in a single Feed, longer
 * input is cut into spans, each converted by its own StreamResampler on its own thread. Cuts fall
 * on whole rate periods, where input and output frames line up exactly.
 */
#include "engine/audio/Resampler.hpp"

#include "engine/audio/AudioLoadError.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>
#include <samplerate.h>
#include <string>
#include <thread>

namespace tovi {
namespace {

// Far more than the converter's filter reaches at any ratio the player meets.
constexpr long kMarginFrames = 8192;
// Shorter pieces are not worth a thread.
constexpr long kShortestPiece = 48000 * 4;

} // namespace

// The smallest frame counts that match at both rates: 44100 to 48000 has divisor 300, so 147
// frames in make 160 out.
RatePeriod::RatePeriod(int fromRate, int toRate) {
    const long divisor = std::gcd(fromRate, toRate);
    in = fromRate / divisor;
    out = toRate / divisor;
}

// Rounded up to whole periods so that the margin's output is a whole number of frames to skip. At
// 147 in and 160 out, 8192 becomes 56 periods: 8232 frames in, 8960 out.
long PieceMargin(const RatePeriod& period) {
    return (kMarginFrames + period.in - 1) / period.in * period.in;
}

struct StreamResampler::State {
    SRC_STATE* converter{nullptr};
    ~State() { src_delete(converter); }
};

StreamResampler::StreamResampler(int channels, int fromRate, int toRate)
    : state_(std::make_unique<State>()), channels_(channels), ratio_(static_cast<double>(toRate) / fromRate) {
    int error = 0;
    state_->converter = src_new(SRC_SINC_MEDIUM_QUALITY, channels, &error);
    if (state_->converter == nullptr) {
        throw AudioLoadError(std::string("cannot resample: ") + src_strerror(error));
    }
}

StreamResampler::~StreamResampler() = default;

// Replaces the contents of out with what this part yields, which may be less than its share while
// the filter still holds frames back. Pass last only with the stream's final frames, since it
// tells the converter that no more input follows.
void StreamResampler::Feed(const float* in, long frames, bool last, std::vector<float>& out) {
    const auto c = static_cast<size_t>(channels_);
    // A first guess at the room needed: 16384 frames from 44100 to 48000 give 17833 + 64 frames.
    out.resize((static_cast<size_t>(std::ceil(static_cast<double>(frames) * ratio_)) + 64) * c);
    SRC_DATA data{};
    data.data_in = in;
    data.input_frames = frames;
    data.src_ratio = ratio_;
    data.end_of_input = last ? 1 : 0;
    long produced = 0;
    // The converter may hand its output back in several calls; the last part drains it.
    while (true) {
        data.data_out = out.data() + static_cast<size_t>(produced) * c;
        data.output_frames = static_cast<long>(out.size() / c) - produced;
        if (data.output_frames == 0) {
            // The resize may move the buffer, so the loop goes round to derive data_out again from
            // produced.
            out.resize(out.size() * 2);
            continue;
        }
        if (const int rc = src_process(state_->converter, &data); rc != 0) {
            throw AudioLoadError(std::string("cannot resample: ") + src_strerror(rc));
        }
        produced += data.output_frames_gen;
        data.data_in += data.input_frames_used * channels_;
        data.input_frames -= data.input_frames_used;
        // Before the end, used-up input is enough to stop, and what the filter holds comes out in
        // a later Feed. On the last part the loop runs on until a call yields nothing.
        if (data.input_frames == 0 && (data.output_frames_gen == 0 || !last)) {
            break;
        }
    }
    out.resize(static_cast<size_t>(produced) * c);
}

std::vector<float> Resample(std::span<const float> samples, int channels, int fromRate, int toRate,
                            size_t pieces) {
    if (fromRate == toRate || samples.empty()) {
        return {samples.begin(), samples.end()};
    }
    const auto c = static_cast<size_t>(channels);
    const auto frames = static_cast<long>(samples.size() / c);
    const RatePeriod period(fromRate, toRate);
    // Zero lets the core count decide; hardware_concurrency may itself return 0, which the clamp
    // turns into 1.
    if (pieces == 0) {
        pieces = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    }
    pieces = std::min(pieces, static_cast<size_t>(std::max(frames / kShortestPiece, 1L)));
    // For 1,000,000 frames from 44100 to 48000, at most 5 pieces are allowed; 200,000 rounds up to
    // 1361 periods, a span of 200,067, and piece 1 lands at output frame 217,760.
    const long span = (frames / static_cast<long>(pieces) + period.in - 1) / period.in * period.in;
    const long margin = PieceMargin(period);
    if (pieces <= 1 || span <= margin) {
        std::vector<float> out;
        StreamResampler(channels, fromRate, toRate).Feed(samples.data(), frames, true, out);
        return out;
    }

    // Piece k converts its span [begin, end) of the input with a margin around it, in parts,
    // and writes the output frames of its span straight into their place; the last piece keeps
    // all it produced from its start on.
    const double ratio = static_cast<double>(toRate) / fromRate;
    const auto capacity = static_cast<long>(std::ceil(static_cast<double>(frames) * ratio)) + 64;
    std::vector<float> out(static_cast<size_t>(capacity) * c);
    const long count = (frames + span - 1) / span;
    std::vector<std::exception_ptr> errors(static_cast<size_t>(count));
    long lastEnd = 0;
    const auto convert = [&](long k) {
        try {
            constexpr long kPart = 16384;
            const long begin = k * span;
            const long end = std::min(begin + span, frames);
            const bool last = end == frames;
            const long from = std::max(begin - margin, 0L);
            const long to = last ? frames : std::min(end + margin, frames);
            const long place = begin / period.in * period.out;
            const long skip = (begin - from) / period.in * period.out;
            const long keep = last ? capacity - place : (end - begin) / period.in * period.out;
            StreamResampler resampler(channels, fromRate, toRate);
            std::vector<float> part;
            long produced = 0;
            // Stops early once the span is covered, leaving the rest of the right margin unread.
            for (long at = from; at < to && produced < skip + keep;) {
                const long n = std::min(kPart, to - at);
                // The end is flagged only where the input truly ends, not at the end of a piece,
                // whose margin simply stops.
                resampler.Feed(samples.data() + static_cast<size_t>(at) * c, n, at + n == frames, part);
                at += n;
                const auto made = static_cast<long>(part.size() / c);
                // With skip 8960, a first part that makes 17,800 frames has low 8960 and lands at
                // place; the next has low 0 and lands at place + 8840.
                const long low = std::max(skip - produced, 0L);
                const long high = std::min(made, skip + keep - produced);
                if (high > low) {
                    const long target = place + produced + low - skip;
                    if (target + (high - low) > capacity) {
                        throw AudioLoadError("cannot resample: the conversion ran past its end");
                    }
                    std::copy(part.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(low) * c),
                              part.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(high) * c),
                              out.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(target) * c));
                }
                produced += made;
            }
            if (last) {
                lastEnd = place + std::max(produced - skip, 0L);
            } else if (produced < skip + keep) {
                throw AudioLoadError("cannot resample: a piece came up short");
            }
        } catch (...) {
            // An exception leaving a thread's function would end the program, so each piece stores
            // its own in its own slot.
            errors[static_cast<size_t>(k)] = std::current_exception();
        }
    };
    {
        // The jthreads join at the end of this block, before errors and lastEnd are read.
        std::vector<std::jthread> threads;
        for (long k = 1; k < count; ++k) {
            threads.emplace_back(convert, k);
        }
        convert(0);
    }
    // When several pieces fail, the earliest in the input decides which error is raised.
    for (const std::exception_ptr& error : errors) {
        if (error) {
            std::rethrow_exception(error);
        }
    }
    out.resize(static_cast<size_t>(lastEnd) * c);
    return out;
}

} // namespace tovi
