/*
 * Carries out the play command and turns what happened into printed text and an exit code. RunPlay
 * checks the options, hands a windowed play to RunWindowPlay, and otherwise builds a PlaySession,
 * runs it to its end and reads the outcome from it. Results go to `out`; notices, warnings and
 * failures go to `err`, so JSON output stays parseable. Bad options and unreadable input leave as
 * exceptions, while a level that did not play through returns Unplayable.
 */
#include "app/PlayCommand.hpp"

#include "app/PlaySession.hpp"
#include "app/PlaySettings.hpp"
#include "app/Scenes.hpp"
#include "engine/Error.hpp"
#include "engine/NumberFormat.hpp"
#include "play/LevelInfo.hpp"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace tovi {

void PrintPlayFailure(const PlaySession& session, std::ostream& err) {
    for (const std::string& message : session.messages()) {
        // A skipped message still counts as told below, because the console has already printed
        // its text as a log error.
        if (!session.RepeatsLoggedError(message)) {
            err << "toviplayer: " << message << '\n';
        }
    }
    // This shared pointer keeps the level info alive while the raw pointers below look into it.
    const std::shared_ptr<const LevelInfo> launched = LaunchedLevel();
    const LevelInfo* info = launched.get();
    const LevelInfo::LoadFailure* failure =
        info != nullptr && info->loadFailure ? &*info->loadFailure : nullptr;
    // Only the last message is compared with the cause. If another message followed it, the cause
    // is printed again in the closing line.
    const bool told =
        failure != nullptr && !session.messages().empty() && session.messages().back() == failure->cause;
    if (!told) {
        err << "toviplayer: the level could not be played"
            << (failure != nullptr ? ": " + failure->cause : std::string()) << '\n';
    }
    if (failure != nullptr && !failure->detail.empty()) {
        err << "  " << failure->detail << '\n';
    }
}

void CheckLevelChoice(const PlayOptions& options) {
    // Equal values mean both were given (true, true) or neither was (false, false); both cases are
    // refused.
    if (options.builtin == options.levelFolder.has_value()) {
        throw UsageError("give a level folder or --builtin");
    }
    if (options.levelFolder) {
        // With an error code the check reports trouble here instead of throwing its own filesystem
        // exception. A plain file gives no error and falls through to the "no such level folder"
        // case.
        std::error_code ec;
        const bool folder = std::filesystem::is_directory(*options.levelFolder, ec);
        // A link that leads in a loop, or a folder on the way that may not be searched.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
            throw FileError("cannot open " + *options.levelFolder + ": " + ec.message());
        }
        if (!folder) {
            throw FileError(*options.levelFolder + ": no such level folder");
        }
    }
}

ExitCode RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
    err << PlaySettingsNotice(options);
    // Tested before the headless branch, so it holds for windowed replays too.
    if (options.replay &&
        (options.touches || options.autoplay || options.keyboard || options.hyper || options.practice)) {
        throw UsageError("--replay plays the replay's own touches and settings: it does not go with "
                         "--touches, --autoplay, --keyboard, --hyper or a practice's options");
    }
    if (!options.headless) {
        return RunWindowPlay(options, err);
    }
    CheckLevelChoice(options);
    if (options.fps <= 0 || options.fps > 10000) {
        throw UsageError("--fps must be between 1 and 10000");
    }
    std::unique_ptr<PlaySession> session;
    try {
        // Only construction is inside the try block; errors raised while the level runs pass
        // through unchanged.
        session = std::make_unique<PlaySession>(options);
    } catch (const Error& e) {
        // Named once: a message that names the script already needs no name before it.
        const bool named =
            !options.touches || std::string_view(e.what()).find(*options.touches) != std::string_view::npos;
        // The script's name is read only when `named` is false, which implies that `touches` has a
        // value.
        throw FileError((named ? std::string() : *options.touches + ": ") + e.what(), e.Detail());
    }
    // True covers a return to the menu as well as a result, so failed() is still asked below.
    // False means the frame budget ran out.
    const bool ended = session->RunToEnd();
    // The capture is put in place whatever the outcome, and a failure to do so is the run's.
    session->device().StopRecording();
    if (!ended) {
        err << "toviplayer: the level did not reach its result screen\n";
        return ExitCode::Unplayable;
    }
    if (session->failed()) {
        PrintPlayFailure(*session, err);
        return ExitCode::Unplayable;
    }
    const PlayResult result = session->Result();
    out << (options.json ? FormatPlayResultJson(result) + "\n" : FormatPlayResultText(result));
    if (const auto& header = session->replayHeader()) {
        if (const std::string differs = CompareReplayResult(header->result, result); !differs.empty()) {
            // The session takes the replay's own rate unless --fps was given, so the rates differ
            // only then: a 60 fps replay run with --fps 120 adds "played at 120 fps, recorded at
            // 60".
            err << "toviplayer: warning: the replay came to another result than it recorded: " << differs
                << (header->fps != session->frameRate()
                        ? " (played at " + std::to_string(session->frameRate()) + " fps, recorded at " +
                              std::to_string(header->fps) + ")"
                        : std::string())
                << '\n';
        }
    }
    for (const auto& [time, file] : session->missedScreenshots()) {
        err << "toviplayer: no screenshot at " << time << " s (" << file
            << " not written): the play ended at " << FormatFixed(session->lastGameTime(), 2) << " s\n";
    }
    // A missed picture makes the run Unplayable even though its result has been printed.
    return session->missedScreenshots().empty() ? ExitCode::Success : ExitCode::Unplayable;
}

} // namespace tovi
