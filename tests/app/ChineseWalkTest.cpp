// Every panel a player meets, walked in Chinese: the menu over plain levels, a pack and a level
// that cannot be played, the settings with a save that stops, the practice panel refusing a
// section, the update log, the folder browser, the title card, play, the pause panel, the result
// screen and the history panel of the level played. Each text on screen must come from the
// language table (its Chinese side, with any "{}" standing for a value), or be a value itself: a
// number, a name or path of the player's files, the notation of difficulties and levels.
#include "FixedFolderLock.hpp"
#include "MenuFixture.hpp"
#include "app/KeepReplayControl.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/SceneObject.hpp"
#include "engine/TextMesh.hpp"
#include "engine/ui/Graphic.hpp"
#include "framework/UIManager.hpp"
#include "play/LevelController.hpp"
#include "play/OverUI.hpp"
#include "play/PauseGame.hpp"
#include "play/PracticeLabel.hpp"
#include "play/PreviewControl.hpp"
#include "ui/OptionsCtrl.hpp"
#include "ui/PracticeCtrl.hpp"
#include "ui/UpdateLogPanel.hpp"
#include "util/LanguageDictionary.hpp"

#include <set>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// The Chinese side of the table, each entry cut at its "{}", which stand for values.
struct TableText {
    std::string key;
    std::vector<std::string> pieces;
};

std::vector<TableText> TableTexts() {
    LanguageDictionary::Fill();
    std::vector<TableText> texts;
    for (const auto& [key, text] : LanguageDictionary::dictionary) {
        if (!key.ends_with("_ZH")) {
            continue;
        }
        TableText entry{key.substr(0, key.size() - 3), {}};
        size_t from = 0;
        for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", from)) {
            entry.pieces.push_back(text.substr(from, at - from));
            from = at + 2;
        }
        entry.pieces.push_back(text.substr(from));
        texts.push_back(std::move(entry));
    }
    return texts;
}

// Whether the text is the pieces with something between each two, and what each something is: the
// last piece is matched at the end, the others from the left.
bool Fill(const std::vector<std::string>& pieces, std::string_view text, std::vector<std::string>& values) {
    if (!text.starts_with(pieces.front())) {
        return false;
    }
    if (pieces.size() == 1) {
        return text.size() == pieces.front().size();
    }
    size_t at = pieces.front().size();
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        const size_t found = text.find(pieces[i], at);
        if (found == std::string_view::npos) {
            return false;
        }
        values.emplace_back(text.substr(at, found - at));
        at = found + pieces[i].size();
    }
    const std::string& last = pieces.back();
    if (text.size() < at + last.size() || !text.ends_with(last)) {
        return false;
    }
    values.emplace_back(text.substr(at, text.size() - last.size() - at));
    return true;
}

bool IsNumber(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789.?") == std::string_view::npos;
}

// The notation of a difficulty, a level or a speed ("IN", "Lv.12", "HD Lv.13", "x0.75"), or the
// name of a chart format.
bool IsNotation(std::string_view text) {
    for (const std::string_view name : {"Orvane", "PEC", "RPE", "EZ", "HD", "IN", "AT", "SP"}) {
        if (text == name) {
            return true;
        }
    }
    if (text.size() > 2 &&
        (text.substr(0, 2) == "EZ" || text.substr(0, 2) == "HD" || text.substr(0, 2) == "IN" ||
         text.substr(0, 2) == "AT" || text.substr(0, 2) == "SP")) {
        text.remove_prefix(2);
        const size_t letters = text.find_first_not_of(' ');
        if (letters == 0 || letters == std::string_view::npos) {
            return false;
        }
        text.remove_prefix(letters);
    }
    return (text.starts_with("Lv.") && IsNumber(text.substr(3))) ||
           (text.starts_with("x") && IsNumber(text.substr(1)));
}

// A value rather than words: no letter of any language (a CJK character counts as one), or a
// notation.
bool IsValue(const std::string& text) {
    bool letters = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Three-byte sequences from U+2E80 on are CJK; the arrows and dots before them are not.
        letters = letters || std::isalpha(c) != 0 || c > 0xE2 ||
                  (c == 0xE2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xBA);
    }
    return !letters || IsNotation(text);
}

