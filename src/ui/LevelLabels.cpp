/*
 * Builds a level's menu texts from the values split out of its folder name, then lets the pack
 * info override title, fields and level separately. A pack that gives only some of them leaves the
 * rest as the folder name had them.
 */
#include "ui/LevelLabels.hpp"

namespace tovi {
namespace {

constexpr const char* kFieldSeparator = "  \xC2\xB7  ";

std::string DescriptiveFields(const LevelFolderName& values) {
    if (values.levelInfo == "Unknown,Unknown") {
        return {};
    }
    std::string text = values.levelInfo;
    // Only the first comma becomes the separator; later ones stay part of the text.
    const size_t comma = text.find(',');
    if (comma != std::string::npos) {
        text.replace(comma, 1, kFieldSeparator);
    }
    return text;
}

// -1 is the mark of a level without a number.
std::string LevelNumber(int32_t level) {
    return level != -1 ? "Lv." + std::to_string(level) : std::string();
}

} // namespace

LevelLabels LabelsOf(const LevelEntry& entry, const LevelDetails* details) {
    const LevelFolderName& values = entry.values;
    LevelLabels labels{values.title, DescriptiveFields(values), LevelNumber(values.level)};
    if (details == nullptr || !details->pack) {
        return labels;
    }
    const PackInfo& pack = *details->pack;
    if (pack.title) {
        labels.title = *pack.title;
    }
    // One of the two is enough to drop the folder name's fields: a pack with a charter alone shows
    // just the charter.
    if (pack.composer || pack.charter) {
        labels.fields = pack.composer.value_or("");
        if (pack.composer && pack.charter) {
            labels.fields += kFieldSeparator;
        }
        labels.fields += pack.charter.value_or("");
    }
    // An empty level text counts as none, so the pack's number is used, and a number of -1 then
    // clears the label.
    if (pack.levelText && !pack.levelText->empty()) {
        labels.level = *pack.levelText;
        labels.ownDifficulty = true;
    } else if (pack.level) {
        labels.level = LevelNumber(*pack.level);
    }
    return labels;
}

std::optional<PreviewSong> PreviewOf(const LevelDetails* details) {
    if (details == nullptr || !details->pack || !details->pack->musicFile) {
        return std::nullopt;
    }
    const PackInfo& pack = *details->pack;
    return PreviewSong{*pack.musicFile, pack.previewStart, pack.previewEnd};
}

} // namespace tovi
