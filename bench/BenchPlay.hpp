// A headless play of a chart held in memory, on silent music, for the benchmarks of play: the
// app, a virtual audio device moved by its clock, the assets and scenes, and the level to load.
#pragma once

#include "chart/Chart.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/headless/VirtualAudioDevice.hpp"

#include <memory>
#include <string>

namespace tovi {
class LevelInfo;
}

namespace tovi::bench {

class BenchPlay {
public:
    BenchPlay(int fps, int width, int height, std::shared_ptr<const Chart> chart, double musicSeconds,
              std::string name);
    ~BenchPlay();
    BenchPlay(const BenchPlay&) = delete;
    BenchPlay& operator=(const BenchPlay&) = delete;

    HeadlessApp& app() { return app_; }
    // Loads the play scene; play starts some frames later.
    void Load();
    // Loads the play scene and runs frames until play has reached game time `time`.
    void StartAndRunUntil(double time);

private:
    HeadlessApp app_;
    VirtualAudioDevice device_;
    std::shared_ptr<const LevelInfo> level_;
};

} // namespace tovi::bench
