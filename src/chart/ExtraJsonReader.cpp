/*
 * Turns the level's effects file into a ChartEffects with times in seconds, files found and
 * shaders resolved. JsonWalk first copies the JSON into raw records, and EffectsBuild then
 * converts these using the tempo list and the level folder. Problems are contained at the smallest
 * level that allows it: a bad effect or video is left out with a warning, while broken JSON or a
 * bad tempo list leaves the level without effects. ReadLevelEffects finds and reads the file
 * itself; ReadExtraJson starts from text.
 */
#include "chart/ExtraJsonReader.hpp"

#include "chart/ChartFormatError.hpp"
#include "chart/EffectShaders.hpp"
#include "chart/FolderPath.hpp"
#include "chart/JsonErrorPlace.hpp"
#include "chart/JsonRecord.hpp"
#include "chart/PECChartReader.hpp"
#include "chart/RPENewerFields.hpp"
#include "chart/TempoList.hpp"
#include "engine/Files.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <simdjson.h>
#include <system_error>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// The file as written, before its beats become seconds and its names files.

// a + b / c beats; c is not 0.
struct Beat {
    // The defaults make beat 0, which is where a video without a time starts. BeatOf keeps a zero
    // denominator out, so BeatValue can divide without a check.
    int32_t whole{0};
    int32_t numerator{0};
    int32_t denominator{1};
};

// The easing defaults stand when the file leaves those keys out. How many numbers start and end
// should have isn't known yet, as that depends on the shader's parameter; EffectsBuild::Value
// checks it later.
struct RawKeyframe {
    Beat startTime;
    Beat endTime;
    int32_t easingType{1};
    float easingLeft{0};
    float easingRight{1};
    std::vector<float> start;
    std::vector<float> end;
};

// A constant (its numbers) or keyframes.
struct RawVariable {
    std::string name;
    std::vector<float> constant;
    std::vector<RawKeyframe> keyframes;
    // Tells which of the two lists counts. When true, keyframes has at least one item, and
    // Animated relies on that.
    bool keyframed{false};
};

// The bpm is above 0 once Tempo has read it.
struct RawTempo {
    Beat time;
    float bpm{0};
};

// A refused entry still takes its place in the list, so the indexes in later warnings match the
// positions in the file.
struct RawEffect {
    // Why the entry cannot be used, naming its field; empty when it can.
    std::string refused;
    Beat start;
    Beat end;
    std::string shader;
    bool global{false};
    std::vector<RawVariable> vars;
};

struct RawVideo {
    std::string refused;
    std::string path;
    Beat time;
    // The optional fields keep "not written" apart from a written value, so that AddVideo can put
    // in its own defaults.
    std::optional<std::string> scale;
    std::optional<RawVariable> alpha;
    std::optional<RawVariable> dim;
};

struct ExtraJson {
    // Empty both when the key is absent and when it is null; Build treats an empty list the same
    // way.
    std::optional<std::vector<RawTempo>> bpm;
    std::vector<RawEffect> effects;
    std::vector<RawVideo> videos;
};

// Reading the JSON text into the raw records: the only part that knows the JSON library. Kinds
// follow the chart readers' rules: null is a missing key, a whole number takes any number
// (truncated toward zero), a boolean true / false or a number (non-zero is true), an unknown key
// is ignored.
class JsonWalk {
public:
    using Element = simdjson::dom::element;

