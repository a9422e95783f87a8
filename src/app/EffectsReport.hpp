// What the chart tool tells of a level's chart effects: `chart info` lists the effects, shaders
// (built-in or custom, with their parameters), videos (opened as the play opens them) and the
// warnings of its extra.json, and the pack keys that change play; `chart state` gives the effects
// and videos active at a time with every parameter's value.
#pragma once

#include "chart/ChartEffects.hpp"
#include "chart/JsonWriter.hpp"
#include "play/PackInfo.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tovi {

// A video as the decoder finds it: its frame size and length, or why it is refused.
struct VideoCheck {
    int width{0};
    int height{0};
    double duration{0};
    std::optional<std::string> problem;
};

// Opens each video of the effects, as the play would, and lets it go.
std::vector<VideoCheck> CheckVideos(const ChartEffects& effects);

// Lines for `chart info`: "Effects file: ...", then one line per effect, shader and video, and
// the warnings; "Effects file: none" without one.
void AppendEffectsText(std::string& text, const ChartEffects* effects, const std::vector<VideoCheck>& videos);
// The same as the value of a key ("effects": ..., null without a file).
void WriteEffectsJson(JsonWriter& out, const ChartEffects* effects, const std::vector<VideoCheck>& videos);

// The pack keys that change play and those not honoured, for a folder with pack info.
void AppendPackKeysText(std::string& text, const PackInfo& pack);
void WritePackKeysJson(JsonWriter& out, const PackInfo& pack);

// `chart state`: each effect active at `at`, its parameters' values, and each video shown.
void AppendEffectsStateText(std::string& text, const ChartEffects& effects, double at);
// Two keys, "effects" and "videos", each a list.
void WriteEffectsStateJson(JsonWriter& out, const ChartEffects* effects, double at);

} // namespace tovi
