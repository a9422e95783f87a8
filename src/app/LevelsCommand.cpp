/*
 * Lists the level library as text or JSON. Run refreshes the library, gathers for each level its
 * details, best scores, labels and play summary, sorts the levels by index and only then writes,
 * so an error while gathering prints no partial list. The text form shows the labels made for the
 * menu, while the JSON takes its names from the entry's values after a pack's own names were
 * applied. Both writers work on the same sorted list.
 */
#include "app/LevelsCommand.hpp"

#include "app/ErrorOutput.hpp"
#include "chart/JsonWriter.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/Log.hpp"
#include "engine/prefs/Prefs.hpp"
#include "gameplay/Scoring.hpp"
#include "play/LevelInfo.hpp"
#include "play/PackInfo.hpp"
#include "ui/FileManager.hpp"
#include "ui/LevelDetails.hpp"
#include "ui/LevelLabels.hpp"
#include "ui/LevelLibrary.hpp"
#include "ui/LevelListChoice.hpp"
#include "ui/LevelSort.hpp"
#include "util/PlayTimeText.hpp"
#include "util/Utf8Text.hpp"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <numeric>
#include <ostream>
#include <set>
#include <unordered_map>
#include <vector>

namespace tovi {
namespace {

// One level with all that either output form needs. Run fills it by position, so a member added or
// moved here must be matched there.
struct ListedLevel {
    LevelEntry entry;
    LevelDetails details;
    std::optional<StoredBest> best;
    std::optional<StoredBest> keyboardBest;
    // What the menu shows for the level.
    LevelLabels labels;
    bool favourite{false};
    std::optional<PlaysSummary> plays;
};

// Writes both keys even without a best, as null, so readers find the same keys for every level.
void WriteBest(JsonWriter& json, const char* scoreKey, const char* rankKey,
               const std::optional<StoredBest>& best) {
    json.Key(scoreKey);
    if (best) {
        json.Int(best->score);
    } else {
        json.Null();
    }
    json.Key(rankKey);
    if (best) {
        json.String(RankName(best->rank));
    } else {
        json.Null();
    }
}

std::string BestText(const std::optional<StoredBest>& best) {
    return best ? FormatScore(best->score) + " " + std::string(RankName(best->rank)) : std::string("none");
}

// A pack names its level as a play of it does.
void TakePackNames(ListedLevel& level) {
    // Without a pack the entry's values stay as they were read.
    if (!level.details.pack) {
        return;
    }
    // ApplyPackInfo works on a LevelInfo, so the three values go in and come back out through a
    // temporary one. A value the pack does not replace returns unchanged.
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
        // A level whose format is not known gets null, not a missing key.
        if (level.details.format) {
            json.String(ChartFormatName(*level.details.format));
        } else {
            json.Null();
        }
        WriteBest(json, "best", "rank", level.best);
        WriteBest(json, "keyboardBest", "keyboardRank", level.keyboardBest);
        json.Key("favourite");
        json.Bool(level.favourite);
        json.Key("plays");
        // A level with no recorded plays gives 0 here and null for lastPlayed.
        json.Int(level.plays ? level.plays->count : 0);
        json.Key("lastPlayed");
        if (level.plays) {
            json.String(UtcPlayTimeText(level.plays->lastPlayedAtMs));
        } else {
            json.Null();
        }
        // Unlike the other keys, this one appears only when there is a problem, so its presence
        // marks a level that cannot be played.
        if (level.details.problem) {
            json.Key("problem");
            // The message may hold bytes that are not valid UTF-8, which JSON text has to be.
            json.String(ReplaceInvalidUtf8(*level.details.problem));
        }
        json.EndObject();
    }
    json.EndArray();
    out << json.str() << '\n';
}

void WriteText(const std::vector<ListedLevel>& levels, const std::filesystem::path& library,
               std::ostream& out) {
    // An empty library is no failure: the hint goes to the normal output and Run still returns
    // Success.
    if (levels.empty()) {
        out << "No levels in " << library.string()
            << ": put level folders or .zip / .pez archives there, or use 'toviplayer import'.\n";
        return;
    }
    for (const ListedLevel& level : levels) {
        // The menu's texts; where it shows no level number, the play shows "?".
        std::string line = "  " + level.labels.title;
        if (!level.labels.fields.empty()) {
            line += " | " + level.labels.fields;
        }
        // A label from the menu wins. With an empty label and a level value of -1, the line ends
        // in "Lv.?".
        line += " | " + (level.labels.level.empty() && level.entry.values.level == -1 ? std::string("Lv.?")
                                                                                      : level.labels.level);
        out << level.entry.name << '\n' << line << '\n';
        if (level.details.problem) {
            out << "  cannot be played: " << *level.details.problem << '\n';
            // Must skip the rest: the code below reads the format without checking it, and relies
            // on each level without a problem having one.
            continue;
        }
        const int32_t notes = level.details.noteCount;
        out << "  " << ChartFormatName(*level.details.format) << ", " << notes
            << (notes == 1 ? " note" : " notes") << ", best " << BestText(level.best);
        // Mentioned only when there is one, whereas the ordinary best is written as "none" when
        // missing.
        if (level.keyboardBest) {
            out << ", keyboard best " << BestText(level.keyboardBest);
        }
        out << '\n';
    }
}

} // namespace

