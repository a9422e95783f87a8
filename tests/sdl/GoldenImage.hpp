// Golden pictures: a rendered picture is compared with the stored one channel by channel, and
// passes when few enough pixels differ by more than the tolerance (font rasterisers and blend
// rounding may move a few pixels, never the picture). With TOVI_UPDATE_GOLDEN=1 the rendered
// picture becomes the stored one; on a failure it is written next to the test binary.
#pragma once

#include "engine/Image.hpp"
#include "engine/sdl/Screenshot.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovi::testing {

struct Difference {
    // Pixels with a channel beyond the tolerance, as a share of all.
    double share{1};
    int largest{255};
};

inline Difference Compare(const Image& a, const Image& b, int tolerance) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) {
        return d;
    }
    size_t off = 0;
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 4; ++c) {
            worst = std::max(worst, std::abs(int{a.pixels[i + c]} - int{b.pixels[i + c]}));
        }
        largest = std::max(largest, worst);
        off += worst > tolerance ? 1 : 0;
    }
    d.share = static_cast<double>(off) / static_cast<double>(a.pixels.size() / 4);
    d.largest = largest;
    return d;
}

inline std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(TOVI_GOLDEN) / (name + ".png");
}

// Checks the picture against golden/<name>.png: at most maxShare of the pixels may differ by
// more than tolerance in any channel.
inline ::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name,
                                                int tolerance = 24, double maxShare = 0.005) {
    const std::filesystem::path golden = GoldenPath(name);
    const char* update = std::getenv("TOVI_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        SavePng(actual, golden);
        return ::testing::AssertionSuccess() << "updated " << golden;
    }
    const std::filesystem::path written = std::filesystem::current_path() / (name + ".actual.png");
    if (!std::filesystem::exists(golden)) {
        SavePng(actual, written);
        return ::testing::AssertionFailure() << "no golden picture " << golden << "; rendered " << written;
    }
    const Difference d = Compare(actual, LoadPicture(golden), tolerance);
    if (d.share > maxShare) {
        SavePng(actual, written);
        return ::testing::AssertionFailure()
               << name << ": " << d.share * 100 << " % of the pixels differ (largest " << d.largest
               << "); rendered " << written;
    }
    return ::testing::AssertionSuccess();
}

} // namespace tovi::testing
