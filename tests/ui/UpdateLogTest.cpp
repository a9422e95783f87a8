// The update log: how each change-log line is marked, the log of each language with its
// credits, the shipped logs, and the panel choosing by the system language.
#include "ui/UpdateLog.hpp"

#include "engine/SceneObject.hpp"
#include "engine/headless/HeadlessApp.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/Singleton.hpp"
#include "framework/UIManager.hpp"
#include "ui/UpdateLogPanel.hpp"
#include "util/LanguageDictionary.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace tovi {
namespace {

// An empty optional means the line is dropped from the log, which differs from an empty string: a
// blank line is kept.
TEST(UpdateLog, LinesAreMarkedByTheirFirstCharacter) {
    struct Case {
        const char* line;
        std::optional<std::string> result;
    };
    // The mark depends on the first character, so "1 + 1" and "Fix the box" stay as they are. A
    // line starting with "//" is dropped only if it also holds a marking character: "//
    // internal-note" has a "-" and "// fixed" an "x", while "// internal note" has neither and is
    // kept. In the same way the "-" in "+ Version 2-beta" outweighs the word Version.
    const Case cases[] = {
        {"+ New feature", "<color=cyan>+</color> New feature"},
        {"- Fixed crash", "<color=orange>-</color> Fixed crash"},
        {"# Note", "<color=yellow>#</color> Note"},
        {"Version 1.2+", "Version 1.2+"},
        {"// internal-note", std::nullopt},
        {"// internal note", "// internal note"},
        // "+" with "Version" marks nothing; any "-", "#" or "x" does.
        {"+ Version 2", "+ Version 2"},
        {"+ Version 2-beta", "<color=cyan>+</color> Version 2-beta"},
        {"// fixed", std::nullopt},
        {"Fix the box", "Fix the box"},
        {"1 + 1", "1 + 1"},
        {"", ""},
        {"+", "<color=cyan>+</color>"},
        {"+ 谱面", "<color=cyan>+</color> 谱面"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MarkLogLine(c.line), c.result) << '"' << c.line << '"';
    }
}

TEST(UpdateLog, EveryLineKeptIsFollowedByALineFeedThenTheCredits) {
    // The middle line is dropped together with its line feed, so no blank line remains, and the
    // last line gets a line feed although the input has none.
    const std::string log = BuildUpdateLog("a\n// x-y\n+ b", UiLanguage::English);
    EXPECT_EQ(log, "a\n<color=cyan>+</color> b\n" + std::string(CreditsBlock(UiLanguage::English)));
    EXPECT_TRUE(log.ends_with("<size=50><b>Thank you for supporting ToviPlayer</b></size>\n"));
    EXPECT_NE(
        log.find(
            "\n\n<size=60>Production Team (in no particular order)</size>\n\n<size=55>Programming</size>\n"),
        std::string::npos);

    EXPECT_NE(CreditsBlock(UiLanguage::SimplifiedChinese).find("<size=60>制作组(排名不分先后)</size>"),
              std::string::npos);
    EXPECT_NE(CreditsBlock(UiLanguage::SimplifiedChinese).find("<size=55>UI设计 / UI</size>"),
              std::string::npos);
    EXPECT_NE(CreditsBlock(UiLanguage::TraditionalChinese).find("<size=60>製作組(排名不分先後)</size>"),
              std::string::npos);
    EXPECT_TRUE(
        CreditsBlock(UiLanguage::TraditionalChinese).ends_with("<b>感謝您對ToviPlayer的支持</b></size>\n"));
}

TEST(UpdateLog, NoShippedLineIsDroppedAndEveryEntryIsMarked) {
    for (const UiLanguage language : {UiLanguage::English, UiLanguage::SimplifiedChinese}) {
        const std::string_view text = ChangeLogText(language);
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const std::string_view line = text.substr(at, end - at);
            const std::optional<std::string> marked = MarkLogLine(line);
            // Stops at a dropped line, because the optional is dereferenced below.
            ASSERT_TRUE(marked.has_value()) << line;
            // The check for an empty line has to come first, as there is no first character to
            // read in one.
            if (!line.empty() && (line[0] == '+' || line[0] == '-' || line[0] == '#')) {
                EXPECT_TRUE(marked->starts_with("<color=")) << line;
            }
            at = end + 1;
        }
    }
}

// Runs the panel in a headless app. A test sets the language, calls Build, and then runs a frame,
// after which the panel has chosen its log and hidden itself.
class UpdateLogPanelTest : public ::testing::Test {
protected:
    // Builds canvas, panel and text by hand and returns the panel component, which belongs to the
    // scene. The reference is therefore good only while the app's scene lives.
    UpdateLogPanel& Build() {
        SceneObject& canvas = SceneObject::Create("UIRoot");
        canvas.AddComponent<ui::Canvas>().matchWidthOrHeight = 1;
        SceneObject& panel = SceneObject::Create("UpdateLog", &canvas);
        panel.AddComponent<ui::RectTransform>().StretchToParent();
        auto& component = panel.AddComponent<UpdateLogPanel>();
        SceneObject& shown = SceneObject::Create("Log", &panel);
        shown.AddComponent<ui::RectTransform>().StretchToParent();
        // The text is connected before the first frame, as the tests expect it to be filled once
        // that frame has run.
        component.text = shown.AddComponent<ui::Text>();
        return component;
    }

