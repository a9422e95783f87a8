// A line's note controls: factors on its notes' opacity, place along the line, size and
// distance, and the slant of their pictures, read off keyframes over how far a note is from the
// line.
#pragma once

#include "chart/Chart.hpp"

#include <optional>
#include <span>
#include <vector>

namespace tovi {

// The control's value at `distance` (play units above the line): between two keyframes the
// value eases from the farther one towards the nearer with the farther one's easing; before the
// first keyframe and past the last, their values. `neutral` when there are none.
float ControlAt(std::span<const ControlPoint> points, float distance, float neutral);

struct NoteControls {
    std::vector<ControlPoint> alpha;
    std::vector<ControlPoint> pos;
    std::vector<ControlPoint> size;
    std::vector<ControlPoint> y;
    // Neutral 0: the picture's horizontal shift (along the line) per unit of height above its
    // centre, so 1 leans it 45 degrees towards +x.
    std::vector<ControlPoint> skew;

    explicit NoteControls(const JudgeLineSet& set);
    bool any() const {
        return !alpha.empty() || !pos.empty() || !size.empty() || !y.empty() || !skew.empty();
    }
};

} // namespace tovi