// A whole Chinese text of the table, one without values in it.
bool IsWholeTableText(const std::string& text) {
    LanguageDictionary::Fill();
    return std::any_of(
        LanguageDictionary::dictionary.begin(), LanguageDictionary::dictionary.end(),
        [&](const auto& entry) { return entry.first.ends_with("_ZH") && entry.second == text; });
}

// The entries whose values are a chart's own error, in the reader's words, and the file it is in.
const std::set<std::string> kReaderCauses = {"CHART_READ_ERROR", "PREVIEW_AT_COLUMN", "PREVIEW_AT_LINE",
                                             "PREVIEW_IN_FILE"};

class ChineseWalk : public fixtures::MenuFixture {
protected:
    ChineseWalk() {
        // Paths show on some panels; a fixed folder keeps them known.
        fs::remove_all(base_);
        data_ = base_ / "data";
        fixtures::WriteLevel(Library() / "Aurora.Composer.Charter.12");
        fixtures::WriteLevel(Library() / "Pack");
        std::ofstream(Library() / "Pack" / "info.yml") << "name: 预览之歌\nlevel: HD Lv.13\ncomposer: 作曲\n"
                                                          "charter: 谱师\n";
        fs::create_directories(Library() / "Broken");
        std::ofstream(Library() / "Broken" / "chart.json") << "{\"alphaEvents\": [";
        LanguageDictionary::SetOverride(UiLanguage::SimplifiedChinese);
    }
    ~ChineseWalk() override {
        session_.reset();
        LanguageDictionary::SetOverride(std::nullopt);
        fs::remove_all(base_);
    }

    // What the player's files and the program's name give, shown as they are.
    bool IsContent(const std::string& text) const {
        static const std::set<std::string> names = {"Aurora",
                                                    "Composer  \xC2\xB7  Charter",
                                                    "Broken",
                                                    "Pack",
                                                    "预览之歌",
                                                    "作曲  \xC2\xB7  谱师",
                                                    "Guest",
                                                    "ToviPlayer",
                                                    "ToviPlayer v" TOVI_VERSION_TEXT " - Linux"};
        // A folder's name, a path, what the test typed.
        return names.contains(text) || text.starts_with("/") || text == "Aurora.Composer.Charter.12" ||
               text == "abc" || text == "mine";
    }

    // Every text shown now, on every canvas and in the world.
    std::vector<std::string> ShownTexts() {
        std::vector<std::string> texts;
        const auto visit = [&](const auto& self, const SceneObject& object) -> void {
            if (!object.activeSelf()) {
                return;
            }
            if (const auto* text = object.GetComponent<ui::Text>(); text != nullptr && text->enabled()) {
                texts.push_back(text->text);
            }
            if (const auto* mesh = object.GetComponent<TextMesh>(); mesh != nullptr && mesh->enabled()) {
                texts.push_back(mesh->text);
            }
            for (const SceneObject* child : object.children()) {
                self(self, *child);
            }
        };
        for (int i = 0; i < SceneManager::sceneCount(); ++i) {
            for (const SceneObject* root : SceneManager::GetSceneAt(i).rootObjects()) {
                visit(visit, *root);
            }
        }
        for (const SceneObject* root : SceneManager::persistentScene().rootObjects()) {
            visit(visit, *root);
        }
        return texts;
    }

    void ExpectEveryTextFromTheTable(const std::string& where, const std::string& skip = {}) {
        static const std::vector<TableText> table = TableTexts();
        for (const std::string& text : ShownTexts()) {
            if (text.empty() || text == skip || IsValue(text) || IsContent(text)) {
                continue;
            }
            // What fills an entry's "{}" is a value or another of the table's texts, but for a
            // chart's own error, whose cause is the reader's.
            const bool fromTable = std::any_of(table.begin(), table.end(), [&](const TableText& entry) {
                std::vector<std::string> values;
                if (!Fill(entry.pieces, text, values)) {
                    return false;
                }
                return kReaderCauses.contains(entry.key) ||
                       std::all_of(values.begin(), values.end(), [&](const std::string& value) {
                           return IsValue(value) || IsContent(value) || IsWholeTableText(value);
                       });
            });
            EXPECT_TRUE(fromTable) << where << ": \"" << text << "\" is not from the language table";
        }
    }

