// The steps of a headless preview run, each at its second of the run (counted from the frame
// the preview first shows the level, and paced to the wall clock, so that saves made meanwhile
// come as they would in a window):
//
//   {"steps": [{"at": 0.5, "key": "Space"},
//              {"at": 1.0, "key": "Right", "shift": true},
//              {"at": 1.5, "wait": "reading"},
//              {"at": 2.0, "state": "state.json"},
//              {"at": 2.0, "screenshot": "shot.png"}]}
//
// A key goes down on the frame that reaches its time and up on the next: a letter, a digit,
// "Space", "Escape", "Left", "Right", "Up", "Down", "[", "]", "," or "."; "shift": true holds
// Shift with it. "wait": "reading" waits until the next save has been read (a minute at most);
// the steps after it keep their distances from it. "state" writes what the frame shows, as
// `chart state --json` prints it; "screenshot" a PNG of the screen. The run ends after the last
// step, or at an Escape.
#pragma once

#include "engine/Input.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace tovi {

struct PreviewStep {
    enum class Kind { Key, WaitForReading, State, Screenshot };

    double at{0};
    Kind kind{Kind::Key};
    KeyCode key{KeyCode::None};
    bool shift{false};
    // Where a state or a screenshot goes.
    std::string file;

    bool operator==(const PreviewStep&) const = default;
};

// Raises ChartFormatError naming the step for a script that is not JSON, a step without a time
// or with a time before the one above it, a step that is none or more than one of key, wait,
// state and screenshot, an unknown key or an unknown wait.
std::vector<PreviewStep> ParsePreviewScript(std::string_view text);

} // namespace tovi
