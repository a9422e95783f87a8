// Reading a level into its record: from a level folder (find the chart file and the line file,
// decrypt when asked, detect the format, read, take the digest, find the illustration) or from a
// built-in level's text and type. Loading the play scene afterwards is the caller's step.
#pragma once

#include "engine/Error.hpp"
#include "play/ChartFormat.hpp"
#include "play/LevelInfo.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

// A level that cannot be played. PlayerMessage() is the short message to show ("Loaded chart is
// not in a correct format." or "Chart read error : " + the cause's kind and message); for the
// failures the player is not told about (a folder or file that cannot be read, text that does
// not decrypt, a bad line file, an illustration that cannot be read) it is absent. Either way
// the caller returns to the menu; what() always describes the cause, for the log.
class LevelLoadError final : public Error {
public:
    LevelLoadError(std::optional<std::string> playerMessage, const std::string& cause,
                   std::string detail = {})
        : Error(cause, std::move(detail)), playerMessage_(std::move(playerMessage)) {}

    std::string_view Kind() const noexcept override { return "LevelLoadError"; }
    const std::optional<std::string>& PlayerMessage() const { return playerMessage_; }

private:
    std::optional<std::string> playerMessage_;
};

// "Chart read error : " and the cause, in the menus' language: what the player is told of a chart
// that cannot be read or played.
std::string ChartReadErrorText(std::string_view cause);

// What a folder read found beyond the record's fields, for the chart tool.
struct LevelReadDetails {
    std::string chartFile;
    std::optional<std::string> lineFile;
    DetectedFormat detected;
    std::vector<PECBadRow> pecBadRows;
    std::optional<std::string> namedIllustration;
    std::optional<std::string> illustrationFile;
};

// Whether the rows the PEC reader skips are shown to the player or only listed in the details.
enum class BadRows { Show, ListOnly };

// Reads the folder info.ResourcesPath into `info` (chart, Chart, levelMd5, illustration,
// illustrationBlur, pack, effects; EncryptedChart is cleared once decrypted). Each row the PEC reader skips
// is shown as a short message unless asked otherwise. Raises LevelLoadError.
void ReadLevelFolder(LevelInfo& info, LevelReadDetails* details = nullptr, BadRows badRows = BadRows::Show);

// The digest of the folder's chart text, as ReadLevelFolder takes it, without reading the chart;
// nothing when the folder has no chart file that can be read.
std::optional<std::string> ReadLevelChartDigest(const std::string& folder);

// The effects of the folder's extra.json, its warnings given to the log; none without one.
// Never raises: a bad file plays the chart plain.
std::shared_ptr<const ChartEffects> ReadEffectsBeside(const std::string& folder, const Chart& chart);

// Reads info.chart, a built-in level's text, by its type: "tovi" (Orvane), "pec" or "rpe", in
// any case. Another type leaves info.Chart absent. Raises LevelLoadError when the reader fails.
void ReadBuiltinLevel(LevelInfo& info, std::string_view type);

} // namespace tovi
