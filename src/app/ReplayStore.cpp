/*
 * Keeps finished plays as replay files in the data folder. RecordFinishedPlay builds the header
 * from the request and the outcome, has FormatReplay make the text and passes it to SaveReplay,
 * which picks an unused name, writes the file and prunes the oldest. File names begin with the
 * time, and pruning relies on that order. KeepReplay copies a replay under a chosen name into the
 * Kept subfolder, which pruning does not look into.
 */
#include "app/ReplayStore.hpp"

#include "app/PlayResult.hpp"
#include "app/Replay.hpp"
#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/Files.hpp"
#include "engine/Log.hpp"
#include "engine/OutputFile.hpp"
#include "play/PlayOutcome.hpp"
#include "play/PracticeOptions.hpp"
#include "util/LanguageDictionary.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

#ifndef TOVI_VERSION
#define TOVI_VERSION "0.0.0"
#endif

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Counted in bytes and without the ".json", so a name in letters of several bytes may have fewer
// of them.
constexpr size_t kMaxNameBytes = 100;

// "20261225-231502-123": UTC to the millisecond, so names sort as the plays were made.
std::string TimeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // Room for any int in every field, so the compiler can see nothing is cut.
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0: 126 and 11 give 202612.
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d-%03d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
    return text;
}

// Only the files this store names are counted and removed.
bool IsRecentReplay(const fs::directory_entry& entry) {
    // The length test runs before the digits are looked at, so begin() + 8 stays within the name.
    // The Kept folder fails is_regular_file.
    const std::string name = entry.path().filename().string();
    return entry.is_regular_file() && name.size() > 20 && name.ends_with(".json") &&
           std::all_of(name.begin(), name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

// A folder that cannot be opened gives no entries, so nothing is removed.
void Prune(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (IsRecentReplay(entry)) {
            files.push_back(entry.path());
        }
    }
    if (files.size() <= kKeptRecentReplays) {
        return;
    }
    std::sort(files.begin(), files.end());
    // With two files over the limit, i takes 0 and 1, the two oldest after sorting. Adding on the
    // left avoids an unsigned subtraction. A file that cannot be removed is passed over.
    for (size_t i = 0; i + kKeptRecentReplays < files.size(); ++i) {
        fs::remove(files[i], ec);
    }
}

void MakeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        throw FileError("cannot make " + folder.string() + ": " + ec.message());
    }
}

} // namespace

fs::path ReplayFolder() {
    return DataFolder::Path() / "Replays";
}

fs::path SaveReplay(std::string_view text, std::string_view chartMd5) {
    const fs::path folder = ReplayFolder();
    MakeFolder(folder);
    // Plays within one millisecond take the next number, which sorts after the one before.
    const std::string stamp = TimeStamp();
    fs::path file;
    // The empty path forces a first try with 000. symlink_status does not follow links, so even a
    // link to nothing counts as a taken name.
    for (int n = 0; file.empty() || fs::exists(fs::symlink_status(file)); ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", n);
        file = folder / (stamp + "-" + number + "-" + std::string(chartMd5.substr(0, 8)) + ".json");
    }
    WriteFileWhole(file, text);
    // Runs after the write, so the new file is counted within the limit.
    Prune(folder);
    return file;
}

fs::path KeepReplay(const fs::path& replay, std::string_view name) {
    // The cast matters where char is signed: bytes of 0x80 and up would be negative, hence below
    // 0x20, and names in UTF-8 would be refused.
    const bool control = std::any_of(
        name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string_view::npos || control) {
        throw FileError(Tr("REPLAY_NAME_BAD"));
    }
    const fs::path folder = ReplayFolder() / "Kept";
    MakeFolder(folder);
    const fs::path target = folder / (std::string(name) + ".json");
    // A taken name is refused, never overwritten.
    if (fs::exists(fs::symlink_status(target))) {
        throw FileError(TrFormat("REPLAY_NAME_TAKEN", {name}));
    }
    const std::string text = ReadAllText(replay);
    WriteFileWhole(target, text);
    return target;
}

// Gives nothing for an autoplay, for a replay played back and for a replay that could not be
// written. That last case is only logged, so an Error here does not reach the caller.
std::optional<fs::path> RecordFinishedPlay(const FinishedPlay& play) {
    const PlayRequest& request = play.request;
    if (request.autoPlay || request.isReplay()) {
        return std::nullopt;
    }
    try {
        ReplayHeader header;
        header.version = TOVI_VERSION;
        header.result = CollectPlayResult(play);
        header.chartMd5 = header.result.chartMd5;
        header.musicOffset = request.settings.musicOffset;
        header.noteSize = request.settings.noteSize;
        // Taken from the outcome, not from the request as the neighbouring settings are.
        header.hyper = play.outcome.hyper;
        header.fps = request.frameRate;
        header.keyboard = request.keyboard;
        if (request.practice) {
            // The last pass only: the result is that pass's, and a loop starts the clock over.
            header.practice = *request.practice;
            header.practice->loops = 1;
            // Without a practice, header.speed keeps its default of 1.
            header.speed = static_cast<float>(header.practice->speed);
        }
        return SaveReplay(FormatReplay(header, play.outcome.replayTouches, play.outcome.replayKeys),
                          header.chartMd5);
    } catch (const Error& e) {
        Log::Warning("The replay of this play cannot be written: " + e.Describe());
    }
    return std::nullopt;
}

} // namespace tovi
