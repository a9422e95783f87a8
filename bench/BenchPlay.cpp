/*
 * Runs the real play scene without a window. The constructor sets up audio, assets, scenes and the
 * level, Load asks for the play scene with that level, and StartAndRunUntil steps the engine a
 * frame at a time.
 */
#include "BenchPlay.hpp"

#include "app/AppAssets.hpp"
#include "app/Scenes.hpp"
#include "engine/SceneManager.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioClipRequest.hpp"
#include "play/LevelController.hpp"
#include "play/LevelInfo.hpp"
#include "play/PauseGame.hpp"

#include <utility>
#include <vector>

namespace tovi::bench {

BenchPlay::BenchPlay(int fps, int width, int height, std::shared_ptr<const Chart> chart, double musicSeconds,
                     std::string name)
    : app_(fps, width, height), device_(256) {
    // Pending clip requests are waited for before the device moves to the new time.
    app_.backend().AddClockListener([this](double now) {
        AudioClipRequest::WaitForAll();
        device_.AdvanceTo(now);
    });
    AppAssets::Load();
    RegisterScenes();
    auto info = std::make_shared<LevelInfo>();
    info->Chart = std::move(chart);
    // Two channels at 48000 Hz: 32 seconds of music make 3,072,000 zero samples.
    info->music = AudioClip::Create(
        "silence", std::vector<float>(static_cast<size_t>(48000 * musicSeconds) * 2, 0.0f), 2, 48000);
    info->musicName = std::move(name);
    level_ = std::move(info);
}

BenchPlay::~BenchPlay() = default;

void BenchPlay::Load() {
    StartPlayScene(StoredPlayRequest(level_));
}

void BenchPlay::StartAndRunUntil(double time) {
    Load();
    // `time` must be one that play reaches, since nothing else ends the loop.
    while (!(PauseGame::IsStart && LevelController::nowTime >= time)) {
        app_.engine().RunFrame();
    }
}

} // namespace tovi::bench
