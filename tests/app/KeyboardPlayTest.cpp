// Keyboard play end to end: key scripts on still lines, keys on exact frames or between them, and
// the grades read back with the frame that gave them.
#include "ExactPlay.hpp"
#include "play/ScoreManager.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

using namespace fixtures;

// Two still lines far apart, each with its own notes.
Chart TwoLines(std::vector<NoteData> low, std::vector<NoteData> high) {
    Chart chart;
    JudgeLineSet a = StillLine(-3);
    a.notesAbove = std::move(low);
    JudgeLineSet b = StillLine(3);
    b.notesAbove = std::move(high);
    chart.numOfNotes = static_cast<int32_t>(a.notesAbove.size() + b.notesAbove.size());
    chart.judgeLineList = {a, b};
    return chart;
}

Chart OneLine(std::vector<NoteData> notes) {
    return TwoLines(std::move(notes), {});
}

std::vector<KeyEvent> Join(std::vector<std::vector<KeyEvent>> parts) {
    std::vector<KeyEvent> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.time < b.time; });
    return all;
}

std::vector<Judgement> Play(const std::string& name, const Chart& chart, std::vector<KeyEvent> keys,
                            std::vector<TouchEvent> touches = {}) {
    ExactPlay play(name, chart, 4, touches, {.dataDir = {}, .keyboard = true, .keys = std::move(keys)});
    play.RunToEnd();
    EXPECT_TRUE(play.session().Result().keyboard);
    return play.judged();
}

