// The settings panel's measuring tap test: sixteen beats half a second apart on the DSP clock;
// each tap is compared with the nearest beat, so the output's latency counts as the player hears
// it. The mean lateness gives the music offset that puts notes where these taps land.
#pragma once

#include <string>
#include <vector>

namespace tovi {

class TapTest {
public:
    static constexpr int kBeats = 16;
    static constexpr double kInterval = 0.5;

    // The first beat sounds at this DSP time.
    void Begin(double firstBeat);
    bool running() const { return running_; }
    // The DSP time of beat i (0 ... kBeats - 1).
    double BeatTime(int beat) const { return firstBeat_ + beat * kInterval; }
    // A tap heard at this DSP time; one more than half an interval from every beat is ignored.
    void Tap(double time);
    // Ends the test once every beat has passed (or all taps are in); true when it just ended.
    bool Finish(double now);

    int taps() const { return static_cast<int>(offsets_.size()); }
    // Seconds after the beat, on average, and the standard deviation.
    double mean() const;
    double spread() const;
    // The "MusicOffset" that makes these taps hit: game time runs ahead of the music by the
    // offset, so taps late by d want an offset of -d.
    float SuggestedOffset() const { return static_cast<float>(-mean()); }

    // The result in the menus' language: the taps, how early or late they were on average (by
    // the sign of the mean), their spread and the offset that cancels them.
    std::string ResultText() const;

private:
    double firstBeat_{0};
    bool running_{false};
    std::vector<double> offsets_;
};

} // namespace tovi
