// Replacing malformed UTF-8, and short messages reaching the log and the hook.
#include "engine/Log.hpp"
#include "util/ShortMessage.hpp"
#include "util/Utf8Text.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tovi {
namespace {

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

TEST(ShortMessage, ReachesTheLogAndTheHook) {
    std::vector<std::string> logged;
    std::vector<std::string> shown;
    const LogSubscription log([&](LogLevel, std::string_view message) { logged.emplace_back(message); });
    Utils::AndroidToastStringShow("before any hook");
    const Utils::ShortMessageHook previous =
        Utils::SetShortMessageHook([&](std::string_view message) { shown.emplace_back(message); });
    Utils::AndroidToastStringShow("Chart read error : x");
    Utils::AndroidToastStringShow(42);
    Utils::SetShortMessageHook(previous);
    Utils::AndroidToastStringShow("after");
    EXPECT_EQ(logged, (std::vector<std::string>{"before any hook", "Chart read error : x", "42", "after"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"Chart read error : x", "42"}));
}

} // namespace
} // namespace tovi