    // The tempo list is read without Entry, so one bad tempo fails the whole file: every effect's
    // time depends on it. Effects and videos go through Entry one by one, though a value that
    // isn't a list at all still fails the file.
    ExtraJson Document(Element root) {
        ExtraJson file;
        simdjson::dom::object top;
        // The library's get(out) returns an error code, so a true condition here and in the
        // methods below means that the value was not of that kind.
        if (root.get_object().get(top)) {
            path_.Fail("expected an object holding bpm, effects and videos");
        }
        if (const std::optional<Element> bpm = Field(top, "bpm")) {
            file.bpm.emplace();
            List(*bpm, [&](Element item) { file.bpm->push_back(Tempo(item)); });
            path_.Pop();
        }
        if (const std::optional<Element> effects = Field(top, "effects")) {
            List(*effects, [&](Element item) {
                RawEffect effect;
                Entry(effect.refused, [&] { effect = Effect(item); });
                file.effects.push_back(std::move(effect));
            });
            path_.Pop();
        }
        if (const std::optional<Element> videos = Field(top, "videos")) {
            List(*videos, [&](Element item) {
                RawVideo video;
                Entry(video.refused, [&] { video = Video(item); });
                file.videos.push_back(std::move(video));
            });
            path_.Pop();
        }
        return file;
    }

private:
    // The value of `key` with the path pushed to it; nothing (and no push) when absent or null.
    std::optional<Element> Field(const simdjson::dom::object& object, std::string_view key) {
        // Whoever gets a value from here or from Required must call path_.Pop() when done with it,
        // or later messages would name the wrong place. Nothing is to be popped when the result is
        // empty.
        Element value;
        if (object.at_key(key).get(value) || value.is_null()) {
            return std::nullopt;
        }
        path_.PushKey(key);
        return value;
    }

    // The key is pushed before failing so that the message names the missing field. A null counts
    // as missing here too.
    Element Required(const simdjson::dom::object& object, std::string_view key) {
        std::optional<Element> value = Field(object, key);
        if (!value) {
            path_.PushKey(key);
            path_.Fail("missing");
        }
        return *value;
    }

    simdjson::dom::object Object(Element value, std::string_view what) {
        simdjson::dom::object object;
        if (value.get_object().get(object)) {
            path_.Fail("expected " + std::string(what));
        }
        return object;
    }

    // Calls item for each entry with the entry's index on the path. If item throws, the Pop is
    // skipped; Entry puts the path right for effects and videos, and elsewhere the exception ends
    // the whole reading.
    template <class Item>
    void List(Element value, Item item) {
        simdjson::dom::array array;
        if (value.get_array().get(array)) {
            path_.Fail("expected a list");
        }
        size_t index = 0;
        for (Element entry : array) {
            path_.PushIndex(index++);
            item(entry);
            path_.Pop();
        }
    }

    // Runs the reading of one entry; a failure becomes the entry's refusal.
    template <class Read>
    void Entry(std::string& refused, Read read) {
        // A throw skips every Pop between the failure and this point, so the path is restored from
        // a copy. Without that, messages for the following entries would carry the leftover keys.
        const json::Path saved = path_;
        try {
            read();
        } catch (const ChartFormatError& e) {
            path_ = saved;
            refused = e.what();
        }
    }

