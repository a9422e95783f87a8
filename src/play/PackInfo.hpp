// What a chart pack's info file says of its level: which files are its chart, music and
// illustration, and its title, level text, composer, charter, offset and song preview. A level
// folder holding "info.yml" or "info.txt" is a pack; without either, the folder is read by its
// file names alone. A file an info file names is used only when it lies inside the level folder.
#pragma once

#include "engine/Error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

class LevelInfo;

// An info file that cannot be read or that names a file outside the level folder. The message
// names the info file and what is wrong with it.
class PackInfoError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "PackInfoError"; }
};

// The fields of an info file as written, file names not yet checked.
struct PackInfoFields {
    std::optional<std::string> title;
    std::optional<std::string> levelText;
    std::optional<double> difficulty;
    std::optional<std::string> composer;
    std::optional<std::string> charter;
    // Words the pack is found by, in its own order.
    std::vector<std::string> tags;
    // A file the info names; `named` is false for a default name, which may be absent.
    struct FileName {
        std::string name;
        bool named{false};
    };
    std::optional<FileName> chart;
    std::optional<FileName> music;
    std::optional<FileName> illustration;
    // Seconds; positive puts the chart later against the music.
    double offset{0};
    std::optional<double> previewStart;
    std::optional<double> previewEnd;
    // The keys that change play, as written (see PackInfo).
    std::optional<double> aspectRatio;
    std::optional<double> backgroundDim;
    std::optional<double> lineLength;
    std::optional<bool> holdPartialCover;
    // The known keys the file gives that this player does not act on, in the file's order.
    std::vector<std::string> notHonoured;
};

// The tags of a text that lists them between commas, each trimmed; empty ones are left out.
std::vector<std::string> SplitPackTags(std::string_view text);

// "#" then "Key: value" lines (Name, Song, Picture, Chart, Level, Composer, Charter, Tags (split
// at commas), and Path,
// the chart's id, whose ".json" is the chart when Chart is not given); other keys and lines are
// ignored.
PackInfoFields ParsePackInfoText(std::string_view text);

// A YAML mapping (name, level, difficulty, composer, charter, tags (a list, or a text split at
// commas), chart, music, illustration, offset, previewStart, previewEnd, aspectRatio,
// backgroundDim, lineLength, holdPartialCover; the other known keys listed as not honoured,
// unknown ones ignored), with its defaults for the three files. Raises PackInfoError naming
// `fileName` for a text that is not a YAML mapping or a field of the wrong kind.
PackInfoFields ParsePackInfoYaml(std::string_view text, std::string_view fileName = "info.yml");

struct PackInfo {
    // The info file read.
    std::string infoFile;
    std::optional<std::string> title;
    std::optional<std::string> levelText;
    std::optional<std::string> composer;
    std::optional<std::string> charter;
    std::vector<std::string> tags;
    // The level number the pack gives: its difficulty, else the number after "Lv." in its level
    // text.
    std::optional<int32_t> level;
    // Full paths of files that exist inside the folder. A file the pack names but that is not
    // there leaves its path absent and its name in `missing...`.
    std::optional<std::string> chartFile;
    std::optional<std::string> musicFile;
    std::optional<std::string> illustrationFile;
    std::optional<std::string> missingChart;
    std::optional<std::string> missingMusic;
    std::optional<std::string> missingIllustration;
    double offset{0};
    // Seconds into the song; previewEnd > previewStart.
    double previewStart{0};
    double previewEnd{15};

    // What the pack says of its play; absent where it says nothing (or a value out of range,
    // which the log is told of). All honoured by the play scene: backgroundDim is the opacity
    // of the dark cover over the background (in place of the player's own setting), lineLength
    // the judgement lines' length, 6 being the usual (LineLengthFactor), aspectRatio the
    // chart's width over its height, kept on a wider screen (a narrower one is filled), and
    // holdPartialCover whether a hold's tail (true) or its head (false) decides that it is
    // covered beneath its line.
    std::optional<double> aspectRatio;
    std::optional<double> backgroundDim;
    std::optional<double> lineLength;
    bool holdPartialCover{false};
    // Keys the info file gives that this player does not act on ("tip", "unlockVideo", ...).
    std::vector<std::string> notHonoured;
};

// The usual line length of packs, which the play scene's default line picture has.
inline constexpr double kPackLineLength = 6.0;

// How much longer than the default the pack's judgement lines are: 1 without a pack or a length.
float LineLengthFactor(const PackInfo* pack);
// The width over height the chart keeps on a wider screen: the pack's, else 0 (none kept).
float KeptChartAspect(const PackInfo* pack);
// Whether a hold's tail, not its head, decides that it is covered beneath its line.
bool HoldsCoveredByTail(const PackInfo* pack);
// The background dim of a level: the pack's, else the player's setting.
float LevelBackgroundDim(const PackInfo* pack, float setting);

// The pack info of the folder ("info.yml" first, then "info.txt"), or nothing when the folder
// has neither. Raises PackInfoError for an info file that cannot be read, is not what its kind
// should be, or names a file outside the folder.
std::optional<PackInfo> ReadPackInfo(const std::string& folder);

// The record takes the pack's title, composer and charter ("Unknown" for the one missing) and
// level number where the pack gives them.
void ApplyPackInfo(LevelInfo& info, const PackInfo& pack);

} // namespace tovi
