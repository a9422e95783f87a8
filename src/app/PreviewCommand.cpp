/*
 * Runs a level as a preview, in a window or from a script without one. Run checks the options,
 * parses the script and reads the level once before anything is started, so that mistakes end the
 * command early. A window run is then handed to RunWindowPlay; a headless one waits until the
 * level shows and carries out the steps in order on a virtual clock held back to the wall clock.
 * An accepted quit request ends the script early and still counts as success.
 */
#include "app/PreviewCommand.hpp"

#include "app/ChartState.hpp"
#include "app/ErrorOutput.hpp"
#include "app/PlayCommand.hpp"
#include "app/PlaySession.hpp"
#include "app/PreviewScript.hpp"
#include "engine/Application.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/OutputFile.hpp"
#include "engine/SceneObject.hpp"
#include "play/LevelController.hpp"
#include "play/LevelReread.hpp"
#include "play/PreviewControl.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <thread>

namespace tovi {
namespace {

// Far more than a script of steps takes.
constexpr uintmax_t kMaxScriptBytes = uintmax_t{16} << 20;
// How long a "wait": "reading" step waits for a save, seconds.
constexpr double kReadingWait = 60;

// The whole text must be one number: for "1.5x" stod stops after 3 of 4 characters and the text is
// refused. It also reads "inf" and "nan", which the finite check turns away; NaN would pass the
// comparison with 0.
double StartTime(const std::string& text) {
    size_t used = 0;
    double seconds = -1;
    try {
        seconds = std::stod(text, &used);
    } catch (const std::logic_error&) {
        // Not a number, or out of range.
    }
    if (used == 0 || used != text.size() || !std::isfinite(seconds) || seconds < 0) {
        throw UsageError("--at takes SECONDS, a game time of at least 0 seconds");
    }
    return seconds;
}

// The preview once it shows the level (started, paused or playing); nothing before.
PreviewControl* ShownPreview() {
    // A failed level also gives nothing, so the caller has to ask the session about failure itself
    // or it would wait on.
    const LevelController* controller = LevelController::instance();
    if (controller == nullptr || controller->failed() || controller->play().phase() == PlayPhase::Waiting) {
        return nullptr;
    }
    SceneObject* object = SceneObject::Find("Preview");
    return object != nullptr ? object->GetComponent<PreviewControl>() : nullptr;
}

// Frames of the virtual clock no faster than the wall clock, so that saves made while it runs
// come at the game times they would come at in a window.
class PacedFrames {
public:
    // Both clocks are read here, so the moment of construction is second 0 of the run.
    explicit PacedFrames(PlaySession& session)
        : session_(session), virtualStart_(session.app().backend().now()),
          wallStart_(std::chrono::steady_clock::now()) {}

    // Seconds of the run, on the virtual clock.
    double now() const { return session_.app().backend().now() - virtualStart_; }

    void Run() {
        session_.RunFrame();
        // The due time is reckoned from the start and not from the last frame, so errors do not
        // add up: at 0.5 s of virtual time the frame ends no earlier than 0.5 s after wallStart_.
        // After a slow frame the due time may have passed; the sleep then returns at once and the
        // run catches up.
        const auto due = wallStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(now()));
        std::this_thread::sleep_until(due);
    }

private:
    PlaySession& session_;
    double virtualStart_;
    std::chrono::steady_clock::time_point wallStart_;
};

ExitCode RunHeadlessPreview(const PlayOptions& options, const std::vector<PreviewStep>& steps,
                            std::ostream& err) {
    PlaySession session(options);
    PreviewControl* preview = nullptr;
    // The level shows once its music is read and the start's wait is over: seconds at most.
    for (long frame = 0; (preview = ShownPreview()) == nullptr; ++frame) {
        // The limit counts frames, 72000 at 120 fps. These frames are not paced, so the wait can
        // pass faster than real time.
        if (session.failed() || frame > 600L * options.fps) {
            PrintPlayFailure(session, err);
            return ExitCode::Unplayable;
        }
        session.RunFrame();
    }
    // Made only now, so that the steps' times count from the level's first showing and not from
    // its loading.
    PacedFrames frames(session);
    // How much later than written the steps run, set by the latest wait. A wait at 1.5 that ends
    // at 4.0 gives 2.5, and a step written at 2.0 then runs at 4.5. It is the whole delay, so a
    // later wait replaces it instead of adding to it.
    double shift = 0;
    for (const PreviewStep& step : steps) {
        while (frames.now() < step.at + shift) {
            frames.Run();
            if (Application::quitRequested()) {
                return ExitCode::Success;
            }
        }
        switch (step.kind) {
        case PreviewStep::Kind::Key: {
            InputFrame press;
            press.SetKey(step.key, true);
            press.SetKey(KeyCode::LeftShift, step.shift);
            // Queued before the frame that is to take it. The frame also moves the clock on, so
            // two keys written for the same time go down on successive frames.
            session.app().backend().QueueInput(press);
            frames.Run();
            break;
        }
        case PreviewStep::Kind::WaitForReading: {
            // Counted from the moment the step is reached: a save read earlier does not end the
            // wait. Frames keep running meanwhile, since the preview reads saves as it plays, and
            // the limit is taken on the wall clock.
            const int before = preview->readings();
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kReadingWait);
            while (preview->readings() == before) {
                if (std::chrono::steady_clock::now() > until) {
                    err << "toviplayer: no save of the level was read within " << kReadingWait << " s\n";
                    return ExitCode::Unplayable;
                }
                frames.Run();
            }
            shift = frames.now() - step.at;
            break;
        }
        case PreviewStep::Kind::State: {
            // Neither this nor a screenshot runs a frame, so a state and a screenshot written for
            // the same time, one after the other, show the same frame.
            LevelController& controller = *LevelController::instance();
            WriteFileWhole(step.file, FormatChartStateJson(
                                          ProbeField(controller.field(), controller.play().state().nowTime)) +
                                          "\n");
            break;
        }
        case PreviewStep::Kind::Screenshot:
            session.SaveScreenshot(step.file);
            break;
        }
        // Outside the switch, so this break leaves the loop over the steps: a key may have asked
        // to quit on its own frame.
        if (Application::quitRequested()) {
            break;
        }
    }
    return ExitCode::Success;
}

} // namespace

