// Finding a pack's info file and turning the names in it into files of the level folder.
#include "play/PackInfo.hpp"

#include "chart/FolderPath.hpp"
#include "engine/Files.hpp"
#include "engine/Log.hpp"
#include "play/LevelInfo.hpp"
#include "util/TrimWhiteSpace.hpp"
#include "util/Utf8Text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Real info files are a few hundred bytes; an intro text may make one a few kilobytes.
constexpr uintmax_t kMaxInfoFileBytes = 1 << 20;
// Length of the preview when the pack gives no usable end.
constexpr double kDefaultPreviewSeconds = 15;

// The error_code overload makes an unreadable path count as no file instead of throwing. Links are
// followed, so a link to a file passes.
bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The file's full path when it is there; nothing when it is not. Raises PackInfoError for a name
// that leads outside the folder, as written or through a link.
std::optional<std::string> Resolve(const std::string& folder, const std::string& infoName,
                                   const PackInfoFields::FileName& file, std::string_view what) {
    // Packs made on Windows write "\" between folders.
    std::string name = file.name;
    // Done on a copy before the check below, so that "..\x" is judged as "../x", while the error
    // messages still quote the name as the pack wrote it.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || !StaysInsideFolder(name)) {
        throw PackInfoError(infoName + " names the " + std::string(what) + " \"" + file.name +
                            "\", which is outside the level folder");
    }
    const fs::path path = fs::path(folder) / name;
    std::error_code error;
    // symlink_status does not follow the link itself, so a link with a missing target still counts
    // as present and goes on to the check of where it leads. A name that is simply absent ends
    // here.
    if (!fs::exists(fs::symlink_status(path, error))) {
        return std::nullopt;
    }
    if (!ResolvesInsideFolder(folder, path)) {
        throw PackInfoError(infoName + " names the " + std::string(what) + " \"" + file.name +
                            "\", which leads outside the level folder");
    }
    // Something that exists but is not a regular file, such as a folder, is treated as not there.
    if (!IsFile(path)) {
        return std::nullopt;
    }
    return path.string();
}

// Without an entry both results stay untouched. A file that is not found is reported in missing
// only when its entry is marked as named; otherwise it is dropped silently. Errors from Resolve
// pass through to the caller.
void ResolveFile(const std::string& folder, const std::string& infoName,
                 const std::optional<PackInfoFields::FileName>& file, std::string_view what,
                 std::optional<std::string>& found, std::optional<std::string>& missing) {
    if (!file) {
        return;
    }
    found = Resolve(folder, infoName, *file, what);
    if (!found && file->named) {
        missing = file->name;
    }
}

// "HD Lv.13" gives 13; a text that is only a number gives that number.
std::optional<int32_t> LevelNumberOf(const std::string& text) {
    // Without an "Lv" in the text, reading starts at its first character: "13" gives 13, but "HD
    // 13" gives nothing.
    size_t at = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if ((text[i] == 'L' || text[i] == 'l') && (text[i + 1] == 'v' || text[i + 1] == 'V')) {
            at = i + 2;
            while (at < text.size() && (text[at] == '.' || text[at] == ' ')) {
                ++at;
            }
            break;
        }
    }
    int64_t value = 0;
    size_t digits = 0;
    // Stopping after nine digits keeps the value below 1e9, which fits int32_t. A longer run is
    // cut, so "Lv.1234567890" gives 123456789.
    while (at + digits < text.size() && text[at + digits] >= '0' && text[at + digits] <= '9' && digits < 9) {
        value = value * 10 + (text[at + digits] - '0');
        ++digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// A numeric difficulty wins over the text and loses its fraction: 13.7 gives 13. The bound keeps
// the cast in range, as casting a double that does not fit is undefined; NaN fails the comparison
// as well and falls through to the text.
std::optional<int32_t> LevelOf(const PackInfoFields& fields) {
    if (fields.difficulty && std::abs(*fields.difficulty) < 1e9) {
        return static_cast<int32_t>(*fields.difficulty);
    }
    return fields.levelText ? LevelNumberOf(*fields.levelText) : std::nullopt;
}

// to_chars writes the shortest digits that read back as the same value, so 0.1 stays "0.1". It
// adds no terminating null, which is why the string is built from the end pointer.
std::string Shortest(double value) {
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// A value the play can use; one out of its range is told to the log and left out, as the level
// plays well enough without it.
std::optional<double> InRange(const std::optional<double>& value, double low, double high,
                              std::string_view file, std::string_view key) {
    // Written as a negated range test so that NaN, which fails both comparisons, counts as out of
    // range.
    if (value && !(*value >= low && *value <= high)) {
        Log::Warning(std::string(file) + ": " + std::string(key) + " " + Shortest(*value) +
                     " is not within " + Shortest(low) + " ... " + Shortest(high) + "; it is not used");
        return std::nullopt;
    }
    return value;
}

} // namespace

// Blank parts are dropped, so "a, ,b" gives "a" and "b", and an empty text gives no tags.
std::vector<std::string> SplitPackTags(std::string_view text) {
    std::vector<std::string> tags;
    size_t start = 0;
    // When no comma is left, the end is the text's size and start then moves one past it, which
    // ends the loop. For "a,b" start goes 0, 2, 4 against a size of 3.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view tag = TrimWhiteSpace(text.substr(start, comma - start));
        if (!tag.empty()) {
            tags.emplace_back(tag);
        }
        start = comma + 1;
    }
    return tags;
}