    // The walk is where it should be: this text of the table is on screen.
    void ExpectShown(std::string_view key, const std::string& where) {
        const std::vector<std::string> texts = ShownTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), Tr(key)), texts.end()) << where << " lacks " << key;
    }

    fs::path base_ = fs::temp_directory_path() / "tovi-chinese-walk";
    const fixtures::FixedFolderLock lock_{base_};
};

TEST_F(ChineseWalk, EveryPanelShowsOnlyTheTablesTexts) {
    // A play of no touches: every note a Miss, and a replay to keep.
    Open();
    for (const char* level : {"Aurora.Composer.Charter.12", "Broken", "Pack"}) {
        while (SelectedName() != level) {
            Press({KeyCode::DownArrow});
        }
        ASSERT_TRUE(WaitForMenu());
        ExpectEveryTextFromTheTable(std::string("menu, ") + level);
    }

    menu().ShowSettingsPenel();
    session_->RunFrames(2);
    auto& options = *SceneObject::Find("Options")->GetComponent<OptionsCtrl>();
    ExpectShown("SETTING", "settings");
    ExpectEveryTextFromTheTable("settings");
    options.noteSize->SetText("abc");
    options.ChangeData();
    session_->RunFrame();
    ExpectEveryTextFromTheTable("settings, a save that stops");
    options.UpdateData();
    options.StartTapTest();
    session_->RunFrames(2);
    ExpectEveryTextFromTheTable("settings, tap test");
    Press({KeyCode::Escape});
    session_->RunFrames(2 * 60 * 10);
    options.BackToMenu();
    ASSERT_TRUE(WaitForMenu());

    menu().ShowUpdatePanel();
    session_->RunFrames(2);
    auto* log = dynamic_cast<UpdateLogPanel*>(UIManager::Instance().GetPanel("UpdateLog"));
    ASSERT_NE(log, nullptr);
    // The change log is the app's own text, in Chinese.
    ExpectEveryTextFromTheTable("update log", log->text->text);
    log->BackToMenu();
    ASSERT_TRUE(WaitForMenu());

    menu().Import();
    session_->RunFrames(2);
    ExpectShown("BROWSER_SELECT", "folder browser");
    ExpectEveryTextFromTheTable("folder browser");
    Press({KeyCode::Escape});
    ASSERT_TRUE(WaitForMenu());

    while (SelectedName() != "Aurora.Composer.Charter.12") {
        Press({KeyCode::UpArrow});
    }
    menu().ShowPracticePanel();
    session_->RunFrames(2);
    auto* practice = dynamic_cast<PracticeCtrl*>(UIManager::Instance().GetPanel("Practice"));
    ASSERT_NE(practice, nullptr);
    ExpectShown("PLAY", "practice");
    ExpectEveryTextFromTheTable("practice");
    practice->from->SetText("2.5");
    practice->StartPractice();
    ExpectEveryTextFromTheTable("practice, a section without notes");
    practice->BackToMenu();
    ASSERT_TRUE(WaitForMenu());

    Press({KeyCode::Return});
    for (int i = 0; i < 600 && LevelController::instance() == nullptr; ++i) {
        session_->RunFrame();
    }
    ASSERT_NE(LevelController::instance(), nullptr);
    session_->RunFrames(30);
    ExpectEveryTextFromTheTable("title card");
    for (int i = 0; i < 600 && !PauseGame::IsStart; ++i) {
        session_->RunFrame();
    }
    session_->RunFrames(60);
    ExpectEveryTextFromTheTable("play");
    Press({KeyCode::Escape});
    session_->RunFrames(60);
    ExpectShown("PAUSED", "pause panel");
    ExpectEveryTextFromTheTable("pause panel");
    Press({KeyCode::Space});
    ASSERT_TRUE(session_->RunToEnd());
    session_->RunFrames(300);
    ExpectShown("RETRY", "result");
    ExpectShown("KEEP_REPLAY", "result");
    ExpectEveryTextFromTheTable("result");
    SceneObject* keep = SceneObject::Find("KeepReplay");
    ASSERT_NE(keep, nullptr);
    auto& keeper = *keep->GetComponent<KeepReplayControl>();
    keeper.Keep();
    ExpectEveryTextFromTheTable("result, a replay without a name");
    keeper.name->SetText("mine");
    keeper.Keep();
    ExpectShown("KEEP_REPLAY", "result");
    EXPECT_EQ(keeper.status->text, TrFormat("KEPT_AS", {"mine"}));
    ExpectEveryTextFromTheTable("result, a replay kept");

    // The play is counted, and listed in the history panel.
    SceneObject::Find("OverUI")->GetComponent<OverUI>()->ClickBack();
    ASSERT_TRUE(WaitForMenu());
    ExpectEveryTextFromTheTable("menu, a level played once");
    menu().ShowHistoryPanel();
    session_->RunFrames(2);
    ExpectShown("HISTORY", "history");
    ExpectShown("HISTORY_TOUCH", "history");
    ExpectEveryTextFromTheTable("history");
    Press({KeyCode::Escape});
    ASSERT_TRUE(WaitForMenu());

    // A practice's result says what was practised.
    menu().ShowPracticePanel();
    session_->RunFrames(2);
    practice = dynamic_cast<PracticeCtrl*>(UIManager::Instance().GetPanel("Practice"));
    practice->from->SetText("0.5");
    practice->to->SetText("");
    practice->StartPractice();
    // Until its result screen shows it, in a few seconds of play.
    const std::string label = PracticeLabel(PracticeOptions{0.5, std::nullopt, 1, 1});
    bool labelled = false;
    for (int i = 0; i < 120 * 20 && !labelled; ++i) {
        session_->RunFrame();
        const std::vector<std::string> texts = ShownTexts();
        labelled = std::find(texts.begin(), texts.end(), label) != texts.end();
    }
    EXPECT_TRUE(labelled) << label;
    session_->RunFrames(300);
    ExpectEveryTextFromTheTable("result of a practice");
}

