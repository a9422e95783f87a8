// `toviplayer play` in a window: the SDL backend and audio device, the short messages on screen,
// and the menu to come back to.
#include "app/AppAssets.hpp"
#include "app/DebugOverlay.hpp"
#include "app/PlayCommand.hpp"
#include "app/PlaySettings.hpp"
#include "app/Replay.hpp"
#include "app/ReplayPlayback.hpp"
#include "app/Scenes.hpp"
#include "app/ScriptedInput.hpp"
#include "effects/MyDebugger.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioOutput.hpp"
#include "engine/sdl/SdlApp.hpp"
#include "engine/sdl/SdlAudioDevice.hpp"
#include "engine/sdl/SdlError.hpp"
#include "framework/Singleton.hpp"
#include "play/LevelInfo.hpp"
#include "play/RunSettings.hpp"
#include "util/ShortMessage.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>

namespace tovi {

ExitCode RunWindowPlay(const PlayOptions& options, std::ostream& err) {
    if (options.touches || options.wavOut || !options.screenshots.empty() || options.resultScreenshot) {
        throw UsageError("--touches, --wav-out and the screenshots need --headless");
    }
    if (options.levelFolder || options.builtin) {
        CheckLevelChoice(options);
    }
    std::optional<Replay> replay;
    if (options.replay) {
        replay = ReadReplay(*options.replay);
    }
    ApplyPlaySettings(options);
    if (replay) {
        ApplyReplaySettings(replay->header);
    }

    std::unique_ptr<SdlApp> app;
    try {
        SdlWindowOptions window;
        window.title = "ToviPlayer";
        window.software = options.software;
        window.fullscreen = options.fullscreen;
        app = std::make_unique<SdlApp>(window);
    } catch (const SdlError& e) {
        err << "toviplayer: no window can be opened here (" << e.what()
            << "); add --headless to play on a virtual clock and print the result\n";
        EndPlaySettings();
        EndReplayPlayback();
        return ExitCode::NoDisplay;
    }
    std::unique_ptr<AudioOutput> audio = OpenAudioOutput(RunSettings::ForPlay().dspBuffer);
    SdlBackend* backend = &app->backend();
    if (replay) {
        TouchScript* script = &replay->script;
        backend->SetInputFilter([script](InputFrame& input) {
            // The replay's fingers play; the watcher's own touches only reach the menus and panels.
            if (PlayIsRunning()) {
                input.touchCount = 0;
                AddScriptedInput(*script, input);
            }
        });
    }
    Utils::ShortMessageHook previous = Utils::SetShortMessageHook(
        [backend](std::string_view message) { backend->ShowMessage(std::string(message)); });

    AppAssets::Load();
    RegisterScenes();
    PlayOptions launch = options;
    if (replay) {
        launch.practice = replay->header.practice;
    }
    SetLaunchRequest(LaunchRequestFor(launch));
    AddDebugOverlay(MyDebugger::kDebugBuild || options.debugOverlay);
    SceneManager::LoadSceneAsync("Menu");
    const auto started = std::chrono::steady_clock::now();
    const long framesBefore = Time::frameCount();
    app->Run();
    if (options.frameRate) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const long frames = Time::frameCount() - framesBefore;
        err << "frames: " << frames << " in " << seconds << " s, " << (seconds > 0 ? frames / seconds : 0)
            << " per second, renderer " << app->backend().rendererName() << '\n';
    }

    app.reset();
    audio.reset();
    Log::SetLowestLevel(LogLevel::Debug);
    Utils::SetShortMessageHook(std::move(previous));
    EndPlaySettings();
    EndReplayPlayback();
    ResetAllSingletons();
    LevelInfo::currentInfo.reset();
    return ExitCode::Success;
}

} // namespace tovi
