// Hit timing on screen: the readout during play, and on the result screen the chart of a play whose taps come
// late by varying amounts, the offer to shift the music offset and what pressing it stores.
#include "app/HitErrorChart.hpp"

#include "ExactPlay.hpp"
#include "GoldenImage.hpp"
#include "app/PlaySession.hpp"
#include "engine/SceneObject.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/sdl/Screenshot.hpp"
#include "play/HitOffsetReadout.hpp"
#include "play/OffsetSuggestion.hpp"
#include "play/OverUI.hpp"
#include "play/PracticeOptions.hpp"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

using namespace fixtures;

TEST(HitErrorChart, TheStatsLineSaysMeanSpreadAndCount) {
    EXPECT_EQ(HitErrorStatsText({}), "no timed hits");
    const std::vector<float> one = {-12.25f};
    EXPECT_EQ(HitErrorStatsText(one), "mean -12.3 ms   sd 0.0 ms   1 hit");
    const std::vector<float> two = {10, 30};
    EXPECT_EQ(HitErrorStatsText(two), "mean +20.0 ms   sd 10.0 ms   2 hits");
    EXPECT_EQ(OffsetSuggestion::MessageFor(24.6), "hits are 25 ms late on average");
    EXPECT_EQ(OffsetSuggestion::MessageFor(-11.2), "hits are 11 ms early on average");
}

// Frame by frame on the exact clock:
//   1 s click, tapped 3 frames late (23.4 ms)      -> "+23 ms" in the late colour
//   2 s click, tapped 5 frames early (39.1 ms)     -> "-39 ms" in the early colour
TEST(HitOffsetReadout, ShowsTheLastHitsOffsetWhenTheSettingIsOn) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        const fs::path data = TempFolder(std::string("readout-data-") + (on ? "on" : "off"));
        Prefs::UseFile(data / "settings.sqlite");
        Prefs::SetInt("ShowHitOffset", on ? 1 : 0);
        Chart chart;
        JudgeLineSet line = StillLine(-3);
        line.notesAbove = {MakeNote(NoteType::Click, 1, 0), MakeNote(NoteType::Click, 2, 0)};
        chart.numOfNotes = 2;
        chart.judgeLineList = {line};
        std::vector<TouchEvent> touches = Tap(1 + Frame(3), 0.3f);
        for (const TouchEvent& e : Tap(2 - Frame(5), 0.3f)) {
            touches.push_back(e);
        }
        ExactPlay play("readout", chart, 4, touches, {.dataDir = data});
        play.RunUntil(1 + Frame(4));
        SceneObject* hud = SceneObject::Find("GameUI");
        ASSERT_NE(hud, nullptr);
        SceneObject* shown = hud->FindChild("HitOffset");
        ASSERT_NE(shown, nullptr);
        auto* text = shown->GetComponent<ui::Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(shown->activeSelf(), on);
        if (on) {
            EXPECT_EQ(text->text, "+23 ms");
            EXPECT_EQ(text->color, HitOffsetReadout::kLate);
        }
        play.RunUntil(2 - Frame(4));
        if (on) {
            EXPECT_EQ(text->text, "-39 ms");
            EXPECT_EQ(text->color, HitOffsetReadout::kEarly);
            // Held for a moment, then faded out.
            play.RunUntil(2 + HitOffsetReadout::kShown + HitOffsetReadout::kFade);
            EXPECT_EQ(text->color.a, 0);
        }
        fs::remove_all(data);
    }
}

