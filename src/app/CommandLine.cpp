/*
 * Declares the program's commands and options with CLI11, parses the arguments, runs the one
 * command chosen and turns its outcome into an exit code. Parsing fills option structs that live
 * in RunCommandLine, and only afterwards are the language, the chart key and the log set up, so
 * that the commands find them ready. With no command given, the menu opens in a window. Results go
 * to `out`; notes, log lines and errors go to `err`, which keeps printed JSON free of them.
 */
#include "app/CommandLine.hpp"

#include "app/ChartSource.hpp"
#include "app/ChartState.hpp"
#include "app/ChartSummary.hpp"
#include "app/ChartValidation.hpp"
#include "app/ErrorOutput.hpp"
#include "app/ExitCode.hpp"
#include "app/ExportCommand.hpp"
#include "app/HistoryCommand.hpp"
#include "app/ImportCommand.hpp"
#include "app/LevelsCommand.hpp"
#include "app/PlayCommand.hpp"
#include "app/PracticeFlags.hpp"
#include "app/PreviewCommand.hpp"
#include "app/RenderCommand.hpp"
#include "app/SettingsCommand.hpp"
#include "app/SkinsCommand.hpp"
#include "app/VersionLine.hpp"
#include "chart/ChartFiles.hpp"
#include "chart/ChartFormatError.hpp"
#include "chart/ChartWriter.hpp"
#include "effects/MyDebugger.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/Log.hpp"
#include "engine/OutputFile.hpp"
#include "play/EncryptChartKey.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/SettingTable.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#ifndef TOVI_VERSION
#define TOVI_VERSION "0.0.0"
#endif

