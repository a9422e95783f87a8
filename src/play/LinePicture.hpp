// A line's own picture from the level folder: a still picture, or every frame of an animated one
// when the line marks its picture as a GIF. A picture that cannot be read is logged ("Line
// picture ... cannot be shown: ...") and none is given, so the line keeps the template's.
#pragma once

#include "chart/Chart.hpp"
#include "engine/Sprite.hpp"
#include "engine/SpriteFrames.hpp"

#include <memory>
#include <optional>
#include <string>

namespace tovi {

struct LinePicture {
    // Set for a still picture, or the first frame of an animated one.
    std::shared_ptr<const Sprite> sprite;
    // Set for an animated picture.
    std::shared_ptr<const SpriteFrames> frames;
};

// The full path of the line's own picture; none when it keeps the template's.
std::optional<std::string> LinePicturePath(const JudgeLineSet& set);

// The line's own picture, decoded; empty when it keeps the template's or its file cannot be shown.
LinePicture LoadLinePicture(const JudgeLineSet& set);

} // namespace tovi