TEST(KeyboardPlay, EachKeyIsAFingerOfItsOwn) {
    // A chord across two lines at different places, both at 1 s.
    const Chart chord = TwoLines({MakeNote(NoteType::Click, 1, -4)}, {MakeNote(NoteType::Click, 1, 5)});
    struct Case {
        const char* name;
        std::vector<KeyEvent> keys;
        std::vector<TouchEvent> touches;
        std::vector<Judgement> expected;
    };
    const Case cases[] = {
        {"two-keys", Join({KeyPress(1, "F"), KeyPress(1, "J")}), {}, {{1, "Perfect"}, {1, "Perfect"}}},
        {"one-key", KeyPress(1, "Space"), {}, {{1, "Perfect"}, {1 + Frame(24), "Miss"}}},
        // A touch on one note and a key together: the key takes the note the touch leaves.
        {"key-and-touch",
         KeyPress(1, "7"),
         {{1, 0, "began", 5, 3}, {1 + kFrame, 0, "ended", 5, 3}},
         {{1, "Perfect"}, {1, "Perfect"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Play(std::string("keys-chord-") + c.name, chord, c.keys, c.touches), c.expected);
    }
}

TEST(KeyboardPlay, TwoKeysPressedWithinOneFrameAreEachAFingerAtTheirOwnTimes) {
    // At 30 frames a second, two clicks 20 ms apart and two keys 3 ms apart, all four between the
    // same two frames: each key takes the earliest note open when it goes down, graded then.
    const Chart notes = OneLine({MakeNote(NoteType::Click, 1.0, 0), MakeNote(NoteType::Click, 1.02, 0)});
    ExactPlay play("keys-within-a-frame", notes, 3, {},
                   {.fps = 30,
                    .dataDir = {},
                    .keyboard = true,
                    .keys = Join({KeyPress(1.01, "F", 0.1), KeyPress(1.013, "J", 0.1)})});
    play.RunToEnd();
    ASSERT_EQ(play.graded().size(), 2u);
    EXPECT_EQ(play.graded()[0].grade, "Perfect");
    EXPECT_NEAR(play.graded()[0].offset, 0.010, 1e-6);
    EXPECT_EQ(play.graded()[1].grade, "Perfect");
    EXPECT_NEAR(play.graded()[1].offset, -0.007, 1e-6);
}

TEST(KeyboardPlay, AKeyHeldRestsOnItsNote) {
    struct Case {
        const char* name;
        std::vector<NoteData> notes;
        std::vector<KeyEvent> keys;
        std::vector<Judgement> expected;
    };
    const Case cases[] = {
        // A hold of a second held to its end, and let go half way.
        // A hold is graded on the first frame past its end.
        {"hold-to-end",
         {MakeNote(NoteType::Hold, 1, 2, 1)},
         KeyPress(1, "A", 1.25),
         {{2 + kFrame, "Perfect"}}},
        {"hold-let-go", {MakeNote(NoteType::Hold, 1, 2, 1)}, KeyPress(1, "A", 0.5), {{2 + kFrame, "Miss"}}},
        // A drag under the place of the click the key was pressed on, and one far from it.
        {"drag-under",
         {MakeNote(NoteType::Click, 1, 1), MakeNote(NoteType::Drag, 1.5, 1)},
         KeyPress(1, "K", 1),
         {{1, "Perfect"}, {1.5 + kFrame, "Perfect"}}},
        {"drag-away",
         {MakeNote(NoteType::Click, 1, 1), MakeNote(NoteType::Drag, 1.5, 6)},
         KeyPress(1, "K", 1),
         {{1, "Perfect"}, {1.5 + Frame(24), "Miss"}}},
        {"drag-after-release",
         {MakeNote(NoteType::Click, 1, 1), MakeNote(NoteType::Drag, 1.5, 1)},
         KeyPress(1, "K", 0.25),
         {{1, "Perfect"}, {1.5 + Frame(24), "Miss"}}},
        // A key cannot travel: pressing it over an open flick flicks it.
        {"flick", {MakeNote(NoteType::Flick, 1, -2)}, KeyPress(1 - Frame(5), "Q"), {{1 + kFrame, "Perfect"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Play(std::string("keys-") + c.name, OneLine(c.notes), c.keys), c.expected);
    }
}

TEST(KeyboardPlay, KeyRepeatMakesNoTouches) {
    // Two clicks a quarter second apart at one place; the key is held through both with the
    // operating system repeating it, so only the first is hit.
    const Chart chart = OneLine({MakeNote(NoteType::Click, 1, 0), MakeNote(NoteType::Click, 1.25, 0)});
    std::vector<KeyEvent> keys = {{1, "D", "down"}};
    for (double t = 1.05; t < 1.5; t += 0.05) {
        keys.push_back({t, "D", "repeat"});
    }
    keys.push_back({1.5, "D", "up"});
    EXPECT_EQ(Play("keys-repeat", chart, keys),
              (std::vector<Judgement>{{1, "Perfect"}, {1.25 + Frame(24), "Miss"}}));
}

TEST(KeyboardPlay, AKeyTakesTheEarliestNoteOfAnyLine) {
    // Two lines offer a note each when the key goes down at 1 s: on time on one, 0.1 s ahead on
    // the other. The key takes the one on time (Perfect); the other one passes.
    struct Case {
        const char* name;
        bool earlierOnFirstLine;
    };
    for (const Case& c : {Case{"first", true}, Case{"second", false}}) {
        SCOPED_TRACE(c.name);
        std::vector<NoteData> onTime = {MakeNote(NoteType::Click, 1, -3)};
        std::vector<NoteData> ahead = {MakeNote(NoteType::Click, 1.1, 4)};
        const Chart chart = c.earlierOnFirstLine ? TwoLines(onTime, ahead) : TwoLines(ahead, onTime);
        EXPECT_EQ(Play(std::string("keys-earliest-") + c.name, chart, KeyPress(1, "S")),
                  (std::vector<Judgement>{{1, "Perfect"}, {MissFrame(1.1), "Miss"}}));
    }
}

TEST(KeyboardPlay, KeyboardBestsAndTouchBestsAreKeptApart) {
    const fs::path data = TempFolder("keys-bests-data");
    const Chart chart = OneLine({MakeNote(NoteType::Click, 1, 0), MakeNote(NoteType::Click, 2, 0)});
    std::string md5;
    int32_t touchScore = 0;
    {
        // A touch play hits one of the two.
        ExactPlay touch("keys-bests-touch", chart, 3, Tap(1, 0), {.dataDir = data});
        touch.RunToEnd();
        const PlayResult result = touch.session().Result();
        EXPECT_FALSE(result.keyboard);
        EXPECT_NE(FormatPlayResultJson(result).find("\"keyboard\":false"), std::string::npos);
        md5 = result.chartMd5;
        touchScore = result.score;
        EXPECT_EQ(result.best, touchScore);
    }
    {
        // A keyboard play hits both: its best is its own, the touch best stays.
        ExactPlay keys(
            "keys-bests-keys", chart, 3, {},
            {.dataDir = data, .keyboard = true, .keys = Join({KeyPress(1, "L"), KeyPress(2, "L")})});
        keys.RunToEnd();
        const PlayResult result = keys.session().Result();
        EXPECT_TRUE(result.keyboard);
        EXPECT_NE(FormatPlayResultJson(result).find("\"keyboard\":true"), std::string::npos);
        EXPECT_NE(FormatPlayResultText(result).find("KEYBOARD\n"), std::string::npos);
        EXPECT_EQ(result.score, 1000000);
        EXPECT_EQ(result.best, 1000000);
    }
    {
        // Another touch play that hits nothing is measured against the touch best only.
        ExactPlay touch("keys-bests-touch-again", chart, 3, {}, {.dataDir = data});
        touch.RunToEnd();
        EXPECT_EQ(touch.session().Result().best, touchScore);
    }
    Prefs::UseFile(data / "settings.sqlite");
    EXPECT_EQ(ScoreManager::GetLevelScore(md5, 2), touchScore);
    EXPECT_EQ(ScoreManager::GetLevelScore(md5, 2, PlayInput::Keyboard), 1000000);
    EXPECT_LT(touchScore, 1000000);
    Prefs::UseFile();
    fs::remove_all(data);
}

} // namespace
} // namespace tovi