PreviewCommand::PreviewCommand(CLI::App& app) {
    command_ =
        app.add_subcommand("preview", "Play a level by autoplay while its chart is edited: each save is "
                                      "read again and played on from the same game time");
    // CLI11 writes the parsed values into these fields through references it keeps, so the object
    // must stay where it is until parsing is done.
    command_->add_option("LEVEL_DIR", folder_, "Level folder: a chart file, its music, an illustration")
        ->required();
    command_->add_option("--at", at_, "SECONDS of game time to begin at (default 0)");
    command_->add_flag("--paused", paused_, "Begin paused there");
    command_->add_flag("--headless", headless_, "No window: run the script's steps on a virtual clock");
    command_->add_option("--script", script_,
                         "JSON script of keys, waits for a save, states and screenshots (headless; see the "
                         "README)");
    command_->add_option("--fps", fps_, "Frames per second (headless; default 120)");
    command_->add_option("--data-dir", dataDir_, "Folder of settings and best scores");
    command_->add_flag("--software", software_, "Draw the window with the software renderer");
    command_->add_flag("--fullscreen", fullscreen_, "Start the window fullscreen (F11 toggles)");
}

bool PreviewCommand::Parsed() const {
    return command_->parsed();
}

ExitCode PreviewCommand::Run(std::ostream&, std::ostream& err) const {
    PlayOptions options;
    options.levelFolder = folder_;
    options.preview = true;
    options.startAt = StartTime(at_);
    options.startPaused = paused_;
    options.headless = headless_;
    options.fps = fps_;
    options.dataDir = dataDir_;
    options.software = software_;
    options.fullscreen = fullscreen_;
    // The two options need each other: a headless run has no other source of keys, and a window
    // takes its keys from the player.
    if (headless_ && !script_) {
        throw UsageError(
            "--headless needs --script FILE: the keys, waits, states and screenshots of the run");
    }
    if (!headless_ && script_) {
        throw UsageError("--script needs --headless");
    }
    if (fps_ <= 0 || fps_ > 10000) {
        throw UsageError("--fps must be between 1 and 10000");
    }
    CheckLevelChoice(options);
    std::vector<PreviewStep> steps;
    if (script_) {
        try {
            steps = ParsePreviewScript(ReadAllText(*script_, {kMaxScriptBytes, "a preview script"}));
        } catch (const Error& e) {
            // Reading and parsing errors alike get the script's path in front, as their own text
            // does not have to name the file.
            throw FileError(*script_ + ": " + e.what(), e.Detail());
        }
    }
    // A level that cannot be read to begin with has no chart to play on: said where, and left.
    LevelInfo first;
    // The path is made absolute and tidied by its text alone: "a/../b" under "/home" becomes
    // "/home/b".
    first.ResourcesPath = std::filesystem::absolute(folder_).lexically_normal().string();
    // A trial reading: only its problem is used, and the play loads the level for itself
    // afterwards.
    const LevelReread read = ReadLevelAgain(first);
    if (read.problem) {
        PrintError(err, folder_ + ": " + DescribeReadProblem(*read.problem), "");
        return ExitCode::Unplayable;
    }
    if (!headless_) {
        return RunWindowPlay(options, err);
    }
    return RunHeadlessPreview(options, steps, err);
}

} // namespace tovi
