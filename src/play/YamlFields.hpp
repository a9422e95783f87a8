// Typed reads of the fields of a YAML mapping, for the info files of packs: a missing key and a
// null value are both absent; a value of the wrong kind reads as nothing, for the caller to name.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <yaml-cpp/yaml.h>

namespace tovi::yaml {

// " (line L, column C)", or nothing for a node read from nowhere.
inline std::string Place(const YAML::Mark& mark) {
    if (mark.is_null()) {
        return {};
    }
    return " (line " + std::to_string(mark.line + 1) + ", column " + std::to_string(mark.column + 1) + ")";
}

// The field, or nothing when it is missing or null.
inline std::optional<YAML::Node> Field(const YAML::Node& map, const char* key) {
    YAML::Node node = map[key];
    if (!node || node.IsNull()) {
        return std::nullopt;
    }
    return node;
}

inline std::optional<std::string> AsText(const YAML::Node& node) {
    return node.IsScalar() ? std::optional<std::string>(node.Scalar()) : std::nullopt;
}

// A finite number.
inline std::optional<double> AsNumber(const YAML::Node& node) {
    double value = 0;
    if (!node.IsScalar() || !YAML::convert<double>::decode(node, value) || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// true or false (or another of YAML's words for them: yes, no, on, off).
inline std::optional<bool> AsBool(const YAML::Node& node) {
    bool value = false;
    if (!node.IsScalar() || !YAML::convert<bool>::decode(node, value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace tovi::yaml
