/*
 * Turns the text of info.yml into a ResourcePackInfo. The parser loads the YAML tree and hands it
 * to a Fields reader, which finds keys, checks their types and fails with the pack, the key and
 * the place; the parser itself then checks ranges. An absent optional key leaves the struct's
 * default, and what is usable but doubtful becomes a warning. A separate test tells a pack's
 * info.yml from a chart's by its keys alone.
 */
#include "ui/ResourcePackInfo.hpp"

#include "play/YamlFields.hpp"
#include "util/TrimWhiteSpace.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace tovi {
namespace {

using yaml::Place;

// A colour as a YAML integer, quoted or not: hexadecimal after "0x", else decimal.
std::optional<uint32_t> ParseColor(std::string_view text) {
    text = TrimWhiteSpace(text);
    int base = 10;
    // The prefix is removed by hand because std::from_chars does not accept it. A bare "0x" is too
    // short to count as hexadecimal, so it is read as decimal and refused at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be used up, so "12ab" is refused at the a. A minus sign fails as well,
    // since the target is unsigned.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > 0xffffffffU) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// Typed access to the top-level keys. Text and Number return nothing just for an absent key; a
// value of the wrong type throws through Fail, so callers need not tell the two apart.
class Fields {
public:
    Fields(const YAML::Node& root, std::string_view pack) : root_(root), pack_(pack) {}

    std::optional<std::string> Text(const char* key) const {
        const YAML::Node node = Find(key);
        if (!node) {
            return std::nullopt;
        }
        std::optional<std::string> text = yaml::AsText(node);
        if (!text) {
            Fail(key, "is not a text", node);
        }
        return text;
    }

    std::optional<double> Number(const char* key) const {
        const YAML::Node node = Find(key);
        if (!node) {
            return std::nullopt;
        }
        const std::optional<double> value = yaml::AsNumber(node);
        if (!value) {
            Fail(key, "is not a number", node);
        }
        return value;
    }

    // Writes through the reference only when the key is there, so the caller's default survives
    // its absence.
    void Flag(const char* key, bool& value) const {
        const YAML::Node node = Find(key);
        if (!node) {
            return;
        }
        const std::optional<bool> flag = yaml::AsBool(node);
        if (!flag) {
            Fail(key, "is not true or false", node);
        }
        value = *flag;
    }

    // Two whole numbers, [a, b].
    std::array<int, 2> Pair(const char* key) const {
        const YAML::Node node = Find(key);
        if (!node) {
            // Thrown directly instead of through Fail, as an absent key has no node whose place
            // could be given.
            throw ResourcePackError(std::string(pack_) + ": info.yml has no " + key);
        }
        std::array<int, 2> pair{};
        if (!node.IsSequence() || node.size() != 2) {
            Fail(key, "is not a pair of whole numbers such as [5, 6]", node);
        }
        for (size_t i = 0; i < 2; ++i) {
            double value = 0;
            const YAML::Node item = node[i];
            // Items are read as double, so 5.0 passes as 5 and 5.5 is refused. NaN fails because
            // it never equals its floor, infinity by the bound of 1e6. That bound also keeps the
            // cast within int and lets CheckAtlas add two heights without overflow.
            if (!item.IsScalar() || !YAML::convert<double>::decode(item, value) ||
                value != std::floor(value) || std::abs(value) > 1e6) {
                Fail(key, "is not a pair of whole numbers such as [5, 6]", node);
            }
            pair[i] = static_cast<int>(value);
        }
        return pair;
    }

    // Unchanged when the key is absent.
    void Color(const char* key, uint32_t& value, std::vector<std::string>& warnings) const {
        const YAML::Node node = Find(key);
        if (!node) {
            return;
        }
        const std::optional<uint32_t> colour = node.IsScalar() ? ParseColor(node.Scalar()) : std::nullopt;
        if (!colour) {
            Fail(key, "is not a colour written 0xAARRGGBB", node);
        }
        value = *colour;
        // No bit above the low 24 is set, so the alpha byte is zero. The colour is kept as written
        // and only warned about: for 0xffec9f the message suggests 0xFFFFEC9F.
        if (value <= 0xffffffU) {
            warnings.push_back(std::string(key) + " " + node.Scalar() +
                               " has no alpha (it is read as 0xAARRGGBB), so it is invisible; write " +
                               FormatPackColor(value | 0xff000000U) + " for an opaque colour");
        }
    }

    // Must not return: callers dereference their empty optional right after calling it.
    [[noreturn]] void Fail(const char* key, const std::string& what, const YAML::Node& node) const {
        throw ResourcePackError(std::string(pack_) + ": info.yml: " + key + " " + what + Place(node.Mark()));
    }

private:
    // Null values count as absent.
    YAML::Node Find(const char* key) const {
        // An undefined node tests as false, which lets callers write a plain !node for an absent
        // key.
        return yaml::Field(root_, key).value_or(YAML::Node(YAML::NodeType::Undefined));
    }

    // Held by reference, like the view of the pack name, so a Fields must not outlive the parsed
    // tree or that text.
    const YAML::Node& root_;
    std::string_view pack_;
};

// Swallows YAML errors because its caller wants a yes or no. Empty text loads as a null node,
// which is not a map, and gives nothing too.
std::optional<YAML::Node> LoadMap(std::string_view text) {
    try {
        YAML::Node root = YAML::Load(std::string(text));
        if (root.IsMap()) {
            return root;
        }
    } catch (const YAML::Exception&) {
    }
    return std::nullopt;
}

} // namespace

ResourcePackInfo ParseResourcePackInfo(std::string_view text, std::string_view pack) {
    YAML::Node root;
    try {
        root = YAML::Load(std::string(text));
    } catch (const YAML::Exception& e) {
        throw ResourcePackError(std::string(pack) + ": info.yml is not YAML: " + e.msg + Place(e.mark));
    }
    // Also catches an empty file, which YAML loads as null without an error.
    if (!root.IsMap()) {
        throw ResourcePackError(std::string(pack) + ": info.yml is not a YAML mapping of keys to values");
    }
    ResourcePackInfo info;
    try {
        const Fields read(root, pack);
        info.name = read.Text("name").value_or("");
        // A name of nothing but white space counts as missing. Trimming serves this test alone; a
        // real name keeps its outer spaces.
        if (TrimWhiteSpace(info.name).empty()) {
            info.name = std::string(pack);
            info.warnings.push_back("info.yml has no name; the pack is called " + info.name);
        }
        // Only an absent author is warned about; an empty text is accepted as it stands.
        if (std::optional<std::string> author = read.Text("author")) {
            info.author = std::move(*author);
        } else {
            info.warnings.push_back("info.yml has no author");
        }
        info.description = read.Text("description").value_or("");
        info.hitFx = read.Pair("hitFx");
        info.holdAtlas = read.Pair("holdAtlas");
        info.holdAtlasMH = read.Pair("holdAtlasMH");
        // The lower bound is set here, where the key's place is known; CheckResourcePack later
        // tests only the upper one against the sheet.
        if (info.hitFx[0] <= 0 || info.hitFx[1] <= 0) {
            read.Fail("hitFx",
                      "needs at least one column and one row, not [" + std::to_string(info.hitFx[0]) + ", " +
                          std::to_string(info.hitFx[1]) + "]",
                      root["hitFx"]);
        }
        const std::pair<const char*, const std::array<int, 2>*> atlases[] = {
            {"holdAtlas", &info.holdAtlas}, {"holdAtlasMH", &info.holdAtlasMH}};
        for (const auto& [key, heights] : atlases) {
            // The signs are tested one by one because CheckAtlas looks at the sum: [-60, 100] adds
            // up to 40 and would pass for a picture 50 px tall. Zero is allowed.
            if ((*heights)[0] < 0 || (*heights)[1] < 0) {
                read.Fail(key, "gives a negative height", root[key]);
            }
        }
        const auto positive = [&](const char* key, float& value) {
            if (const std::optional<double> number = read.Number(key)) {
                // Written as !(x > 0) so that NaN is refused too, which x <= 0 would let through.
                // The upper bound stops infinity; 1e4 itself passes.
                if (!(*number > 0) || *number > 1e4) {
                    read.Fail(key, "must be a number above 0", root[key]);
                }
                value = static_cast<float>(*number);
            }
        };
        positive("hitFxDuration", info.hitFxDuration);
        positive("hitFxScale", info.hitFxScale);
        read.Flag("hitFxRotate", info.hitFxRotate);
        read.Flag("hitFxTinted", info.hitFxTinted);
        read.Flag("hideParticles", info.hideParticles);
        read.Flag("holdKeepHead", info.holdKeepHead);
        read.Flag("holdRepeat", info.holdRepeat);
        read.Flag("holdCompact", info.holdCompact);
        read.Color("colorPerfect", info.colorPerfect, info.warnings);
        read.Color("colorGood", info.colorGood, info.warnings);
    } catch (const YAML::Exception& e) {
        throw ResourcePackError(std::string(pack) + ": info.yml cannot be read: " + e.msg + Place(e.mark));
    }
    return info;
}

bool IsResourcePackInfo(std::string_view text) {
    const std::optional<YAML::Node> root = LoadMap(text);
    if (!root) {
        return false;
    }
    // Asks only whether the key exists, so "hitFx:" without a value counts here, whereas Fields
    // treats it as absent. The node is const, so the lookup adds no key.
    const auto has = [&](const char* key) { return static_cast<bool>((*root)[key]); };
    return (has("hitFx") || has("holdAtlas")) && !has("chart") && !has("music");
}

std::string FormatPackColor(uint32_t argb) {
    // Room for "0x", eight digits and the terminating null. Short values are padded, so 0xff
    // becomes 0x000000FF.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", argb);
    return text;
}

} // namespace tovi
