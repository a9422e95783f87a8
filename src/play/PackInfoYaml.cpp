// The "info.yml" of packs passed between players: a YAML mapping whose file names have defaults.
#include "play/PackInfo.hpp"
#include "play/YamlFields.hpp"

#include <algorithm>
#include <array>

namespace tovi {
namespace {

using yaml::Place;

// The keys of packs' info files that the player reads past: server ids, what a player program
// writes for itself, and what the menus do not show (the illustrator, intro, the loading tip, a
// video before the first play). Tags are read: the library's search finds a pack by them.
constexpr std::array<std::string_view, 10> kNotHonoured{
    "id",  "uploader", "illustrator", "format",  "unlockVideo",
    "tip", "intro",    "created",     "updated", "chartUpdated"};

// Typed reading of one mapping's keys. A key that is absent gives an empty result, while a value
// of the wrong kind ends the whole parse through Fail, so a mistake in the pack is not taken for a
// missing field. It keeps only a reference to the root and a view of the file name; both must
// outlive it.
class Fields {
public:
    Fields(const YAML::Node& root, std::string_view fileName) : root_(root), file_(fileName) {}

    std::optional<std::string> Text(const char* key) const {
        const std::optional<YAML::Node> node = yaml::Field(root_, key);
        if (!node) {
            return std::nullopt;
        }
        std::optional<std::string> text = yaml::AsText(*node);
        if (!text) {
            Fail(key, "is not a text", node->Mark());
        }
        return text;
    }

    // The method itself checks no range: it only tells a number from something else, and limits
    // are left to whoever uses the fields.
    std::optional<double> Number(const char* key) const {
        const std::optional<YAML::Node> node = yaml::Field(root_, key);
        if (!node) {
            return std::nullopt;
        }
        const std::optional<double> value = yaml::AsNumber(*node);
        if (!value) {
            Fail(key, "is not a number", node->Mark());
        }
        return value;
    }

    // A list of texts, or one text of them between commas.
    std::vector<std::string> Texts(const char* key) const {
        // The root is const here, so looking up a missing key yields an invalid node, which the
        // next test catches, and adds nothing to the mapping.
        const YAML::Node node = root_[key];
        if (!node || node.IsNull()) {
            return {};
        }
        // The text "a, b" gives the two tags "a" and "b". Items of a real list are not split or
        // trimmed, so a list item "a, b" stays one tag.
        if (node.IsScalar()) {
            return SplitPackTags(node.Scalar());
        }
        if (!node.IsSequence()) {
            Fail(key, "is not a list of texts", node.Mark());
        }
        std::vector<std::string> texts;
        for (const YAML::Node& item : node) {
            // A nested list, a mapping or a null item is refused, and the mark is the item's own,
            // so the message points at the item and not at the list's start.
            if (!item.IsScalar()) {
                Fail(key, "is not a list of texts", item.Mark());
            }
            if (!item.Scalar().empty()) {
                texts.push_back(item.Scalar());
            }
        }
        return texts;
    }

    std::optional<bool> Truth(const char* key) const {
        const std::optional<YAML::Node> node = yaml::Field(root_, key);
        if (!node) {
            return std::nullopt;
        }
        const std::optional<bool> value = yaml::AsBool(*node);
        if (!value) {
            Fail(key, "is not true or false", node->Mark());
        }
        return value;
    }

    // The result always holds a name. What differs is `named`: true for a name the pack wrote,
    // false for the default, whose absence is no mistake of the pack.
    std::optional<PackInfoFields::FileName> File(const char* key, const char* defaultName) const {
        if (std::optional<std::string> name = Text(key)) {
            return PackInfoFields::FileName{std::move(*name), true};
        }
        return PackInfoFields::FileName{defaultName, false};
    }

private:
    // Builds messages such as "info.yml: offset is not a number" followed by the place. Being
    // noreturn, it lets the callers use the value after their check without another branch.
    [[noreturn]] void Fail(const char* key, const char* what, const YAML::Mark& mark) const {
        throw PackInfoError(std::string(file_) + ": " + key + " " + what + Place(mark));
    }

    const YAML::Node& root_;
    std::string_view file_;
};

} // namespace

PackInfoFields ParsePackInfoYaml(std::string_view text, std::string_view fileName) {
    YAML::Node root;
    try {
        // YAML::Load wants a std::string, hence the copy of the view.
        root = YAML::Load(std::string(text));
    } catch (const YAML::Exception& e) {
        throw PackInfoError(std::string(fileName) + " is not YAML: " + e.msg + Place(e.mark));
    }
    // An empty file loads as a null node and is let through as a pack that sets nothing; a list or
    // a lone text at the top is refused.
    if (!root.IsMap() && !root.IsNull()) {
        throw PackInfoError(std::string(fileName) + " is not a YAML mapping of keys to values");
    }
    PackInfoFields fields;
    if (root.IsNull()) {
        // With an empty mapping in place of null, the reads below need no special case: the
        // optional fields stay absent, the offset is 0 and the three files get their default
        // names.
        root = YAML::Node(YAML::NodeType::Map);
    }
    // A text that parsed can still make yaml-cpp throw while its nodes are read, so this second
    // try turns that into PackInfoError too and callers have one error type to handle.
    try {
        const Fields read(root, fileName);
        fields.title = read.Text("name");
        fields.levelText = read.Text("level");
        fields.difficulty = read.Number("difficulty");
        fields.composer = read.Text("composer");
        fields.charter = read.Text("charter");
        fields.tags = read.Texts("tags");
        fields.chart = read.File("chart", "chart.json");
        fields.music = read.File("music", "song.mp3");
        fields.illustration = read.File("illustration", "background.png");
        fields.offset = read.Number("offset").value_or(0);
        fields.previewStart = read.Number("previewStart");
        fields.previewEnd = read.Number("previewEnd");
        fields.aspectRatio = read.Number("aspectRatio");
        fields.backgroundDim = read.Number("backgroundDim");
        fields.lineLength = read.Number("lineLength");
        fields.holdPartialCover = read.Truth("holdPartialCover");
        for (const auto& entry : root) {
            // A key that is a list or mapping has no scalar to compare; the empty string standing
            // in for it matches no entry of kNotHonoured.
            const std::string key = entry.first.IsScalar() ? entry.first.Scalar() : std::string();
            if (std::find(kNotHonoured.begin(), kNotHonoured.end(), key) != kNotHonoured.end()) {
                fields.notHonoured.push_back(key);
            }
        }
    } catch (const YAML::Exception& e) {
        // A key that is itself no scalar, or the like.
        throw PackInfoError(std::string(fileName) + " cannot be read: " + e.msg + Place(e.mark));
    }
    return fields;
}

} // namespace tovi
