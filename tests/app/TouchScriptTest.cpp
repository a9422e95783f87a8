// Touch scripts: parsing with clear errors, and every entry handed out at its own time.
#include "app/TouchScript.hpp"

#include "chart/ChartFormatError.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

// Checks TouchScript along two paths. Bad scripts go through ParseError, which turns the thrown
// ChartFormatError into text to compare; good scripts are parsed once and then asked through DueBy
// what has come due at one time after another. Due uses entries up: a call returns only what
// earlier calls have not, so the checks within a test depend on their order and on sharing one
// script object. Touches and keys come out as the same kind of event, which lets one Due record
// serve both.
std::string ParseError(const std::string& text) {
    try {
        TouchScript::Parse(text);
    } catch (const ChartFormatError& e) {
        return e.what();
    }
    // An empty result means the text parsed. No expected message is empty, so a script that is
    // wrongly accepted fails its comparison.
    return "";
}

struct Due {
    double time;
    // The slot number for a touch, the KeyCode value for a key.
    int id;
    TouchPhase phase;
    float x;
    // Compares exactly, with no tolerance, so expected positions are written as float literals
    // such as 1.7f to match the stored value.
    bool operator==(const Due&) const = default;
};

// Takes the script by non-const reference because asking moves it forward; a second call with the
// same time would find nothing new.
std::vector<Due> DueBy(TouchScript& script, double now) {
    std::vector<Due> out;
    for (const PlayInputEvent& e : script.Due(now)) {
        // Keeps the entry's own time, not `now`: an entry at 1.004 collected at 1.03 still reports
        // 1.004.
        out.push_back({e.time, e.id, e.phase, e.world.x});
    }
    return out;
}

TEST(TouchScript, HandsEveryEntryOutAtItsOwnTime) {
    TouchScript script = TouchScript::Parse(R"({"touches":[
        {"time":1.0,"slot":0,"phase":"began","x":1,"y":-3},
        {"time":1.0,"slot":1,"phase":"began","x":-2,"y":-3},
        {"time":1.004,"slot":0,"phase":"moved","x":1.5,"y":-3},
        {"time":1.01,"slot":0,"phase":"stationary","x":1.5,"y":-3},
        {"time":1.02,"slot":0,"phase":"stationary","x":1.7,"y":-3},
        {"time":1.05,"slot":1,"phase":"ended","x":-2,"y":-3},
        {"time":1.2,"slot":0,"phase":"ended","x":1.7,"y":-3},
        {"time":1.3,"slot":3,"phase":"began","x":4,"y":-3,"held":true}]})");
    using P = TouchPhase;
    // Times must rise from row to row. At 1.03 the stationary entry of 1.01 is missing because the
    // move at 1.004 already left slot 0 at 1.5, while the one at 1.02 reports 1.7. The row at 1.3
    // shows that an entry due exactly now is included, and that a touch beginning with "held"
    // comes out as Moved, not Began.
    const std::pair<double, std::vector<Due>> frames[] = {
        {0.99, {}},
        // Everything due by the frame, the move too, in order; a stationary entry that stays put
        // says nothing, one that is elsewhere puts the finger there at rest.
        {1.03,
         {{1.0, 0, P::Began, 1},
          {1.0, 1, P::Began, -2},
          {1.004, 0, P::Moved, 1.5f},
          {1.02, 0, P::Stationary, 1.7f}}},
        {1.04, {}},
        {1.3, {{1.05, 1, P::Ended, -2}, {1.2, 0, P::Ended, 1.7f}, {1.3, 3, P::Moved, 4}}},
        {1.4, {}},
    };
    for (const auto& [now, expected] : frames) {
        EXPECT_EQ(DueBy(script, now), expected) << "at " << now;
    }
}

TEST(TouchScript, TimesBeforeZeroComeBeforeThePlay) {
    // A first entry before 0 is in order; it is due once the play's time reaches it.
    TouchScript script = TouchScript::Parse(R"({"touches":[
        {"time":-0.5,"slot":0,"phase":"began","x":0,"y":-3},
        {"time":-0.25,"slot":0,"phase":"ended","x":0,"y":-3}]})");
    using P = TouchPhase;
    EXPECT_EQ(DueBy(script, -1), std::vector<Due>{});
    EXPECT_EQ(DueBy(script, -0.4), (std::vector<Due>{{-0.5, 0, P::Began, 0}}));
    // Only the end is left, since the call at -0.4 already took the beginning at -0.5.
    EXPECT_EQ(DueBy(script, 0), (std::vector<Due>{{-0.25, 0, P::Ended, 0}}));
    // The first entry at -1 is accepted; it is the step back to -2 that is refused.
    EXPECT_EQ(ParseError(R"({"touches":[{"time":-1,"slot":0,"phase":"began","x":0,"y":0},
        {"time":-2,"slot":1,"phase":"began","x":0,"y":0}]})"),
              "touches[1].time: earlier than the entry before it");
}

