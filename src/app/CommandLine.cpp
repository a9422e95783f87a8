#include "app/CommandLine.hpp"

#include "app/ChartSummary.hpp"
#include "chart/ChartFormatError.hpp"
#include "chart/ChartReader.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/Log.hpp"

#include <CLI/CLI.hpp>
#include <exception>
#include <ostream>
#include <string>

#ifndef TOVI_VERSION
#define TOVI_VERSION "0.0.0"
#endif

namespace tovi {
namespace {

constexpr const char* kDescription = "ToviPlayer: a chart player for a touch rhythm game.\n"
                                     "Reads the program's own chart JSON and plays levels from a "
                                     "resources folder.";

struct ChartInfoOptions {
    std::string file;
    bool json{false};
};

int RunChartInfo(const ChartInfoOptions& options, std::ostream& out) {
    Chart chart;
    try {
        chart = ChartReader::ReadChart(ReadAllText(options.file));
    } catch (const ChartFormatError& e) {
        throw ChartFormatError(options.file + ": " + e.what());
    }
    const ChartSummary summary = Summarize(chart);
    if (options.json) {
        out << FormatSummaryJson(summary) << '\n';
    } else {
        out << "Chart: " << options.file << '\n' << FormatSummaryText(summary);
    }
    return 0;
}

} // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{kDescription, "toviplayer"};
    app.set_version_flag("--version", std::string("toviplayer ") + TOVI_VERSION);
    app.require_subcommand(0, 1);

    CLI::App* chart = app.add_subcommand("chart", "Inspect chart files");
    chart->require_subcommand(1);

    ChartInfoOptions infoOptions;
    CLI::App* info =
        chart->add_subcommand("info", "Print what a chart holds: lines, notes, tempo and events");
    info->add_option("FILE", infoOptions.file, "Chart file in the program's own JSON format")->required();
    info->add_flag("--json", infoOptions.json, "Print one JSON object instead of text");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp& e) {
        out << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "toviplayer: " << e.what() << "\nRun 'toviplayer --help' for usage.\n";
        return e.get_exit_code() != 0 ? e.get_exit_code() : 2;
    }

    // Log lines of warning level and above go to stderr; information stays quiet.
    LogSubscription console([&err](LogLevel level, std::string_view message) {
        if (level != LogLevel::Info) {
            err << LogLevelName(level) << ": " << message << '\n';
        }
    });

    try {
        if (info->parsed()) {
            return RunChartInfo(infoOptions, out);
        }
        out << app.help();
        return 0;
    } catch (const Error& e) {
        err << "toviplayer: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << "toviplayer: unexpected error: " << e.what() << '\n';
        return 1;
    }
}

} // namespace tovi