    // Takes integers as well as decimals, since the library converts both to double.
    double Number(Element value) {
        double number = 0;
        if (value.get_double().get(number)) {
            path_.Fail("expected a number");
        }
        // The limit is that of float, because most callers narrow the result to one: 1e39 is a
        // fine double but is refused here.
        if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<float>::max()) {
            path_.Fail("the number is too large");
        }
        return number;
    }

    // 2.7 becomes 2 and -2.7 becomes -2. Since the limit is on the absolute value, -2147483648 is
    // refused along with 2147483648, and the cast can't overflow.
    int32_t Whole(Element value) {
        const double number = std::trunc(Number(value));
        if (std::abs(number) > std::numeric_limits<int32_t>::max()) {
            path_.Fail("the whole number is too large");
        }
        return static_cast<int32_t>(number);
    }

    // The boolean is tried first; here a zero error code means success, hence the negation.
    bool Truth(Element value) {
        bool truth = false;
        if (!value.get_bool().get(truth)) {
            return truth;
        }
        if (value.is_number()) {
            return Number(value) != 0;
        }
        path_.Fail("expected true or false");
    }

    std::string Text(Element value) {
        std::string_view text;
        if (value.get_string().get(text)) {
            path_.Fail("expected a text");
        }
        return std::string(text);
    }

    Beat BeatOf(Element value) {
        std::vector<int32_t> numbers;
        simdjson::dom::array array;
        // The size is asked only after the value has proved to be a list, and numbers[2] below
        // relies on there being exactly three items.
        if (value.get_array().get(array) || array.size() != 3) {
            path_.Fail("expected a beat [whole, numerator, denominator]");
        }
        List(value, [&](Element item) { numbers.push_back(Whole(item)); });
        // List has already popped the item's index, so the message names the beat as a whole.
        if (numbers[2] == 0) {
            path_.Fail("the denominator of the beat is 0");
        }
        return {numbers[0], numbers[1], numbers[2]};
    }

    // A number, or a list of numbers, as a list of numbers.
    std::vector<float> Numbers(Element value) {
        // The result is never empty: a lone number gives one item and an empty list is refused.
        std::vector<float> numbers;
        if (value.is_array()) {
            List(value, [&](Element item) { numbers.push_back(static_cast<float>(Number(item))); });
            if (numbers.empty()) {
                path_.Fail("expected a number or a list of numbers");
            }
        } else {
            if (!value.is_number()) {
                path_.Fail("expected a number, a list of numbers or a list of keyframes");
            }
            numbers.push_back(static_cast<float>(Number(value)));
        }
        return numbers;
    }

    RawVariable Variable(Element value) {
        RawVariable variable;
        simdjson::dom::array array;
        // The first item decides for the whole list. If it is an object, every item must be a
        // keyframe; otherwise every item must be a number. An empty list goes to Numbers, which
        // refuses it.
        if (!value.get_array().get(array) && array.size() > 0 && array.at(0).is_object()) {
            variable.keyframed = true;
            List(value, [&](Element item) { variable.keyframes.push_back(Keyframe(item)); });
        } else {
            variable.constant = Numbers(value);
        }
        return variable;
    }

    // The times, start and end are required and the easing fields are optional. Each read is
    // followed by its Pop, so a failure names the exact key, such as one item of a beat.
    RawKeyframe Keyframe(Element value) {
        const simdjson::dom::object object =
            Object(value, "a keyframe {startTime, endTime, start, end, ...}");
        RawKeyframe key;
        key.startTime = BeatOf(Required(object, "startTime"));
        path_.Pop();
        key.endTime = BeatOf(Required(object, "endTime"));
        path_.Pop();
        if (const std::optional<Element> easing = Field(object, "easingType")) {
            key.easingType = Whole(*easing);
            path_.Pop();
        }
        if (const std::optional<Element> left = Field(object, "easingLeft")) {
            key.easingLeft = static_cast<float>(Number(*left));
            path_.Pop();
        }
        if (const std::optional<Element> right = Field(object, "easingRight")) {
            key.easingRight = static_cast<float>(Number(*right));
            path_.Pop();
        }
        key.start = Numbers(Required(object, "start"));
        path_.Pop();
        key.end = Numbers(Required(object, "end"));
        path_.Pop();
        return key;
    }

    RawTempo Tempo(Element value) {
        const simdjson::dom::object object = Object(value, "a tempo {time, bpm}");
        RawTempo tempo;
        tempo.time = BeatOf(Required(object, "time"));
        path_.Pop();
        tempo.bpm = static_cast<float>(Number(Required(object, "bpm")));
        // Tested after narrowing to float, so a value too small for one, such as 1e-50, has become
        // 0 and is refused too.
        if (!(tempo.bpm > 0)) {
            path_.Fail("the tempo is not above 0");
        }
        path_.Pop();
        return tempo;
    }

    // The shader's name is only copied here. Whether it exists, and whether it has the parameters
    // named in vars, is settled in AddEffect.
    RawEffect Effect(Element value) {
        const simdjson::dom::object object = Object(value, "an effect {start, end, shader, ...}");
        RawEffect effect;
        effect.start = BeatOf(Required(object, "start"));
        path_.Pop();
        effect.end = BeatOf(Required(object, "end"));
        path_.Pop();
        effect.shader = Text(Required(object, "shader"));
        path_.Pop();
        if (const std::optional<Element> global = Field(object, "global")) {
            effect.global = Truth(*global);
            path_.Pop();
        }
        if (const std::optional<Element> vars = Field(object, "vars")) {
            const simdjson::dom::object names = Object(*vars, "an object of parameter names to values");
            // Pairs keep the file's order. A name written twice gives two variables, and AddEffect
            // lets the later one overwrite the earlier. A null value counts as not written, so the
            // shader's default stays.
            for (const simdjson::dom::key_value_pair pair : names) {
                if (pair.value.is_null()) {
                    continue;
                }
                path_.PushKey(pair.key);
                RawVariable variable = Variable(pair.value);
                variable.name = std::string(pair.key);
                path_.Pop();
                effect.vars.push_back(std::move(variable));
            }
            path_.Pop();
        }
        return effect;
    }

    // Only the path is required. A missing time leaves the video at beat 0.
    RawVideo Video(Element value) {
        const simdjson::dom::object object = Object(value, "a video {path, time, scale, alpha, dim}");
        RawVideo video;
        video.path = Text(Required(object, "path"));
        path_.Pop();
        if (const std::optional<Element> time = Field(object, "time")) {
            video.time = BeatOf(*time);
            path_.Pop();
        }
        if (const std::optional<Element> scale = Field(object, "scale")) {
            video.scale = Text(*scale);
            path_.Pop();
        }
        if (const std::optional<Element> alpha = Field(object, "alpha")) {
            video.alpha = Variable(*alpha);
            path_.Pop();
        }
        if (const std::optional<Element> dim = Field(object, "dim")) {
            video.dim = Variable(*dim);
            path_.Pop();
        }
        return video;
    }

    // Where in the document the reading stands at the moment, for the failure messages.
    json::Path path_;
};

