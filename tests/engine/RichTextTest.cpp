// Rich-text tags: what is shown, which runs carry which style, and tags that are shown as they
// stand because they are unknown, malformed or badly nested.
#include "engine/RichText.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kCyan{0, 1, 1, 1};

RichStyle Plain() {
    return {};
}
RichStyle Coloured(Color c) {
    return {c, std::nullopt, false};
}
RichStyle Sized(float size, bool bold = false) {
    return {std::nullopt, size, bold};
}
RichStyle Bold() {
    return {std::nullopt, std::nullopt, true};
}

TEST(RichText, TagsBecomeRunsOfOneStyleEach) {
    struct Case {
        const char* source;
        const char* shown;
        std::vector<RichRun> runs;
    };
    const Case cases[] = {
        {"plain", "plain", {{0, 5, Plain()}}},
        {"", "", {}},
        {"<color=cyan>+</color> New feature", "+ New feature", {{0, 1, Coloured(kCyan)}, {1, 13, Plain()}}},
        {"<size=60>A<b>B</b></size>C", "ABC", {{0, 1, Sized(60)}, {1, 2, Sized(60, true)}, {2, 3, Plain()}}},
        {"<size=50><b>x</b></size>", "x", {{0, 1, Sized(50, true)}}},
        {"<color=red><color=cyan>a</color>b</color>",
         "ab",
         {{0, 1, Coloured(kCyan)}, {1, 2, Coloured(kRed)}}},
        // Styles that end up the same make one run.
        {"<b>a</b><b>b</b>", "ab", {{0, 2, Bold()}}},
        // A tag left open lasts to the end.
        {"a<b>bold", "abold", {{0, 1, Plain()}, {1, 5, Bold()}}},
        // Shown as they stand: unknown tags, bad values, closings without their opening.
        {"<i>x</i>", "<i>x</i>", {{0, 8, Plain()}}},
        {"<size=abc>x</size>", "<size=abc>x</size>", {{0, 18, Plain()}}},
        {"<size=0>x", "<size=0>x", {{0, 9, Plain()}}},
        {"<size=-5>x", "<size=-5>x", {{0, 10, Plain()}}},
        {"<size=1e999>x", "<size=1e999>x", {{0, 13, Plain()}}},
        {"<color=nope>x", "<color=nope>x", {{0, 13, Plain()}}},
        {"<color=#12345>x", "<color=#12345>x", {{0, 15, Plain()}}},
        {"<color=#GG0000>x", "<color=#GG0000>x", {{0, 16, Plain()}}},
        {"</b>", "</b>", {{0, 4, Plain()}}},
        // Closing the outer tag first: the closing is text, and the outer tag stays open.
        {"<b><color=red>x</b></color>y", "x</b>y", {{0, 5, {kRed, std::nullopt, true}}, {5, 6, Bold()}}},
        // A "<" that opens no tag.
        {"1 < 2 <b>x</b>", "1 < 2 x", {{0, 6, Plain()}, {6, 7, Bold()}}},
        {"a < b > c", "a < b > c", {{0, 9, Plain()}}},
        {"x <", "x <", {{0, 3, Plain()}}},
        {"<color=yellow>#</color> 谱面", "# 谱面", {{0, 1, Coloured({1, 1, 0, 1})}, {1, 8, Plain()}}},
    };
    RichText parsed;
    for (const Case& c : cases) {
        ParseRichText(c.source, parsed);
        EXPECT_EQ(parsed.text, c.shown) << c.source;
        ASSERT_EQ(parsed.runs.size(), c.runs.size()) << c.source;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(parsed.runs[i].begin, c.runs[i].begin) << c.source << " run " << i;
            EXPECT_EQ(parsed.runs[i].end, c.runs[i].end) << c.source << " run " << i;
            EXPECT_EQ(parsed.runs[i].style, c.runs[i].style) << c.source << " run " << i;
        }
    }
}

TEST(RichText, TagsNestThirtyTwoDeep) {
    std::string source;
    for (int i = 0; i < 33; ++i) {
        source += "<size=40>";
    }
    source += "x";
    RichText parsed;
    ParseRichText(source, parsed);
    EXPECT_EQ(parsed.text, "<size=40>x");
    ASSERT_EQ(parsed.runs.size(), 1u);
    EXPECT_EQ(parsed.runs[0].style, Sized(40));
}

TEST(RichText, ColoursByNameAndHexWithOrWithoutAlpha) {
    EXPECT_EQ(RichTextColor("orange"), (Color{1, 165 / 255.0f, 0, 1}));
    EXPECT_EQ(RichTextColor("#FF8000"), (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(RichTextColor("#ff800080"), (Color{1, 128 / 255.0f, 0, 128 / 255.0f}));
    EXPECT_EQ(RichTextColor("Orange"), std::nullopt) << "names are lower case";
    EXPECT_EQ(RichTextColor("#FF80"), std::nullopt);
    EXPECT_EQ(RichTextColor(""), std::nullopt);
}

} // namespace
} // namespace tovi
