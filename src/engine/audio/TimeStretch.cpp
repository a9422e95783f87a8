/*
 * Plays a clip at another tempo through SoundTouch and finds by experiment how far the stage's
 * output lags its input. OutputDelay measures a tempo and rate once on a synthetic sound and keeps
 * the answer, which the caller hands to Start to shift the reading point. Mix then pulls: it calls
 * Feed until the stage holds enough frames, adds them to the output and moves position_ on. Start
 * has to come before Mix, because it sets the tempo, position and reading point that Mix and Feed
 * carry forward.
 */
#include "engine/audio/TimeStretch.hpp"

#include <SoundTouch.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <vector>

namespace tovi {
namespace {

// The playing stage and the measured one are both made here, so a delay is measured on the same
// kind of stage that plays.
std::unique_ptr<soundtouch::SoundTouch> MakeStage(int sampleRate, double tempo) {
    auto touch = std::make_unique<soundtouch::SoundTouch>();
    touch->setSampleRate(static_cast<unsigned>(sampleRate));
    touch->setChannels(2);
    touch->setTempo(tempo);
    return touch;
}

// The test sound's loudness at frame i: slow swells a stage keeps in place, whatever it does
// with the waveform under them.
double Swell(int64_t i, int sampleRate) {
    const double t = static_cast<double>(i) / sampleRate;
    // The sum stays between 0.05 and 0.95, so the tone never falls silent. Together the 0.7 and
    // 1.9 Hz swells repeat only after 10 s, longer than the 8 s test sound.
    return 0.5 + 0.25 * std::sin(2 * std::numbers::pi * 0.7 * t) +
           0.2 * std::sin(2 * std::numbers::pi * 1.9 * t + 1);
}

// Stretches a 440 Hz tone under the swells and finds the shift of the output's loudness that
// fits the input's best.
double MeasureDelay(double tempo, int sampleRate) {
    const int64_t inputFrames = static_cast<int64_t>(sampleRate) * 8;
    std::vector<float> input(static_cast<size_t>(inputFrames) * 2);
    for (int64_t i = 0; i < inputFrames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const auto value =
            static_cast<float>(Swell(i, sampleRate) * std::sin(2 * std::numbers::pi * 440 * t) * 0.5);
        input[static_cast<size_t>(i) * 2] = value;
        input[static_cast<size_t>(i) * 2 + 1] = value;
    }
    auto touch = MakeStage(sampleRate, tempo);
    std::vector<float> output;
    output.reserve(static_cast<size_t>(static_cast<double>(inputFrames) / tempo) * 2 + 8192);
    std::array<float, 1024> received{};
    for (int64_t i = 0; i < inputFrames; i += 256) {
        touch->putSamples(&input[static_cast<size_t>(i) * 2], 256);
        unsigned got = 0;
        while ((got = touch->receiveSamples(received.data(), 512)) > 0) {
            output.insert(output.end(), received.begin(), received.begin() + got * 2);
        }
    }
    const auto outputFrames = static_cast<int64_t>(output.size() / 2);
    // Loudness of the output every 48th frame, over 10 ms.
    const int hop = sampleRate / 1000;
    const int half = sampleRate / 200;
    std::vector<double> loudness(static_cast<size_t>(outputFrames / hop));
    for (size_t w = 0; w < loudness.size(); ++w) {
        const int64_t centre = static_cast<int64_t>(w) * hop;
        double sum = 0;
        for (int64_t k = std::max<int64_t>(0, centre - half); k < std::min(outputFrames, centre + half);
             ++k) {
            sum +=
                static_cast<double>(output[static_cast<size_t>(k) * 2]) * output[static_cast<size_t>(k) * 2];
        }
        // A sine's RMS is its peak over the root of 2, and the tone was halved, so this returns to
        // Swell's scale: a swell of 0.5 gives a peak of 0.25, an RMS of 0.177, and 0.5 again here.
        loudness[w] = std::sqrt(sum / (2 * half)) * std::numbers::sqrt2 / 0.5;
    }
    // Output frame j plays input (j - delay) × tempo: try delays a frame apart near the best of a
    // coarse search.
    auto misfit = [&](int64_t delay) {
        double error = 0;
        int count = 0;
        for (size_t w = static_cast<size_t>(sampleRate / hop);
             w + static_cast<size_t>(sampleRate / hop) < loudness.size(); w += 10) {
            const double at = (static_cast<double>(w) * hop - static_cast<double>(delay)) * tempo;
            if (at < 0 || at >= static_cast<double>(inputFrames)) {
                continue;
            }
            const double e = loudness[w] - Swell(static_cast<int64_t>(at), sampleRate);
            error += e * e;
            ++count;
        }
        // The mean, not the sum, since the number of points that land inside the input changes
        // with the delay. A delay with no points can't win.
        return count > 0 ? error / count : 1e300;
    };
    // Searches a quarter of a second either way in steps of 16 frames, then single frames around
    // the winner: at 48000 Hz, 1501 tries and then 33 instead of 24001.
    const int64_t reach = sampleRate / 4;
    int64_t best = 0;
    for (int64_t delay = -reach; delay <= reach; delay += 16) {
        if (misfit(delay) < misfit(best)) {
            best = delay;
        }
    }
    const int64_t coarse = best;
    for (int64_t delay = coarse - 16; delay <= coarse + 16; ++delay) {
        if (misfit(delay) < misfit(best)) {
            best = delay;
        }
    }
    return static_cast<double>(best);
}

} // namespace

TimeStretch::TimeStretch(int sampleRate) : touch_(MakeStage(sampleRate, 1.0)), sampleRate_(sampleRate) {
    // Runs the stage at both ends of the tempo range, so that its buffers have grown to what
    // playing needs before the device side uses it.
    std::array<float, kChunk * 2> silence{};
    for (const double tempo : {kMinTempo, kMaxTempo}) {
        touch_->setTempo(tempo);
        for (int i = 0; i < 64; ++i) {
            touch_->putSamples(silence.data(), kChunk);
            while (touch_->receiveSamples(output_.data(), kChunk) > 0) {
            }
        }
        touch_->clear();
    }
}

// Defined here because unique_ptr needs the complete SoundTouch type to delete it, and the header
// only declares it.
TimeStretch::~TimeStretch() = default;

// `delay` counts output frames, so it is scaled by tempo to become clip frames: position 48000,
// tempo 2 and delay 100 start the reading at 48200. It must be measured at the clip's own rate,
// which the stage takes on here.
void TimeStretch::Start(const AudioClip& clip, double position, double tempo, double delay) {
    touch_->clear();
    if (clip.SampleRate() != sampleRate_) {
        sampleRate_ = clip.SampleRate();
        touch_->setSampleRate(static_cast<unsigned>(sampleRate_));
    }
    touch_->setTempo(tempo);
    tempo_ = tempo;
    position_ = position;
    // Reading starts where the stage's output would be behind (or ahead of) the place asked for.
    readFrame_ = static_cast<int64_t>(std::llround(position + delay * tempo));
}

void TimeStretch::Feed(const AudioClip& clip) {
    const float* samples = clip.Samples().data();
    const int64_t total = clip.Frames();
    const bool stereo = clip.Channels() == 2;
    // Frames outside the clip go in as silence. Past the end this pushes out the sound the stage
    // still holds, so Mix's wait for enough frames can finish.
    for (int k = 0; k < kChunk; ++k) {
        const int64_t frame = readFrame_ + k;
        float left = 0.0f;
        float right = 0.0f;
        if (frame >= 0 && frame < total) {
            left = stereo ? samples[frame * 2] : samples[frame];
            right = stereo ? samples[frame * 2 + 1] : left;
        }
        input_[static_cast<size_t>(k) * 2] = left;
        input_[static_cast<size_t>(k) * 2 + 1] = right;
    }
    readFrame_ += kChunk;
    touch_->putSamples(input_.data(), kChunk);
}

bool TimeStretch::Mix(const AudioClip& clip, float volume, float* out, int frames) {
    const auto total = static_cast<double>(clip.Frames());
    int done = 0;
    while (done < frames) {
        if (position_ >= total) {
            return true;
        }
        // Frames left before the clip's end, at least one.
        const auto left = static_cast<int>(std::min<double>(std::ceil((total - position_) / tempo_), kChunk));
        // With 100 clip frames left at tempo 1.5, left is 67: the last output frame starts inside
        // the clip, and position_ then passes the end by half a frame, which ends the mix.
        const int want = std::min({frames - done, kChunk, std::max(left, 1)});
        while (touch_->numSamples() < static_cast<unsigned>(want)) {
            Feed(clip);
        }
        const auto got =
            static_cast<int>(touch_->receiveSamples(output_.data(), static_cast<unsigned>(want)));
        for (int k = 0; k < got * 2; ++k) {
            out[static_cast<ptrdiff_t>(done) * 2 + k] += output_[static_cast<size_t>(k)] * volume;
        }
        done += got;
        position_ += got * tempo_;
    }
    return position_ >= total;
}

double TimeStretch::OutputDelay(double tempo, int sampleRate) {
    static std::mutex guard;
    static std::map<std::pair<long, int>, double> measured;
    const std::pair<long, int> key{std::lround(tempo * 10000), sampleRate};
    // Held through the measurement too, so a second caller waits for the result instead of
    // measuring again. Both the wait and the measuring are too slow for the device side.
    const std::lock_guard lock(guard);
    const auto found = measured.find(key);
    if (found != measured.end()) {
        return found->second;
    }
    const double delay = MeasureDelay(tempo, sampleRate);
    measured.emplace(key, delay);
    return delay;
}

} // namespace tovi