// The one door to the JSON library. Raises ChartFormatError for text that is not JSON or whose
// top level, tempo list or lists are not what they should be.
ExtraJson ParseExtraJson(std::string_view text) {
    // The elements only view memory that the parser owns, so everything must be copied into
    // ExtraJson before this function returns; Document does that.
    simdjson::dom::parser parser;
    // The library reads in blocks that may run past the end of the text, so it is given a copy
    // with spare bytes behind it.
    const simdjson::padded_string padded(text);
    simdjson::dom::element root;
    if (const simdjson::error_code error = parser.parse(padded).get(root)) {
        // The position comes from a second look at the text; when that finds none, the library's
        // own message is used.
        const std::optional<std::string> place = DescribeJsonError(text);
        throw ChartFormatError("not valid JSON: " + place.value_or(simdjson::error_message(error)));
    }
    return JsonWalk{}.Document(root);
}

// ---------------------------------------------------------------------------------------------
// From the raw records to the effects.

float BeatValue(const Beat& beat) {
    // The beat [3, 1, 4] gives 3 + 1 / 4 = 3.25.
    return static_cast<float>(beat.whole) +
           static_cast<float>(beat.numerator) / static_cast<float>(beat.denominator);
}

// The list shown to a user whose shader name isn't known, such as "chromatic, circleBlur, ...".
std::string JoinedBuiltinNames() {
    std::string names;
    for (const BuiltinShader shader : BuiltinShaders()) {
        names += names.empty() ? "" : ", ";
        names += BuiltinShaderName(shader);
    }
    return names;
}

