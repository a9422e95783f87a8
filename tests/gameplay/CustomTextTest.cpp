// Text events: typed texts, eased numbers, and elastic curves that overshoot.
#include "gameplay/CustomText.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using Ease = EaseUtility::Ease;

// Builds text events and checks the string they show at a given time. Text sets the event to run
// from 0 to 1, so the time passed in is also the progress before easing. In the cases here a plain
// text switches from start to end once past one half, while two numbers marked with %P% are
// interpolated. The last test changes the times to put two events in a row and follows the cursor
// the caller keeps between calls.
TextSet Text(const char* start, const char* end, Ease ease = Ease::Linear) {
    TextSet t;
    t.startTime = 0;
    t.endTime = 1;
    t.start = start;
    t.end = end;
    t.ease = ease;
    return t;
}

struct TextCase {
    TextSet event;
    double now;
    std::string expected;
};

TEST(CustomText, TextModeAndNumberMode) {
    const TextCase cases[] = {
        {Text("", "abc"), 0.25, ""},
        {Text("", "abc"), 0.5, ""}, // exactly half: still the start
        {Text("", "abc"), 0.51, "abc"},
        {Text("abc", ""), 0.75, ""},
        {Text("ab", "abcd"), 0.6, "abcd"},
        {Text("cd", "abcd"), 0.4, "cd"},  // the longer text ends with the shorter
        {Text("one", "two"), 0.4, "one"}, // unrelated texts switch at one half
        {Text("one", "two"), 0.6, "two"},
        {Text("%P%0", "%P%10"), 0.5, "5"},
        {Text("%P%0.0", "%P%1"), 0.5, "0.500"},
        {Text(" %P% 2 ", "%P%-2"), 0.25, "1"},
        {Text("%P%x", "%P%y"), 0.75, "%P%y"}, // not numbers: shown as texts
        {Text("", "\xE4\xB8\xAD\xE6\x96\x87"), 0.9, "\xE4\xB8\xAD\xE6\x96\x87"},
    };
    // Number examples: from 2 to -2 at 0.25 gives 2 - 4 * 0.25 = 1. Whole numbers on both sides
    // print without decimals, while a decimal point in one of them gives three, as in "0.500".
    for (const TextCase& c : cases) {
        EXPECT_EQ(EvaluateTextEvent(c.event, c.now), c.expected)
            << "'" << *c.event.start << "' -> '" << *c.event.end << "' at " << c.now;
    }
}

TEST(CustomText, ElasticOvershootNeverReadsPastTheText) {
    // Elastic curves leave 0 ... 1; the typed length stays within the longer text.
    for (const Ease ease :
         {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBack, Ease::OutBack}) {
        for (int i = 1; i < 100; ++i) {
            const double now = i / 100.0;
            // Tries the text growing and shrinking, since an overshoot can leave the range at
            // either end.
            for (const TextSet& event :
                 {Text("", "\xE4\xB8\xAD\xE6\x96\x87!"), Text("\xE4\xB8\xAD\xE6\x96\x87!", "")}) {
                const std::string shown = EvaluateTextEvent(event, now);
                // The text has multi-byte characters, so a cut in the middle of one would match
                // neither allowed result.
                EXPECT_TRUE(shown.empty() || shown == "\xE4\xB8\xAD\xE6\x96\x87!")
                    << static_cast<int>(ease) << " " << now;
            }
        }
    }
}

TEST(CustomText, AbsentTextsCountAsEmpty) {
    TextSet event = Text("", "");
    event.start.reset();
    event.end = "hi";
    EXPECT_EQ(EvaluateTextEvent(event, 0.8), "hi");
}

TEST(CustomText, TheLastStartedEventWins) {
    std::vector<TextSet> events = {Text("", "ab"), Text("", "xyz")};
    events[1].startTime = 2;
    events[1].endTime = 3;
    size_t cursor = 0;
    EXPECT_EQ(EvaluateTextEvents(events, cursor, -1), "");
    // Between the two events the first one is over, and its end text stays.
    EXPECT_EQ(EvaluateTextEvents(events, cursor, 1.5), "ab");
    // 0.9 into the second event is past one half, so its end text shows; the cursor has moved on
    // to index 1.
    EXPECT_EQ(EvaluateTextEvents(events, cursor, 2.9), "xyz");
    EXPECT_EQ(cursor, 1u);
}

} // namespace
} // namespace tovi
