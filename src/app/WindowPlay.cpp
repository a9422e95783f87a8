// `toviplayer play` in a window: the SDL backend and audio device, the short messages on screen,
// and the menu to come back to.
#include "app/AppAssets.hpp"
#include "app/DebugOverlay.hpp"
#include "app/ErrorOutput.hpp"
#include "app/PlayCommand.hpp"
#include "app/PlaySettings.hpp"
#include "app/Replay.hpp"
#include "app/Scenes.hpp"
#include "effects/MyDebugger.hpp"
#include "engine/Log.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioOutput.hpp"
#include "engine/sdl/SdlApp.hpp"
#include "engine/sdl/SdlAudioDevice.hpp"
#include "engine/sdl/SdlError.hpp"
#include "framework/Singleton.hpp"
#include "play/RunSettings.hpp"
#include "util/SettingTable.hpp"
#include "util/ShortMessage.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

namespace tovi {
namespace {

// A preview beside an editor is found by its level's name.
std::string WindowTitle(const PlayOptions& options) {
    if (!options.preview || !options.levelFolder) {
        return "ToviPlayer";
    }
    // Made absolute first so that a relative path such as "." still yields a name. In /songs/Foo,
    // "." normalises to /songs/Foo/, whose filename is empty because of the trailing slash; the
    // parent path drops that slash and the title becomes "ToviPlayer - Foo". The work is on the
    // path's text, so symbolic links are not resolved.
    std::filesystem::path folder = std::filesystem::absolute(*options.levelFolder).lexically_normal();
    if (folder.filename().empty()) {
        folder = folder.parent_path();
    }
    return "ToviPlayer - " + folder.filename().string();
}

} // namespace

// Options and the replay are dealt with before settings are applied or a window opened, so a usage
// error raised here leaves nothing to undo. From ApplyPlaySettings on, both returns go through
// EndPlaySettings.
ExitCode RunWindowPlay(const PlayOptions& options, std::ostream& err) {
    if (options.touches || options.wavOut || !options.screenshots.empty() || options.resultScreenshot) {
        throw UsageError("--touches, --wav-out and the screenshots need --headless");
    }
    // Naming no level is valid here, so the check is skipped then.
    if (options.levelFolder || options.builtin) {
        CheckLevelChoice(options);
    }
    std::optional<Replay> replay;
    if (options.replay) {
        replay = ReadReplay(*options.replay);
    }
    ApplyPlaySettings(options);

    // Declared outside the try so the window outlives it. Opening the audio device stays outside
    // too, so an SdlError from there is not reported as a missing display.
    std::unique_ptr<SdlApp> app;
    try {
        SdlWindowOptions window;
        window.title = WindowTitle(options);
        window.software = options.software;
        window.fullscreen = options.fullscreen;
        // A stored rate that does not parse falls back to the default FrameRate.
        window.frameRate = ParseFrameRate(ReadSetting(&SettingsSnapshot::frameRate)).value_or(FrameRate{});
        app = std::make_unique<SdlApp>(window);
    } catch (const SdlError& e) {
        // A command that works without a display: the same level, played on a virtual clock.
        const std::string level =
            options.levelFolder ? ShellWord(*options.levelFolder) : std::string("--builtin");
        err << "toviplayer: no window can be opened here (" << e.what() << "); `toviplayer play " << level
            << " --headless --autoplay` plays " << (options.levelFolder ? "the level" : "the built-in level")
            << " on a virtual clock and prints the result\n";
        // This return skips the teardown at the end of the function, so the settings are ended
        // here.
        EndPlaySettings();
        return ExitCode::NoDisplay;
    }
    std::unique_ptr<AudioOutput> audio = OpenAudioOutput(RunSettings::ForPlay().dspBuffer);
    SdlBackend* backend = &app->backend();
    // The hook being replaced is kept, to be put back on the way out.
    Utils::ShortMessageHook previous =
        Utils::SetShortMessageHook([backend](const Utils::ShortMessage& message) {
            backend->ShowMessage(std::string(message.text), message.kind == Utils::MessageKind::Problem
                                                                ? MessageTime::UntilRead
                                                                : MessageTime::Brief);
        });

    AppAssets::Load();
    RegisterScenes();
    LaunchRequest launch = LaunchRequestFor(options);
    // The practice recorded in the replay replaces the one from the options, so the recorded
    // touches meet the play they were made in.
    if (replay) {
        // The replay's fingers play that one play; the watcher's own touches only reach the menus
        // and panels, and every later play of the run is the player's own.
        launch.practice = replay->header.practice;
        launch.replay = replay->header;
        launch.script = std::make_shared<const std::vector<PlayInputEvent>>(replay->script.playEvents());
    }
    SetLaunchRequest(std::move(launch));
    AddDebugOverlay(MyDebugger::kDebugBuild || options.debugOverlay);
    // The scene is asked for by name, so this follows RegisterScenes; the launch request is
    // already set by then.
    SceneManager::LoadSceneAsync("Menu");
    const auto started = std::chrono::steady_clock::now();
    // The frame counter is read before and after Run, and the difference is what counts: 7200
    // frames in 60 s print as 120 per second.
    const long framesBefore = Time::frameCount();
    app->Run();
    if (options.frameRate) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const long frames = Time::frameCount() - framesBefore;
        err << "frames: " << frames << " in " << seconds << " s, " << (seconds > 0 ? frames / seconds : 0)
            << " per second, renderer " << app->backend().rendererName() << '\n';
    }

    // Reset by hand because locals would otherwise live until the return, after
    // ResetAllSingletons. The renderer's name above has to be read before this.
    app.reset();
    audio.reset();
    Log::SetLowestLevel(LogLevel::Debug);
    Utils::SetShortMessageHook(std::move(previous));
    EndPlaySettings();
    ResetAllSingletons();
    return ExitCode::Success;
}

} // namespace tovi
