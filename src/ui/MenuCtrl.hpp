// The menu panel "Menu": the level list of the resources folder (refreshed every time the panel
// is shown, archives dropped there unpacked first), the difficulty class, starting a level,
// importing a chart folder, and the buttons to the settings and the update log. Beyond the list
// itself it shows the selected level's illustration, descriptive fields, level number, chart and
// stored best, read in the background, and plays a selected pack's song preview. Levels added to
// or removed from the resources folder while the menu is open show at once. The keyboard,
// the mouse wheel and typing (a search) drive it as well as the pointer, the list is sorted and
// filtered as the player chose last, favourites carry a star, a level can be exported, and
// files dropped on the window are imported.
#pragma once

#include "engine/FolderWatch.hpp"
#include "engine/Object.hpp"
#include "engine/Sprite.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/InputField.hpp"
#include "framework/BasePanel.hpp"
#include "play/LevelInfo.hpp"
#include "play/PracticeOptions.hpp"
#include "ui/FolderPicker.hpp"
#include "ui/KeyRepeat.hpp"
#include "ui/LevelCatalog.hpp"
#include "ui/LevelDetailsLoader.hpp"
#include "ui/LevelFolderName.hpp"
#include "ui/LevelPlays.hpp"
#include "ui/ListView.hpp"
#include "ui/SongPreview.hpp"

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovi {

// The colour of the difficulty badge by class.
Color DifficultyColour(LevelInfo::HarderLV lv);

// The elements the menu fills, authored in the menu scene.
struct MenuView {
    Ref<ListView> list;
    // The typed filter and the number of levels shown.
    Ref<ui::Text> filter;
    Ref<ui::Text> count;
    // The selected level.
    Ref<SceneObject> details;
    Ref<ui::RawImage> preview;
    Ref<ui::Text> title;
    Ref<ui::Text> info;
    Ref<ui::Text> level;
    Ref<ui::Text> chart;
    // How often the level was played, and when last.
    Ref<ui::Text> plays;
    Ref<ui::Text> best;
    // Why the level cannot be played, when it cannot.
    Ref<ui::Text> problem;
    Ref<ui::Image> rankBadge;
    std::array<std::shared_ptr<const Sprite>, 8> rankSprites;
    // Shown instead of the list and details when the library is empty.
    Ref<SceneObject> empty;
    Ref<ui::Text> emptyText;
    // The selected level's illustration behind everything, and what shows when it has none.
    Ref<ui::RawImage> backdrop;
    Ref<ui::Image> backdropFallback;
    // The order and the filters over the list: the sort key and its direction, favourites only,
    // played or not, the difficulty class, and the range of level numbers typed in a field.
    Ref<SceneObject> listTools;
    Ref<ui::Text> sort;
    Ref<ui::Text> direction;
    Ref<ui::Image> favouritesOnly;
    Ref<ui::Text> played;
    Ref<ui::Text> difficultyClass;
    Ref<ui::InputField> levelRange;
    // The selected level's favourite button.
    Ref<ui::Text> favourite;
};

// What the player had chosen when the menu last went away, so it comes back the same.
struct MenuChoice {
    std::filesystem::path folder;
    LevelInfo::HarderLV lv{LevelInfo::HarderLV::IN};
    std::string filter;
};

class MenuCtrl final : public BasePanel {
public:
    // Kept for the program's run.
    static inline MenuChoice choice;
    // The menu panel, set each time it is shown.
    static inline Ref<MenuCtrl> instance;

    // One option per level folder; its caption shows the selected folder's name.
    Ref<ui::Dropdown> chooseLevel;
    // The difficulty class's name, and the badge tinted by it.
    Ref<ui::Text> diffcultyShow;
    Ref<ui::Graphic> harderShow;
    // The selected difficulty class; kept for the program's run.
    LevelInfo::HarderLV lv{LevelInfo::HarderLV::IN};
    Ref<ui::Button> optionBtn;
    Ref<ui::Button> logBtn;
    AudioClipPtr enterClip;
    AudioClipPtr optionClip;
    AudioClipPtr logClip;

    MenuView view;
    // Starts the level that comes with the program (held A at the start).
    std::function<void(PlayRequest)> startBuiltinLevel;
    // Lays what the run still asks of its next play over a play the menu starts (a replay to
    // play once).
    std::function<void(PlayRequest&)> preparePlay;
    // The practice the next LoadLevel plays; it plays the whole level when empty.
    std::optional<PracticeOptions> practice;
    // Makes the folder picker that Import opens.
    std::function<std::unique_ptr<FolderPicker>()> makeFolderPicker;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // Shows the panel and refreshes the level list.
    void ShowMe() override;
    void HideMe() override;

    // The next difficulty class (SP goes round to EZ); Back is the previous one.
    void ChangeDifficulty();
    void ChangeDifficultyBack();
    // Starts the selected level after the enter sound and half a second.
    void LoadLevel();
    // Opens the folder picker; the chosen folder is moved into the resources folder.
    void Import();
    void ShowSettingsPenel();
    // The practice panel for the chosen level.
    void ShowPracticePanel();
    // The plays kept of the chosen level.
    void ShowHistoryPanel();
    void ShowUpdatePanel();
    // Splits a level folder's name (trimmed) into its title, descriptive fields and level.
    static LevelFolderName GetValues(std::string_view caption);

    // Copies a file or folder into the library as a dropped one would be, then selects it.
    void ImportPath(std::filesystem::path path);

    // The next sort key (Shift held: the one before), the other direction; each choice of the
    // order and filters is stored.
    void NextSort();
    void ReverseSort();
    void ToggleFavouritesOnly();
    // All, played, not played.
    void NextPlayedFilter();
    // All classes, then EZ to SP.
    void NextClassFilter();
    // "10-14", "10-", "-14", "12"; anything else shows every level.
    void SetLevelRange(const std::string& text);
    // The selected level becomes a favourite, or no longer one (Ctrl+D).
    void ToggleFavourite();
    // Opens the folder picker; the selected level is exported there as one .pez.
    void Export();

    const LevelCatalog& catalog() const { return catalog_; }
    const SongPreview& songPreview() const { return preview_; }
    // Everything asked of the background (reading levels, imports) is done.
    bool settled() const;

private:
    struct Task {
        std::string running;
        std::future<std::filesystem::path> result;
        // A move of a chosen folder logs where it went; a copy of a dropped one says so.
        bool moved{false};
        // An export writes outside the library and changes nothing in the list.
        bool exported{false};
        std::filesystem::path source;
        // What the player is told of the level once it is in (written by the import's thread
        // before its result is ready).
        std::shared_ptr<std::vector<std::string>> notices;
    };

    void Refresh();
    void FollowLibraryChanges();
    void ReportArchiveProblems(const std::vector<ArchiveProblem>& problems);
    void RefreshView();
    void FillRow(SceneObject& row, int item, bool selected);
    void FillDetails();
    // A panel about the chosen level, in the menu's place; nothing while a level starts.
    void ShowPanelOfChosenLevel(const char* panel);
    void FillBackdrop(const std::shared_ptr<const Image>& picture);
    void AskForDetails();
    void SelectRow(int row);
    void HandleKeys();
    void HandleTyping();
    void StartNextTask();
    void FinishTask();
    void ShowDifficulty();
    void ShowListChoice();
    void ChangeListChoice(LevelListChoice choice);
    // A level with its own difficulty text shows it alone, in the class badge's place.
    void ShowOwnDifficulty(bool own);
    void KeepChoice();
    Routine StartLevelAfterSound(std::filesystem::path folder, LevelFolderName values, PlayRequest play);

    LevelCatalog catalog_;
    StoredPlayFacts playFacts_;
    // The level the folder picker was opened to export, while it is open for that.
    std::optional<std::filesystem::path> exporting_;
    // The selected pack's song.
    SongPreview preview_;
    std::unique_ptr<LevelDetailsLoader> loader_;
    std::vector<LevelDetailsLoader::Result> results_;
    std::unique_ptr<FolderPicker> picker_;
    std::deque<std::filesystem::path> dropped_;
    std::optional<Task> task_;
    // The resources folder, refreshed when what is in it changes and has been quiet a moment.
    FolderWatch watch_;
    std::vector<std::filesystem::path> changed_;
    bool everythingChanged_{false};
    double firstChange_{-1};
    double lastChange_{-1};
    // The archive problems told of since the panel was shown.
    std::set<std::string> reported_;
    // The best line's own size; both bests together take a smaller one to fit.
    int bestFontSize_{0};
    KeyRepeat upDown_{KeyCode::UpArrow, KeyCode::DownArrow};
    float wheel_{0};
    bool starting_{false};
    std::pair<int, int> coveredFor_{0, 0};
    // Where the level text stands beside the class badge.
    std::optional<Vector2> levelBesideBadge_;
};

} // namespace tovi