// The full path of `relative`, a file's name from the level folder, which the file writes as
// `written`. Raises ChartFormatError naming `field` for a name that leads outside the folder, or
// that names nothing or something other than a file.
std::string FileInside(const std::string& folder, std::string_view written, std::string_view relative,
                       std::string_view field, std::string_view what) {
    // A copy, since the separators are changed in it; messages quote the name as the file writes
    // it.
    std::string name(relative);
    // Packs made on Windows write "\" between folders.
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::string quoted = "\"" + std::string(written) + "\"";
    // Judged on the text of the name alone, before the disk is touched. It comes after the
    // replacement above so that "..\x" is judged as "../x".
    if (name.empty() || !StaysInsideFolder(name)) {
        throw ChartFormatError(std::string(field) + ": " + quoted + " is outside the level folder");
    }
    const fs::path path = fs::path(folder) / name;
    std::error_code error;
    // symlink_status looks at a link itself and not at its target, so a link with no target passes
    // here and is left to the checks below. The error_code forms keep the file system calls from
    // throwing.
    if (!fs::exists(fs::symlink_status(path, error))) {
        throw ChartFormatError(std::string(field) + ": the " + std::string(what) + " " + quoted +
                               " is not in the level folder");
    }
    // The name can look harmless while a link on the way leads elsewhere, so the place on disk is
    // checked as well as the text.
    if (!ResolvesInsideFolder(folder, path)) {
        throw ChartFormatError(std::string(field) + ": " + quoted + " leads outside the level folder");
    }
    if (!fs::is_regular_file(path, error)) {
        throw ChartFormatError(std::string(field) + ": the " + std::string(what) + " " + quoted +
                               " is not a file");
    }
    return path.string();
}

// Carries the state of one conversion: the result so far, the tempo, and the shaders already met.
// Build moves the result out, so an object serves for a single Build; warnings that belong in the
// result must be given before that.
class EffectsBuild {
public:
    EffectsBuild(const std::string& folder, std::string fileLabel)
        : folder_(folder), label_(std::move(fileLabel)) {}

    ChartEffects Build(const ExtraJson& file, std::span<const BpmGroup> chartTempo) {
        out_.file = label_;
        // With nothing to show, the tempo isn't looked at, so a file without effects or videos
        // gives no warning about a missing tempo list.
        const bool used = !file.effects.empty() || !file.videos.empty();
        if (!used) {
            return std::move(out_);
        }
        // The file's own list comes first and the chart's is the fallback. An empty list in the
        // file counts as none.
        if (file.bpm && !file.bpm->empty()) {
            for (const RawTempo& tempo : *file.bpm) {
                tempo_.push_back({tempo.bpm, BeatValue(tempo.time), 0});
            }
        } else if (!chartTempo.empty()) {
            // Copied, because the list is sorted below and the chart's must stay as it is.
            tempo_.assign(chartTempo.begin(), chartTempo.end());
            Warn("bpm: no tempo list; the chart's own tempo times the effects");
        } else {
            Warn("bpm: no tempo list, and the chart has none to stand in; no effects are shown");
            return std::move(out_);
        }
        SortAndTimeTempoList(tempo_);
        // Made only once the list is sorted and timed. Seconds needs it, so nothing above this
        // line may convert a beat.
        cursor_.emplace(tempo_);

        for (size_t i = 0; i < file.effects.size(); ++i) {
            const std::string where = "effects[" + std::to_string(i) + "]";
            // Each entry has its own try, so one that fails costs only itself. AddEffect and
            // AddVideo append to the result as their last step, which keeps half-built entries out
            // of it.
            try {
                AddEffect(file.effects[i], i, where);
            } catch (const ChartFormatError& e) {
                Warn(std::string(e.what()) + "; the effect is left out");
            }
        }
        for (size_t i = 0; i < file.videos.size(); ++i) {
            const std::string where = "videos[" + std::to_string(i) + "]";
            try {
                AddVideo(file.videos[i], i, where);
            } catch (const ChartFormatError& e) {
                Warn(std::string(e.what()) + "; the video is left out");
            }
        }
        return std::move(out_);
    }

    // Public because Read also reports text that couldn't be parsed this way, before calling
    // Build.
    void Warn(const std::string& problem) { out_.warnings.push_back(label_ + ": " + problem); }

private:
    // May be called only after Build has set cursor_.
    double Seconds(const Beat& beat) const { return cursor_->Seconds(BeatValue(beat)); }

