/*
 * Looks up the kept plays of one level and prints them as text or as JSON. Run turns the level
 * folder into its chart's digest, asks the history for the plays under that digest, and hands the
 * list to one of the two writers. Neither writer sorts: both keep the order the history returns,
 * which the text heading calls newest first.
 */
#include "app/HistoryCommand.hpp"

#include "app/ErrorOutput.hpp"
#include "chart/JsonWriter.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/prefs/Prefs.hpp"
#include "gameplay/Scoring.hpp"
#include "play/PracticeLabel.hpp"
#include "ui/LevelDetails.hpp"
#include "util/PlayTimeText.hpp"
#include "util/Utf8Text.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <system_error>

namespace tovi {
namespace {

namespace fs = std::filesystem;

void WriteText(const std::vector<StoredPlay>& plays, const std::string& level, std::ostream& out) {
    if (plays.empty()) {
        out << "No plays of " << level << " are kept yet.\n";
        return;
    }
    out << plays.size() << (plays.size() == 1 ? " play" : " plays") << " of " << level << ", newest first:\n";
    for (const StoredPlay& play : plays) {
        out << LocalPlayTimeText(play.playedAtMs) << "  " << FormatScore(play.score) << "  " << play.rank
            << "  " << FormatAccuracy(static_cast<float>(play.accuracy)) << "  Perfect " << play.perfect
            << ", Good " << play.good << ", Bad " << play.bad << ", Miss " << play.miss << ", max combo "
            << play.maxCombo << "  " << (play.keyboard ? "keyboard" : "touch");
        // A failure is mentioned only for a hyper-mode play; the JSON gives both flags separately.
        if (play.hyper) {
            out << (play.failed ? ", hyper mode failed" : ", hyper mode");
        }
        if (play.practice) {
            const PracticeOptions section{play.practice->from, play.practice->to, 1, play.practice->speed};
            out << ", " << PracticeLabel(section, UiLanguage::English);
        }
        out << '\n';
    }
}

} // namespace

// Every play gets the same keys in the same order; a value that is absent is written as null, so a
// reader need not test for missing keys. An empty list gives an empty array.
std::string FormatPlayHistoryJson(const std::vector<StoredPlay>& plays) {
    JsonWriter json;
    json.BeginArray();
    for (const StoredPlay& play : plays) {
        json.BeginObject();
        json.Key("when");
        json.String(UtcPlayTimeText(play.playedAtMs));
        json.Key("playedAtMs");
        json.Int(play.playedAtMs);
        // The counts are widened to one integer type so that a single loop can write them, in the
        // order listed here.
        const std::pair<const char*, int64_t> counts[] = {
            {"score", play.score}, {"perfect", play.perfect},   {"good", play.good},
            {"bad", play.bad},     {"miss", play.miss},         {"early", play.early},
            {"late", play.late},   {"maxCombo", play.maxCombo}, {"notes", play.judged()},
        };
        for (const auto& [key, value] : counts) {
            json.Key(key);
            json.Int(value);
        }
        json.Key("accuracy");
        // JSON has no way to write NaN or infinity, so such an accuracy becomes null.
        if (std::isfinite(play.accuracy)) {
            json.Number(play.accuracy);
        } else {
            json.Null();
        }
        json.Key("rank");
        json.String(play.rank);
        json.Key("input");
        json.String(play.keyboard ? "keyboard" : "touch");
        json.Key("hyper");
        json.Bool(play.hyper);
        json.Key("failed");
        json.Bool(play.failed);
        json.Key("practice");
        if (play.practice) {
            json.BeginObject();
            json.Key("from");
            json.Number(play.practice->from);
            json.Key("to");
            // A section without an end has null here, which keeps it distinct from one ending at
            // 0.
            if (play.practice->to) {
                json.Number(*play.practice->to);
            } else {
                json.Null();
            }
            json.Key("speed");
            json.Number(play.practice->speed);
            json.EndObject();
        } else {
            json.Null();
        }
        json.Key("replay");
        if (play.replay.empty()) {
            json.Null();
        } else {
            // JSON text has to be valid Unicode, and the stored replay string may hold other
            // bytes, so these are replaced first.
            json.String(ReplaceInvalidUtf8(play.replay));
        }
        json.EndObject();
    }
    json.EndArray();
    return json.Take();
}

HistoryCommand::HistoryCommand(CLI::App& app) {
    command_ =
        app.add_subcommand("history", "List the plays of a level kept in the play history, newest first");
    command_->add_option("LEVEL_DIR", level_, "The level folder")->required();
    command_->add_flag("--json", json_,
                       "One JSON array of {when, playedAtMs, score, perfect, good, bad, miss, early, late, "
                       "maxCombo, notes, accuracy, rank, input, hyper, failed, practice, replay}");
    command_->add_option("--data-dir", dataDir_, "Folder of settings, best scores and the play history");
}

bool HistoryCommand::Parsed() const {
    return command_->parsed();
}

ExitCode HistoryCommand::Run(std::ostream& out, std::ostream& err) const {
    if (dataDir_) {
        DataFolder::Set(*dataDir_);
    }
    Prefs::UseFile();
    // Declared outside the try block because the output below needs it; nothing goes to out until
    // the lookup has succeeded.
    std::vector<StoredPlay> plays;
    try {
        // With an error code, a path that cannot be examined counts as no folder instead of
        // throwing a filesystem exception, which the handler for Error would not catch.
        std::error_code ec;
        if (!fs::is_directory(level_, ec)) {
            throw FileError(level_ + ": no such level folder");
        }
        // The plays are the chart's, found by its digest as its bests are.
        const LevelDetails details = ReadLevelDetails(level_, false);
        // Without a digest there is no key to search by. With no problem reported, a folder
        // songs/a gives "songs/a cannot be played (no chart), so no play of it is kept".
        if (details.md5.empty()) {
            throw FileError(level_ + " cannot be played (" + details.problem.value_or("no chart") +
                            "), so no play of it is kept");
        }
        plays = Prefs::History().All(details.md5);
    } catch (const Error& e) {
        PrintError(err, e.what(), e.Detail());
        return ExitCode::Unplayable;
    }
    // A level with no plays is still a success: the text says none are kept, and the JSON is an
    // empty array.
    if (json_) {
        out << FormatPlayHistoryJson(plays) << '\n';
    } else {
        WriteText(plays, level_, out);
    }
    return ExitCode::Success;
}

} // namespace tovi