namespace tovi {
namespace {

constexpr const char* kDescription = "ToviPlayer: a chart player for a touch rhythm game.\n"
                                     "Reads charts in four formats (its own JSON, Orvane JSON, PEC "
                                     "text and RPE JSON) and plays levels from a resources folder.";

// Shared by the four chart subcommands, of which a run has exactly one, so their values cannot
// mix. `out` serves only convert and `at` only state; `at` stays text so that SecondsOption can
// judge it as a whole.
struct ChartOptions {
    std::string path;
    bool encrypted{false};
    bool json{false};
    std::string out;
    std::string at;
};

ExitCode RunChartInfo(const ChartOptions& options, std::ostream& out) {
    const ChartSummary summary = Summarize(LoadChartSource(options.path, options.encrypted));
    if (options.json) {
        out << FormatSummaryJson(summary) << '\n';
    } else {
        out << "Chart: " << options.path << '\n' << FormatSummaryText(summary);
    }
    return ExitCode::Success;
}

// Commit is reached only once the whole chart has been written without an exception. Everything
// reported after it is a note on `err` and does not change the exit code: skipped rows, files
// outside the target folder and a result that will not be recognised.
ExitCode RunChartConvert(const ChartOptions& options, std::ostream& out, std::ostream& err) {
    // Made first, so that a target that cannot be written is refused before the work of reading.
    OutputFile output(options.out);
    const ChartSource source = LoadChartSource(options.path, options.encrypted);
    // Written and checked a line at a time, so the text is never held whole. The own format is
    // told by "alphaEvents" without "BPMList"; neither can straddle two pieces.
    bool alphaEvents = false;
    bool bpmList = false;
    // A level takes its pictures and hit sounds from its own folder, so they are named from the
    // folder the chart is written to.
    std::string outFolder = std::filesystem::path(options.out).parent_path().string();
    // A bare file name such as "chart.json" has an empty parent path, which here means the current
    // folder.
    if (outFolder.empty()) {
        outFolder = ".";
    }
    // Filled by LineWithFilesReferredTo while the lines are written, so it is complete only after
    // WriteChart returns.
    std::vector<std::string> outside;
    try {
        ChartWriter::WriteChart(
            *source.chart,
            [&](std::string_view piece) {
                // Each flag stays true once a piece has contained its word, whatever the later
                // pieces hold.
                alphaEvents = alphaEvents || piece.find("alphaEvents") != std::string_view::npos;
                bpmList = bpmList || piece.find("BPMList") != std::string_view::npos;
                output.Write(piece);
            },
            [&](const JudgeLineSet& line) { return LineWithFilesReferredTo(line, outFolder, outside); });
    } catch (const ChartFormatError& e) {
        // Rethrown with the chart's path in front, as the message alone would not tell the user
        // which input it is about.
        throw ChartSourceError(options.path + ": cannot be written in the own format: " + e.what());
    } catch (const ChartReadBackError&) {
        throw ChartSourceError(options.path + ": the converted chart does not read back the same");
    }
    output.Commit();
    for (const PECBadRow& row : source.pecBadRows) {
        err << "row " << row.row << " skipped: " << row.Describe() << '\n';
    }
    for (const std::string& file : outside) {
        err << "note: " << file << " is not in the folder of " << options.out
            << "; a level there will not use it until it is copied beside the chart\n";
    }
    // Two cases lead here: a chart without lines, where "alphaEvents" is never written, and a
    // chart whose own texts contain "BPMList".
    if (!alphaEvents || bpmList) {
        err << "note: " << options.out
            << " will not be recognised as the own format (it needs a line, and no \"BPMList\" in its "
               "texts)\n";
    }
    out << "Wrote " << options.out << ": own format from " << ChartFormatName(source.detected.format) << ", "
        << source.chart->judgeLineList.size() << " lines, " << source.chart->numOfNotes << " notes\n";
    return ExitCode::Success;
}

// Rows skipped in reading come first, then what ValidateChart finds. Both count alike: a single
// entry of either kind makes the exit code Unplayable, while the list itself goes to `out` as the
// command's result.
ExitCode RunChartValidate(const ChartOptions& options, std::ostream& out) {
    const ChartSource source = LoadChartSource(options.path, options.encrypted);
    std::vector<std::string> problems;
    for (const PECBadRow& row : source.pecBadRows) {
        problems.push_back("row " + std::to_string(row.row) + " skipped: " + row.Describe());
    }
    // The returned list lives until the loop ends and belongs to nobody else, so its strings can
    // be moved out.
    for (std::string& problem : ValidateChart(*source.chart)) {
        problems.push_back(std::move(problem));
    }
    for (const std::string& problem : problems) {
        out << problem << '\n';
    }
    if (problems.empty()) {
        out << options.path << ": no problems found (" << ChartFormatName(source.detected.format) << ")\n";
        return ExitCode::Success;
    }
    return ExitCode::Unplayable;
}

// The whole text as a finite number of seconds, or a usage mistake naming `option`.
double SecondsOption(const std::string& text, const std::string& option);

ExitCode RunChartState(const ChartOptions& options, std::ostream& out) {
    // Read before the chart is loaded, so a mistyped time is refused without that work.
    const double at = SecondsOption(options.at, "--at");
    const ChartSource source = LoadChartSource(options.path, options.encrypted);
    // Turns the optional pack into a pointer, null where there is none. It points into `source`,
    // which outlives the call.
    ChartStateProbe probe = ProbeChartState(*source.chart, at, source.pack ? &*source.pack : nullptr);
    // The probe was made from the chart alone, so the level's effects are attached here for the
    // formatters to report.
    probe.effects = source.effects;
    out << (options.json ? FormatChartStateJson(probe) + "\n" : FormatChartStateText(probe));
    return ExitCode::Success;
}

// Warnings and errors of the log go to stderr as they come; information and debug lines only
// with --verbose.
Log::Subscriber ConsoleLog(std::ostream& err, const bool& verbose) {
    // Both captures are references: the stream and the flag must outlive the subscription that
    // holds this function. In RunCommandLine `verbose` is declared before `console` and so is
    // destroyed after it.
    return [&err, &verbose](LogLevel level, std::string_view message) {
        switch (level) {
        case LogLevel::Debug:
        case LogLevel::Info:
            if (verbose) {
                err << "toviplayer: " << message << '\n';
            }
            return;
        case LogLevel::Warning:
            err << "toviplayer: warning: " << message << '\n';
            return;
        case LogLevel::Error:
        case LogLevel::Assert:
        case LogLevel::Exception:
            err << "toviplayer: " << message << '\n';
            return;
        }
    };
}

ExitCode RunWithoutCommand(CLI::App& app, bool debugOverlay, std::ostream& out, std::ostream& err) {
    // Only options such as --lang: the menu.
    if (app.get_subcommands().empty()) {
        // The program on its own: the menu in a window.
        PlayOptions options;
        options.debugOverlay = debugOverlay;
        return RunWindowPlay(options, err);
    }
    // A fallback for a command that no branch of RunCommandLine took.
    out << app.help();
    return ExitCode::Success;
}

// The whole text as a finite number of seconds (a time of "nan" is never reached, so the picture
// would silently never be taken); a usage mistake otherwise.
double ScreenshotTime(const std::string& text) {
    return SecondsOption(text, "--screenshot-at");
}

// Accepts a number only if it takes up the whole text and is finite. Negative times pass.
double SecondsOption(const std::string& text, const std::string& option) {
    size_t used = 0;
    double seconds = 0;
    try {
        // stod sets `used` to the number of characters it read, and leaves it at 0 when it throws.
        // "12.5" uses 4 of 4 and passes; "1.5s" uses 3 of 4 and is refused.
        seconds = std::stod(text, &used);
    } catch (const std::logic_error&) {
        // Not a number, or out of range.
    }
    // "nan" and "inf" are read in full by stod, so only the finiteness test keeps them out.
    if (used == 0 || used != text.size() || !std::isfinite(seconds)) {
        // The wording differs because --at takes one value, while --screenshot-at takes a time and
        // a file.
        throw UsageError(option == "--at" ? "--at takes SECONDS, a finite number of seconds of game time"
                                          : option + " takes SECONDS FILE, SECONDS a finite number");
    }
    return seconds;
}

// The command's words from the program down: "toviplayer chart info".
std::string CommandPath(const CLI::App& command) {
    std::string path = command.get_name();
    // Goes up to the program, putting each parent in front: "info", then "chart info", then
    // "toviplayer chart info".
    for (const CLI::App* parent = command.get_parent(); parent != nullptr; parent = parent->get_parent()) {
        path = parent->get_name() + " " + path;
    }
    return path;
}

// One option or positional as a help line, under its command's description: its names and value
// type, then (after two spaces at least) what it does.
std::string OptionLine(const CLI::Option& option) {
    // A named option is shown with all its names, as in "-o,--output"; a positional has only its
    // placeholder, such as FILE_OR_LEVEL_DIR.
    std::string names = option.nonpositional() ? option.get_name(false, true) : option.get_name(true, false);
    if (const std::string type = option.get_type_name(); !type.empty() && option.get_type_size() != 0) {
        names += " " + type;
    }
    std::string line = "    " + names;
    line += names.size() < 28 ? std::string(32 - line.size(), ' ') : std::string("  ");
    return line + option.get_description() + (option.get_required() ? " (required)" : "") + "\n";
}

// After the program's own help, every command depth first: its words and arguments, what it does
// and each of its options. The man page is made of this.
void PrintEveryCommandsHelp(CLI::App& command, std::ostream& out) {
    // The filter that accepts everything asks for the declared subcommands. Without an argument
    // get_subcommands gives those found by the parse, which is what RunWithoutCommand needs.
    for (CLI::App* sub : command.get_subcommands([](const CLI::App*) { return true; })) {
        out << "\n" << CommandPath(*sub) << (sub->get_subcommands({}).empty() ? "" : " SUBCOMMAND");
        // The options are gone through twice: here only the positionals, to complete the usage
        // line, and below the positionals and named options with their descriptions.
        for (const CLI::Option* option : sub->get_options()) {
            if (!option->nonpositional()) {
                out << ' ' << option->get_name(true, false);
            }
        }
        out << "\n  " << sub->get_description() << "\n";
        for (const CLI::Option* option : sub->get_options()) {
            // The help flags are the same on every command.
            if (option->get_name() != "--help" && option->get_name() != "--help-all" &&
                option->get_name(false, true) != "-h,--help") {
                out << OptionLine(*option);
            }
        }
        // Going down before moving to the next sibling puts "chart info" and the others right
        // after "chart".
        PrintEveryCommandsHelp(*sub, out);
    }
}

} // namespace

// Works in two stages, each with its own handlers: the parse, whose exceptions come from CLI11,
// and the command, whose exceptions come from the program. The options are bound to local
// variables by reference, so those must stay alive and in place until the parse is over.
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{kDescription, "toviplayer"};
    app.set_version_flag("--version", VersionLine());
    // Every command with its options, as the man page lists them.
    app.set_help_all_flag("--help-all", "Print the help of every command and exit");
    // At most one command, and none is allowed too, which is how the menu is reached.
    app.require_subcommand(0, 1);
    bool verbose = false;
    app.add_flag("-v,--verbose", verbose, "Also print the log's information and debug lines");