TEST_F(ChineseWalk, ThePreviewShowsOnlyTheTablesTexts) {
    const fs::path level = Library() / "Aurora.Composer.Charter.12";
    PlayOptions options = fixtures::Options(data_);
    options.levelFolder = level.string();
    options.preview = true;
    options.startAt = 0.5;
    options.startPaused = true;
    session_ = std::make_unique<PlaySession>(options);
    ASSERT_TRUE(session_->app().RunUntil(
        [] { return LevelController::instance() != nullptr && PauseGame::IsStart; }, 120 * 30));
    session_->RunFrames(30);
    ExpectShown("PAUSED", "preview");
    ExpectShown("PREVIEW_KEYS", "preview");
    ExpectEveryTextFromTheTable("preview, paused");
    Press({KeyCode::LeftBracket});
    Press({KeyCode::Space});
    session_->RunFrames(60);
    Press({KeyCode::RightBracket});
    Press({KeyCode::UpArrow});
    Press({KeyCode::L});
    ExpectEveryTextFromTheTable("preview, a loop at another speed");

    const auto saved = [&](const char* file, const std::string& text) {
        SceneObject* object = SceneObject::Find("Preview");
        ASSERT_NE(object, nullptr);
        const auto& preview = *object->GetComponent<PreviewControl>();
        const int before = preview.readings();
        std::ofstream(level / file) << text;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (preview.readings() == before && std::chrono::steady_clock::now() < until) {
            session_->RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(preview.readings(), before) << file << " was never read";
        session_->RunFrames(2);
    };
    std::ostringstream good;
    good << std::ifstream(level / "chart.json").rdbuf();
    saved("chart.json", "{\"alphaEvents\": [");
    ExpectShown("PREVIEW_NOT_READ", "preview, a save that cannot be read");
    ExpectEveryTextFromTheTable("preview, a save that cannot be read");
    saved("extra.json", R"({"effects": [{"start": [0, 0, 1], "end": [1, 0, 1], "shader": "nope"}]})");
    saved("chart.json", good.str());
    ExpectShown("PREVIEW_WARNINGS", "preview, a read that passed over a part");
    ExpectEveryTextFromTheTable("preview, a read that passed over a part");
}

} // namespace
} // namespace tovi
