/*
 * Holds the parameter data of the built-in effect shaders and reads the parameters that a custom
 * shader declares in its source. Two tables serve the built-ins: one pairs enumerators with names,
 * the other holds parameter lists and is built on first use. For a custom shader,
 * ReadShaderParameters cuts the text into lines, takes each apart with LineCursor, and has Numbers
 * read the text between the percent marks. Lines that don't have the full marked form are passed
 * over, while a marked line with a bad declaration ends the reading with ShaderParameterError.
 */
#include "chart/EffectShaders.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tovi {
namespace {

// One row of kBuiltins. The name views a string literal, so it can be handed out without a copy.
struct BuiltinEntry {
    BuiltinShader shader;
    std::string_view name;
};

// Rows must stand in the enumeration's order, because BuiltinShaderName uses the enumerator's
// value as the row index. A new shader needs its row here, a larger kBuiltinShaderCount and a line
// in MakeBuiltinTable. A row left out at the end would still compile, as an entry with an empty
// name.
constexpr std::array<BuiltinEntry, kBuiltinShaderCount> kBuiltins{{
    {BuiltinShader::Chromatic, "chromatic"},
    {BuiltinShader::CircleBlur, "circleBlur"},
    {BuiltinShader::Fisheye, "fisheye"},
    {BuiltinShader::Glitch, "glitch"},
    {BuiltinShader::Grayscale, "grayscale"},
    {BuiltinShader::Noise, "noise"},
    {BuiltinShader::Pixel, "pixel"},
    {BuiltinShader::RadialBlur, "radialBlur"},
    {BuiltinShader::Shockwave, "shockwave"},
    {BuiltinShader::Vignette, "vignette"},
}};

// A scalar sits in component 0 and the other three stay 0.
ShaderParameter Float(std::string name, float value) {
    return {std::move(name), ParameterType::Float, EffectValue{{value, 0, 0, 0}}};
}

// The default of an Int is kept as a float, like every other parameter value. ValueAt rounds
// component 0 when it evaluates an Int.
ShaderParameter Int(std::string name, float value) {
    return {std::move(name), ParameterType::Int, EffectValue{{value, 0, 0, 0}}};
}

// Unlike kBuiltins, this table doesn't depend on the order of the lines below, since each list is
// stored at its enumerator's own index. A shader without a line here would have an empty parameter
// list. The order inside each list does matter: an effect's values are matched to parameters by
// position.
std::vector<std::vector<ShaderParameter>> MakeBuiltinTable() {
    std::vector<std::vector<ShaderParameter>> table(kBuiltinShaderCount);
    auto at = [&](BuiltinShader shader) -> std::vector<ShaderParameter>& {
        return table[static_cast<size_t>(shader)];
    };
    at(BuiltinShader::Chromatic) = {Int("sampleCount", 3), Float("power", 0.01f)};
    at(BuiltinShader::CircleBlur) = {Float("size", 10)};
    at(BuiltinShader::Fisheye) = {Float("power", -0.1f)};
    at(BuiltinShader::Glitch) = {Float("power", 0.3f), Float("rate", 0.6f), Float("speed", 5),
                                 Float("blockCount", 30.5f), Float("colorRate", 0.01f)};
    at(BuiltinShader::Grayscale) = {Float("factor", 1)};
    at(BuiltinShader::Noise) = {Float("seed", 81), Float("power", 0.03f)};
    at(BuiltinShader::Pixel) = {Float("size", 10)};
    at(BuiltinShader::RadialBlur) = {Float("centerX", 0.5f), Float("centerY", 0.5f), Float("power", 0.01f),
                                     Int("sampleCount", 3)};
    at(BuiltinShader::Shockwave) = {Float("progress", 0.2f),   Float("centerX", 0.5f),
                                    Float("centerY", 0.5f),    Float("width", 0.1f),
                                    Float("distortion", 0.8f), Float("expand", 10)};
    // Opaque black: the colour is given to the shader divided by 255, as every colour is.
    at(BuiltinShader::Vignette) = {ShaderParameter{"color", ParameterType::Vec4, EffectValue{{0, 0, 0, 1}}},
                                   Float("extend", 0.25f), Float("radius", 15)};
    return table;
}

// No '\n' here, since the lines are already cut at it. The '\r' lets a file with Windows line ends
// read the same as any other.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads text from the front of a line, one piece at a time.
class LineCursor {
public:
    // Only views the line: the pieces it returns point into the caller's text and are good for as
    // long as that text is.
    explicit LineCursor(std::string_view line) : rest_(line) {}

