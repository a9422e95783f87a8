#include "app/PlaySession.hpp"

#include "app/AppAssets.hpp"
#include "app/DebugOverlay.hpp"
#include "app/PlaySettings.hpp"
#include "app/ReplayStore.hpp"
#include "app/Scenes.hpp"
#include "engine/Camera.hpp"
#include "engine/Files.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/audio/AudioClipRequest.hpp"
#include "engine/audio/AudioSettings.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "framework/Singleton.hpp"
#include "play/LevelController.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"
#include "play/RunSettings.hpp"
#include "ui/FolderPickers.hpp"

#include <algorithm>
#include <limits>

namespace tovi {
namespace {

// Far more than hours of touches take.
constexpr uintmax_t kMaxTouchScriptBytes = uintmax_t{256} << 20;

} // namespace

PlaySession::PlaySession(const PlayOptions& options) : options_(options) {
    LaunchRequest launch = LaunchRequestFor(options_);
    if (options_.touches) {
        const TouchScript script =
            TouchScript::Parse(ReadAllText(*options_.touches, {kMaxTouchScriptBytes, "a touch script"}));
        launch.script = std::make_shared<const std::vector<PlayInputEvent>>(script.playEvents());
    }
    if (options_.replay) {
        Replay replay = ReadReplay(*options_.replay);
        launch.script = std::make_shared<const std::vector<PlayInputEvent>>(replay.script.playEvents());
        replayHeader_ = std::move(replay.header);
        if (!options_.fpsGiven) {
            options_.fps = replayHeader_->fps;
        }
        launch.practice = replayHeader_->practice;
        launch.replay = replayHeader_;
    }
    launch.frameRate = options_.fps;
    ApplyPlaySettings(options_);
    previousHook_ =
        Utils::SetShortMessageHook([this](std::string_view message) { messages_.emplace_back(message); });
    errorLog_ = std::make_unique<LogSubscription>([this](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) {
            loggedErrors_.emplace_back(line);
        }
    });

    // The virtual screen has the pictures' size, so what fits itself to the screen does so for them.
    app_ = std::make_unique<HeadlessApp>(options_.fps, options_.screenshotWidth, options_.screenshotHeight);
    device_ = std::make_unique<VirtualAudioDevice>(RunSettings::ForPlay().dspBuffer);
    if (options_.wavOut) {
        device_->RecordTo(*options_.wavOut);
    }
    VirtualAudioDevice* device = device_.get();
    app_->backend().AddClockListener([device](double now) {
        // A clip load always finishes by the next frame, so runs do not depend on the machine.
        AudioClipRequest::WaitForAll();
        device->AdvanceTo(now);
    });

    AppAssets::Load();
    // No desktop to show a dialog on: imports use the program's own folder browser.
    AllowDesktopFolderPickers(false);
    RegisterScenes();
    SetLaunchRequest(std::move(launch));
    returnsBefore_ = MenuReturns();
    std::sort(options_.screenshots.begin(), options_.screenshots.end());
    // Headless pictures do not depend on the build: only --debug-overlay shows the overlay.
    if (options_.debugOverlay) {
        AddDebugOverlay(true);
    }
    SceneManager::LoadSceneAsync("Menu");
}

PlaySession::~PlaySession() {
    try {
        device_->StopRecording();
    } catch (const Error& e) {
        Log::Error(e.what());
    }
    screenshots_.reset();
    app_.reset();
    device_.reset();
    Log::SetLowestLevel(LogLevel::Debug);
    EndPlaySettings();
    Utils::SetShortMessageHook(std::move(previousHook_));
    ResetAllSingletons();
    AllowDesktopFolderPickers(true);
}

bool PlaySession::RepeatsLoggedError(std::string_view message) const {
    return std::any_of(loggedErrors_.begin(), loggedErrors_.end(),
                       [message](const std::string& error) { return message.starts_with(error); });
}

void PlaySession::SaveScreenshot(const std::string& file) {
    if (!screenshots_) {
        screenshots_ =
            std::make_unique<ScreenshotRenderer>(options_.screenshotWidth, options_.screenshotHeight);
    }
    screenshots_->Render(app_->engine());
    screenshots_->SavePng(file);
}

void PlaySession::RunFrame() {
    app_->engine().RunFrame();
    ++frames_;
    while (nextScreenshot_ < options_.screenshots.size() && PauseGame::IsStart &&
           LevelController::nowTime >= options_.screenshots[nextScreenshot_].first) {
        SaveScreenshot(options_.screenshots[nextScreenshot_++].second);
    }
    if (options_.resultScreenshot && !resultShot_ && finished()) {
        // The result screen's own fades take their time; the picture waits for them.
        if (resultFrame_ < 0) {
            resultFrame_ = frames_;
        } else if (frames_ - resultFrame_ >= static_cast<long>(options_.fps) * 2) {
            SaveScreenshot(*options_.resultScreenshot);
            resultShot_ = true;
        }
    }
}

double PlaySession::lastGameTime() const {
    return LevelController::nowTime;
}

const OverUI* PlaySession::resultScreen() const {
    const Scene* scene = SceneManager::GetSceneByName("OverMenu");
    if (scene == nullptr) {
        return nullptr;
    }
    for (const SceneObject* root : scene->rootObjects()) {
        if (const OverUI* over = root->GetComponentInChildren<OverUI>(true);
            over != nullptr && over->shown()) {
            return over;
        }
    }
    return nullptr;
}

bool PlaySession::finished() const {
    return resultScreen() != nullptr;
}

PlayResult PlaySession::Result() const {
    const OverUI* over = resultScreen();
    if (over == nullptr) {
        return {};
    }
    PlayResult result = CollectPlayResult(over->finished);
    result.bestNotStored = over->bestNotStored();
    result.playNotKept = over->playNotKept();
    return result;
}

bool PlaySession::failed() const {
    return !finished() && MenuReturns() != returnsBefore_;
}

bool PlaySession::RunToEnd() {
    while (!(finished() && (!options_.resultScreenshot || resultShot_)) && !failed()) {
        RunFrame();
        // However long the music, a run ends: ten minutes past the music's end at the latest.
        const LevelController* controller = LevelController::instance();
        const double length = controller != nullptr ? controller->musicLength : 0;
        if (frames_ > static_cast<long>((std::max(length, 600.0) + 600) * options_.fps)) {
            return false;
        }
    }
    if (options_.wavOut) {
        // The capture holds every sound that was started to its end (the result sound plays on
        // after the screen opens); a minute at most, for a sound that never ends.
        const long last = frames_ + 60L * options_.fps;
        while (device_->GetMixer().Sounding() && frames_ < last) {
            RunFrame();
        }
    }
    return true;
}

} // namespace tovi