    CLI::App* chart = app.add_subcommand("chart", "Inspect chart files");
    // Unlike the program itself, "chart" means nothing alone: leaving out its subcommand is a
    // usage mistake.
    chart->require_subcommand(1);

    constexpr const char* kPathHelp = "Chart file (own, Orvane, PEC or RPE format) or level folder";
    constexpr const char* kEncryptedHelp = "The chart file holds Base64 AES text under the chart key";
    ChartOptions options;
    CLI::App* info = chart->add_subcommand(
        "info", "Print what a chart holds: format, lines, layers, notes, tempo, events, digest");
    info->add_option("FILE_OR_LEVEL_DIR", options.path, kPathHelp)->required();
    info->add_flag("--json", options.json, "Print one JSON object instead of text");
    info->add_flag("--encrypted", options.encrypted, kEncryptedHelp);

    CLI::App* convert = chart->add_subcommand("convert", "Write a chart in the program's own JSON format");
    convert->add_option("FILE_OR_LEVEL_DIR", options.path, kPathHelp)->required();
    convert->add_option("-o,--output", options.out, "The file to write")->required();
    convert->add_flag("--encrypted", options.encrypted, kEncryptedHelp);

    CLI::App* validate = chart->add_subcommand(
        "validate", "List what the play scene cannot run, one problem per line; exit code 1 if any");
    validate->add_option("FILE_OR_LEVEL_DIR", options.path, kPathHelp)->required();
    validate->add_flag("--encrypted", options.encrypted, kEncryptedHelp);

