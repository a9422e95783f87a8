// Text placed in the world (line numbers, a line's custom text).
#pragma once

#include "engine/Color.hpp"
#include "engine/Component.hpp"

#include <string>

namespace tovi {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class TextMesh final : public Behaviour {
public:
    std::string text;
    Color color{1, 1, 1, 1};
    // Font size in points and the world size of one point's worth of glyph.
    int fontSize{32};
    float characterSize{0.1f};
    TextAnchor anchor{TextAnchor::MiddleCenter};
    int sortingLayer{0};
    int sortingOrder{0};
};

} // namespace tovi
