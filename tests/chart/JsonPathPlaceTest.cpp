// The place of a value a chart reader's message names, in the text a chart maker edits.
#include "chart/JsonPathPlace.hpp"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(JsonPathPlace, FindsTheValueOrTheDeepestPartOfThePathThatIsThere) {
    // line 1: {"judgeLineList": [
    // line 2:   {"bpm": [{"time": 0}],
    // line 3:    "notesAbove": [{"time": 1}, {"time": "x", "ü": 2}]}
    // line 4: ]}
    const std::string_view text = "{\"judgeLineList\": [\n"
                                  "  {\"bpm\": [{\"time\": 0}],\n"
                                  "   \"notesAbove\": [{\"time\": 1}, {\"\xC3\xBC\": 2, \"time\": \"x\"}]}\n"
                                  "]}";
    struct Case {
        const char* path;
        std::optional<TextPlace> place;
    };
    const Case cases[] = {
        {"judgeLineList", TextPlace{18, 1, 19}},
        {"judgeLineList[0].bpm[0].time", TextPlace{40, 2, 21}},
        // Columns count characters: the two bytes of the ü before it are one.
        {"judgeLineList[0].notesAbove[1].time", TextPlace{94, 3, 49}},
        {"judgeLineList[0].notesAbove[1]", TextPlace{76, 3, 32}},
        // Past what is there: the deepest value that is.
        {"judgeLineList[0].notesAbove[7].time", TextPlace{62, 3, 18}},
        {"judgeLineList[0].speedEvents", TextPlace{22, 2, 3}},
        {"META.offset", TextPlace{0, 1, 1}},
        // Not a path.
        {"", std::nullopt},
        {".a", std::nullopt},
        {"a[x]", std::nullopt},
        {"a[1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FindJsonPath(text, c.path), c.place);
    }
}

TEST(JsonPathPlace, ATextThatIsNotJsonIsFollowedAsFarAsItReads) {
    const std::string_view text = "{\"a\": [1,\n 2,, 3]}";
    const std::optional<TextPlace> place = FindJsonPath(text, "a[2]");
    ASSERT_TRUE(place.has_value());
    EXPECT_LE(place->byte, text.size());
    EXPECT_EQ(FindJsonPath("[", "a"), TextPlace{});
}

} // namespace
} // namespace tovi
