#include "engine/audio/Limiter.hpp"

#include <algorithm>
#include <cmath>

namespace tovi {

Limiter::Limiter(int sampleRate)
    : keep_(static_cast<float>(std::exp(-1.0 / (kReleaseSeconds * std::max(sampleRate, 1))))) {}

void Limiter::Process(float* interleaved, int frames) {
    for (int i = 0; i < frames; ++i) {
        float& left = interleaved[i * 2];
        float& right = interleaved[i * 2 + 1];
        const float peak = std::max(std::fabs(left), std::fabs(right));
        // Both channels share one gain, so the stereo picture stays where it is.
        if (peak * (1.0f - reduction_) > kThreshold) {
            reduction_ = 1.0f - kThreshold / peak;
        }
        if (reduction_ > 0.0f) {
            const float gain = 1.0f - reduction_;
            // The clamp only catches the rounding of gain × peak a hair above the threshold.
            left = std::clamp(left * gain, -kThreshold, kThreshold);
            right = std::clamp(right * gain, -kThreshold, kThreshold);
            reduction_ *= keep_;
            // A step of -100 dB is not heard: back to passing samples through.
            if (reduction_ < 1e-5f) {
                reduction_ = 0.0f;
            }
        }
    }
}

} // namespace tovi
