// Decoding a long stream in pieces side by side, each by a reader of its own over the same bytes,
// folded to two channels and converted to the wanted rate on the way, straight into its place in
// the one buffer that holds the sound: no copy at the file's rate is ever held. Each piece starts
// on a whole period of the two rates and converts a margin around its span, so the joined sound
// is the one-pass conversion. The codec reads; this plans the pieces and puts what they produce
// in place. A piece that fails or comes up short leaves it all to the one-pass decode, which
// tells what is wrong.
#pragma once

#include "engine/audio/DecodedAudio.hpp"
#include "engine/audio/Resampler.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tovi {

struct PiecePlanRequest {
    int64_t frames{0};
    int channels{0};
    int fromRate{0};
    int toRate{0};
    // Shorter pieces are not worth a thread.
    int64_t shortestPiece{0};
    // Frames the stream may run past its stated length (an MPEG frame's padding).
    int64_t slack{0};
    // Decode a margin around each piece even at the same rate, for a decoder whose blocks overlap.
    bool marginWithoutConversion{false};
};

// One piece: input frames [from, to) are read, [begin, end) kept; its output goes at `place`,
// after `skip` output frames of the margin before it, `keep` frames long.
struct Piece {
    int64_t begin{0};
    int64_t end{0};
    int64_t from{0};
    int64_t to{0};
    int64_t place{0};
    int64_t skip{0};
    int64_t keep{0};
    bool last{false};
};

// Takes one piece's decoded frames (interleaved, at most two channels), converts them when the
// rates differ, and copies the part it keeps into place.
class PieceSink {
public:
    PieceSink(const Piece& piece, int channels, int fromRate, int toRate, int64_t capacity,
              std::vector<float>& samples);

    // False when the piece would write past the buffer. `finalInput` on the stream's last frames.
    bool Put(const float* frames, int64_t count, bool finalInput);
    // Every frame the piece keeps has been put.
    bool full() const { return produced_ >= piece_.skip + piece_.keep; }
    // One past the last output frame written: the sound's length, for the last piece.
    int64_t writtenEnd() const;

private:
    Piece piece_;
    int channels_;
    int64_t capacity_;
    std::vector<float>& samples_;
    std::optional<StreamResampler> resampler_;
    std::vector<float> converted_;
    int64_t produced_{0};
};

// Reads one piece into the sink; true when it read all it should, as the one-pass decode would.
using PieceReader = std::function<bool(const Piece& piece, PieceSink& sink)>;

// Decodes in pieces into out (at most two channels, at toRate); false, with out left empty, when
// the stream is too short to cut or any piece failed.
bool DecodeInPieces(const PiecePlanRequest& request, const PieceReader& read, DecodedAudio& out);

// Folds frames of more than two channels to two: even channels to the left, odd ones to the
// right, each side averaged. sample(frame, channel) gives the input.
template <typename Sample>
void FoldToTwoChannels(int channels, int64_t frames, Sample sample, float* out) {
    const int left = (channels + 1) / 2;
    const int right = channels / 2;
    for (int64_t f = 0; f < frames; ++f) {
        float l = 0;
        float r = 0;
        for (int c = 0; c < channels; ++c) {
            (c % 2 == 0 ? l : r) += sample(f, c);
        }
        out[f * 2] = l / static_cast<float>(left);
        out[f * 2 + 1] = r / static_cast<float>(right);
    }
}

} // namespace tovi
