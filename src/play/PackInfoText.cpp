// The editor's "info.txt": a "#" line, then one "Key: value" a line.
#include "play/PackInfo.hpp"
#include "util/TrimWhiteSpace.hpp"

#include <algorithm>

namespace tovi {
namespace {

// The size check comes first because std::equal is given no end for b and would read past a
// shorter one. Only A to Z are folded, so "SONG" matches "Song" while other bytes must be equal.
bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

} // namespace

PackInfoFields ParsePackInfoText(std::string_view text) {
    PackInfoFields fields;
    std::string chartId;
    size_t start = 0;
    while (start < text.size()) {
        // A last line without a line break makes find return npos; the minimum turns that into the
        // text's size, so start ends one past it and the loop stops.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = TrimWhiteSpace(text.substr(start, end - start));
        start = end + 1;
        const size_t colon = line.find(':');
        if (line.starts_with('#') || colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = TrimWhiteSpace(line.substr(0, colon));
        // Only the first colon splits the line, so "Name: A: B" gives the title "A: B".
        const std::string value(TrimWhiteSpace(line.substr(colon + 1)));
        // An empty value neither clears what an earlier line set nor counts as given: after a bare
        // "Chart:" the id from Path still names the chart.
        if (value.empty()) {
            continue;
        }
        if (SameKey(key, "Name")) {
            fields.title = value;
        } else if (SameKey(key, "Level")) {
            fields.levelText = value;
        } else if (SameKey(key, "Composer")) {
            fields.composer = value;
        } else if (SameKey(key, "Charter")) {
            fields.charter = value;
        } else if (SameKey(key, "Tags")) {
            fields.tags = SplitPackTags(value);
        } else if (SameKey(key, "Chart")) {
            fields.chart = PackInfoFields::FileName{value, true};
        } else if (SameKey(key, "Song")) {
            fields.music = PackInfoFields::FileName{value, true};
        } else if (SameKey(key, "Picture")) {
            fields.illustration = PackInfoFields::FileName{value, true};
        } else if (SameKey(key, "Path")) {
            chartId = value;
        }
    }
    // The editor names its chart after the chart's id.
    if (!fields.chart && !chartId.empty()) {
        // Decided after the loop, since Path may stand before Chart. "Path: 42" gives "42.json",
        // marked as not named because the file itself never wrote that name.
        fields.chart = PackInfoFields::FileName{chartId + ".json", false};
    }
    return fields;
}

} // namespace tovi