    void SkipSpace() {
        while (!rest_.empty() && IsSpace(rest_.front())) {
            rest_.remove_prefix(1);
        }
    }
    // Matches a prefix, not a whole word: "uniformity" also passes Take("uniform"), so a caller
    // that needs a word's end must look at rest(). On a mismatch the word stays unread, but the
    // white space before it is gone.
    bool Take(std::string_view word) {
        SkipSpace();
        if (!rest_.starts_with(word)) {
            return false;
        }
        rest_.remove_prefix(word.size());
        return true;
    }
    // Gives the longest run of name characters after white space, which is empty when the next
    // character can't be part of a name.
    std::string_view Name() {
        SkipSpace();
        size_t length = 0;
        while (length < rest_.size() && IsNameChar(rest_[length])) {
            ++length;
        }
        const std::string_view name = rest_.substr(0, length);
        rest_.remove_prefix(length);
        return name;
    }
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// There is no "int" here, so ParameterType::Int is found only among the built-ins' parameters.
std::optional<ParameterType> TypeNamed(std::string_view name) {
    if (name == "float") {
        return ParameterType::Float;
    }
    if (name == "vec2") {
        return ParameterType::Vec2;
    }
    if (name == "vec4") {
        return ParameterType::Vec4;
    }
    return std::nullopt;
}

// The numbers of a default, apart by commas and/or white space; nothing for other text.
std::optional<std::vector<float>> Numbers(std::string_view text) {
    std::vector<float> numbers;
    size_t at = 0;
    while (true) {
        while (at < text.size() && (IsSpace(text[at]) || text[at] == ',')) {
            ++at;
        }
        // Reached at once for empty or blank text, which gives an empty list rather than a
        // refusal; the caller's count check turns that away.
        if (at == text.size()) {
            return numbers;
        }
        // from_chars takes no leading '+'.
        if (text[at] == '+') {
            ++at;
        }
        float value = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
        // from_chars reads "inf" and "nan" as numbers, so the finite check is needed as well. A
        // fifth number is refused because no type holds more than four.
        if (error != std::errc{} || !std::isfinite(value) || numbers.size() == 4) {
            return std::nullopt;
        }
        numbers.push_back(value);
        at = static_cast<size_t>(end - text.data());
        // A number must end at a separator or at the end of the text, so "0.5f" is refused instead
        // of being read as 0.5.
        if (at < text.size() && !IsSpace(text[at]) && text[at] != ',') {
            return std::nullopt;
        }
    }
}

} // namespace

std::string_view BuiltinShaderName(BuiltinShader shader) {
    return kBuiltins[static_cast<size_t>(shader)].name;
}

// A linear search over the short table; "Chromatic" finds nothing because the table writes
// "chromatic".
std::optional<BuiltinShader> BuiltinShaderNamed(std::string_view name) {
    for (const BuiltinEntry& entry : kBuiltins) {
        if (entry.name == name) {
            return entry.shader;
        }
    }
    return std::nullopt;
}

// Built once from kBuiltins on the first call, so the order given is the order of that table's
// rows.
const std::array<BuiltinShader, kBuiltinShaderCount>& BuiltinShaders() {
    static const std::array<BuiltinShader, kBuiltinShaderCount> all = [] {
        std::array<BuiltinShader, kBuiltinShaderCount> shaders{};
        for (size_t i = 0; i < kBuiltins.size(); ++i) {
            shaders[i] = kBuiltins[i].shader;
        }
        return shaders;
    }();
    return all;
}

const std::vector<ShaderParameter>& BuiltinShaderParameters(BuiltinShader shader) {
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // returned reference.
    static const std::vector<std::vector<ShaderParameter>> table = MakeBuiltinTable();
    return table[static_cast<size_t>(shader)];
}

std::vector<ShaderParameter> ReadShaderParameters(std::string_view source, std::string_view file) {
    std::vector<ShaderParameter> parameters;
    size_t start = 0;
    int lineNumber = 0;
    while (start < source.size()) {
        // The last line may lack a '\n'. find then gives npos, min turns that into the text's
        // size, and start goes one past it, which ends the loop.
        const size_t end = std::min(source.find('\n', start), source.size());
        const std::string_view line = source.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Always throws, so the code after a call may rely on the check having passed, as with
        // *type below.
        const auto fail = [&](std::string_view name, const std::string& what) {
            throw ShaderParameterError(std::string(file) + " line " + std::to_string(lineNumber) +
                                       ": uniform " + std::string(name) + ": " + what);
        };

        LineCursor cursor(line);
        // White space must follow the word, so that an identifier that merely begins with
        // "uniform" isn't taken for a declaration.
        if (!cursor.Take("uniform") || cursor.rest().empty() || !IsSpace(cursor.rest().front())) {
            continue;
        }
        // A precision word may stand before the type.
        std::string_view typeName = cursor.Name();
        if (typeName == "lowp" || typeName == "mediump" || typeName == "highp") {
            typeName = cursor.Name();
        }
        const std::string_view name = cursor.Name();
        // Arrays such as "uniform float a[3];" stop here, as "[" follows the name. Passing over
        // these lines in silence keeps ordinary uniforms legal, whatever their type or name; the
        // failures below concern only lines with a % mark.
        if (name.empty() || !cursor.Take(";") || !cursor.Take("//")) {
            continue;
        }
        cursor.SkipSpace();
        const std::string_view comment = cursor.rest();
        if (!comment.starts_with('%')) {
            continue;
        }
        // The search starts at 1 to step over the opening mark.
        const size_t close = comment.find('%', 1);
        if (close == std::string_view::npos) {
            fail(name, "the default has no closing %");
        }
        const std::optional<ParameterType> type = TypeNamed(typeName);
        if (!type) {
            fail(name, "a parameter is a float, vec2 or vec4, not " + std::string(typeName));
        }
        if (std::find(kReservedUniforms.begin(), kReservedUniforms.end(), name) != kReservedUniforms.end()) {
            fail(name, "the name is the host's own and cannot be a parameter");
        }
        if (std::any_of(parameters.begin(), parameters.end(),
                        [&](const ShaderParameter& p) { return p.name == name; })) {
            fail(name, "declared twice");
        }
        const std::string_view text = comment.substr(1, close - 1);
        const std::optional<std::vector<float>> numbers = Numbers(text);
        const int count = ComponentCount(*type);
        // One number or exactly the type's count will do. For a vec4, "1" and "0, 0, 0, 1" pass
        // but "0, 1" doesn't; "%%" gives no numbers and fails too.
        if (!numbers || (numbers->size() != 1 && numbers->size() != static_cast<size_t>(count))) {
            fail(name, "the default \"" + std::string(text) + "\" is not " +
                           (count == 1 ? std::string("a number") : std::to_string(count) + " numbers"));
        }
        ShaderParameter parameter{std::string(name), *type, {}};
        // A single number fills every component: a vec2 with %0.5% gets 0.5 and 0.5, while %0.5,
        // 0.25% gets 0.5 and 0.25.
        for (int i = 0; i < count; ++i) {
            parameter.defaultValue.v[static_cast<size_t>(i)] =
                (*numbers)[numbers->size() == 1 ? 0 : static_cast<size_t>(i)];
        }
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

} // namespace tovi