    CLI::App* state = chart->add_subcommand(
        "state", "Print the lines and the notes in sight at one game time, as the play scene has them");
    state->add_option("FILE_OR_LEVEL_DIR", options.path, kPathHelp)->required();
    state->add_option("--at", options.at, "SECONDS of game time")->required();
    state->add_flag("--json", options.json, "Print one JSON object instead of text");
    state->add_flag("--encrypted", options.encrypted, kEncryptedHelp);

    PlayOptions play;
    CLI::App* playCommand = app.add_subcommand("play", "Play a level from the menu to the result screen");
    playCommand->add_option("LEVEL_DIR", play.levelFolder,
                            "Level folder: a chart file, its music, an illustration");
    playCommand->add_flag("--builtin", play.builtin, "Play the level that comes with the program");
    playCommand->add_flag("--headless", play.headless,
                          "No window: run on a virtual clock and print the result");
    playCommand->add_flag("--autoplay", play.autoplay, "Autoplay for this run (the stored setting is kept)");
    playCommand->add_flag("--hyper", play.hyper, "Hyper mode for this run (the stored setting is kept)");
    playCommand->add_option(
        "--skin", play.skin,
        "The skin for this run, by its name in 'toviplayer skins' (the stored choice is kept)");
    playCommand->add_flag("--keyboard", play.keyboard,
                          "Play with the keyboard for this run (the stored setting is kept)");
    // The option is kept because `play.fps` alone cannot tell a rate the user gave from the
    // default; its count after the parse can.
    CLI::Option* fps = playCommand->add_option(
        "--fps", play.fps, "Frames per second of the virtual clock (default 120, or a replay's)");
    playCommand->add_option("--touches", play.touches, "JSON touch script to play with (see the README)");
    playCommand->add_option("--replay", play.replay,
                            "Play back a replay (from the Replays folder of the data folder)");
    playCommand->add_option("--data-dir", play.dataDir, "Folder of settings and best scores");
    playCommand->add_option("--wav-out", play.wavOut,
                            "Write everything the audio device mixed to this WAV file");
    playCommand->add_flag("--json", play.json, "Print the result as one JSON object");
    // Times and files alternate in one flat list, and are paired up only when the play command
    // runs.
    std::vector<std::string> shots;
    playCommand
        ->add_option("--screenshot-at", shots,
                     "SECONDS FILE: a PNG of the screen at that game time (headless)")
        ->type_size(2)
        ->expected(1, 64);
    playCommand->add_option("--screenshot-result", play.resultScreenshot,
                            "A PNG of the result screen (headless)");
    playCommand->add_flag("--fullscreen", play.fullscreen, "Start the window fullscreen (F11 toggles)");
    playCommand->add_flag("--software", play.software,
                          "Draw the window with SDL's software renderer instead of OpenGL ES");
    playCommand->add_flag("--frame-rate", play.frameRate,
                          "Print the window's mean frame rate when it closes");
    // Takes the command before the parse; its Options are asked for only after it, once the values
    // are in.
    const PracticeFlags practice(*playCommand);
    constexpr const char* kOverlayHelp = "Show the debug overlay (frame rate, captured errors, log export)";
    playCommand->add_flag("--debug-overlay", play.debugOverlay, kOverlayHelp);
    // A variable apart from `play.debugOverlay`, since the flag exists both on the program and on
    // "play". The play command joins the two with an or, and the menu takes this one.
    bool debugOverlay = false;
    app.add_flag("--debug-overlay", debugOverlay, kOverlayHelp);