// Thirty clicks half a second apart from 1 s, each tapped `lateBy(i)` seconds of chart time after
// its time, as a level folder `name` in the run's folder with a data folder beside it; the
// options play it on the exact clock.
template <class LateBy>
PlayOptions LateTapsLevel(const fs::path& run, const std::string& name, LateBy lateBy) {
    Chart chart;
    JudgeLineSet line = StillLine(-3);
    std::vector<TouchEvent> touches;
    for (int i = 0; i < 30; ++i) {
        const double time = 1.0 + 0.5 * i;
        line.notesAbove.push_back(MakeNote(NoteType::Click, time, 0));
        for (const TouchEvent& e : Tap(time + lateBy(i), 0.3f)) {
            touches.push_back(e);
        }
    }
    chart.numOfNotes = static_cast<int32_t>(line.notesAbove.size());
    chart.judgeLineList = {line};
    const fs::path level = run / name;
    fs::create_directories(level);
    std::ofstream(level / "chart.json") << ChartWriter::WriteChart(chart);
    WriteMarkerMusic(level / "music.wav", 17);
    const fs::path data = run / "data";
    fs::create_directories(data);
    Prefs::UseFile(data / "settings.sqlite");
    std::ofstream(data / "touches.json") << TouchScriptJson(touches);
    PlayOptions options = Options(data);
    options.levelFolder = level.string();
    options.fps = kFps;
    options.dspBuffer = kBuffer;
    options.touches = (data / "touches.json").string();
    return options;
}

// 30 clicks half a second apart, tapped from 10 ms early to 60 ms late and a few Goods further
// out, each on the first frame at or past its time: the result screen shows them as a chart, says
// they are late by some 38 ms and offers to lower the offset by as much.
TEST(HitErrorChart, TheResultScreenShowsTheChartAndAppliesTheSuggestion) {
    const double lates[] = {-0.01, 0.0, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.02, 0.03};
    // The level's name is on the picture: a folder of a fixed name inside one of this run's own.
    const fs::path run = TempFolder("hit-chart");
    PlayOptions options =
        LateTapsLevel(run, "Late Taps", [&](int i) { return i % 10 == 9 ? 0.12 : lates[i % 10]; });
    const fs::path data = run / "data";
    Prefs::SetFloat("MusicOffset", 0.1f);
    options.resultScreenshot = (data / "result.png").string();
    options.screenshotWidth = 960;
    options.screenshotHeight = 540;
    {
        PlaySession session(options);
        ASSERT_TRUE(session.RunToEnd());
        ASSERT_TRUE(session.finished());
        EXPECT_TRUE(testing::MatchesGolden(LoadPicture(data / "result.png"), "hit-error-result"));

        SceneObject* shown = SceneObject::Find("OffsetSuggestion");
        ASSERT_NE(shown, nullptr);
        auto* offer = shown->GetComponent<OffsetSuggestion>();
        ASSERT_NE(offer, nullptr);
        const double shift = offer->shift();
        EXPECT_LT(shift, -0.02);
        EXPECT_GT(shift, -0.04);
        SceneObject* apply = shown->FindChild("ApplyOffset");
        ASSERT_NE(apply, nullptr);
        EXPECT_TRUE(apply->activeSelf());
        offer->Apply();
        offer->Apply(); // once only
        EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicOffset", 0), static_cast<float>(0.1 + shift));
        EXPECT_FALSE(apply->activeSelf());
    }
    fs::remove_all(run);
}

// Thirty clicks practised at double speed, each tapped 60 ms of chart time late: 30 ms of music
// time, as the player's hands and ears are late. The offer is for the music time.
TEST(HitErrorChart, APracticeAtDoubleSpeedSuggestsTheOffsetInMusicTime) {
    const fs::path run = TempFolder("hit-chart-practice");
    PlayOptions options = LateTapsLevel(run, "Fast", [](int) { return 0.06; });
    options.practice = PracticeOptions{0, std::nullopt, 1, 2.0};
    {
        PlaySession session(options);
        ASSERT_TRUE(session.RunToEnd());
        SceneObject* shown = SceneObject::Find("OffsetSuggestion");
        ASSERT_NE(shown, nullptr);
        auto* offer = shown->GetComponent<OffsetSuggestion>();
        ASSERT_NE(offer, nullptr);
        // Taps are judged at their own times, so the offer is exact.
        EXPECT_NEAR(offer->shift(), -0.03, 0.001);
        EXPECT_NE(offer->message->text.find("ms late on average"), std::string::npos) << offer->message->text;
    }
    fs::remove_all(run);
}

} // namespace
} // namespace tovi
