// Easing shapes for randomised tests: Bézier curves and slices, with points and slice ends a
// little outside 0 ... 1, and sometimes a flat slice (both ends the same).
#pragma once

#include "chart/Chart.hpp"

#include <array>
#include <random>
#include <vector>

namespace tovi::testing_shapes {

inline std::vector<EaseShape> RandomEaseShapes(std::mt19937& random, size_t count, float reach,
                                               bool flatSlices) {
    std::uniform_real_distribution<float> unit(-reach, 1 + reach);
    std::vector<EaseShape> shapes(count);
    for (EaseShape& shape : shapes) {
        if (random() % 3 != 0) {
            shape.bezierPoints = std::array<float, 4>{unit(random), unit(random), unit(random), unit(random)};
        }
        if (random() % 2 != 0) {
            shape.easingLeft = unit(random);
            shape.easingRight = flatSlices && random() % 5 == 0 ? shape.easingLeft : unit(random);
        }
    }
    return shapes;
}

} // namespace tovi::testing_shapes
