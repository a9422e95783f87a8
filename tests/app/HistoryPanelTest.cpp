// The menu's play count and last play, and the history panel, headless: plays written into the
// store at known times, and plays made from the menu itself.
#include "MenuFixture.hpp"
#include "engine/SceneObject.hpp"
#include "engine/prefs/PrefsStore.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/UIManager.hpp"
#include "play/LevelController.hpp"
#include "play/OverUI.hpp"
#include "ui/PlayHistoryCtrl.hpp"
#include "util/SecurityUtils.hpp"

#include <cstdlib>
#include <ctime>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// 2027-01-03 20:00 UTC.
constexpr int64_t kStart = 1'799'006'400'000;

// The times on screen are local: the tests read them in UTC.
class HistoryPanel : public fixtures::MenuFixture {
protected:
    HistoryPanel() {
        const char* zone = std::getenv("TZ");
        zone_ = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~HistoryPanel() override {
        session_.reset();
        if (zone_) {
            setenv("TZ", zone_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    PlayHistoryCtrl& Panel() {
        return *dynamic_cast<PlayHistoryCtrl*>(UIManager::Instance().GetPanel("History"));
    }
    std::string PlaysLineShown() { return SceneObject::Find("Plays")->GetComponent<ui::Text>()->text; }

    std::optional<std::string> zone_;
};

// The digest of a level written by WriteLevel, as the store knows its plays.
std::string ChartOf(const fs::path& level) {
    std::ifstream in(level / "chart.json", std::ios::binary);
    return SecurityUtils::Md5Sum(std::string{std::istreambuf_iterator<char>(in), {}});
}

// 24 plays, ten minutes apart, climbing from 0.52 to 0.98 of the full score: a practice, a
// failed hyper play and keyboard plays among them.
std::vector<StoredPlay> Plays(const std::string& chart) {
    std::vector<StoredPlay> plays;
    for (int i = 0; i < 24; ++i) {
        StoredPlay play;
        play.chart = chart;
        play.playedAtMs = kStart + int64_t{i} * 600'000;
        play.score = 520000 + i * 20000;
        play.accuracy = 0.5 + i * 0.02;
        play.perfect = 1 + i % 2;
        play.miss = 2 - play.perfect;
        play.maxCombo = play.perfect;
        play.rank = i == 23 ? "v" : i > 20 ? "s" : "f";
        play.keyboard = i % 5 == 0;
        if (i == 7) {
            play.practice = StoredSection{1, 2.5, 0.75};
        }
        if (i == 12) {
            play.hyper = true;
            play.failed = true;
            play.score = 180000;
        }
        plays.push_back(play);
    }
    return plays;
}

TEST_F(HistoryPanel, ShowsTheLastTwentyPlaysNewestFirstWithTheirScoresPlotted) {
    const fs::path aurora = Library() / "Aurora.Composer.Charter.12";
    fixtures::WriteLevel(aurora);
    // A chart of its own: plays belong to a chart, as its bests do.
    const fs::path bright = Library() / "Bright Lines.Someone.Someone Else.7";
    fixtures::WriteLevel(bright);
    std::ofstream(bright / "chart.json") << ChartWriter::WriteChart(fixtures::OneNoteChart(1.5));
    fs::copy_file(fs::path(TOVI_BUILTIN_DIR) / "illustration.png", aurora / "Illustration.png");
    const std::vector<StoredPlay> plays = Plays(ChartOf(aurora));
    {
        PrefsStore store(data_ / "settings.sqlite");
        for (const StoredPlay& play : plays) {
            store.History().Add(play);
        }
    }
    Open();
    EXPECT_EQ(PlaysLineShown(), "Played 24 times · last 2027-01-03 23:50");
    Press({KeyCode::DownArrow});
    ASSERT_TRUE(WaitForMenu());
    EXPECT_EQ(PlaysLineShown(), "Not played yet");
    Press({KeyCode::UpArrow});
    ASSERT_TRUE(WaitForMenu());

    Click(*SceneObject::Find("HistoryButton"));
    PlayHistoryCtrl& panel = Panel();
    ASSERT_TRUE(panel.object().activeSelf());
    EXPECT_FALSE(menu().object().activeSelf());
    ASSERT_EQ(panel.shown().size(), PlayHistoryCtrl::kShownPlays);
    EXPECT_EQ(panel.shown().front(), plays.back());
    EXPECT_EQ(panel.shown().back(), plays[4]);
    EXPECT_EQ(panel.levelTitle->text, "Aurora");
    EXPECT_EQ(panel.summary->text, "Played 24 times · last 2027-01-03 23:50");
    struct Cells {
        size_t row;
        const char* when;
        const char* score;
        const char* how;
        const char* mode;
    };
    const Cells cells[] = {
        {0, "2027-01-03 23:50", "0980000", "Touch", ""},
        {3, "2027-01-03 23:20", "0920000", "Keyboard", ""},
        {11, "2027-01-03 22:00", "0180000", "Touch", "Hyper mode · failed"},
        {16, "2027-01-03 21:10", "0660000", "Touch", "PRACTICE  1.00 - 2.50 s  x0.75"},
    };
    for (const Cells& c : cells) {
        SCOPED_TRACE(c.row);
        const PlayHistoryCtrl::Row& row = panel.rows[c.row];
        EXPECT_EQ(row.when->text, c.when);
        EXPECT_EQ(row.score->text, c.score);
        EXPECT_EQ(row.how->text, c.how);
        EXPECT_EQ(row.mode->text, c.mode);
    }
    // Oldest on the left, each as tall as its share of the full score.
    for (size_t i = 0; i < panel.bars.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* bar = panel.bars[i]->object().GetComponent<ui::RectTransform>();
        const StoredPlay& play = plays[4 + i];
        EXPECT_NEAR(bar->sizeDelta.y, panel.plotSize.y * static_cast<float>(play.score) / 1e6f, 0.01f);
        EXPECT_LT(bar->anchoredPosition().x, panel.plotSize.x * static_cast<float>(i + 1) / 20);
    }
    session_->RunFrames(2);
    EXPECT_TRUE(LooksLike("history-panel"));

    Press({KeyCode::Escape});
    EXPECT_FALSE(panel.object().activeSelf());
    ASSERT_TRUE(WaitForMenu());

    // A level with none says so, and lists nothing.
    Press({KeyCode::DownArrow});
    ASSERT_TRUE(WaitForMenu());
    menu().ShowHistoryPanel();
    EXPECT_TRUE(panel.shown().empty());
    EXPECT_EQ(panel.status->text, "Not played yet");
    EXPECT_FALSE(panel.table->activeSelf());
    EXPECT_FALSE(panel.plot->activeSelf());
}

// A play from the menu is counted when the menu comes back; an autoplay is not.
TEST_F(HistoryPanel, APlayFromTheMenuIsCountedWhenTheMenuComesBack) {
    for (const bool autoplay : {true, false}) {
        SCOPED_TRACE(autoplay ? "autoplay" : "played");
        session_.reset();
        fs::remove_all(data_);
        fixtures::WriteLevel(Library() / "Aurora");
        Open(autoplay);
        EXPECT_EQ(PlaysLineShown(), "Not played yet");
        Press({KeyCode::Return});
        ASSERT_TRUE(session_->RunToEnd());
        session_->RunFrames(300);
        SceneObject::Find("OverUI")->GetComponent<OverUI>()->ClickBack();
        ASSERT_TRUE(WaitForMenu());
        if (autoplay) {
            EXPECT_EQ(PlaysLineShown(), "Not played yet");
            continue;
        }
        EXPECT_TRUE(PlaysLineShown().starts_with("Played once · 20")) << PlaysLineShown();
        menu().ShowHistoryPanel();
        ASSERT_EQ(Panel().shown().size(), 1u);
        EXPECT_EQ(Panel().shown()[0].miss, 2);
        EXPECT_EQ(Panel().rows[0].how->text, "Touch");
        EXPECT_FALSE(Panel().rows[1].row->activeSelf());
    }
}

} // namespace
} // namespace tovi
