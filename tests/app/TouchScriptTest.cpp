// Touch scripts: parsing with clear errors, and frame-by-frame replay.
#include "app/TouchScript.hpp"

#include "chart/ChartFormatError.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

// Parses small JSON scripts and checks either the message of the error thrown or the touches and
// keys reported for a series of times. ParseError turns a refused script into its message and an
// accepted one into an empty string, so the error cases compare plain text. The replay tests keep
// one script and ask it for rising times, since what a call reports depends on the events earlier
// calls have applied.
std::string ParseError(const std::string& text) {
    try {
        // The parsed script is dropped, and an exception of another type passes through and fails
        // the test.
        TouchScript::Parse(text);
    } catch (const ChartFormatError& e) {
        return e.what();
    }
    return "";
}

TEST(TouchScript, ReplaysEventsFrameByFrame) {
    TouchScript script = TouchScript::Parse(R"({"touches":[
        {"time":1.0,"slot":0,"phase":"began","x":1,"y":-3},
        {"time":1.0,"slot":1,"phase":"began","x":-2,"y":-3},
        {"time":1.004,"slot":0,"phase":"moved","x":1.5,"y":-3},
        {"time":1.05,"slot":1,"phase":"ended","x":-2,"y":-3},
        {"time":1.2,"slot":0,"phase":"ended","x":1.5,"y":-3}]})");
    using P = ScriptPhase;
    // The rows share one script, so their order matters. Slot 0's move, due at 1.004, shows at
    // 1.02; from 1.03 the slot is Stationary and keeps x at 1.5. A release is reported for one
    // frame: slot 1 is Ended at 1.06 and absent at 1.1.
    const std::pair<double, std::vector<ScriptedTouch>> frames[] = {
        {0.99, {}},
        // The move is due too, but a slot takes one event a frame: it waits for the next.
        {1.01, {{0, P::Began, 1, -3}, {1, P::Began, -2, -3}}},
        {1.02, {{0, P::Moved, 1.5f, -3}, {1, P::Stationary, -2, -3}}},
        {1.03, {{0, P::Stationary, 1.5f, -3}, {1, P::Stationary, -2, -3}}},
        {1.06, {{0, P::Stationary, 1.5f, -3}, {1, P::Ended, -2, -3}}},
        {1.1, {{0, P::Stationary, 1.5f, -3}}},
        {1.3, {{0, P::Ended, 1.5f, -3}}},
        {1.4, {}},
    };
    for (const auto& [now, expected] : frames) {
        EXPECT_EQ(script.Frame(now), expected) << "at " << now;
    }
}

TEST(TouchScript, TimesBeforeZeroComeBeforeThePlay) {
    // A first entry before 0 is in order; it applies on the first frame at or past it.
    TouchScript script = TouchScript::Parse(R"({"touches":[
        {"time":-0.5,"slot":0,"phase":"began","x":0,"y":-3},
        {"time":-0.25,"slot":0,"phase":"ended","x":0,"y":-3}]})");
    using P = ScriptPhase;
    EXPECT_EQ(script.Frame(-1), (std::vector<ScriptedTouch>{}));
    // -0.4 lies between the two entries, so the press is applied and the release at -0.25 is not
    // yet due.
    EXPECT_EQ(script.Frame(-0.4), (std::vector<ScriptedTouch>{{0, P::Began, 0, -3}}));
    EXPECT_EQ(script.Frame(0), (std::vector<ScriptedTouch>{{0, P::Ended, 0, -3}}));
    // Order still counts below zero: -2 after -1 is refused, and entries are numbered from 0.
    EXPECT_EQ(ParseError(R"({"touches":[{"time":-1,"slot":0,"phase":"began","x":0,"y":0},
        {"time":-2,"slot":1,"phase":"began","x":0,"y":0}]})"),
              "touches[1].time: earlier than the entry before it");
}

TEST(TouchScript, RefusesMalformedScriptsNamingTheEntry) {
    // Each row pairs a script with the start of its message. The empty object lacks touches, yet a
    // script with keys alone gets as far as having its keys checked. Key names ignore case: "f"
    // clashes with the held "F", and the message quotes the spelling given.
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
        // A prefix is enough, as some messages go on with further detail. A script wrongly
        // accepted gives an empty string, which starts with none of these prefixes.
        EXPECT_TRUE(ParseError(text).starts_with(message)) << text << " -> " << ParseError(text);
    }
}

TEST(TouchScript, KeysAreHeldFrameByFrameAndRepeatsChangeNothing) {
    TouchScript script = TouchScript::Parse(R"({"keys":[
        {"time":1,"key":"F","action":"down"},
        {"time":1,"key":"Space","action":"down"},
        {"time":1,"key":"Space","action":"up"},
        {"time":1.5,"key":"F","action":"repeat"},
        {"time":2,"key":"F","action":"up"}]})");
    // A repeat is still checked against the keys held: this one is accepted because F is down from
    // 1 to 2.
    EXPECT_EQ(script.keyEvents().size(), 4u) << "the repeat is dropped";
    using Keys = std::vector<KeyCode>;
    EXPECT_EQ(script.HeldKeys(0.5), Keys{});
    // Down and up at once: held for one frame, let go on the next.
    EXPECT_EQ(script.HeldKeys(1), (Keys{KeyCode::F, KeyCode::Space}));
    // No entry lies between 1 and 1.1; Space goes because its release was put off by a frame.
    EXPECT_EQ(script.HeldKeys(1.1), Keys{KeyCode::F});
    EXPECT_EQ(script.HeldKeys(1.6), Keys{KeyCode::F});
    // An entry timed exactly at the frame applies on it, and F went down in an earlier frame, so
    // nothing delays its release.
    EXPECT_EQ(script.HeldKeys(2), Keys{});
}

} // namespace
} // namespace tovi
