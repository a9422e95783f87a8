#include "app/LevelsCommand.hpp"

#include "app/ErrorOutput.hpp"
#include "chart/JsonWriter.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/prefs/Prefs.hpp"
#include "gameplay/Scoring.hpp"
#include "play/LevelInfo.hpp"
#include "play/PackInfo.hpp"
#include "ui/FileManager.hpp"
#include "ui/LevelDetails.hpp"
#include "ui/LevelLibrary.hpp"
#include "util/PlayTimeText.hpp"
#include "util/Utf8Text.hpp"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace tovi {
namespace {

struct ListedLevel {
    LevelEntry entry;
    LevelDetails details;
    std::optional<StoredBest> best;
    std::optional<PlaysSummary> plays;
};

// A pack names its level as a play of it does.
void TakePackNames(ListedLevel& level) {
    if (!level.details.pack) {
        return;
    }
    LevelInfo info;
    info.musicName = level.entry.values.title;
    info.levelInfo = level.entry.values.levelInfo;
    info.levelHarder = level.entry.values.level;
    ApplyPackInfo(info, *level.details.pack);
    level.entry.values.title = info.musicName;
    level.entry.values.levelInfo = info.levelInfo;
    level.entry.values.level = info.levelHarder;
}

void WriteJson(const std::vector<ListedLevel>& levels, std::ostream& out) {
    JsonWriter json;
    json.BeginArray();
    for (const ListedLevel& level : levels) {
        json.BeginObject();
        json.Key("folder");
        json.String(level.entry.name);
        json.Key("title");
        json.String(level.entry.values.title);
        json.Key("levelInfo");
        json.String(level.entry.values.levelInfo);
        json.Key("level");
        json.Int(level.entry.values.level);
        json.Key("format");
        if (level.details.format) {
            json.String(ChartFormatName(*level.details.format));
        } else {
            json.Null();
        }
        json.Key("best");
        if (level.best) {
            json.Int(level.best->score);
        } else {
            json.Null();
        }
        json.Key("rank");
        if (level.best) {
            json.String(RankName(level.best->rank));
        } else {
            json.Null();
        }
        json.Key("plays");
        json.Int(level.plays ? level.plays->count : 0);
        json.Key("lastPlayed");
        if (level.plays) {
            json.String(UtcPlayTimeText(level.plays->lastPlayedAtMs));
        } else {
            json.Null();
        }
        if (level.details.problem) {
            json.Key("problem");
            json.String(ReplaceInvalidUtf8(*level.details.problem));
        }
        json.EndObject();
    }
    json.EndArray();
    out << json.str() << '\n';
}

void WriteText(const std::vector<ListedLevel>& levels, const std::filesystem::path& library,
               std::ostream& out) {
    if (levels.empty()) {
        out << "No levels in " << library.string()
            << ": put level folders or .zip / .pez archives there, or use 'toviplayer import'.\n";
        return;
    }
    for (const ListedLevel& level : levels) {
        const LevelFolderName& values = level.entry.values;
        out << level.entry.name << '\n';
        out << "  " << values.title << " | " << values.levelInfo << " | Lv."
            << (values.level < 0 ? std::string("?") : std::to_string(values.level)) << '\n';
        if (level.details.problem) {
            out << "  cannot be played: " << *level.details.problem << '\n';
            continue;
        }
        out << "  " << ChartFormatName(*level.details.format) << ", best ";
        if (level.best) {
            out << FormatScore(level.best->score) << ' ' << RankName(level.best->rank);
        } else {
            out << "none";
        }
        out << '\n';
    }
}

} // namespace

LevelsCommand::LevelsCommand(CLI::App& app) {
    command_ = app.add_subcommand("levels", "List the level library as the menu shows it");
    command_->add_flag(
        "--json", json_,
        "One JSON array of {folder, title, levelInfo, level, format, best, rank, plays, lastPlayed}");
    command_->add_option("--data-dir", dataDir_,
                         "Folder of settings and best scores (its Tracks folder is the library)");
}

bool LevelsCommand::Parsed() const {
    return command_->parsed();
}

ExitCode LevelsCommand::Run(std::ostream& out, std::ostream& err) const {
    if (dataDir_) {
        DataFolder::Set(*dataDir_);
    }
    Prefs::UseFile();
    const std::filesystem::path library = std::filesystem::absolute(FileManager::ResourcesPath());
    std::vector<ListedLevel> levels;
    try {
        std::error_code missing;
        const bool there = std::filesystem::exists(library, missing);
        // A folder on the way that may not be searched hides the levels; it does not empty them.
        if (missing && missing != std::errc::no_such_file_or_directory) {
            throw FileError("cannot list " + library.string() + ": " + missing.message());
        }
        const std::vector<LevelEntry> entries = there ? ListLevelFolders(library) : std::vector<LevelEntry>{};
        const std::unordered_map<std::string, PlaysSummary> summaries = Prefs::History().Summaries();
        for (const LevelEntry& entry : entries) {
            ListedLevel level{entry, {}, {}, {}};
            level.details = ReadLevelDetails(level.entry.folder, false);
            level.best = FindStoredBest(level.details);
            if (const auto found = summaries.find(level.details.md5); found != summaries.end()) {
                level.plays = found->second;
            }
            TakePackNames(level);
            levels.push_back(std::move(level));
        }
    } catch (const Error& e) {
        PrintError(err, e.what(), e.Detail());
        return ExitCode::Unplayable;
    }
    if (json_) {
        WriteJson(levels, out);
    } else {
        WriteText(levels, library, out);
    }
    return ExitCode::Success;
}

} // namespace tovi
