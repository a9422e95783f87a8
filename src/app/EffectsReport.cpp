/*
 * Turns a level's effects, videos and pack keys into two forms: text lines appended to a string,
 * and JSON sent to a writer. For the level listing, CheckVideos runs first and its result is
 * passed to AppendEffectsText or WriteEffectsJson, which pair it with the videos by index. The
 * state functions take no checks; they evaluate the effects at one time into an EffectFrame and
 * report what the frame then holds. Both forms go through the same helpers for type, scale and
 * origin names, so renaming one there changes text and JSON together.
 */
#include "app/EffectsReport.hpp"

#include "chart/EffectShaders.hpp"
#include "chart/EffectTimeline.hpp"
#include "engine/video/VideoDecoder.hpp"
#include "engine/video/VideoError.hpp"
#include "util/Utf8Text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tovi {
namespace {

// Names, paths and messages need not be UTF-8; JSON text must be.
void Text(JsonWriter& out, const std::string& value) {
    out.String(ReplaceInvalidUtf8(value));
}

// Seconds are doubles; values are floats, written in their own shortest form.
template <class Real>
void Number(JsonWriter& out, Real value) {
    // JSON has no spelling for infinity or NaN, so such a value goes out as null and the document
    // still parses.
    if (std::isfinite(value)) {
        out.Number(value);
    } else {
        out.Null();
    }
}

// The shortest form that reads back as the same float.
std::string Shortest(float value) {
    // to_chars writes no terminating zero, so the string is built from the range between the
    // buffer and the returned end. A float's shortest form fits well within 32 characters; 0.1f
    // gives "0.1".
    char digits[32];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Fixed to milliseconds: 1.5 gives "1.500". A huge double can need over 300 digits in this format;
// snprintf then cuts the text at 63 characters instead of overrunning the buffer.
std::string Seconds(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string_view TypeName(ParameterType type) {
    switch (type) {
    case ParameterType::Float:
        return "float";
    case ParameterType::Int:
        return "int";
    case ParameterType::Vec2:
        return "vec2";
    case ParameterType::Vec4:
        return "vec4";
    }
    // Reached when the value matches none of the cases. The switch has no default, which lets a
    // compiler warn when a new enumerator is not handled here.
    return "float";
}

std::string_view ScaleName(VideoScale scale) {
    switch (scale) {
    case VideoScale::CropCenter:
        return "cropCenter";
    case VideoScale::Inside:
        return "inside";
    case VideoScale::Fit:
        return "fit";
    }
    // A value outside the three cases reads the same as CropCenter.
    return "cropCenter";
}

// "0.5" for one component, "0.5 0.25" for more.
std::string ValueText(const EffectValue& value, ParameterType type) {
    std::string text;
    // The type decides how many components are read; whatever v holds beyond that count is
    // ignored.
    for (int i = 0; i < ComponentCount(type); ++i) {
        text += (i == 0 ? "" : " ") + Shortest(value.v[static_cast<size_t>(i)]);
    }
    return text;
}

// A single component is written as a bare number and several as an array, so 0.5 stays 0.5 while a
// Vec2 becomes a list of two numbers. A reader of the JSON has to accept both shapes, and the
// "type" key of the shader's parameter tells which to expect.
void WriteValue(JsonWriter& out, const EffectValue& value, ParameterType type) {
    if (ComponentCount(type) == 1) {
        Number(out, value.v[0]);
        return;
    }
    out.BeginArray();
    for (int i = 0; i < ComponentCount(type); ++i) {
        Number(out, value.v[static_cast<size_t>(i)]);
    }
    out.EndArray();
}

// "keyframes", "constant" or "default".
std::string_view Origin(const AnimatedValue& value) {
    // The order of the tests matters: a value that was not written is "default" whatever else it
    // holds, and the keyframes are looked at only after that.
    return !value.written ? "default" : value.keyframes.empty() ? "constant" : "keyframes";
}

// builtin is an optional, and its presence alone picks the label.
std::string ShaderLabel(const EffectShader& shader) {
    return shader.name + (shader.builtin ? " (built-in)" : " (custom)");
}

// Keyframes win over the constant, and they are counted, not listed: "1 keyframe", "3 keyframes".
// Without them the constant is printed.
std::string VariableText(const AnimatedValue& value, ParameterType type) {
    if (!value.keyframes.empty()) {
        return std::to_string(value.keyframes.size()) +
               (value.keyframes.size() == 1 ? " keyframe" : " keyframes");
    }
    return ValueText(value.constant, type);
}

} // namespace

std::vector<VideoCheck> CheckVideos(const ChartEffects& effects) {
    std::vector<VideoCheck> checks;
    for (const BackgroundVideo& video : effects.videos) {
        VideoCheck check;
        // The try block is inside the loop, so a refused video does not stop the ones after it
        // from being checked. Exceptions other than VideoError leave the function.
        try {
            // The decoder lives only within the try block, so one video is closed before the next
            // is opened. If its constructor throws, width, height and duration keep their zeros.
            const VideoDecoder decoder(video.file);
            check.width = decoder.width();
            check.height = decoder.height();
            check.duration = decoder.duration();
        } catch (const VideoError& e) {
            check.problem = e.what();
        }
        // Pushed for a refused video too. The report functions look up checks[i] for videos[i],
        // and skipping one would shift all later results onto the wrong video.
        checks.push_back(std::move(check));
    }
    return checks;
}

// A null pointer stands for a level without an effects file and gives a single line. Strings are
// appended byte for byte here, whereas the JSON form replaces invalid UTF-8.
void AppendEffectsText(std::string& text, const ChartEffects* effects,
                       const std::vector<VideoCheck>& videos) {
    if (effects == nullptr) {
        text += "Effects file: none\n";
        return;
    }
    text += "Effects file: " + effects->file + "\n";
    text += "Effects: " + std::to_string(effects->effects.size()) + "\n";
    for (const ChartEffect& effect : effects->effects) {
        // effect.shader is an index into the shaders of this same ChartEffects and must be within
        // that list.
        const EffectShader& shader = effects->shaders[effect.shader];
        text += "  effects[" + std::to_string(effect.entry) + "] " + shader.name + ", " +
                Seconds(effect.start) + " ... " + Seconds(effect.end) + " s, " +
                (effect.global ? "over everything" : "over the chart only");
        // Lists just the parameters the chart wrote; the defaults of the others appear under
        // "Shaders" below. values and shader.parameters run in parallel, so p picks the value and
        // its name and type. An entry 0 using a shader named blur from 1 to 2.5 with radius 0.5
        // reads "  effects[0] blur, 1.000 ... 2.500 s, over everything: radius 0.5".
        std::string set;
        for (size_t p = 0; p < effect.values.size(); ++p) {
            if (effect.values[p].written) {
                set += (set.empty() ? "" : ", ") + shader.parameters[p].name + " " +
                       VariableText(effect.values[p], shader.parameters[p].type);
            }
        }
        // With no written parameter the colon goes as well, and the line ends after the layer.
        text += (set.empty() ? std::string() : ": " + set) + "\n";
    }
    text += "Shaders: " + std::to_string(effects->shaders.size()) + "\n";
    for (const EffectShader& shader : effects->shaders) {
        text += "  " + ShaderLabel(shader);
        std::string parameters;
        for (const ShaderParameter& parameter : shader.parameters) {
            parameters += (parameters.empty() ? "" : ", ") + parameter.name + " " +
                          std::string(TypeName(parameter.type)) + " = " +
                          ValueText(parameter.defaultValue, parameter.type);
        }
        text += ": " + (parameters.empty() ? std::string("no parameters") : parameters) + "\n";
    }
    text += "Videos: " + std::to_string(effects->videos.size()) + "\n";
    for (size_t i = 0; i < effects->videos.size(); ++i) {
        const BackgroundVideo& video = effects->videos[i];
        text += "  videos[" + std::to_string(video.entry) + "] " + video.name + " from " +
                Seconds(video.start) + " s, " + std::string(ScaleName(video.scale)) + ", alpha " +
                VariableText(video.alpha, ParameterType::Float) + ", dim " +
                VariableText(video.dim, ParameterType::Float);
        // videos may be shorter than effects->videos, or empty when nothing was checked; the line
        // then ends after the dim value.
        if (i < videos.size()) {
            const VideoCheck& check = videos[i];
            text += check.problem ? ": refused: " + *check.problem
                                  : ": " + std::to_string(check.width) + " x " +
                                        std::to_string(check.height) + ", " + Seconds(check.duration) + " s";
        }
        text += "\n";
    }
    text += "Effect warnings: " + std::to_string(effects->warnings.size()) + "\n";
    for (const std::string& warning : effects->warnings) {
        text += "  " + warning + "\n";
    }
}

// Writes exactly one value, null or an object, so the caller must have written the key before it.
void WriteEffectsJson(JsonWriter& out, const ChartEffects* effects, const std::vector<VideoCheck>& videos) {
    if (effects == nullptr) {
        out.Null();
        return;
    }
    out.BeginObject();
    out.Key("file");
    Text(out, effects->file);
    out.Key("effects");
    out.BeginArray();
    for (const ChartEffect& effect : effects->effects) {
        const EffectShader& shader = effects->shaders[effect.shader];
        out.BeginObject();
        out.Key("entry");
        out.Int(static_cast<int64_t>(effect.entry));
        out.Key("shader");
        Text(out, shader.name);
        out.Key("start");
        Number(out, effect.start);
        out.Key("end");
        Number(out, effect.end);
        out.Key("global");
        out.Bool(effect.global);
        out.Key("vars");
        out.BeginObject();
        // Unlike the text form, this includes parameters the chart did not write; "from" lets a
        // reader tell them apart. For those, "value" is also taken from value.constant, not from
        // the shader's defaultValue.
        for (size_t p = 0; p < effect.values.size(); ++p) {
            const AnimatedValue& value = effect.values[p];
            out.Key(shader.parameters[p].name);
            out.BeginObject();
            out.Key("from");
            out.String(Origin(value));
            if (value.keyframes.empty()) {
                out.Key("value");
                WriteValue(out, value.constant, shader.parameters[p].type);
            } else {
                out.Key("keyframes");
                out.Int(static_cast<int64_t>(value.keyframes.size()));
            }
            out.EndObject();
        }
        out.EndObject();
        out.EndObject();
    }
    out.EndArray();
    out.Key("shaders");
    out.BeginArray();
    for (const EffectShader& shader : effects->shaders) {
        out.BeginObject();
        out.Key("name");
        Text(out, shader.name);
        out.Key("builtin");
        out.Bool(shader.builtin.has_value());
        out.Key("file");
        // A built-in shader gets null here, so the "file" key is present for both kinds.
        if (shader.builtin) {
            out.Null();
        } else {
            Text(out, shader.file);
        }
        out.Key("parameters");
        out.BeginArray();
        for (const ShaderParameter& parameter : shader.parameters) {
            out.BeginObject();
            out.Key("name");
            Text(out, parameter.name);
            out.Key("type");
            out.String(TypeName(parameter.type));
            out.Key("default");
            WriteValue(out, parameter.defaultValue, parameter.type);
            out.EndObject();
        }
        out.EndArray();
        out.EndObject();
    }
    out.EndArray();
    out.Key("videos");
    out.BeginArray();
    for (size_t i = 0; i < effects->videos.size(); ++i) {
        const BackgroundVideo& video = effects->videos[i];
        out.BeginObject();
        out.Key("entry");
        out.Int(static_cast<int64_t>(video.entry));
        out.Key("path");
        Text(out, video.name);
        out.Key("file");
        Text(out, video.file);
        out.Key("start");
        Number(out, video.start);
        out.Key("scale");
        out.String(ScaleName(video.scale));
        // The pairs hold pointers, so the animated values are not copied. Alpha and dim have one
        // component and no "from": the key holds a plain number, or an object with the keyframe
        // count when there are keyframes.
        for (const auto& [key, value] : {std::pair{"alpha", &video.alpha}, std::pair{"dim", &video.dim}}) {
            out.Key(key);
            if (value->keyframes.empty()) {
                Number(out, value->constant.v[0]);
            } else {
                out.BeginObject();
                out.Key("keyframes");
                out.Int(static_cast<int64_t>(value->keyframes.size()));
                out.EndObject();
            }
        }
        // Without a check the four keys are left out altogether. For a refused video they are
        // present with zero sizes and duration, so "problem" is what tells a failure: a message
        // then, null otherwise.
        if (i < videos.size()) {
            const VideoCheck& check = videos[i];
            out.Key("width");
            out.Int(check.width);
            out.Key("height");
            out.Int(check.height);
            out.Key("duration");
            Number(out, check.duration);
            out.Key("problem");
            if (check.problem) {
                Text(out, *check.problem);
            } else {
                out.Null();
            }
        }
        out.EndObject();
    }
    out.EndArray();
    out.Key("warnings");
    out.BeginArray();
    for (const std::string& warning : effects->warnings) {
        Text(out, warning);
    }
    out.EndArray();
    out.EndObject();
}

void AppendPackKeysText(std::string& text, const PackInfo& pack) {
    // Narrowing to float shortens the text: 16/9 held as a double prints as 1.7777778. The JSON
    // form writes the double itself. An absent key reads "not given", which keeps it distinct from
    // a given 0.
    const auto number = [](const std::optional<double>& value) {
        return value ? Shortest(static_cast<float>(*value)) : std::string("not given");
    };
    text += "Pack play keys: backgroundDim " + number(pack.backgroundDim) + ", lineLength " +
            number(pack.lineLength) + ", aspectRatio " + number(pack.aspectRatio) + ", holdPartialCover " +
            (pack.holdPartialCover ? "true" : "false") + " (all honoured)\n";
    std::string names;
    for (const std::string& key : pack.notHonoured) {
        names += (names.empty() ? "" : ", ") + key;
    }
    text += "Pack keys not honoured: " + (names.empty() ? std::string("none") : names) + "\n";
}

void WritePackKeysJson(JsonWriter& out, const PackInfo& pack) {
    out.BeginObject();
    out.Key("infoFile");
    Text(out, pack.infoFile);
    for (const auto& [key, value] :
         {std::pair{"backgroundDim", &pack.backgroundDim}, std::pair{"lineLength", &pack.lineLength},
          std::pair{"aspectRatio", &pack.aspectRatio}}) {
        out.Key(key);
        // value points to an optional, so one star tests whether the key was given and two stars
        // read its number.
        if (*value) {
            Number(out, **value);
        } else {
            out.Null();
        }
    }
    out.Key("holdPartialCover");
    out.Bool(pack.holdPartialCover);
    out.Key("notHonoured");
    out.BeginArray();
    for (const std::string& key : pack.notHonoured) {
        Text(out, key);
    }
    out.EndArray();
    out.EndObject();
}

// The frame must be filled by EvaluateEffects before its lists are read. If nothing is active at
// that time, nothing is appended.
void AppendEffectsStateText(std::string& text, const ChartEffects& effects, double at) {
    EffectFrame frame(effects);
    EvaluateEffects(effects, at, frame);
    for (const ActiveEffect& active : frame.effects()) {
        text += "effects[" + std::to_string(active.effect->entry) + "]: " + ShaderLabel(*active.shader) +
                ", " + (active.effect->global ? "over everything" : "over the chart only");
        // Three lists run in parallel here: the evaluated values, the shader's parameters and the
        // effect's own values. The number comes from the first, while the origin in brackets comes
        // from the last, so a keyframed parameter shows its value at this moment followed by
        // "(keyframes)".
        for (size_t p = 0; p < active.values.size(); ++p) {
            const ShaderParameter& parameter = active.shader->parameters[p];
            text += std::string(p == 0 ? ": " : ", ") + parameter.name + " " +
                    ValueText(active.values[p], parameter.type) + " (" +
                    std::string(Origin(active.effect->values[p])) + ")";
        }
        text += "\n";
    }
    for (const ActiveVideo& video : frame.videos()) {
        text += "videos[" + std::to_string(video.video->entry) + "]: " + video.video->name + " at " +
                Seconds(video.videoTime) + " s, alpha " + Shortest(video.alpha) + ", dim " +
                Shortest(video.dim) + ", " + std::string(ScaleName(video.video->scale)) + "\n";
    }
}

// Adds two keys without opening an object, so the caller must already be inside one and must close
// it.
void WriteEffectsStateJson(JsonWriter& out, const ChartEffects* effects, double at) {
    // Stands in for a null pointer, so the same loops serve both cases and both keys are still
    // written. It is a named local declared before the frame, and so outlives it. Both arms of the
    // conditional are const lvalues, which means no copy is made and the frame and the evaluation
    // get the same object.
    const ChartEffects none;
    EffectFrame frame(effects != nullptr ? *effects : none);
    EvaluateEffects(effects != nullptr ? *effects : none, at, frame);
    out.Key("effects");
    out.BeginArray();
    for (const ActiveEffect& active : frame.effects()) {
        out.BeginObject();
        out.Key("entry");
        out.Int(static_cast<int64_t>(active.effect->entry));
        out.Key("shader");
        Text(out, active.shader->name);
        out.Key("builtin");
        out.Bool(active.shader->builtin.has_value());
        out.Key("global");
        out.Bool(active.effect->global);
        out.Key("vars");
        out.BeginObject();
        for (size_t p = 0; p < active.values.size(); ++p) {
            const ShaderParameter& parameter = active.shader->parameters[p];
            out.Key(parameter.name);
            // The value sits directly under the parameter's name, not in an object with "from" as
            // in the level listing.
            WriteValue(out, active.values[p], parameter.type);
        }
        out.EndObject();
        out.EndObject();
    }
    out.EndArray();
    out.Key("videos");
    out.BeginArray();
    for (const ActiveVideo& video : frame.videos()) {
        out.BeginObject();
        out.Key("entry");
        out.Int(static_cast<int64_t>(video.video->entry));
        out.Key("path");
        Text(out, video.video->name);
        out.Key("videoTime");
        Number(out, video.videoTime);
        out.Key("alpha");
        Number(out, video.alpha);
        out.Key("dim");
        Number(out, video.dim);
        out.Key("scale");
        out.String(ScaleName(video.video->scale));
        out.EndObject();
    }
    out.EndArray();
}

} // namespace tovi
