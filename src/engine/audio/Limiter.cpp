#include "engine/audio/Limiter.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {

Limiter::Limiter(int sampleRate)
    : release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(sampleRate, 1))))) {}

void Limiter::Process(float* interleaved, int frames) {
    for (int i = 0; i < frames; ++i) {
        float& left = interleaved[i * 2];
        float& right = interleaved[i * 2 + 1];
        const float peak = std::max(std::fabs(left), std::fabs(right));
        // Both channels share one gain, so the stereo picture stays where it is.
        if (peak * gain_ > kThreshold) {
            gain_ = kThreshold / peak;
        }
        if (gain_ < 1.0f) {
            left *= gain_;
            right *= gain_;
            gain_ += (1.0f - gain_) * release_;
            // Close enough to 1 that the next quiet sample would not change: back to passing
            // samples through untouched.
            if (gain_ > 0.99999f) {
                gain_ = 1.0f;
            }
        }
    }
}

} // namespace tovi
