// The effects at a game time: which are active, in file order, with their values eased between
// keyframes, and the videos with their time, opacity and dim.
#include "chart/EffectTimeline.hpp"

#include "../prefs/TempFolder.hpp"
#include "chart/ExtraJsonReader.hpp"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

namespace tovi {
namespace {

// 60 beats a minute: a beat is a second. The folder holds the video v.mp4.
ChartEffects Effects(const std::string& body) {
    const TempFolder folder;
    std::ofstream(folder / "v.mp4") << "a video";
    const std::string text = R"({"bpm": [{"time": [0, 0, 1], "bpm": 60}], )" + body + "}";
    ChartEffects effects = ReadExtraJson(text, folder.Path().string(), {});
    EXPECT_EQ(effects.warnings, std::vector<std::string>{});
    return effects;
}

TEST(EffectTimeline, KeyframesEaseAndHold) {
    //  value   1 ......./‾‾‾‾‾‾‾‾\_________ 5 (jump)   ...
    //  beat    0   1    2        4   5     6
    // Keyframes: 1 -> 3 over [1, 2) linear, 3 -> 0 over [4, 5) in sine (RPE 2), 5 at 6 at once.
    const ChartEffects effects =
        Effects(R"("effects": [{"start": [0, 0, 1], "end": [10, 0, 1], "shader": "pixel",
        "vars": {"size": [
            {"startTime": [4, 0, 1], "endTime": [5, 0, 1], "easingType": 2, "start": 3, "end": 0},
            {"startTime": [1, 0, 1], "endTime": [2, 0, 1], "easingType": 1, "start": 1, "end": 3},
            {"startTime": [6, 0, 1], "endTime": [6, 0, 1], "start": 5, "end": 5},
            {"startTime": [7, 0, 1], "endTime": [9, 0, 1], "easingType": 1, "easingLeft": 0.5, "start": 0, "end": 10}
        ]}}])");
    ASSERT_EQ(effects.effects.size(), 1u);
    const AnimatedValue& size = effects.effects[0].values[0];
    const struct {
        double at;
        float value;
    } cases[] = {
        {-1, 1},
        {0, 1},
        {1, 1},
        {1.5, 2},
        {1.75, 2.5},
        {2, 3},
        {3, 3},
        {4, 3},
        {4.5, 3 - 3 * std::sin(0.25f * 3.14159265f)},
        {5, 0},
        {5.5, 0},
        {6, 5},
        {6.5, 5},
        // The slice 0.5 ... 1 of a linear curve is linear again.
        {8, 5},
        {9, 10},
        {100, 10},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ValueAt(size, ParameterType::Float, c.at).v[0], c.value, 1e-5) << "at " << c.at;
    }
    // Out-sine goes most of its way early: half way, a falling value is past the straight line.
    EXPECT_LT(ValueAt(size, ParameterType::Float, 4.5).v[0], 3 - 1.5f) << "easingType 2 is not linear";
}

TEST(EffectTimeline, ActiveEffectsInFileOrderWithTheirValues) {
    const ChartEffects effects = Effects(R"("effects": [
        {"start": [2, 0, 1], "end": [4, 0, 1], "shader": "chromatic",
         "vars": {"sampleCount": [{"startTime": [2, 0, 1], "endTime": [4, 0, 1], "easingType": 1, "start": 1, "end": 8}]}},
        {"start": [0, 0, 1], "end": [3, 0, 1], "shader": "vignette", "global": true,
         "vars": {"color": [255, 0, 51, 255]}},
        {"start": [3, 0, 1], "end": [5, 0, 1], "shader": "chromatic"}
    ],
    "videos": [{"path": "v.mp4", "time": [1, 0, 1],
                "alpha": [{"startTime": [1, 0, 1], "endTime": [3, 0, 1], "easingType": 1, "start": 0, "end": 2}],
                "dim": 0.25}])");
    ASSERT_EQ(effects.effects.size(), 3u);
    EffectFrame frame(effects);

    const struct {
        double at;
        std::vector<size_t> active;
    } cases[] = {
        {-0.5, {}}, {0, {1}}, {2, {0, 1}}, {2.999, {0, 1}}, {3, {0, 2}}, {4, {2}}, {5, {}},
    };
    for (const auto& c : cases) {
        EvaluateEffects(effects, c.at, frame);
        std::vector<size_t> active;
        for (const ActiveEffect& effect : frame.effects()) {
            active.push_back(effect.index);
            EXPECT_EQ(effect.effect, &effects.effects[effect.index]);
            EXPECT_EQ(effect.values.size(), effect.shader->parameters.size());
        }
        EXPECT_EQ(active, c.active) << "at " << c.at;
    }

    EvaluateEffects(effects, 2.5, frame);
    ASSERT_EQ(frame.effects().size(), 2u);
    const ActiveEffect& chromatic = frame.effects()[0];
    EXPECT_EQ(chromatic.values[0].v[0], 3) << "an int parameter rounds: 1 + 7 / 4 = 2.75";
    EXPECT_FLOAT_EQ(chromatic.values[1].v[0], 0.01f) << "the default";
    const ActiveEffect& vignette = frame.effects()[1];
    EXPECT_TRUE(vignette.effect->global);
    EXPECT_EQ(vignette.values[0], (EffectValue{{1, 0, 0.2f, 1}})) << "a colour over 255";
    EXPECT_FLOAT_EQ(vignette.values[1].v[0], 0.25f);

    ASSERT_EQ(frame.videos().size(), 1u);
    EXPECT_DOUBLE_EQ(frame.videos()[0].videoTime, 1.5);
    EXPECT_FLOAT_EQ(frame.videos()[0].alpha, 1) << "opacity stays within 0 ... 1";
    EXPECT_FLOAT_EQ(frame.videos()[0].dim, 0.25f);
    EvaluateEffects(effects, 1.5, frame);
    EXPECT_FLOAT_EQ(frame.videos()[0].alpha, 0.5f);
    EvaluateEffects(effects, 0.5, frame);
    EXPECT_TRUE(frame.videos().empty()) << "before its start a video is not shown";

    // The frame's storage is the one made at the start, however often it is filled.
    const ActiveEffect* storage = frame.effects().data();
    for (double at = 0; at < 6; at += 0.25) {
        EvaluateEffects(effects, at, frame);
        if (!frame.effects().empty()) {
            EXPECT_EQ(frame.effects().data(), storage);
        }
    }
}

} // namespace
} // namespace tovi