    // Optional, so that without --lang no override is set and the system's language holds.
    std::optional<std::string> lang;
    app.add_option("--lang", lang, "The menus' language, zh or en (default: the system's)")
        ->check(CLI::IsMember({"zh", "en"}));
    app.fallthrough();

    // Each of these is handed the app and so has to exist before the parse. Afterwards Parsed
    // tells whether the user chose it, and Run does its work.
    ImportCommand importCommand(app);
    LevelsCommand levelsCommand(app);
    HistoryCommand historyCommand(app);
    ExportCommand exportCommand(app);
    SettingsCommand settingsCommand(app);
    SkinsCommand skinsCommand(app);
    RenderCommand renderCommand(app);
    PreviewCommand previewCommand(app);
    try {
        // CLI11 reports help and version requests as exceptions too, and their types derive from
        // ParseError. They must be caught ahead of it, or asking for help would end as a usage
        // mistake.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        out << app.help();
        return ToInt(ExitCode::Success);
    } catch (const CLI::CallForAllHelp& e) {
        out << app.help() << "\nCommands:\n";
        PrintEveryCommandsHelp(app, out);
        return ToInt(ExitCode::Success);
    } catch (const CLI::CallForVersion& e) {
        // The exception's message is the version text given to set_version_flag.
        out << e.what() << '\n';
        return ToInt(ExitCode::Success);
    } catch (const CLI::ParseError& e) {
        // Whichever mistake CLI11 found, it is a usage mistake.
        err << "toviplayer: " << e.what() << "\nRun 'toviplayer --help' for usage.\n";
        return ToInt(ExitCode::Usage);
    }

