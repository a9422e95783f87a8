// Converts interleaved sound from one sample rate to another (libsamplerate). A long sound is cut
// into pieces that are converted side by side on worker threads and joined: each piece starts
// on a whole period of the two rates and takes a margin of the sound around it, so the joined
// result is the one-pass conversion.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace tovi {

// Raises AudioLoadError when the conversion fails. `pieces` 0 picks one per core (at most 8);
// a sound too short to be cut is converted in one pass.
std::vector<float> Resample(std::span<const float> samples, int channels, int fromRate, int toRate,
                            size_t pieces = 0);

// Where pieces of a sound may start so that the conversion of each lines up with the whole
// one's: input frame `in` x k is output frame `out` x k.
struct RatePeriod {
    long in{1};
    long out{1};
    RatePeriod(int fromRate, int toRate);
};

// Input frames a piece converts beyond its own span on either side, so that the converter's
// filter has settled where the part that is kept begins and ends; a whole number of periods.
long PieceMargin(const RatePeriod& period);

// One conversion fed as the sound comes: the same output as Resample in one pass, whatever the
// sizes of the parts it is fed in.
class StreamResampler {
public:
    // Raises AudioLoadError when the converter cannot be made.
    StreamResampler(int channels, int fromRate, int toRate);
    ~StreamResampler();
    StreamResampler(const StreamResampler&) = delete;
    StreamResampler& operator=(const StreamResampler&) = delete;

    // Converts `frames` more input frames (the last part with `last`), putting the output in
    // `out` (replaced). Raises AudioLoadError when the conversion fails.
    void Feed(const float* in, long frames, bool last, std::vector<float>& out);

private:
    struct State;
    std::unique_ptr<State> state_;
    int channels_;
    double ratio_;
};

} // namespace tovi