TEST(TouchScript, RefusesMalformedScriptsNamingTheEntry) {
    // Each message is the beginning of the expected error, and its index counts from 0 within its
    // own array. The "F" then "f" case shows that letter case does not make a different key,
    // though the error repeats the script's spelling.
    const std::pair<std::string, std::string> cases[] = {
        {"not json", "not valid JSON: "},
        {"{}", "touches: missing"},
        {R"({"touches":[{"time":1,"slot":0,"phase":"began","x":0}]})",
         "touches[0]: needs time, slot, phase, x and y"},
        {R"({"touches":[{"time":"1","slot":0,"phase":"began","x":0,"y":0}]})",
         "touches[0].time: expected a number"},
        {R"({"touches":[{"time":1,"slot":10,"phase":"began","x":0,"y":0}]})",
         "touches[0].slot: must be 0 to 9"},
        {R"({"touches":[{"time":1,"slot":0,"phase":"tap","x":0,"y":0}]})",
         "touches[0].phase: \"tap\" is not"},
        {R"({"touches":[{"time":1,"slot":0,"phase":"moved","x":0,"y":0}]})",
         "touches[0].phase: slot 0 is not down"},
        {R"({"touches":[{"time":1,"slot":0,"phase":"began","x":0,"y":0},{"time":2,"slot":0,"phase":"began","x":0,"y":0}]})",
         "touches[1].phase: slot 0 is already down"},
        {R"({"touches":[{"time":2,"slot":0,"phase":"began","x":0,"y":0},{"time":1,"slot":1,"phase":"began","x":0,"y":0}]})",
         "touches[1].time: earlier than the entry before it"},
        {R"({"keys":[{"time":1,"key":"F"}]})", "keys[0]: needs time, key and action"},
        {R"({"keys":[{"time":1,"key":"Enter","action":"down"}]})",
         "keys[0].key: \"Enter\" is not a letter, a digit or Space"},
        {R"({"keys":[{"time":1,"key":"F","action":"press"}]})", "keys[0].action: \"press\" is not"},
        {R"({"keys":[{"time":1,"key":"F","action":"up"}]})", "keys[0].action: F is not down"},
        {R"({"keys":[{"time":1,"key":"F","action":"repeat"}]})", "keys[0].action: F is not down"},
        {R"({"keys":[{"time":1,"key":"F","action":"down"},{"time":2,"key":"f","action":"down"}]})",
         "keys[1].action: f is already down"},
        {R"({"keys":[{"time":2,"key":"F","action":"down"},{"time":1,"key":"J","action":"down"}]})",
         "keys[1].time: earlier than the entry before it"},
    };
    for (const auto& [text, message] : cases) {
        EXPECT_TRUE(ParseError(text).starts_with(message)) << text << " -> " << ParseError(text);
    }
}

TEST(TouchScript, KeysComeAtTheirOwnTimesAndRepeatsChangeNothing) {
    TouchScript script = TouchScript::Parse(R"({"keys":[
        {"time":1,"key":"F","action":"down"},
        {"time":1,"key":"Space","action":"down"},
        {"time":1,"key":"Space","action":"up"},
        {"time":1.5,"key":"F","action":"repeat"},
        {"time":2,"key":"F","action":"up"}]})");
    // Five entries give four events, counted before any are handed out.
    EXPECT_EQ(script.keyEvents().size(), 4u) << "the repeat is dropped";
    using Keys = std::vector<KeyCode>;
    using P = TouchPhase;
    EXPECT_TRUE(script.Due(0.5).empty());
    // Down and up at once: both come, in order; F stays held.
    EXPECT_EQ(DueBy(script, 1), (std::vector<Due>{{1, static_cast<int>(KeyCode::F), P::Began, 0},
                                                  {1, static_cast<int>(KeyCode::Space), P::Began, 0},
                                                  {1, static_cast<int>(KeyCode::Space), P::Ended, 0}}));
    // Held keys follow what has been handed out so far: Space is already up again, and the release
    // of F at 2 has not been reached.
    EXPECT_EQ(script.HeldKeys(), Keys{KeyCode::F});
    // 1.6 lies past the repeat at 1.5, so an empty answer shows it yields no event.
    EXPECT_TRUE(script.Due(1.6).empty());
    EXPECT_EQ(DueBy(script, 2), (std::vector<Due>{{2, static_cast<int>(KeyCode::F), P::Ended, 0}}));
    EXPECT_EQ(script.HeldKeys(), Keys{});
}

TEST(TouchScript, OnlyABeginningTouchIsAFlickOrHeldAlready) {
    // Slot 0 goes down first, so ending it is legal and "held" is the only thing left to refuse.
    EXPECT_TRUE(ParseError(R"({"touches":[{"time":1,"slot":0,"phase":"began","x":0,"y":0},
        {"time":2,"slot":0,"phase":"ended","x":0,"y":0,"held":true}]})")
                    .starts_with("touches[1].held: only a touch that begins"));
}

} // namespace
} // namespace tovi