    if (lang) {
        // The check on the option has let through only "zh" and "en", so whatever is not "zh" is
        // English.
        LanguageDictionary::SetOverride(*lang == "zh" ? UiLanguage::SimplifiedChinese : UiLanguage::English);
    }

    // The key of encrypted charts is a setting, with the build's value as its default.
    SetEncryptChartKeyProvider([] { return ReadSetting(&SettingsSnapshot::encryptChartKey); });

    // A named variable, so the subscription lasts until the function returns and covers the whole
    // command.
    LogSubscription console(ConsoleLog(err, verbose));
    // Where the overlay is off its first frame drops the log's information lines, unless asked for.
    MyDebugger::quietLowestLevel = verbose ? LogLevel::Debug : LogLevel::Warning;

    try {
        // At most one command was parsed, so the order of these tests does not matter; the last
        // line is reached when none of them matches.
        if (info->parsed()) {
            return ToInt(RunChartInfo(options, out));
        }
        if (convert->parsed()) {
            return ToInt(RunChartConvert(options, out, err));
        }
        if (validate->parsed()) {
            return ToInt(RunChartValidate(options, out));
        }
        if (state->parsed()) {
            return ToInt(RunChartState(options, out));
        }
        if (importCommand.Parsed()) {
            return ToInt(importCommand.Run(out, err));
        }
        if (levelsCommand.Parsed()) {
            return ToInt(levelsCommand.Run(out, err));
        }
        if (historyCommand.Parsed()) {
            return ToInt(historyCommand.Run(out, err));
        }
        if (exportCommand.Parsed()) {
            return ToInt(exportCommand.Run(out, err));
        }
        if (settingsCommand.Parsed()) {
            return ToInt(settingsCommand.Run(out, err));
        }
        if (skinsCommand.Parsed()) {
            return ToInt(skinsCommand.Run(out, err));
        }
        if (renderCommand.Parsed()) {
            return ToInt(renderCommand.Run(out, err));
        }
        if (previewCommand.Parsed()) {
            return ToInt(previewCommand.Run(out, err));
        }
        if (playCommand->parsed()) {
            // Steps over the list two at a time: "1.5", "a.png", "3", "b.png" give a picture at
            // 1.5 s and one at 3 s. The times are checked only here, so a bad one raises
            // UsageError inside this try.
            for (size_t i = 0; i + 1 < shots.size(); i += 2) {
                play.screenshots.emplace_back(ScreenshotTime(shots[i]), shots[i + 1]);
            }
            play.debugOverlay = play.debugOverlay || debugOverlay;
            play.fpsGiven = fps->count() > 0;
            play.practice = practice.Options();
            return ToInt(RunPlay(play, out, err));
        }
        return ToInt(RunWithoutCommand(app, debugOverlay, out, err));
    } catch (const UsageError& e) {
        // Mistakes found after the parse, such as a bad --at, end as CLI11's own do: with the hint
        // about --help and the Usage code.
        PrintError(err, e.what(), e.Detail());
        err << "Run 'toviplayer --help' for usage.\n";
        return ToInt(ExitCode::Usage);
    } catch (const Error& e) {
        PrintError(err, e.what(), e.Detail());
        // The same code that "chart validate" returns when it has found problems.
        return ToInt(ExitCode::Unplayable);
    } catch (const std::exception& e) {
        // The last resort for exceptions of the standard library and others that are not the
        // program's own. They carry no detail, so an empty one is passed.
        PrintError(err, std::string("unexpected error: ") + e.what(), "");
        return ToInt(ExitCode::Unplayable);
    }
}

} // namespace tovi
