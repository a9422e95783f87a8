// One headless play, from the menu to the result screen, on a virtual clock with a virtual audio
// device: what `toviplayer play --headless` runs, and what tests drive frame by frame.
#pragma once

#include "app/PlayCommand.hpp"
#include "app/PlayResult.hpp"
#include "app/Replay.hpp"
#include "app/TouchScript.hpp"
#include "engine/Log.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/headless/VirtualAudioDevice.hpp"
#include "util/ShortMessage.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace tovi {
class OverUI;
class ScreenshotRenderer;
} // namespace tovi
#include <string>
#include <utility>
#include <vector>

namespace tovi {

class PlaySession {
public:
    // Opens the settings store (in options.dataDir when given), applies --autoplay / --hyper for
    // this run (or a replay's settings and frame rate), makes the engine and the audio device, and
    // asks the menu for the level. Raises Error for a touch script or replay that cannot be read.
    explicit PlaySession(const PlayOptions& options);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    void RunFrame();
    void RunFrames(long count) {
        for (long i = 0; i < count; ++i) {
            RunFrame();
        }
    }
    // Frames until the result screen opens or the level goes back to the menu; false when the
    // frame budget ran out first.
    bool RunToEnd();

    bool finished() const;
    // The level went back to the menu before a result.
    bool failed() const;
    // The short messages shown so far.
    const std::vector<std::string>& messages() const { return messages_; }
    // Whether the message only repeats an error line the log has had (and the console printed),
    // adding where it happened.
    bool RepeatsLoggedError(std::string_view message) const;
    PlayResult Result() const;
    // The result screen once it has opened, with the finished play it shows.
    const OverUI* resultScreen() const;

    // The screenshots asked for by game time that no frame reached (the play ended first), in
    // time order, and the game time the play got to.
    std::vector<std::pair<double, std::string>> missedScreenshots() const {
        return {options_.screenshots.begin() + static_cast<std::ptrdiff_t>(nextScreenshot_),
                options_.screenshots.end()};
    }
    double lastGameTime() const;

    // Draws the screen now into a picture of the options' screenshot size.
    void SaveScreenshot(const std::string& file);

    // The header of the replay being played back, if one is.
    const std::optional<ReplayHeader>& replayHeader() const { return replayHeader_; }

    HeadlessApp& app() { return *app_; }
    VirtualAudioDevice& device() { return *device_; }
    long frames() const { return frames_; }
    int frameRate() const { return options_.fps; }

private:
    PlayOptions options_;
    std::optional<ReplayHeader> replayHeader_;
    std::vector<std::string> messages_;
    std::vector<std::string> loggedErrors_;
    std::unique_ptr<LogSubscription> errorLog_;
    Utils::ShortMessageHook previousHook_;
    std::unique_ptr<HeadlessApp> app_;
    std::unique_ptr<VirtualAudioDevice> device_;
    int returnsBefore_{0};
    long frames_{0};
    std::unique_ptr<ScreenshotRenderer> screenshots_;
    size_t nextScreenshot_{0};
    long resultFrame_{-1};
    bool resultShot_{false};
};

} // namespace tovi
