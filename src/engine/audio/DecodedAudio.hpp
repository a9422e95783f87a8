// What a decoder hands back: interleaved float samples at the file's own rate.
#pragma once

#include <vector>

namespace tovi {

struct DecodedAudio {
    std::vector<float> samples;
    int channels = 0;
    int sampleRate = 0;
};

} // namespace tovi