LevelsCommand::LevelsCommand(CLI::App& app) {
    command_ = app.add_subcommand(
        "levels",
        "List the level library as the menu shows it, after the menu's refresh (archives unpacked)");
    // This help names the keys WriteJson writes, so a key renamed there has to be renamed here.
    command_->add_flag(
        "--json", json_,
        "One JSON array of {folder, title, levelInfo, level, format, best, rank, keyboardBest, "
        "keyboardRank, favourite, plays, lastPlayed}");
    // The accepted names come from the sort keys' own list, so a new key is accepted without a
    // change here, though the help text above names them by hand. A name not in the list is
    // refused while parsing.
    command_
        ->add_option("--sort", sort_,
                     "The order, as the menu sorts: title (the default), level, difficulty, "
                     "composer, charter, added, played, best or plays")
        ->check(
            CLI::IsMember(std::vector<std::string>(kLevelSortKeyNames.begin(), kLevelSortKeyNames.end())));
    command_->add_flag("--reverse", reverse_, "The other way round (levels without the value stay last)");
    command_->add_option("--data-dir", dataDir_,
                         "Folder of settings and best scores (its Tracks folder is the library)");
}

bool LevelsCommand::Parsed() const {
    return command_->parsed();
}

ExitCode LevelsCommand::Run(std::ostream& out, std::ostream& err) const {
    // Has to precede the preferences and the library path, since both depend on the data folder.
    if (dataDir_) {
        DataFolder::Set(*dataDir_);
    }
    Prefs::UseFile();
    const std::filesystem::path library = std::filesystem::absolute(FileManager::ResourcesPath());
    std::vector<ListedLevel> levels;
    // One try for the whole gathering: an Error from any level ends the command with Unplayable.
    // Problems with single archives, by contrast, come back in the refresh result and are only
    // logged.
    try {
        // The menu's own refresh: archives left in the library are unpacked first.
        const LibraryRefresh refresh = RefreshLevelLibrary(library);
        for (const ArchiveProblem& problem : refresh.archiveProblems) {
            Log::Warning(problem.message);
        }
        const std::set<std::string> favourites = ReadFavouriteLevels();
        const StoredPlayFacts plays;
        // A reference into the history, used only for lookups in the loop below.
        const std::unordered_map<std::string, PlaysSummary>& summaries = Prefs::History().Summaries();
        // values and listed grow in step: the element at an index in one belongs to the same level
        // as in the other, which the sort by index needs.
        std::vector<LevelSortValues> values;
        std::vector<ListedLevel> listed;
        for (const LevelEntry& entry : refresh.levels) {
            ListedLevel level{entry, {}, {}, {}, {}, favourites.contains(entry.name), {}};
            level.details = ReadLevelDetails(level.entry.folder, false);
            // The two lookups differ only in the input they ask for; either may find nothing.
            level.best = FindStoredBest(level.details);
            level.keyboardBest = FindStoredBest(level.details, PlayInput::Keyboard);
            // Plays are found by the chart's md5, not by folder name, so a renamed folder keeps
            // its plays. Without a match, plays stays empty.
            if (const auto found = summaries.find(level.details.md5); found != summaries.end()) {
                level.plays = found->second;
            }
            level.labels = LabelsOf(level.entry, &level.details);
            // Labels and sort values are taken before TakePackNames overwrites the entry's values.
            // Both receive the details as well, so swapping the order would change what they are
            // given.
            values.push_back(
                SortValuesOf(level.entry, &level.details, plays.PlaysOf(level.details), level.favourite));
            TakePackNames(level);
            // level is moved from here, so whatever reads it has to come earlier.
            listed.push_back(std::move(level));
        }
        // Sorts indices in place of the levels themselves: for three levels, 0 1 2 might become 2
        // 0 1, and listed[2] is then moved out first.
        std::vector<int> order(listed.size());
        std::iota(order.begin(), order.end(), 0);
        // A sort name that matches no key falls back to the title.
        SortLevels(order, values, LevelSortKeyNamed(sort_).value_or(LevelSortKey::Title), reverse_);
        for (const int index : order) {
            // Moving is fine because each index occurs once in the order, so no level is taken
            // twice.
            levels.push_back(std::move(listed[static_cast<size_t>(index)]));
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
