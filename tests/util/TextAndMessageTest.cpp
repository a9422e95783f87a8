// Replacing malformed UTF-8, and short messages reaching the log and the hook.
#include "engine/Log.hpp"
#include "util/ShortMessage.hpp"
#include "util/Utf8Text.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

// Checks that malformed UTF-8 is replaced by U+FFFD, one mark for each damaged run and not for
// each byte, and that repairing a text in pieces gives the same result as repairing it whole. The
// whole-text function is tested on fixed cases first, then serves as the reference for the
// piecewise one, on chosen texts and on generated bytes. A last test follows short messages to the
// log and to a replaceable hook.
TEST(Utf8Text, ReplacesMalformedRuns) {
    const std::string mark = "\xEF\xBF\xBD";
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"a\xFF"
         "b",
         "a" + mark + "b"},
        {"a\x80\x80"
         "b",
         "a" + mark + "b"},
        {"\xE2\x82"
         "A",
         mark + "A"},
        {"\xC0\xAF", mark},
        {"\xED\xA0\x80", mark},
        {"\xF4\x90\x80\x80", mark},
        {"end\xF0\x9F", "end" + mark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceInvalidUtf8(c.in), c.out);
    }
}

// The text repaired piece by piece, cut every `piece` bytes.
std::string RepairInPieces(const std::string& text, size_t piece) {
    // One object serves all pieces, because a character cut in two can only be judged once its
    // remaining bytes arrive. The step must be at least 1, or the loop would not advance.
    Utf8Repair repair;
    std::string scratch;
    std::string out;
    for (size_t at = 0; at < text.size(); at += piece) {
        out += repair.Add(std::string_view(text).substr(at, piece), scratch);
    }
    // A text ending inside a character, such as "end\xF0\x9F", gets its closing mark no later than
    // here.
    out += repair.Finish(scratch);
    return out;
}

TEST(Utf8Text, RepairsInPiecesAsWhole) {
    const std::vector<std::string> texts = {
        "",
        "plain text",
        "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5",
        "a\xFF"
        "b\x80\x80\x80\x80\x80"
        "c",
        "\xE2\x82"
        "A\xE2",
        "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80",
        "end\xF0\x9F",
        "\xF0\x9F\x8E",
        "\xEF\xBB\xBF\xEF\xBF\xBD\xC3",
    };
    for (const std::string& text : texts) {
        const std::string whole = ReplaceInvalidUtf8(text);
        // Runs from single bytes to a piece longer than the text; the + 1 also gives empty text
        // one round, with no Add at all.
        for (size_t piece = 1; piece <= text.size() + 1; ++piece) {
            EXPECT_EQ(RepairInPieces(text, piece), whole) << text << " in pieces of " << piece;
        }
    }
    // Bytes at random, cut at random sizes.
    uint32_t seed = 7;
    // The fixed seed and wrapping 32-bit arithmetic repeat the same bytes on every run, so a
    // failing round can be reproduced.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int i = 0; i < 64; ++i) {
            const uint32_t r = next() >> 24;
            // r is 0 to 255: below 96 it becomes a letter, otherwise a byte from 0x80 to 0xFF, so
            // 200 gives 0x80 + 72 = 0xC8. Most bytes are therefore non-ASCII and often malformed.
            text += static_cast<char>(r < 96 ? 'a' + r % 26 : 0x80 + r % 0x80);
        }
        EXPECT_EQ(RepairInPieces(text, 1 + next() % 9), ReplaceInvalidUtf8(text));
    }
}

TEST(ShortMessage, ReachesTheLogAndTheHook) {
    std::vector<std::string> logged;
    std::vector<std::string> shown;
    // Declared after the vectors, so it is destroyed before the one its callback writes to.
    const LogSubscription log([&](LogLevel, std::string_view message) { logged.emplace_back(message); });
    Utils::AndroidToastStringShow("before any hook");
    const Utils::ShortMessageHook previous =
        Utils::SetShortMessageHook([&](std::string_view message) { shown.emplace_back(message); });
    Utils::AndroidToastStringShow("Chart read error : x");
    Utils::AndroidToastStringShow(42);
    // The test's hook refers to the local vector shown, so it must be taken out before the test
    // returns. The message after this reaches the log but not shown.
    Utils::SetShortMessageHook(previous);
    Utils::AndroidToastStringShow("after");
    EXPECT_EQ(logged, (std::vector<std::string>{"before any hook", "Chart read error : x", "42", "after"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"Chart read error : x", "42"}));
}

} // namespace
} // namespace tovi