    void AddEffect(const RawEffect& raw, size_t entry, const std::string& where) {
        // The problem found while reading the JSON is raised again here, so it takes the same path
        // to a warning as the problems found below.
        if (!raw.refused.empty()) {
            throw ChartFormatError(raw.refused);
        }
        ChartEffect effect;
        effect.entry = entry;
        effect.start = Seconds(raw.start);
        effect.end = Seconds(raw.end);
        // Compared in seconds, and it refuses an effect of no length as well as a reversed one.
        if (!(effect.start < effect.end)) {
            throw ChartFormatError(where + ".end: the effect does not end after it starts");
        }
        effect.global = raw.global;
        effect.shader = Shader(raw.shader, where + ".shader");
        // Refers into out_.shaders, so it must be taken after the call to Shader, which may grow
        // that list. Nothing in the rest of this method adds a shader.
        const std::vector<ShaderParameter>& parameters = out_.shaders[effect.shader].parameters;
        // Every parameter starts at its default in the shader's order, which gives EvaluateEffects
        // its one value per parameter.
        for (const ShaderParameter& parameter : parameters) {
            effect.values.push_back(AnimatedValue{parameter.defaultValue, {}, false});
        }
        for (const RawVariable& variable : raw.vars) {
            const std::string field = where + ".vars." + variable.name;
            const auto found =
                std::find_if(parameters.begin(), parameters.end(),
                             [&](const ShaderParameter& p) { return p.name == variable.name; });
            if (found == parameters.end()) {
                // An unknown name costs only its own value. A known name with a bad value throws
                // from Animated, and that drops the whole effect.
                Warn(field + ": the shader \"" + raw.shader + "\" has no parameter " + variable.name +
                     "; the value is not used");
                continue;
            }
            // The position in the shader's list is also the position in values.
            effect.values[static_cast<size_t>(found - parameters.begin())] =
                Animated(variable, found->type, field);
        }
        out_.effects.push_back(std::move(effect));
    }

    void AddVideo(const RawVideo& raw, size_t entry, const std::string& where) {
        if (!raw.refused.empty()) {
            throw ChartFormatError(raw.refused);
        }
        BackgroundVideo video;
        video.entry = entry;
        // The name stays as written, while file below gets the full path.
        video.name = raw.path;
        // A leading "/" names the level folder, as a custom shader's does.
        const std::string_view relative = std::string_view(raw.path).starts_with('/') && raw.path.size() > 1
                                              ? std::string_view(raw.path).substr(1)
                                              : std::string_view(raw.path);
        video.file = FileInside(folder_, raw.path, relative, where + ".path", "video");
        video.start = Seconds(raw.time);
        // An unknown word only warns and the video is kept, unlike a bad alpha or dim, which
        // refuses it.
        if (raw.scale) {
            if (*raw.scale == "cropCenter") {
                video.scale = VideoScale::CropCenter;
            } else if (*raw.scale == "inside") {
                video.scale = VideoScale::Inside;
            } else if (*raw.scale == "fit") {
                video.scale = VideoScale::Fit;
            } else {
                Warn(where + ".scale: \"" + *raw.scale +
                     "\" is not cropCenter, inside or fit; cropCenter is used");
            }
        }
        // Without an alpha the video is fully opaque.
        video.alpha = raw.alpha ? Animated(*raw.alpha, ParameterType::Float, where + ".alpha")
                                : AnimatedValue{EffectValue{{1, 0, 0, 0}}, {}, false};
        video.dim = raw.dim ? Animated(*raw.dim, ParameterType::Float, where + ".dim") : AnimatedValue{};
        out_.videos.push_back(std::move(video));
    }

