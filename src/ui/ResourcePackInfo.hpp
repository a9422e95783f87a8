// The "info.yml" of a resource pack (a skin): its name and credits, how its hold atlases and
// hit-effect sheet are cut, how the hit effect plays and the two judgement-line colours. Every
// optional key has its default here; the three cutting keys are required.
#pragma once

#include "engine/Error.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovi {

// A pack that cannot be used. The message names the pack and the field or file at fault.
class ResourcePackError final : public Error {
public:
    using Error::Error;
    std::string_view Kind() const noexcept override { return "ResourcePackError"; }
};

struct ResourcePackInfo {
    std::string name;
    std::string author;
    std::string description;
    // The hit-effect sheet's frames across and down, read row by row from the top left.
    std::array<int, 2> hitFx{5, 6};
    // Source pixels of the tail (top) and head (bottom) of hold.png and hold_mh.png; the body is
    // what lies between.
    std::array<int, 2> holdAtlas{50, 50};
    std::array<int, 2> holdAtlasMH{50, 110};
    // Seconds the sheet plays for, once.
    float hitFxDuration{0.5f};
    float hitFxScale{1};
    bool hitFxRotate{false};
    bool hitFxTinted{true};
    bool hideParticles{false};
    bool holdKeepHead{false};
    bool holdRepeat{false};
    bool holdCompact{false};
    // 0xAARRGGBB: the line while every judgement is Perfect, and while the combo is still full.
    uint32_t colorPerfect{0xe1ffec9f};
    uint32_t colorGood{0xebb4e1ff};
    // What was read but looks wrong (no author, a colour without alpha).
    std::vector<std::string> warnings;
};

// Reads the text of an info.yml. `pack` names the pack in messages. A missing `name` takes
// `pack`. Raises ResourcePackError for a text that is not a YAML mapping, a missing hitFx,
// holdAtlas or holdAtlasMH, a field of the wrong type, a zero or negative in hitFx, a negative
// hold height and a duration or scale that is not positive.
ResourcePackInfo ParseResourcePackInfo(std::string_view text, std::string_view pack);

// Whether an info.yml describes a resource pack rather than a chart pack: it has a hitFx or a
// holdAtlas key and neither a chart nor a music key. A text that is not YAML is neither.
bool IsResourcePackInfo(std::string_view text);

// The colour as info.yml writes it: "0xAARRGGBB".
std::string FormatPackColor(uint32_t argb);

} // namespace tovi
