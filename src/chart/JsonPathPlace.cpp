/*
 * Splits a path into steps, parses a padded copy of the text and goes down one value per step,
 * remembering where the last value reached begins. Its offset in the copy is also its offset in
 * the text, and a scan from the start turns that into a line and column. The first step is taken
 * from the document and each later one from the value before it; a step that fails ends the
 * descent and keeps the place reached so far.
 */
#include "chart/JsonPathPlace.hpp"

#include <algorithm>
#include <charconv>
#include <simdjson.h>
#include <string>
#include <variant>
#include <vector>

namespace tovi {
namespace {

using Step = std::variant<std::string_view, size_t>;

// "a.b[2].c" as its steps; nothing for another form.
std::optional<std::vector<Step>> StepsOf(std::string_view path) {
    // Names are kept as views into `path`, which must outlive the steps.
    std::vector<Step> steps;
    size_t at = 0;
    while (at < path.size()) {
        if (path[at] == '[') {
            const size_t close = path.find(']', at);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            size_t index = 0;
            const char* first = path.data() + at + 1;
            const char* last = path.data() + close;
            // The number must fill the brackets: "[]" has no digits, and "[2x]" or "[-1]" stops
            // the conversion before the closing bracket.
            if (first == last || std::from_chars(first, last, index).ptr != last) {
                return std::nullopt;
            }
            steps.emplace_back(index);
            at = close + 1;
            continue;
        }
        if (path[at] == '.') {
            if (steps.empty()) {
                return std::nullopt;
            }
            ++at;
        }
        const size_t end = path.find_first_of(".[", at);
        const std::string_view name = path.substr(at, end == std::string_view::npos ? end : end - at);
        // Refuses "a..b", "a.[2]" and a dot at the end.
        if (name.empty()) {
            return std::nullopt;
        }
        steps.emplace_back(name);
        at = end == std::string_view::npos ? path.size() : end;
    }
    if (steps.empty()) {
        return std::nullopt;
    }
    return steps;
}

// One step down from `value`; false when it is not there.
bool Down(simdjson::ondemand::value& value, const Step& step) {
    if (const auto* name = std::get_if<std::string_view>(&step)) {
        simdjson::ondemand::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS) {
            return false;
        }
        // The unordered search finds the member wherever it stands in the object.
        return object.find_field_unordered(*name).get(value) == simdjson::SUCCESS;
    }
    simdjson::ondemand::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS) {
        return false;
    }
    return array.at(std::get<size_t>(step)).get(value) == simdjson::SUCCESS;
}

} // namespace

TextPlace PlaceOfByte(std::string_view text, size_t byte) {
    TextPlace place;
    place.byte = std::min(byte, text.size());
    for (size_t i = 0; i < place.byte; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++place.line;
            place.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++place.column;
        }
    }
    return place;
}

std::optional<TextPlace> FindJsonPath(std::string_view text, std::string_view path) {
    const std::optional<std::vector<Step>> steps = StepsOf(path);
    if (!steps) {
        return std::nullopt;
    }
    // The parser needs padding after the text, which a view does not promise. `value` and `found`
    // point into this copy.
    const simdjson::padded_string copy(text);
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    if (parser.iterate(copy).get(document) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    // The whole text, when not even the first step is there.
    const size_t start = std::min(text.find_first_not_of(" \t\r\n"), text.size());
    simdjson::ondemand::value value;
    bool there = false;
    // Down takes a value, and the root is a document, so the first step is written out here.
    if (const auto& first = (*steps)[0]; const auto* name = std::get_if<std::string_view>(&first)) {
        simdjson::ondemand::object object;
        there = document.get_object().get(object) == simdjson::SUCCESS &&
                object.find_field_unordered(*name).get(value) == simdjson::SUCCESS;
    } else {
        simdjson::ondemand::array array;
        there = document.get_array().get(array) == simdjson::SUCCESS &&
                array.at(std::get<size_t>(first)).get(value) == simdjson::SUCCESS;
    }
    if (!there) {
        return PlaceOfByte(text, start);
    }
    const char* found = value.raw_json_token().data();
    for (size_t i = 1; i < steps->size(); ++i) {
        // A failed step leaves `found` at the parent. In {"a":[5,7]}, "a[1]" moves from byte 5 to
        // byte 8, while "a[4]" stays at byte 5, the opening bracket.
        if (!Down(value, (*steps)[i])) {
            break;
        }
        found = value.raw_json_token().data();
    }
    return PlaceOfByte(text, static_cast<size_t>(found - copy.data()));
}

} // namespace tovi
