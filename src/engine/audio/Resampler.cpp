#include "engine/audio/Resampler.hpp"

#include "engine/audio/AudioLoadError.hpp"

#include <cmath>
#include <memory>
#include <samplerate.h>
#include <string>

namespace tovi {

std::vector<float> Resample(std::span<const float> samples, int channels, int fromRate, int toRate) {
    if (fromRate == toRate || samples.empty()) {
        return {samples.begin(), samples.end()};
    }
    int error = 0;
    const std::unique_ptr<SRC_STATE, decltype(&src_delete)> state(
        src_new(SRC_SINC_MEDIUM_QUALITY, channels, &error), &src_delete);
    if (!state) {
        throw AudioLoadError(std::string("cannot resample: ") + src_strerror(error));
    }
    const double ratio = static_cast<double>(toRate) / fromRate;
    const auto inFrames = static_cast<long>(samples.size() / static_cast<size_t>(channels));
    const auto expected = static_cast<long>(std::ceil(static_cast<double>(inFrames) * ratio));
    std::vector<float> out(static_cast<size_t>(expected + 64) * static_cast<size_t>(channels));

    SRC_DATA data{};
    data.data_in = samples.data();
    data.input_frames = inFrames;
    data.src_ratio = ratio;
    data.end_of_input = 1;
    long produced = 0;
    // The converter may hand its output back in several calls before it has drained.
    while (true) {
        data.data_out = out.data() + static_cast<size_t>(produced) * static_cast<size_t>(channels);
        data.output_frames = static_cast<long>(out.size() / static_cast<size_t>(channels)) - produced;
        if (data.output_frames == 0) {
            out.resize(out.size() * 2);
            continue;
        }
        if (const int rc = src_process(state.get(), &data); rc != 0) {
            throw AudioLoadError(std::string("cannot resample: ") + src_strerror(rc));
        }
        produced += data.output_frames_gen;
        data.data_in += data.input_frames_used * channels;
        data.input_frames -= data.input_frames_used;
        if (data.input_frames == 0 && data.output_frames_gen == 0) {
            break;
        }
    }
    out.resize(static_cast<size_t>(produced) * static_cast<size_t>(channels));
    return out;
}

} // namespace tovi
