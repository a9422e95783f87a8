// What a level folder's name says, and the order the library lists names in.
#include "ui/LevelFolderName.hpp"
#include "ui/NaturalOrder.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

// The name is trimmed and cut at its dots. The first part is the title and the last is the level
// if it is a whole number. The parts between fill levelInfo when there are two of them, as in
// "A.B.C.7"; with one, as in "A.B.7", or four, as in "A.B.C.D.E.5", both fields read Unknown.
TEST(LevelFolderNames, SplitIntoTitleDescriptiveFieldsAndLevel) {
    struct Case {
        const char* caption;
        const char* title;
        const char* levelInfo;
        // -1 stands for a last part that is missing or not a number. Other negative levels are
        // kept, as "Song.-3" shows.
        int32_t level;
    };
    // A number too large for 32 bits gives -1 and is not clamped. The last case is UTF-8 text,
    // which can be cut at dots bytewise because the byte of a dot cannot occur inside a longer
    // character.
    const Case cases[] = {
        {"A.B.C.7", "A", "B,C", 7},
        {"A.B.7", "A", "Unknown,Unknown", 7},
        {"A.x", "A", "Unknown,Unknown", -1},
        {"A", "A", "Unknown,Unknown", -1},
        {"  Song.Composer.Charter.12 \t", "Song", "Composer,Charter", 12},
        {"Song.12 ", "Song", "Unknown,Unknown", 12},
        {"Song. 12", "Song", "Unknown,Unknown", 12},
        {"Song.-3", "Song", "Unknown,Unknown", -3},
        {"Song.+3", "Song", "Unknown,Unknown", 3},
        {"Song.1.5", "Song", "Unknown,Unknown", 5},
        {"Song.12a", "Song", "Unknown,Unknown", -1},
        {"Song.99999999999", "Song", "Unknown,Unknown", -1},
        {"Song.", "Song", "Unknown,Unknown", -1},
        {".hidden", "", "Unknown,Unknown", -1},
        {"A.B.C.D.E.5", "A", "Unknown,Unknown", 5},
        {"\xE6\x98\x9F\xE7\xA9\xBA.\xE4\xBD\x9C\xE6\x9B\xB2.\xE8\xB0\xB1\xE9\x9D\xA2.15",
         "\xE6\x98\x9F\xE7\xA9\xBA", "\xE4\xBD\x9C\xE6\x9B\xB2,\xE8\xB0\xB1\xE9\x9D\xA2", 15},
    };
    for (const Case& c : cases) {
        const LevelFolderName name = SplitLevelFolderName(c.caption);
        EXPECT_EQ(name.title, c.title) << c.caption;
        EXPECT_EQ(name.levelInfo, c.levelInfo) << c.caption;
        EXPECT_EQ(name.level, c.level) << c.caption;
    }
}

TEST(LevelFolderNames, LevelNumbersAreWholeDecimalIntegers) {
    struct Case {
        const char* text;
        // An optional keeps "not a number" apart from a real 0.
        std::optional<int32_t> value;
    };
    // Blanks around the number are dropped, but one between digits makes it invalid. One sign is
    // allowed, so "+-1" fails. 2147483647 is the largest 32-bit value, and one more gives no value
    // instead of wrapping round.
    const Case cases[] = {
        {"0", 0},
        {" 42 ", 42},
        {"-7", -7},
        {"+7", 7},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes make blanks and an empty text visible in a failure message.
        EXPECT_EQ(ParseDecimalInt(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(NaturalOrder, DigitsByValueLettersWithoutCaseAndATotalOrder) {
    // "Song 010" and "Song 10" have the same value and still need a fixed order, as do names that
    // differ in case alone. The name that starts with a byte above ASCII comes last.
    const std::vector<std::string> expected = {
        "2 Song", "10 Song",  "alpha",   "Alpha.2",  "alpha.10",          "Beta",
        "song 2", "Song 010", "Song 10", "song 10b", "\xC3\x89t\xC3\xA9",
    };
    std::vector<std::string> names = expected;
    std::reverse(names.begin(), names.end());
    // A stable sort leaves names that compare equal in their input order, which is reversed here.
    // A comparison that took two of these names for equal would leave them the wrong way round and
    // fail.
    std::stable_sort(names.begin(), names.end(), NaturallyBefore);
    EXPECT_EQ(names, expected);

    EXPECT_EQ(CompareNaturally("Song", "Song"), 0);
    for (const auto& [a, b] : {std::pair{"Song", "song"}, std::pair{"a1", "a01"}, std::pair{"x", "X"}}) {
        // These pairs match apart from case or leading zeros, yet must not compare as 0.
        EXPECT_NE(CompareNaturally(a, b), 0) << a << " / " << b;
        // Swapping the arguments must flip the sign, or sorting with this comparison would be
        // undefined.
        EXPECT_EQ(CompareNaturally(a, b) < 0, CompareNaturally(b, a) > 0) << a << " / " << b;
    }
}

} // namespace
} // namespace tovi