    // The language override, the locale variable and the singletons belong to the whole process,
    // so they are put back here; otherwise the next test would start with this one's language.
    void TearDown() override {
        app.reset();
        ResetAllSingletons();
        LanguageDictionary::SetOverride(std::nullopt);
        ::setenv("LC_ALL", "C.UTF-8", 1);
    }

    void RunFrame() { app->RunFrames(1); }

    // Created with the fixture, so each test starts with its own app and screen of 1920 by 1080.
    std::unique_ptr<HeadlessApp> app = std::make_unique<HeadlessApp>(60, 1920, 1080);
};

TEST_F(UpdateLogPanelTest, AJapaneseSystemGetsTheEnglishLogAndCredits) {
    LanguageDictionary::SetOverride(std::nullopt);
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    // Makes sure the locale took effect; without this the checks below would say nothing about a
    // Japanese system.
    ASSERT_EQ(LanguageDictionary::Current(), UiLanguage::English);
    UpdateLogPanel& panel = Build();
    RunFrame();
    EXPECT_FALSE(panel.object().activeSelf()) << "the panel starts hidden";
    EXPECT_EQ(panel.txt, panel.txtEn);
    EXPECT_EQ(panel.log, BuildUpdateLog(ChangeLogText(UiLanguage::English), UiLanguage::English));
    EXPECT_TRUE(panel.text->richText);
    EXPECT_EQ(panel.text->text, panel.log);

    // Emptied so that the last check shows that ShowPanel fills the text again and does not merely
    // find it from the first frame.
    panel.text->text.clear();
    UIManager::Instance().ShowPanel("UpdateLog");
    EXPECT_TRUE(panel.object().activeSelf());
    EXPECT_EQ(panel.text->text, panel.log);
}

TEST_F(UpdateLogPanelTest, ChineseSystemsGetTheChineseLogAndTheirOwnCredits) {
    struct Case {
        const char* locale;
        UiLanguage credits;
    };
    // Both locales share one Chinese change log and differ only in the credits added to it.
    for (const Case c : {Case{"zh_CN.UTF-8", UiLanguage::SimplifiedChinese},
                         Case{"zh_TW.UTF-8", UiLanguage::TraditionalChinese}}) {
        ::setenv("LC_ALL", c.locale, 1);
        UpdateLogPanel& panel = Build();
        RunFrame();
        EXPECT_EQ(panel.txt, panel.txtZh) << c.locale;
        EXPECT_EQ(panel.log, BuildUpdateLog(panel.txtZh, c.credits)) << c.locale;
        // The second pass needs a new app and new singletons, or Build would add a second panel
        // beside the first. TearDown then disposes of the app made in the last pass.
        app.reset();
        ResetAllSingletons();
        app = std::make_unique<HeadlessApp>(60, 1920, 1080);
    }
}

TEST_F(UpdateLogPanelTest, ScrollingStaysBetweenTheTopAndTheLogsEnd) {
    UpdateLogPanel& panel = Build();
    RunFrame();
    panel.ShowMe();
    // More than three lines of scrolling room are needed so that the scroll by 2 below is not cut
    // short by the limit.
    ASSERT_GT(panel.lastFirstLine(), 3) << "the log is taller than a 1080-unit view";
    panel.ScrollBy(-5);
    EXPECT_EQ(panel.firstLine(), 0);
    EXPECT_EQ(panel.text->text, panel.log);
    panel.ScrollBy(2);
    EXPECT_EQ(panel.firstLine(), 2);
    // The inner find gives the end of the first line and the outer one the end of the second, so
    // the view starts one past that. In "a\nb\nc" these are 1 and 3, and the rest from 4 is "c".
    const std::string_view rest =
        std::string_view(panel.log).substr(panel.log.find('\n', panel.log.find('\n') + 1) + 1);
    EXPECT_EQ(panel.text->text, rest) << "the text starts at the third line";
    // A step far beyond the end stops at the last permitted first line, from where the remaining
    // text fits the view's height.
    panel.ScrollBy(1000);
    EXPECT_EQ(panel.firstLine(), panel.lastFirstLine());
    EXPECT_LE(EstimatedLogHeight(panel.text->text, static_cast<float>(panel.text->fontSize)), 1080)
        << "the rest fits";
    panel.ShowMe();
    EXPECT_EQ(panel.firstLine(), 0) << "shown again from the top";
}

// A line counts 1.25 times its largest font size. In the second check the lines count 30, 60 and
// 30, giving 150: the size tag outweighs the plain " c" beside it, and the final line feed opens
// an empty third line at the base size. Two line feeds alone therefore make three lines, or 112.5.
TEST(UpdateLog, TheEstimatedHeightTakesEachLinesLargestSize) {
    EXPECT_FLOAT_EQ(EstimatedLogHeight("a", 30), 30 * 1.25f);
    EXPECT_FLOAT_EQ(EstimatedLogHeight("a\n<size=60>b</size> c\n", 30), (30 + 60 + 30) * 1.25f);
    EXPECT_FLOAT_EQ(EstimatedLogHeight("\n\n", 30), 3 * 30 * 1.25f);
}

} // namespace
} // namespace tovi
