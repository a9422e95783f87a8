/*
 * Reads a level folder again and turns whatever went wrong into problems with a file, a place and
 * a message. ReadLevelAgain fills a new record through ReadLevelFolder; a failure goes through
 * ProblemOf, while skipped PEC rows and effects warnings are listed beside a level that was read.
 * A place comes from a line and column spelled out in a message, else from a JSON path looked up
 * in the text. LevelRereader runs this on a worker and has to be polled, since Take both hands
 * over a finished reading and launches the queued one.
 */
#include "play/LevelReread.hpp"

#include "chart/JsonPathPlace.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "play/LevelReading.hpp"
#include "util/LanguageDictionary.hpp"

#include <charconv>
#include <filesystem>

namespace tovi {
namespace {

// Far more than any effects file holds.
constexpr uintmax_t kMaxEffectsBytes = uintmax_t{64} << 20;

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// "line 13, column 9" in a message (the JSON checker's place, yaml-cpp's mark).
bool FindLineAndColumn(std::string_view text, ReadProblem& problem) {
    // Every "line " is tried, as the word also turns up in prose: in "line file row" no number
    // follows, so the search moves on. `problem` is written only once both numbers are parsed, so
    // a failed search leaves it untouched.
    for (size_t at = text.find("line "); at != std::string_view::npos; at = text.find("line ", at + 1)) {
        size_t line = 0;
        size_t column = 0;
        const char* end = text.data() + text.size();
        auto [afterLine, lineError] = std::from_chars(text.data() + at + 5, end, line);
        if (lineError != std::errc{}) {
            continue;
        }
        const std::string_view rest(afterLine, static_cast<size_t>(end - afterLine));
        if (!rest.starts_with(", column ")) {
            continue;
        }
        if (std::from_chars(rest.data() + 9, end, column).ec != std::errc{}) {
            continue;
        }
        problem.line = line;
        problem.column = column;
        return true;
    }
    return false;
}

// The path a reader's message begins with ("judgeLineList[3].time: expected a number"), placed in
// the JSON text.
void PlacePath(std::string_view message, std::string_view text, ReadProblem& problem) {
    // Only the part before the first ": " is looked up, here "judgeLineList[3].time". A message
    // without that separator, or a path that is not found, leaves the problem without a place.
    const size_t colon = message.find(": ");
    if (colon == std::string_view::npos) {
        return;
    }
    if (const std::optional<TextPlace> place = FindJsonPath(text, message.substr(0, colon))) {
        problem.line = place->line;
        problem.column = place->column;
    }
}

// The message of an error of `kind` in a player's text ("Chart read error : ChartFormatError: x"
// gives "x"); the whole text without one.
std::string_view AfterKind(std::string_view text, std::string_view kind) {
    const std::string marker = std::string(kind) + ": ";
    const size_t at = text.find(marker);
    // The result is a view into `text`, so the caller's string must outlive it.
    return at == std::string_view::npos ? text : text.substr(at + marker.size());
}

ReadProblem ProblemOf(const LevelLoadError& error, const LevelInfo& read, const LevelReadDetails& found) {
    ReadProblem problem;
    // Either branch gives a temporary string, which this reference keeps alive until the function
    // returns.
    const std::string& said = error.PlayerMessage() ? *error.PlayerMessage() : std::string(error.what());
    problem.message = said;
    const std::string& folder = read.ResourcesPath.value_or("");
    if (said.find("PackInfoError") != std::string::npos) {
        for (const char* name : {"info.yml", "info.txt"}) {
            if (std::filesystem::exists(std::filesystem::path(folder) / name)) {
                problem.file = name;
                break;
            }
        }
    } else if (error.PlayerMessage() && !found.chartFile.empty()) {
        problem.file = FileName(found.chartFile);
    }
    // The error's detail is searched before the message. The path lookup comes last and needs the
    // chart's text, which a PEC chart read in pieces does not leave in the record, and a problem
    // already laid to the chart file.
    if (!FindLineAndColumn(error.Detail(), problem) && !FindLineAndColumn(said, problem) && read.chart &&
        problem.file == FileName(found.chartFile)) {
        PlacePath(AfterKind(said, "ChartFormatError"), *read.chart, problem);
    }
    return problem;
}

// extra.json's warnings ("extra.json: effects[2].vars.power: expected a number; ..."), placed.
std::vector<ReadProblem> EffectsWarnings(const LevelInfo& read) {
    std::vector<ReadProblem> warnings;
    if (!read.effects || read.effects->warnings.empty() || !read.ResourcesPath) {
        return warnings;
    }
    std::optional<std::string> text;
    try {
        text = ReadAllText(std::filesystem::path(*read.ResourcesPath) / "extra.json",
                           {kMaxEffectsBytes, "an effects file"});
    } catch (const Error&) {
        // Placed or not, the warnings are told.
    }
    for (const std::string& warning : read.effects->warnings) {
        ReadProblem problem;
        problem.file = "extra.json";
        // The prefix is 12 characters long and is dropped because `file` already names extra.json.
        const std::string_view rest = std::string_view(warning).starts_with("extra.json: ")
                                          ? std::string_view(warning).substr(12)
                                          : std::string_view(warning);
        problem.message = std::string(rest);
        if (text && !FindLineAndColumn(rest, problem)) {
            PlacePath(rest, *text, problem);
        }
        warnings.push_back(std::move(problem));
    }
    return warnings;
}

} // namespace

std::string DescribeReadProblem(const ReadProblem& problem) {
    if (problem.file.empty()) {
        return problem.message;
    }
    // A column counts only together with a line; PEC rows have a line alone and take the next
    // form.
    if (problem.line && problem.column) {
        return TrFormat("PREVIEW_AT_COLUMN", {problem.file, std::to_string(*problem.line),
                                              std::to_string(*problem.column), problem.message});
    }
    if (problem.line) {
        return TrFormat("PREVIEW_AT_LINE", {problem.file, std::to_string(*problem.line), problem.message});
    }
    return TrFormat("PREVIEW_IN_FILE", {problem.file, problem.message});
}

LevelReread ReadLevelAgain(const LevelInfo& like) {
    auto read = std::make_shared<LevelInfo>();
    read->ResourcesPath = like.ResourcesPath;
    read->musicName = like.musicName;
    read->levelInfo = like.levelInfo;
    read->levelHarderLv = like.levelHarderLv;
    read->levelHarder = like.levelHarder;
    // Declared outside the try so that ProblemOf can still see which chart file was found before
    // the reading failed.
    LevelReadDetails found;
    LevelReread result;
    try {
        ReadLevelFolder(*read, &found, BadRows::ListOnly);
    } catch (const LevelLoadError& e) {
        result.problem = ProblemOf(e, *read, found);
        return result;
    } catch (const std::exception& e) {
        result.problem = ReadProblem{{}, std::nullopt, std::nullopt, e.what()};
        return result;
    }
    for (const PECBadRow& row : found.pecBadRows) {
        // The PEC row number serves as the line.
        result.warnings.push_back({FileName(found.chartFile), row.row, std::nullopt, row.message});
    }
    std::vector<ReadProblem> effects = EffectsWarnings(*read);
    result.warnings.insert(result.warnings.end(), effects.begin(), effects.end());
    // The text was needed only to place a failure. It is released while the record can still be
    // changed, as the result holds it as const.
    read->ReleaseChartText();
    result.level = std::move(read);
    return result;
}

LevelRereader::~LevelRereader() {
    // A level still waiting in next_ is dropped without being read.
    if (running_.valid()) {
        running_.wait();
    }
}

void LevelRereader::Start(std::shared_ptr<const LevelInfo> like) {
    // running_ stays valid until Take collects the result, so a finished but uncollected reading
    // also queues this one, replacing any level queued before. Nothing here locks, so Start and
    // Take belong on the same thread.
    if (running_.valid()) {
        next_ = std::move(like);
        return;
    }
    // The lambda's own pointer keeps the level alive while the worker reads it; `like` must not be
    // null.
    running_ = std::async(std::launch::async, [like = std::move(like)] { return ReadLevelAgain(*like); });
}

std::optional<LevelReread> LevelRereader::Take() {
    // A wait of zero only asks whether the result is there, so polling does not block.
    if (!running_.valid() || running_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return std::nullopt;
    }
    // get() leaves running_ invalid, which lets the Start below launch instead of queue. If B and
    // then C are asked for while A is read, C replaces B, A's result is discarded here, and a
    // later Take returns C.
    LevelReread done = running_.get();
    if (next_ != nullptr) {
        // A save came while this one was read: only what the newest reading finds counts.
        Start(std::exchange(next_, nullptr));
        return std::nullopt;
    }
    return done;
}

} // namespace tovi