    // The index of the shader `name` names among the shaders read so far, added when new.
    size_t Shader(const std::string& name, const std::string& field) {
        // Effects that name the same shader share one entry, so its file is read once. The key is
        // the text as written, so two spellings of one path count as two shaders.
        if (const auto known = shaderIndex_.find(name); known != shaderIndex_.end()) {
            return known->second;
        }
        // A file that failed before isn't read again; its stored problem is reported under the
        // field of the effect now asking.
        if (const auto refused = shaderRefusals_.find(name); refused != shaderRefusals_.end()) {
            throw ChartFormatError(field + ": " + refused->second);
        }
        EffectShader shader;
        shader.name = name;
        // A leading "/" means a file in the level folder; other names can only be built-ins.
        if (name.starts_with('/')) {
            try {
                shader.file = FileInside(folder_, name, std::string_view(name).substr(1), field, "shader");
                shader.source = ReadAllText(shader.file, {kMaxShaderFileBytes, "a shader file"});
                shader.parameters = ReadShaderParameters(shader.source, std::string_view(name).substr(1));
            } catch (const Error& e) {
                const std::string problem = e.what();
                // FileInside puts the field in front of its messages, while the other calls don't
                // know it. Removing it here keeps it from appearing twice below, and keeps
                // "effects[0].shader" out of the text stored for a later effect.
                const std::string withoutField =
                    problem.starts_with(field + ": ") ? problem.substr(field.size() + 2) : problem;
                shaderRefusals_.emplace(name, withoutField);
                throw ChartFormatError(field + ": " + withoutField);
            }
        } else {
            shader.builtin = BuiltinShaderNamed(name);
            if (!shader.builtin) {
                throw ChartFormatError(field + ": \"" + name + "\" is not a built-in shader (" +
                                       JoinedBuiltinNames() +
                                       ") nor a path from the level folder starting with /");
            }
            shader.parameters = BuiltinShaderParameters(*shader.builtin);
        }
        // Appended only when everything above has succeeded, so an index in shaderIndex_ leads to
        // a usable shader. Entries are never removed, so the indexes handed out stay right.
        out_.shaders.push_back(std::move(shader));
        shaderIndex_.emplace(name, out_.shaders.size() - 1);
        return out_.shaders.size() - 1;
    }

    // The numbers of a value as the type holds them: a colour (vec4) divided by 255.
    EffectValue Value(const std::vector<float>& numbers, ParameterType type, const std::string& field) const {
        const int count = ComponentCount(type);
        // The count must match exactly: a single number for a vec2 is refused here, though a
        // default in a shader's source may be written that way.
        if (numbers.size() != static_cast<size_t>(count)) {
            // Indexed by the type's value, so the texts must follow the order of ParameterType.
            static constexpr std::string_view kShapes[] = {"a number", "a number", "two numbers [x, y]",
                                                           "a colour [red, green, blue, alpha] of 0 ... 255"};
            throw ChartFormatError(field + ": expected " + std::string(kShapes[static_cast<size_t>(type)]));
        }
        EffectValue value;
        for (int i = 0; i < count; ++i) {
            const size_t c = static_cast<size_t>(i);
            // A colour written as [255, 51, 0, 255] becomes 1, 0.2, 0, 1. Alpha is divided too, so
            // full opacity is written as 255.
            value.v[c] = type == ParameterType::Vec4 ? numbers[c] / 255.0f : numbers[c];
        }
        if (type == ParameterType::Int) {
            // A constant is rounded here. An Int between two keyframes can still be fractional
            // after easing, which is why ValueAt rounds again.
            value.v[0] = std::round(value.v[0]);
        }
        return value;
    }