// Relative to kPackLineLength, so a pack giving exactly that length gets 1, the same as a pack
// that gives none.
float LineLengthFactor(const PackInfo* pack) {
    return pack != nullptr && pack->lineLength ? static_cast<float>(*pack->lineLength / kPackLineLength)
                                               : 1.0f;
}

// 0 means that the pack asks for no aspect ratio; InRange lets nothing below 0.1 through, so the
// two cannot be confused.
float KeptChartAspect(const PackInfo* pack) {
    return pack != nullptr && pack->aspectRatio ? static_cast<float>(*pack->aspectRatio) : 0.0f;
}

bool HoldsCoveredByTail(const PackInfo* pack) {
    return pack != nullptr && pack->holdPartialCover;
}

// The pack's own dim takes precedence over the player's setting.
float LevelBackgroundDim(const PackInfo* pack, float setting) {
    return pack != nullptr && pack->backgroundDim ? static_cast<float>(*pack->backgroundDim) : setting;
}

// The first info file present decides, and info.yml is looked for first. If it is there but cannot
// be used, an error is raised and info.txt is not tried. Nothing is returned only when neither
// exists.
std::optional<PackInfo> ReadPackInfo(const std::string& folder) {
    struct Kind {
        const char* name;
        bool yaml;
    };
    for (const Kind kind : {Kind{"info.yml", true}, Kind{"info.txt", false}}) {
        const fs::path file = fs::path(folder) / kind.name;
        std::error_code error;
        // A link with a missing target counts as present here, so it raises the error below
        // instead of being skipped.
        if (!fs::exists(fs::symlink_status(file, error))) {
            continue;
        }
        if (!ResolvesInsideFolder(folder, file) || !IsFile(file)) {
            throw PackInfoError(std::string(kind.name) + " is not a file inside the level folder");
        }
        std::string text;
        try {
            // Invalid UTF-8 is replaced before parsing, so the parsers and the fields taken from
            // them get valid text.
            text = ReplaceInvalidUtf8(ReadAllText(file, {kMaxInfoFileBytes, "a pack info file"}));
        } catch (const Error& e) {
            // Rethrown as PackInfoError, so a read failure reaches the caller as the same type as
            // a bad name.
            throw PackInfoError(std::string(kind.name) + " cannot be read: " + e.what());
        }
        const PackInfoFields fields =
            kind.yaml ? ParsePackInfoYaml(text, kind.name) : ParsePackInfoText(text);

        PackInfo pack;
        pack.infoFile = file.string();
        pack.title = fields.title;
        pack.levelText = fields.levelText;
        pack.composer = fields.composer;
        pack.charter = fields.charter;
        pack.tags = fields.tags;
        pack.level = LevelOf(fields);
        ResolveFile(folder, kind.name, fields.chart, "chart file", pack.chartFile, pack.missingChart);
        ResolveFile(folder, kind.name, fields.music, "music file", pack.musicFile, pack.missingMusic);
        ResolveFile(folder, kind.name, fields.illustration, "illustration", pack.illustrationFile,
                    pack.missingIllustration);
        pack.offset = fields.offset;
        // A negative start becomes 0.
        pack.previewStart = std::max(0.0, fields.previewStart.value_or(0));
        // An end that is not after the start is ignored: start 20 with end 10 gives a preview from
        // 20 to 35.
        pack.previewEnd = fields.previewEnd && *fields.previewEnd > pack.previewStart
                              ? *fields.previewEnd
                              : pack.previewStart + kDefaultPreviewSeconds;
        pack.aspectRatio = InRange(fields.aspectRatio, 0.1, 10, kind.name, "aspectRatio");
        pack.backgroundDim = InRange(fields.backgroundDim, 0, 1, kind.name, "backgroundDim");
        pack.lineLength = InRange(fields.lineLength, 0.01, 1000, kind.name, "lineLength");
        pack.holdPartialCover = fields.holdPartialCover.value_or(false);
        pack.notHonoured = fields.notHonoured;
        return pack;
    }
    return std::nullopt;
}

// Only what the pack gives replaces the level's values; the rest stays as it was.
void ApplyPackInfo(LevelInfo& info, const PackInfo& pack) {
    if (pack.title) {
        info.musicName = *pack.title;
    }
    // Both names share one text, split by a comma. If just one is given, the other becomes
    // "Unknown" and the level's earlier text is lost as a whole.
    if (pack.composer || pack.charter) {
        info.levelInfo = pack.composer.value_or("Unknown") + "," + pack.charter.value_or("Unknown");
    }
    if (pack.level) {
        info.levelHarder = *pack.level;
    }
}

} // namespace tovi
