// Helpers shared by the plain and the rich text layout.
#pragma once

#include "engine/Matrix.hpp"
#include "engine/Sprite.hpp"
#include "engine/TextMesh.hpp"
#include "engine/Vector.hpp"

namespace tovi::text_geometry {

inline bool IsWide(char32_t c) {
    // CJK scripts, kana, hangul and full-width forms break between any two characters.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// The top of a block of text blockHeight tall, placed in the box by its anchor (y up).
inline float BlockTop(const Rect& box, TextAnchor alignment, float blockHeight) {
    switch (alignment) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
        return box.y + box.height;
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
        return box.y + box.height / 2 + blockHeight / 2;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
        return box.y + blockHeight;
    }
    return box.y + box.height;
}

inline Vector2 Apply(const AffineMatrix& m, float x, float y, Vector2 offset) {
    return {m.m[0][0] * x + m.m[0][1] * y + m.m[0][3] + offset.x,
            m.m[1][0] * x + m.m[1][1] * y + m.m[1][3] + offset.y};
}

} // namespace tovi::text_geometry