    AnimatedValue Animated(const RawVariable& raw, ParameterType type, const std::string& field) const {
        AnimatedValue value;
        // Tells a value from the file apart from a shader's default, which AddEffect adds with
        // false.
        value.written = true;
        if (!raw.keyframed) {
            value.constant = Value(raw.constant, type, field);
            return value;
        }
        for (size_t i = 0; i < raw.keyframes.size(); ++i) {
            const RawKeyframe& key = raw.keyframes[i];
            // The index is the position in the file, since messages are made before the keyframes
            // are sorted.
            const std::string at = field + "[" + std::to_string(i) + "]";
            EffectKeyframe frame;
            frame.startTime = Seconds(key.startTime);
            frame.endTime = Seconds(key.endTime);
            frame.start = Value(key.start, type, at + ".start");
            frame.end = Value(key.end, type, at + ".end");
            frame.easingType = key.easingType;
            const EaseUtility::Ease ease = PECChartReader::ParseEase(key.easingType);
            const std::optional<EaseShape> shape = ReadEaseShape(0, {}, key.easingLeft, key.easingRight, at);
            // The easing is prepared once at load time, so each frame has only to ask it for a
            // fraction.
            frame.ease = PreparedShape(ease, shape.value_or(EaseShape{}));
            value.keyframes.push_back(std::move(frame));
        }
        // ValueAt searches by start time and needs this order. Being stable, the sort keeps file
        // order among equal starts, so the keyframe written last is the one that decides there.
        std::stable_sort(
            value.keyframes.begin(), value.keyframes.end(),
            [](const EffectKeyframe& a, const EffectKeyframe& b) { return a.startTime < b.startTime; });
        // Taken after sorting, so it is the value that holds before the first keyframe. front() is
        // valid because a keyframed variable has at least one.
        value.constant = value.keyframes.front().start;
        return value;
    }

    // A reference, so the caller's string must outlive this object.
    const std::string& folder_;
    std::string label_;
    ChartEffects out_;
    std::vector<BpmGroup> tempo_;
    // Empty until Build has settled on a tempo list.
    std::optional<TempoCursor> cursor_;
    // From a shader's name as written to its index in out_.shaders.
    std::map<std::string, size_t> shaderIndex_;
    // From a custom shader's name to the problem with it, without the field. Unknown built-in
    // names aren't kept here, as looking them up again costs little.
    std::map<std::string, std::string> shaderRefusals_;
};

ChartEffects Read(std::string_view text, const std::string& folder, std::span<const BpmGroup> chartTempo,
                  std::string label) {
    EffectsBuild build(folder, label);
    ExtraJson file;
    try {
        file = ParseExtraJson(text);
    } catch (const ChartFormatError& e) {
        // The warning goes in before Build, which then gets an empty file and returns at once with
        // just the label and this warning.
        build.Warn(std::string(e.what()) + "; no effects are shown");
        return build.Build({}, chartTempo);
    }
    return build.Build(file, chartTempo);
}

} // namespace

// The result's file is only the plain file name here, since the text may come from anywhere;
// ReadLevelEffects puts in the full path.
ChartEffects ReadExtraJson(std::string_view text, const std::string& folder,
                           std::span<const BpmGroup> chartTempo) {
    return Read(text, folder, chartTempo, std::string(kExtraFileName));
}

std::optional<ChartEffects> ReadLevelEffects(const std::string& folder,
                                             std::span<const BpmGroup> chartTempo) {
    const fs::path path = fs::path(folder) / kExtraFileName;
    std::error_code error;
    // Nothing is returned only when there is no such entry in the folder. A link counts as present
    // even if its target is gone, so the level gets a warning instead of silence.
    if (!fs::exists(fs::symlink_status(path, error))) {
        return std::nullopt;
    }
    const std::string label(kExtraFileName);
    std::string text;
    try {
        if (!ResolvesInsideFolder(folder, path) || !fs::is_regular_file(path, error)) {
            // Thrown so that this case ends in the same warning as a failed read.
            throw FileError("it is not a file inside the level folder");
        }
        text = ReadAllText(path, {kMaxExtraFileBytes, "an effects file"});
    } catch (const Error& e) {
        ChartEffects none;
        // A file that can't be read still gives a result, with no effects and one warning, so a
        // caller can tell it from a level that has no effects file.
        none.file = path.string();
        none.warnings.push_back(label + " cannot be read: " + e.what() + "; no effects are shown");
        return none;
    }
    ChartEffects effects = Read(text, folder, chartTempo, label);
    effects.file = path.string();
    return effects;
}

} // namespace tovi
