// The program's own folder browser as a player meets it from the menu's Import: over a real
// folder tree, its rows name the folders, its key hints stay clear of its buttons, Enter takes the
// chosen folder, and the next time it opens where the last choice was made.
#include "FixedFolderLock.hpp"
#include "MenuFixture.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/UIManager.hpp"
#include "ui/FolderBrowserPanel.hpp"
#include "util/LanguageDictionary.hpp"

#include <cstdlib>
#include <optional>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// HOME points at a folder of the test's for as long as it lives.
class HomeFolder {
public:
    explicit HomeFolder(const fs::path& home) {
        if (const char* before = std::getenv("HOME")) {
            before_ = before;
        }
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeFolder() {
        if (before_) {
            ::setenv("HOME", before_->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
    }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

private:
    std::optional<std::string> before_;
};

// The rectangle of a canvas object in screen pixels.
Rect ScreenRect(const SceneObject& object) {
    const ui::UILayout layout = ui::LayoutOf(object);
    const Vector3 a = layout.toScreen.MultiplyPoint({layout.rect.x, layout.rect.y, 0});
    const Vector3 b = layout.toScreen.MultiplyPoint(
        {layout.rect.x + layout.rect.width, layout.rect.y + layout.rect.height, 0});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class FolderBrowser : public fixtures::MenuFixture {
protected:
    FolderBrowser() {
        // The pictures show the folders' paths: the same on every run.
        fs::remove_all(base_);
        data_ = base_ / "data";
        for (const char* name : {"Charts", "Downloads", "Music", "Song Packs 10", "Song Packs 2", ".cache"}) {
            fs::create_directories(home_ / name);
        }
        std::ofstream(home_ / "notes.txt") << "a file, not a folder";
        fixtures::WriteLevel(home_ / "Charts" / "Aurora.Composer.Charter.12");
        fixtures::WriteLevel(home_ / "Charts" / "Cascade.15");
    }
    ~FolderBrowser() override {
        session_.reset();
        LanguageDictionary::SetOverride(std::nullopt);
        fs::remove_all(base_);
    }

    FolderBrowserPanel& panel() {
        auto* browser =
            dynamic_cast<FolderBrowserPanel*>(UIManager::Instance().GetPanel(FolderBrowserPanel::kPanelName));
        EXPECT_NE(browser, nullptr);
        return *browser;
    }

    // What the rows on screen say, from the top.
    std::vector<std::string> RowTitles() {
        std::vector<std::string> titles;
        ListView& list = *panel().list;
        for (int i = 0; i < list.rowCount(); ++i) {
            const SceneObject* row = list.row(i);
            if (row == nullptr || !row->activeSelf()) {
                continue;
            }
            const SceneObject* title = row->FindChild(FolderBrowserPanel::kRowTitle);
            const ui::Text* text = title != nullptr ? title->GetComponent<ui::Text>() : nullptr;
            titles.push_back(text != nullptr ? text->text : "(no title)");
        }
        return titles;
    }

    void ExpectHintsClearOfTheButtons() {
        SceneObject& box = *panel().object().FindChild("Box");
        const Rect keys = ScreenRect(*box.FindChild("Keys"));
        for (const char* button : {"Up", "Cancel", "Select"}) {
            EXPECT_FALSE(Overlap(keys, ScreenRect(*box.FindChild(button))))
                << "the key hints run under " << button;
        }
    }

    fs::path base_ = fs::temp_directory_path() / "tovi-golden-folder-browser";
    const fixtures::FixedFolderLock lock_{base_};
    fs::path home_ = base_ / "home";
    HomeFolder home{home_};
};

TEST_F(FolderBrowser, ImportOpensAtHomeWithTheFoldersNamedAndTakesTheChosenOne) {
    Open();
    menu().Import();
    session_->RunFrames(2);
    ASSERT_TRUE(panel().isOpen());
    EXPECT_EQ(panel().current(), home_);
    EXPECT_EQ(panel().chosen(), -1) << "nothing is chosen until the player chooses";
    EXPECT_EQ(RowTitles(),
              (std::vector<std::string>{"Charts", "Downloads", "Music", "Song Packs 2", "Song Packs 10"}));
    ExpectHintsClearOfTheButtons();
    EXPECT_TRUE(LooksLike("folder-browser"));

    // Down chooses Charts, Right opens it; Down and Enter take its first level.
    Press({KeyCode::DownArrow});
    EXPECT_EQ(panel().chosen(), 0);
    Press({KeyCode::RightArrow});
    EXPECT_EQ(panel().current(), home_ / "Charts");
    EXPECT_EQ(RowTitles(), (std::vector<std::string>{"Aurora.Composer.Charter.12", "Cascade.15"}));
    Press({KeyCode::DownArrow});
    EXPECT_TRUE(LooksLike("folder-browser-chosen"));
    Press({KeyCode::Return});
    EXPECT_FALSE(panel().isOpen());
    ASSERT_TRUE(WaitForMenu());
    for (int i = 0; i < 200 && !fs::exists(Library() / "Aurora.Composer.Charter.12"); ++i) {
        session_->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(fs::exists(Library() / "Aurora.Composer.Charter.12" / "chart.json"));

    // The next Import opens where the last choice was made.
    menu().Import();
    session_->RunFrames(2);
    EXPECT_EQ(panel().current(), home_ / "Charts");
    EXPECT_EQ(RowTitles(), (std::vector<std::string>{"Cascade.15"}));
    Press({KeyCode::Escape});
    EXPECT_FALSE(panel().isOpen());
}

TEST_F(FolderBrowser, InChineseItsButtonsAndHintsAreChineseAndClearOfEachOther) {
    LanguageDictionary::SetOverride(UiLanguage::SimplifiedChinese);
    Open();
    menu().Import();
    session_->RunFrames(2);
    ASSERT_TRUE(panel().isOpen());
    EXPECT_EQ(panel().titleText->text, Tr("BROWSER_TITLE"));
    EXPECT_EQ(panel().confirmText->text, "选定");
    ExpectHintsClearOfTheButtons();
    EXPECT_TRUE(LooksLike("folder-browser-zh"));
}

} // namespace
} // namespace tovi
