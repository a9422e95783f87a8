// An RGBA colour with components in 0 ... 1.
#pragma once

namespace tovi {

struct Color {
    float r{0};
    float g{0};
    float b{0};
    float a{0};

    bool operator==(const Color&) const = default;
};

} // namespace tovi
