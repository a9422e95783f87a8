/*
 * Turns the JSON text of a preview script into checked steps. The JSON reader fills StepEntry
 * records, whose fields may each be absent, through the Record tables; ParsePreviewScript then
 * goes through them in order, checks time and kind, and builds the PreviewStep list. The first
 * fault raises an error that names its place, and no partial list is returned.
 */
#include "app/PreviewScript.hpp"

#include "app/TouchScript.hpp"
#include "chart/ChartFormatError.hpp"
#include "chart/JsonMapper.hpp"

#include <cmath>
#include <optional>
#include <utility>

namespace tovi {
namespace {

// A step as written. The fields are optional so that an absent one can be told from one given as
// false or 0.
struct StepEntry {
    std::optional<double> at;
    std::optional<std::string> key;
    std::optional<bool> shift;
    std::optional<std::string> wait;
    std::optional<std::string> state;
    std::optional<std::string> screenshot;
};

struct Script {
    std::optional<std::vector<StepEntry>> steps;
};

std::optional<KeyCode> PreviewKeyNamed(std::string_view name) {
    static constexpr std::pair<std::string_view, KeyCode> kNames[] = {
        {"Escape", KeyCode::Escape},  {"Left", KeyCode::LeftArrow}, {"Right", KeyCode::RightArrow},
        {"Up", KeyCode::UpArrow},     {"Down", KeyCode::DownArrow}, {"[", KeyCode::LeftBracket},
        {"]", KeyCode::RightBracket}, {",", KeyCode::Comma},        {".", KeyCode::Period},
    };
    // The names listed here are tried first; letters, digits and other names are left to the touch
    // script's table, so both kinds of script share them.
    for (const auto& [text, key] : kNames) {
        if (name == text) {
            return key;
        }
    }
    return TouchScript::KeyOfName(name);
}

} // namespace

namespace json {

template <>
struct Record<StepEntry> {
    // Ties each JSON name to its member; a new field of a step needs an entry here as well as in
    // StepEntry.
    static constexpr auto fields =
        std::tuple{Field{"at", &StepEntry::at},       Field{"key", &StepEntry::key},
                   Field{"shift", &StepEntry::shift}, Field{"wait", &StepEntry::wait},
                   Field{"state", &StepEntry::state}, Field{"screenshot", &StepEntry::screenshot}};
};

template <>
struct Record<Script> {
    static constexpr auto fields = std::tuple{Field{"steps", &Script::steps}};
};

} // namespace json

std::vector<PreviewStep> ParsePreviewScript(std::string_view text) {
    const Script script = json::ReadDocument<Script>(text);
    if (!script.steps) {
        throw ChartFormatError("steps: missing; expected a list of steps");
    }
    std::vector<PreviewStep> steps;
    double last = 0;
    for (size_t i = 0; i < script.steps->size(); ++i) {
        const StepEntry& e = (*script.steps)[i];
        // Counted from 0, so the third step is "steps[2]".
        const std::string where = "steps[" + std::to_string(i) + "]";
        // Equal times are allowed. As `last` begins at 0, a negative first time is refused, and
        // the negated comparison refuses NaN too; infinity would pass it, hence the finite check.
        if (!e.at || !(*e.at >= last) || !std::isfinite(*e.at)) {
            throw ChartFormatError(where + ".at: expected a finite time, not before the step above");
        }
        last = *e.at;
        // "shift" is not counted, being an addition to a key and no kind of its own.
        const int kinds = int{e.key.has_value()} + int{e.wait.has_value()} + int{e.state.has_value()} +
                          int{e.screenshot.has_value()};
        if (kinds != 1) {
            throw ChartFormatError(where + ": expected one of key, wait, state and screenshot");
        }
        PreviewStep step;
        step.at = *e.at;
        if (e.key) {
            const std::optional<KeyCode> key = PreviewKeyNamed(*e.key);
            if (!key) {
                throw ChartFormatError(where + ".key: unknown key \"" + *e.key + "\"");
            }
            // The kind is not set here because a PreviewStep is a key step by default.
            step.key = *key;
            step.shift = e.shift.value_or(false);
        } else if (e.wait) {
            if (*e.wait != "reading") {
                throw ChartFormatError(where + ".wait: expected \"reading\"");
            }
            step.kind = PreviewStep::Kind::WaitForReading;
        } else if (e.state) {
            step.kind = PreviewStep::Kind::State;
            step.file = *e.state;
        } else {
            step.kind = PreviewStep::Kind::Screenshot;
            step.file = *e.screenshot;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

} // namespace tovi
