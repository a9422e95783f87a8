// The master bus limiter: whatever the sources sum to, the output stays below full scale. Below
// the threshold it does nothing at all (the samples pass bit for bit); a frame above it pulls
// the gain down at once, just far enough, and the gain recovers over the release time, so a
// loud hit over the music is turned down briefly instead of clipped.
#pragma once

namespace tovi {

class Limiter {
public:
    // The loudest a sample leaves the mixer, about -0.1 dB below full scale.
    static constexpr float kThreshold = 0.989f;
    static constexpr double kReleaseSeconds = 0.08;

    explicit Limiter(int sampleRate);

    // Limits `frames` interleaved stereo frames in place. Never allocates.
    void Process(float* interleaved, int frames);

    float gain() const { return 1.0f - reduction_; }

private:
    // The fraction taken off, rather than the gain itself: it decays toward 0 where a float has
    // the precision to get there, while a gain creeping up to 1 would stall a few ulps short.
    float keep_;
    float reduction_{0.0f};
};

} // namespace tovi
