/*
 * Turns the render subcommand's flags into a finished video file. The constructor ties the flags
 * to fields of options_ or to PracticeFlags, the parse fills them in, and Run puts the two
 * together and calls RunRender. That function checks the options, opens the output, renders into
 * it and commits it only when the render came to its end. Progress and the word of an interrupted
 * render go to err, the closing summary to out.
 */
#include "app/RenderCommand.hpp"

#include "app/InterruptSignal.hpp"
#include "app/PracticeFlags.hpp"
#include "app/RenderProgress.hpp"
#include "app/VideoRender.hpp"
#include "engine/Log.hpp"
#include "engine/NumberFormat.hpp"
#include "engine/OutputFile.hpp"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>

namespace tovi {

RenderCommand::RenderCommand(CLI::App& app) {
    command_ =
        app.add_subcommand("render", "Play a level headless and make a video of it (.mp4, .mkv or .webm)");
    PlayOptions& play = options_.play;
    command_->add_option("LEVEL_DIR", play.levelFolder,
                         "Level folder: a chart file, its music, an illustration");
    command_->add_flag("--builtin", play.builtin, "Play the level that comes with the program");
    command_
        ->add_option("-o,--output", options_.out,
                     "The video file: .mp4 (H.264, AAC), .mkv, .webm (VP9, Opus)")
        ->required();
    command_->add_option("--size", options_.size, "WIDTHxHEIGHT of the video, both even (default 1920x1080)");
    command_->add_option("--fps", options_.fps, "Frames per second, 1 to 240 (default 60)");
    command_->add_flag("--autoplay", play.autoplay, "Autoplay for this run (the stored setting is kept)");
    command_->add_flag("--hyper", play.hyper, "Hyper mode for this run (the stored setting is kept)");
    command_->add_option(
        "--skin", play.skin,
        "The skin for this video, by its name in 'toviplayer skins' (the stored choice is kept)");
    command_->add_flag("--keyboard", play.keyboard,
                       "Keyboard play for this run (the stored setting is kept)");
    command_->add_option("--touches", play.touches, "JSON touch script to play with (see the README)");
    command_->add_option("--replay", play.replay,
                         "Play back a replay (its touches and settings) at the video's frame rate");
    command_->add_option("--data-dir", play.dataDir, "Folder of settings and best scores");
    // crf and codec are optionals, so a flag left out stays apart from any value given, even a crf
    // of 0.
    command_->add_option("--crf", options_.crf,
                         "Quality, lower is better: 0 to 51 for H.264 (default 23), 0 to 63 "
                         "for VP9 (default 31)");
    command_->add_option("--preset", options_.preset,
                         "Encoding speed against size, ultrafast ... veryslow (default veryfast)");
    command_->add_option("--codec", options_.codec, "h264 or vp9 (default: .mp4 and .mkv h264, .webm vp9)");
    practice_ = std::make_unique<PracticeFlags>(*command_);
    command_->add_flag("--quiet", options_.quiet, "No progress on the terminal");
    command_->add_flag("--stats", options_.stats,
                       "Print the frames per second and the shares of drawing, converting and encoding");
}

// Defined here, where PracticeFlags is a complete type: the header only declares it, and
// unique_ptr needs the whole type to delete it.
RenderCommand::~RenderCommand() = default;

bool RenderCommand::Parsed() const {
    return command_->parsed();
}

ExitCode RenderCommand::Run(std::ostream& out, std::ostream& err) {
    // The practice choices are held apart from options_, so they have to be copied in after the
    // parse and before the render.
    options_.play.practice = practice_->Options();
    return RunRender(options_, out, err);
}

ExitCode RunRender(const RenderOptions& options, std::ostream& out, std::ostream& err) {
    // Comes before anything touches the disk, so options that raise here neither make a file nor
    // remove leftovers.
    const VideoSettings settings = CheckRenderOptions(options);
    // From here on Ctrl+C stops the work at the next frame, and the new file is removed.
    const InterruptGuard interrupt;
    // What renders killed before this one left beside their videos goes first.
    if (const size_t removed = RemoveOutputLeftovers(std::filesystem::path(options.out).parent_path())) {
        Log::Info("Removed " + std::to_string(removed) + " files that renders which were stopped left");
    }
    // Made first, so that a target that cannot be written is refused before the work.
    OutputFile output(options.out);
    RenderProgress progress(err, RenderProgress::StyleFor(options.quiet));
    // The encoder writes through the descriptor of output, which therefore has to outlive this
    // call.
    const RenderOutcome outcome = RenderVideo(options, settings, output.descriptor(), progress, err);
    // Ends the bar's line first, so that the message below does not land on the same line of err.
    progress.Finish();
    // Both early stops return ahead of Commit, so output is destroyed uncommitted.
    switch (outcome.stop) {
    case RenderStop::Interrupted:
        err << "toviplayer: stopped; " << options.out << " was not written\n";
        return ExitCode::Interrupted;
    case RenderStop::Unplayable:
        return ExitCode::Unplayable;
    case RenderStop::None:
        break;
    }
    output.Commit();
    const RenderSummary& summary = outcome.summary;
    if (!options.quiet) {
        // The cast keeps the division fractional: 90 frames at 60 fps are told as 1.50 s, not 1.00
        // s.
        out << "Wrote " << options.out << ": " << summary.frames << " frames, " << settings.width << "x"
            << settings.height << " at " << settings.fps << " fps, "
            << FormatFixed(static_cast<double>(summary.frames) / settings.fps, 2) << " s\n";
    }
    // Asked for separately from the summary, so --quiet --stats still prints this line.
    if (options.stats) {
        out << FormatRenderStats(summary) << '\n';
    }
    return ExitCode::Success;
}

} // namespace tovi
