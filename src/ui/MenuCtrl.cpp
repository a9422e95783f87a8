/*
 * Runs the level menu: the list, its search and filters, the details of the selected level, and
 * the start of a play. Awake restores the stored choices, and Update then polls the details
 * loader, the running task and the folder watch before it reads typing and keys. What the player
 * changes goes into catalog_ first, and RefreshView then draws the widgets from it, so a change
 * without that call stays unseen. Imports, moves and exports run one at a time on another thread,
 * with their results taken up in Update. LoadLevel hides the menu, waits for a sound and hands the
 * level over.
 */
#include "ui/MenuCtrl.hpp"

#include "engine/Application.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Screen.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/UIManager.hpp"
#include "play/ResultRank.hpp"
#include "ui/FileManager.hpp"
#include "ui/FolderPickers.hpp"
#include "ui/LevelExport.hpp"
#include "ui/LevelImport.hpp"
#include "ui/LevelLabels.hpp"
#include "ui/LevelListChoice.hpp"
#include "ui/PlayHistoryCtrl.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/ShortMessage.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace tovi {
namespace {

namespace fs = std::filesystem;

constexpr Color kTextColour{1, 1, 1, 1};
constexpr Color kDimTextColour{0.72f, 0.74f, 0.82f, 1};
constexpr Color kProblemColour{1, 0.52f, 0.5f, 1};
constexpr Color kFavouriteOnColour{1, 0.8f, 0.25f, 1};
constexpr Color kFavouriteOffColour{1, 1, 1, 0.12f};
constexpr const char* kStarOn = "\xE2\x98\x85";
constexpr const char* kStarOff = "\xE2\x98\x86";

// Works from the right so that a comma put in does not shift the places still to come: 1234567
// becomes 1234,567 and then 1,234,567.
std::string WithThousands(int64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return digits;
}

// Pads with zeros to seven digits, so 987654 shows as 0987654. The buffer holds the longest 32-bit
// number with its sign and end.
std::string ScoreText(int32_t score) {
    char text[16];
    std::snprintf(text, sizeof text, "%07d", score);
    return text;
}

// The chart format as the menu names it: the program's own by a word of the menus' language, the
// others by their names.
std::string ShownFormatName(ChartFormat format) {
    return format == ChartFormat::Own ? Tr("FORMAT_OWN") : std::string(ChartFormatName(format));
}

// Null both when the row has no such child and when the child lacks the component, so callers need
// one check.
template <class T>
T* Child(SceneObject& row, std::string_view name) {
    SceneObject* child = row.FindChild(name);
    return child != nullptr ? child->GetComponent<T>() : nullptr;
}

// Crops the picture to the element's proportions, so it covers the element undistorted.
void Cover(ui::RawImage& image) {
    const std::shared_ptr<const Image>& picture = image.texture;
    if (!picture || picture->width <= 0 || picture->height <= 0) {
        return;
    }
    const ui::UILayout layout = ui::LayoutOf(image.object());
    // An element without a height is taken as 16:9, which avoids dividing by zero.
    const float box = layout.rect.height > 0 ? layout.rect.width / layout.rect.height : 16.0f / 9;
    const float own = static_cast<float>(picture->width) / static_cast<float>(picture->height);
    // A 4:3 picture in a 16:9 box has own / box = 0.75: the full width is used with the middle 75%
    // of the height, starting at 0.125. A picture wider than the box loses its sides in the same
    // way.
    image.uvRect =
        box > own ? Rect{0, (1 - own / box) / 2, 1, own / box} : Rect{(1 - box / own) / 2, 0, box / own, 1};
}

// The colour is set at each call and falls back to the normal one, so a text that should be dim or
// red must say so every time.
void SetText(const Ref<ui::Text>& text, std::string value, Color colour = kTextColour) {
    if (ui::Text* t = text.get()) {
        t->text = std::move(value);
        t->color = colour;
    }
}

} // namespace

Color DifficultyColour(LevelInfo::HarderLV lv) {
    constexpr Color kColours[] = {{51 / 255.0f, 1, 64 / 255.0f, 200 / 255.0f},
                                  {251 / 255.0f, 1, 51 / 255.0f, 200 / 255.0f},
                                  {1, 51 / 255.0f, 51 / 255.0f, 200 / 255.0f},
                                  {72 / 255.0f, 86 / 255.0f, 234 / 255.0f, 200 / 255.0f},
                                  {50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}};
    // The clamp keeps a value outside the five classes from reading past the table.
    return kColours[std::clamp(static_cast<int>(lv), 0, 4)];
}

LevelFolderName MenuCtrl::GetValues(std::string_view caption) {
    return SplitLevelFolderName(caption);
}

void MenuCtrl::Awake() {
    BasePanel::Awake();
    // An object already being destroyed gets no loader thread and no listeners.
    if (IsDestroying()) {
        return;
    }
    loader_ = std::make_unique<LevelDetailsLoader>();
    results_.reserve(64);
    lv = choice.lv;
    catalog_.SetPlayFacts(&playFacts_);
    // The search is set after the list choice, because the stored choice comes without its text;
    // the search comes from choice instead.
    catalog_.SetListChoice(ReadLevelListChoice());
    catalog_.SetFavourites(ReadFavouriteLevels());
    catalog_.SetFilter(choice.filter);
    if (ui::InputField* range = view.levelRange.get()) {
        range->SetTextWithoutNotify(
            LevelRangeText(catalog_.listChoice().filter.minLevel, catalog_.listChoice().filter.maxLevel));
        range->onEndEdit.AddListener(
            Callback<void(const std::string&)>([this](const std::string& text) { SetLevelRange(text); }));
    }
    if (ListView* list = view.list.get()) {
        list->fillRow = [this](SceneObject& row, int item, bool selected) { FillRow(row, item, selected); };
        list->onItemClicked.AddListener(Callback<void(int)>([this](int item) {
            // The first click selects a row and a click on the selected row starts it, so two
            // clicks on any row play its level.
            if (item == catalog_.selectedRow()) {
                LoadLevel();
            } else {
                SelectRow(item);
            }
        }));
    }
}

void MenuCtrl::Start() {
    if (ui::Button* option = optionBtn.get()) {
        option->onClick.AddListener(
            Callback<void()>([this] { AudioSource::PlayClipOnce(optionClip, 1.0f); }));
    }
    if (ui::Button* log = logBtn.get()) {
        log->onClick.AddListener(Callback<void()>([this] { AudioSource::PlayClipOnce(logClip, 1.0f); }));
    }
    // Fills the menu for the first time; it needs the loader, the filters and the row callback set
    // in Awake.
    ShowMe();
}

void MenuCtrl::OnDestroy() {
    // Taken first, while the catalogue still has its selection.
    KeepChoice();
    preview_.Stop();
    // Joins the worker: a level being read finishes first.
    loader_.reset();
    // An import, move or export still running is waited for, so that it is not cut off halfway.
    // Its outcome is not shown any more.
    if (task_ && task_->result.valid()) {
        task_->result.wait();
    }
}

void MenuCtrl::ShowMe() {
    BasePanel::ShowMe();
    instance = this;
    // Starting the built-in level leaves this set, and while it is set Update ignores typing and
    // keys and LoadLevel does nothing. Showing the menu again must therefore clear it.
    starting_ = false;
    Log::Info("Menu resources path : " + FileManager::ResourcesPath());
    reported_.clear();
    Refresh();
    // A play may have stored a new best.
    catalog_.RefreshPlays();
    ShowDifficulty();
    Application::SetTargetFrameRate(120);
    if (loader_) {
        loader_->SetPaused(false);
    }
}

void MenuCtrl::HideMe() {
    BasePanel::HideMe();
    // The preview must not go on sounding under the play or under another panel.
    preview_.Stop();
    // Reading levels would take time from the play.
    if (loader_) {
        loader_->SetPaused(true);
    }
}

void MenuCtrl::Refresh() {
    // When reading the library throws, the catalogue has not been touched yet: the player is told,
    // and the view is drawn from the levels known before.
    try {
        const fs::path resources = FileManager::ResourcesPath();
        LibraryRefresh refresh = RefreshLevelLibrary(resources);
        ReportArchiveProblems(refresh.archiveProblems);
        // The watch is kept across refreshes and set up again only when it is not running or the
        // resources folder has moved. A failure is logged, and the menu works on without following
        // changes.
        if (!watch_.watching() || watch_.folder() != resources) {
            if (!watch_.Watch(resources)) {
                Log::Warning("Cannot watch " + resources.string() +
                             " for new levels: " + std::strerror(errno));
            }
        }
        // What the refresh itself did (archives unpacked) is no news.
        watch_.TakeChanges();
        std::vector<LevelEntry> entries = std::move(refresh.levels);
        // The dropdown holds every entry in the catalogue's order, so its value is an entry index
        // and not a row of the filtered list.
        if (ui::Dropdown* dropdown = chooseLevel.get()) {
            dropdown->ClearOptions();
            std::vector<std::string> names;
            names.reserve(entries.size());
            for (const LevelEntry& entry : entries) {
                names.push_back(entry.name);
            }
            dropdown->AddOptions(names);
        }
        // Asked before the entries are set. Only the first filling brings back the folder of the
        // last choice; doing it at later refreshes would undo what the player has selected since.
        const bool first = catalog_.entries().empty();
        catalog_.SetEntries(std::move(entries));
        if (first && !choice.folder.empty()) {
            catalog_.SelectFolder(choice.folder);
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("Menu refresh: ") + e.what());
        Utils::AndroidToastStringShow(e.what());
    }
    RefreshView();
}

void MenuCtrl::FollowLibraryChanges() {
    // Quiet for a moment first, so a copy is seen whole; but at most a few seconds late.
    constexpr double kQuiet = 0.3;
    constexpr double kLatest = 3.0;
    const double now = Time::unscaledTime();
    // Changes are gathered over frames and acted on together. One change at 0 s and one at 0.2 s
    // lead to a refresh at about 0.5 s; a copy that writes all the time gets its first refresh at
    // about 3 s.
    const FolderChanges changes = watch_.TakeChanges();
    if (changes.any) {
        const fs::path resources = FileManager::ResourcesPath();
        for (const std::string& name : changes.names) {
            changed_.push_back(resources / name);
        }
        // After an overflow the names may be incomplete, so it is remembered until the next
        // refresh even if later changes come with full names.
        everythingChanged_ = everythingChanged_ || changes.overflowed;
        lastChange_ = now;
        // Below 0 means that nothing is pending. Only the first change of a batch sets it,
        // otherwise the upper limit on the wait would move along with each change.
        if (firstChange_ < 0) {
            firstChange_ = now;
        }
    }
    if (firstChange_ < 0 || (now - lastChange_ < kQuiet && now - firstChange_ < kLatest)) {
        return;
    }
    // The empty list is passed on only for an overflow. A change that came without names skips
    // Forget and just refreshes.
    if (everythingChanged_) {
        catalog_.Forget({});
    } else if (!changed_.empty()) {
        catalog_.Forget(changed_);
    }
    // The batch is emptied before the refresh, so the next change starts a new one with its own
    // times.
    changed_.clear();
    everythingChanged_ = false;
    firstChange_ = -1;
    Refresh();
}

void MenuCtrl::ReportArchiveProblems(const std::vector<ArchiveProblem>& problems) {
    // A kept archive is told of once each time the menu is shown, not at every refresh.
    std::string shown;
    for (const ArchiveProblem& problem : problems) {
        // The insert succeeds only for a pair of archive and message not seen before, so the same
        // archive with a new message is told of again.
        if (reported_.insert(problem.archive.string() + '\n' + problem.message).second) {
            Log::Error("Menu refresh: " + problem.message);
            shown += (shown.empty() ? "" : "\n") + problem.message;
        }
    }
    if (!shown.empty()) {
        Utils::AndroidToastStringShow(shown);
    }
}

void MenuCtrl::ShowDifficulty() {
    SetText(diffcultyShow, std::string(LevelInfo::HarderName(lv)));
    if (ui::Graphic* badge = harderShow.get()) {
        badge->color = DifficultyColour(lv);
    }
}

void MenuCtrl::ShowOwnDifficulty(bool own) {
    ui::Graphic* badge = harderShow.get();
    ui::Text* level = view.level.get();
    if (badge == nullptr || level == nullptr) {
        return;
    }
    // The badge and the level's own difficulty text exclude each other.
    badge->object().SetActive(!own);
    ui::RectTransform* badgeRect = badge->object().GetComponent<ui::RectTransform>();
    ui::RectTransform* levelRect = level->object().GetComponent<ui::RectTransform>();
    if (badgeRect == nullptr || levelRect == nullptr) {
        return;
    }
    // Remembered once, before the text is first moved. Read later, it could be the moved place,
    // and the text would not find its way back.
    if (!levelBesideBadge_) {
        levelBesideBadge_ = levelRect->anchoredPosition();
    }
    // The level's own text takes the badge's place.
    levelRect->SetAnchoredPosition(own ? Vector2{badgeRect->anchoredPosition().x, levelBesideBadge_->y}
                                       : *levelBesideBadge_);
}

void MenuCtrl::ChangeDifficulty() {
    // Wraps from the last class, 4, to the first, 0.
    lv = static_cast<LevelInfo::HarderLV>((static_cast<int>(lv) + 1) % 5);
    ShowDifficulty();
    KeepChoice();
}

void MenuCtrl::ChangeDifficultyBack() {
    // Adding 4 is one step back among five without going below zero: 0 becomes 4, and 3 becomes 7
    // % 5 = 2.
    lv = static_cast<LevelInfo::HarderLV>((static_cast<int>(lv) + 4) % 5);
    ShowDifficulty();
    KeepChoice();
}

void MenuCtrl::KeepChoice() {
    choice.lv = lv;
    choice.filter = catalog_.filter();
    // Without a selection, as when the search finds nothing, the folder chosen before is kept.
    if (const LevelEntry* entry = catalog_.selectedEntry()) {
        choice.folder = entry->folder;
    }
}

void MenuCtrl::SelectRow(int row) {
    catalog_.SelectRow(row);
    RefreshView();
}

void MenuCtrl::RefreshView() {
    const int entry = catalog_.selected();
    if (ui::Dropdown* dropdown = chooseLevel.get()) {
        // With nothing selected the index is negative, and the dropdown rests on its first option.
        // It is set without notifying because the catalogue already has this selection.
        dropdown->SetValueWithoutNotify(std::max(entry, 0));
    }
    const bool empty = catalog_.entries().empty();
    if (SceneObject* emptyPane = view.empty.get()) {
        emptyPane->SetActive(empty);
    }
    if (SceneObject* details = view.details.get()) {
        details->SetActive(!empty);
    }
    if (SceneObject* tools = view.listTools.get()) {
        tools->SetActive(!empty);
    }
    if (ui::Text* text = view.emptyText.get()) {
        text->text = TrFormat("EMPTY_HOW", {FileManager::ResourcesPath()});
    }
    if (ListView* list = view.list.get()) {
        list->object().SetActive(!empty);
        // The list gets rows of the filtered order, unlike the dropdown above, which gets an entry
        // index.
        list->SetItems(static_cast<int>(catalog_.shown().size()), catalog_.selectedRow());
    }
    const std::string& filter = catalog_.filter();
    SetText(view.filter, filter.empty() ? Tr("SEARCH_HINT") : TrFormat("SEARCH", {filter}),
            filter.empty() ? kDimTextColour : kTextColour);
    // When nothing is filtered out the total alone is told, with its own text for a single level;
    // otherwise both numbers are.
    const size_t shown = catalog_.shown().size();
    const size_t total = catalog_.entries().size();
    SetText(view.count,
            shown == total ? TrFormat(total == 1 ? "LEVEL_COUNT_ONE" : "LEVEL_COUNT",
                                      {WithThousands(static_cast<int64_t>(total))})
                           : TrFormat("LEVEL_COUNT_OF", {WithThousands(static_cast<int64_t>(shown)),
                                                         WithThousands(static_cast<int64_t>(total))}),
            kDimTextColour);
    ShowListChoice();
    FillDetails();
    // Last, because SetItems above may have scrolled the list, and the requests depend on which
    // rows are on screen.
    AskForDetails();
}

void MenuCtrl::ShowListChoice() {
    const LevelListChoice& listed = catalog_.listChoice();
    // The text's key is built from the sort key's name, so each name in kLevelSortKeyNames needs a
    // matching SORT_ text. The PLAYED_ texts below work alike.
    SetText(view.sort, Tr("SORT_" + std::string(LevelSortKeyName(listed.sort))));
    SetText(view.direction, listed.reverse ? "\xE2\x86\x93" : "\xE2\x86\x91");
    if (ui::Image* favourites = view.favouritesOnly.get()) {
        favourites->color = listed.filter.favouritesOnly ? kFavouriteOnColour : kFavouriteOffColour;
    }
    SetText(view.played,
            Tr("PLAYED_" + std::string(kPlayedFilterNames[static_cast<size_t>(listed.filter.played)])));
    SetText(view.difficultyClass, listed.filter.difficulty
                                      ? std::string(LevelInfo::HarderName(
                                            static_cast<LevelInfo::HarderLV>(*listed.filter.difficulty)))
                                      : Tr("CLASS_ALL"));
}

void MenuCtrl::ChangeListChoice(LevelListChoice listed) {
    catalog_.SetListChoice(listed);
    // Stores what the catalogue holds after the change. Each button and field of the list choice
    // comes through here, so a change is kept at once and not just when the menu closes.
    StoreLevelListChoice(catalog_.listChoice());
    RefreshView();
}

void MenuCtrl::NextSort() {
    LevelListChoice listed = catalog_.listChoice();
    const int keys = static_cast<int>(kLevelSortKeyNames.size());
    // With Shift the step is one less than the number of keys, which is one back after the
    // remainder: with nine keys, Title goes to (0 + 8) % 9 = 8, Plays.
    const int step = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift) ? keys - 1 : 1;
    listed.sort = static_cast<LevelSortKey>((static_cast<int>(listed.sort) + step) % keys);
    ChangeListChoice(std::move(listed));
}

void MenuCtrl::ReverseSort() {
    LevelListChoice listed = catalog_.listChoice();
    listed.reverse = !listed.reverse;
    ChangeListChoice(std::move(listed));
}

void MenuCtrl::ToggleFavouritesOnly() {
    LevelListChoice listed = catalog_.listChoice();
    listed.filter.favouritesOnly = !listed.filter.favouritesOnly;
    ChangeListChoice(std::move(listed));
}

void MenuCtrl::NextPlayedFilter() {
    LevelListChoice listed = catalog_.listChoice();
    // Goes round All, Played, NotPlayed and back to All.
    listed.filter.played = static_cast<PlayedFilter>((static_cast<int>(listed.filter.played) + 1) %
                                                     static_cast<int>(kPlayedFilterNames.size()));
    ChangeListChoice(std::move(listed));
}

void MenuCtrl::NextClassFilter() {
    LevelListChoice listed = catalog_.listChoice();
    // No class counts as -1, so the first step gives 0. After 4 comes 5, which is no class and
    // turns the filter off again.
    const int next = listed.filter.difficulty.value_or(-1) + 1;
    listed.filter.difficulty = next <= 4 ? std::optional<int>(next) : std::nullopt;
    ChangeListChoice(std::move(listed));
}

void MenuCtrl::SetLevelRange(const std::string& text) {
    LevelListChoice listed = catalog_.listChoice();
    std::tie(listed.filter.minLevel, listed.filter.maxLevel) = ParseLevelRange(text);
    // Written back without notifying, since this method is itself the listener of the field.
    if (ui::InputField* range = view.levelRange.get()) {
        // What was understood: "14-10" and "abc" show as nothing.
        range->SetTextWithoutNotify(LevelRangeText(listed.filter.minLevel, listed.filter.maxLevel));
    }
    ChangeListChoice(std::move(listed));
}

void MenuCtrl::ToggleFavourite() {
    const int entry = catalog_.selected();
    if (entry < 0) {
        return;
    }
    catalog_.ToggleFavourite(entry);
    StoreFavouriteLevels(catalog_.favourites());
    // Everything is drawn again and not just the star: with only favourites listed, the level may
    // have to leave the list.
    RefreshView();
}

void MenuCtrl::AskForDetails() {
    if (!loader_) {
        return;
    }
    // Passes on which rows are on screen, so that the requests can follow the scrolling. Without a
    // list the window is empty.
    const ListView* list = view.list.get();
    loader_->SetRequests(
        catalog_.Requests(list != nullptr ? list->firstItem() : 0, list != nullptr ? list->rowCount() : 0));
}

void MenuCtrl::FillRow(SceneObject& row, int item, bool selected) {
    // The item is a row of the filtered list and must lie within it. Details, IsFavourite and the
    // entries themselves go by the entry index found here.
    const int entryIndex = catalog_.shown()[static_cast<size_t>(item)];
    const LevelEntry& entry = catalog_.entries()[static_cast<size_t>(entryIndex)];
    const LevelDetails* details = catalog_.Details(entryIndex);
    // Rows are used again for other levels while scrolling, so each part is set or cleared at
    // every filling; a part left alone would still show the level before.
    if (SceneObject* highlight = row.FindChild("Highlight")) {
        highlight->SetActive(selected);
    }
    if (auto* frame = Child<ui::Image>(row, "Frame")) {
        frame->color = selected ? Color{1, 1, 1, 0.06f} : Color{1, 1, 1, 0.03f};
    }
    const LevelLabels labels = LabelsOf(entry, details);
    const std::string& fields = labels.fields;
    if (auto* title = Child<ui::Text>(row, "Text/Title")) {
        title->text = labels.title;
        // Red needs details that were read and found wrong; a level not read yet keeps the normal
        // colour.
        title->color = details != nullptr && details->problem ? kProblemColour : kTextColour;
        // Alone, the title sits in the middle of the row; with the fields, above them.
        if (auto* rect = title->object().GetComponent<ui::RectTransform>()) {
            rect->SetAnchoredPosition({0, fields.empty() ? 0.0f : 16.0f});
        }
    }
    if (auto* info = Child<ui::Text>(row, "Text/Info")) {
        info->text = fields;
    }
    if (auto* level = Child<ui::Text>(row, "Level")) {
        level->text = labels.level;
    }
    if (SceneObject* star = row.FindChild("Star")) {
        star->SetActive(catalog_.IsFavourite(entryIndex));
    }
    if (auto* thumb = Child<ui::RawImage>(row, "Thumb")) {
        thumb->texture = details != nullptr ? details->thumbnail : nullptr;
        // Switched off while there is no picture, as for a level still being read.
        thumb->SetEnabled(thumb->texture != nullptr);
    }
}

void MenuCtrl::FillDetails() {
    const LevelEntry* entry = catalog_.selectedEntry();
    // Nothing is selected either because there are no levels or because the filters leave none;
    // only the second is told. The texts, pictures and preview of the last level are cleared.
    if (entry == nullptr) {
        SetText(view.title, catalog_.entries().empty() ? std::string() : Tr("NO_MATCH"));
        SetText(view.info, {});
        SetText(view.level, {});
        SetText(view.chart, {});
        SetText(view.plays, {});
        SetText(view.best, {});
        SetText(view.problem, {});
        if (ui::Image* badge = view.rankBadge.get()) {
            badge->SetEnabled(false);
        }
        if (ui::RawImage* preview = view.preview.get()) {
            preview->texture = nullptr;
        }
        FillBackdrop(nullptr);
        preview_.Select(std::nullopt);
        return;
    }
    const int index = catalog_.selected();
    const LevelDetails* details = catalog_.Details(index);
    const LevelLabels labels = LabelsOf(*entry, details);
    SetText(view.title, labels.title);
    SetText(view.info, labels.fields, kDimTextColour);
    SetText(view.favourite, catalog_.IsFavourite(index) ? kStarOn : kStarOff,
            catalog_.IsFavourite(index) ? kFavouriteOnColour : kTextColour);
    SetText(view.level, labels.level);
    ShowOwnDifficulty(labels.ownDifficulty);
    // HideMe has stopped the preview for the start. Details that arrive during the short wait fill
    // this pane again and must not set it playing.
    if (!starting_) {
        preview_.Select(PreviewOf(details));
    }

    // The larger picture may not be there yet, so the thumbnail stands in for it.
    std::shared_ptr<const Image> picture = catalog_.Preview(index);
    if (!picture && details != nullptr) {
        picture = details->thumbnail;
    }
    if (ui::RawImage* preview = view.preview.get()) {
        preview->texture = picture;
        preview->SetEnabled(picture != nullptr);
        Cover(*preview);
    }
    FillBackdrop(picture);

    // Stays empty while the level is being read or has a problem, which hides the badge further
    // down.
    std::optional<StoredBest> best;
    if (details == nullptr) {
        SetText(view.chart, Tr("READING"), kDimTextColour);
        SetText(view.plays, {});
        SetText(view.best, {});
    } else if (details->problem) {
        SetText(view.chart, {});
        SetText(view.plays, {});
        SetText(view.best, {});
    } else {
        // From the store, not the list's sort values: a play just made is counted at once.
        const LevelPlays plays = StoredPlayFacts().PlaysOf(*details);
        SetText(view.plays, PlaysLine(plays.count, plays.lastPlayed), kDimTextColour);
        SetText(view.chart,
                TrFormat(details->noteCount == 1 ? "CHART_LINE_ONE" : "CHART_LINE",
                         {ShownFormatName(details->format.value_or(ChartFormat::Own)),
                          WithThousands(details->noteCount)}),
                kDimTextColour);
        best = FindStoredBest(*details);
        const std::optional<StoredBest> keyboard = FindStoredBest(*details, PlayInput::Keyboard);
        // Both bests side by side; the badge is the touch best's, or the keyboard's alone.
        std::string text = best ? TrFormat("BEST", {ScoreText(best->score)}) : std::string();
        if (keyboard) {
            text += (text.empty() ? "" : "    ") + TrFormat("KEYBOARD_BEST", {ScoreText(keyboard->score)});
        }
        SetText(view.best, text.empty() ? Tr("NO_BEST") : text, text.empty() ? kDimTextColour : kTextColour);
        if (ui::Text* line = view.best.get()) {
            // The full size is noted once. Taken from the line each time, it would shrink at every
            // filling: 40, 30, 22.5. This way two bests show at 30 and one alone at 40.
            if (bestFontSize_ == 0) {
                bestFontSize_ = line->fontSize;
            }
            line->fontSize = best && keyboard ? bestFontSize_ * 3 / 4 : bestFontSize_;
        }
        // Only after the text and its size are settled, since both ask whether there is a touch
        // best of its own.
        if (!best) {
            best = keyboard;
        }
    }
    SetText(view.problem, details != nullptr && details->problem ? *details->problem : std::string(),
            kProblemColour);
    if (ui::Image* badge = view.rankBadge.get()) {
        badge->SetEnabled(best.has_value());
        if (best) {
            // The rank is the index, so the sprites must stand in the order of the ranks, one for
            // each.
            badge->sprite = view.rankSprites[static_cast<size_t>(best->rank)];
        }
    }
}

void MenuCtrl::FillBackdrop(const std::shared_ptr<const Image>& picture) {
    if (ui::RawImage* backdrop = view.backdrop.get()) {
        backdrop->texture = picture;
        backdrop->SetEnabled(picture != nullptr);
        Cover(*backdrop);
    }
    // The fallback shows exactly when there is no picture, so the background is not left bare.
    if (ui::Image* fallback = view.backdropFallback.get()) {
        fallback->SetEnabled(picture == nullptr);
    }
}

void MenuCtrl::Update() {
    // A resized window changes the backdrop's proportions: crop the picture again.
    if (const std::pair<int, int> screen{Screen::width(), Screen::height()}; screen != coveredFor_) {
        coveredFor_ = screen;
        if (ui::RawImage* backdrop = view.backdrop.get()) {
            Cover(*backdrop);
        }
    }
    if (loader_) {
        // The buffer is a member, so its memory is used again from frame to frame.
        loader_->TakeResults(results_);
        // Only the rows' content and the details are filled again, and only when Apply reports a
        // change. The list is not given its items anew, so it stays where the player scrolled it.
        if (!results_.empty() && catalog_.Apply(results_)) {
            if (ListView* list = view.list.get()) {
                list->Refill();
            }
            FillDetails();
        }
    }
    preview_.Update(Time::unscaledDeltaTime());
    // A wait of zero only asks whether the task is done, so a long import does not hold up the
    // frame. Finishing comes before StartNextTask below, so the next file in the queue can begin
    // in the same frame.
    if (task_ && task_->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        FinishTask();
    }
    FollowLibraryChanges();
    for (const std::string& path : Input::droppedFiles()) {
        dropped_.emplace_back(path);
    }
    StartNextTask();

    // The picker has the keyboard while it is open, and so has the field of the level range.
    const ui::InputField* range = view.levelRange.get();
    if ((picker_ && picker_->isOpen()) || starting_ || (range != nullptr && range->isFocused())) {
        return;
    }
    HandleTyping();
    HandleKeys();
}

void MenuCtrl::HandleTyping() {
    // With Control held a letter is a shortcut, such as Control and D in HandleKeys, and must not
    // end up in the search.
    if (Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl)) {
        return;
    }
    std::string filter = catalog_.filter();
    bool changed = false;
    // The typing of the frame in the order it came: text, and every Backspace (its repeats too).
    for (const InputEvent& event : Input::events()) {
        if (event.kind == InputEvent::Kind::Text) {
            for (const char c : Input::EventText(event)) {
                // Control characters come with their own keys.
                if (static_cast<unsigned char>(c) >= 0x20) {
                    filter.push_back(c);
                    changed = true;
                }
            }
        } else if (event.kind == InputEvent::Kind::Key && event.key == KeyCode::Backspace &&
                   event.phase == TouchPhase::Began && !filter.empty()) {
            // Remove the last character, not just its last byte.
            size_t end = filter.size() - 1;
            // In UTF-8 the bytes after a character's first have the top bits 10, so this steps
            // back to the first one. For "a" and a two-byte letter, end goes from 2 to 1, and the
            // erase leaves "a".
            while (end > 0 && (static_cast<unsigned char>(filter[end]) & 0xC0) == 0x80) {
                --end;
            }
            filter.erase(end);
            changed = true;
        }
    }
    if (Input::GetKeyDown(KeyCode::Escape) && !filter.empty()) {
        filter.clear();
        changed = true;
    }
    if (changed) {
        // Set once for all the typing of the frame, so a burst of keys filters and draws the list
        // one time.
        catalog_.SetFilter(std::move(filter));
        RefreshView();
    }
}

void MenuCtrl::HandleKeys() {
    // Keys and wheel are added up into one move, so the list is drawn once for both.
    int move = upDown_.Steps(Time::unscaledTime());
    // One notch of the wheel is one level; towards the user goes down the list.
    wheel_ += Input::mouseScrollDelta().y;
    // Touchpads scroll by fractions, which are saved up: three times 0.4 makes 1.2, which is one
    // notch with 0.2 left over. The cast cuts towards zero, so both directions behave alike.
    const int notches = static_cast<int>(wheel_);
    wheel_ -= static_cast<float>(notches);
    move -= notches;
    if (move != 0 && !catalog_.shown().empty()) {
        SelectRow(catalog_.selectedRow() + move);
    }
    // Counts the presses, so that two within one slow frame change the class twice.
    for (int i = Input::GetKeyDownCount(KeyCode::RightArrow); i > 0; --i) {
        ChangeDifficulty();
    }
    for (int i = Input::GetKeyDownCount(KeyCode::LeftArrow); i > 0; --i) {
        ChangeDifficultyBack();
    }
    if (Input::GetKeyDown(KeyCode::Return)) {
        LoadLevel();
    }
    if (Input::GetKeyDown(KeyCode::D) &&
        (Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl))) {
        ToggleFavourite();
    }
}

void MenuCtrl::LoadLevel() {
    // A second click or Return during the wait after the first must not start the level again.
    if (starting_) {
        return;
    }
    // A play of the stored settings; the whole level unless the practice panel asked for a
    // section just now.
    PlayRequest play = StoredPlayRequest();
    // Taken out as it is read, so the section holds for this one start and the next play is whole
    // again.
    play.practice = std::exchange(practice, std::nullopt);
    // Runs before the ways part, so it can adjust the request for the built-in level as well as
    // for one from the list.
    if (preparePlay) {
        preparePlay(play);
    }
    // Holding A asks for the built-in level, which needs no selection. Without a starter for it
    // nothing happens, and the selected level is not started in its place.
    if (Input::GetKey(KeyCode::A)) {
        if (startBuiltinLevel) {
            starting_ = true;
            HideMe();
            startBuiltinLevel(std::move(play));
        }
        return;
    }
    const LevelEntry* entry = catalog_.selectedEntry();
    if (entry == nullptr) {
        Utils::AndroidToastStringShow(catalog_.entries().empty() ? Tr("NOTHING_TO_START") : Tr("NO_MATCH"));
        return;
    }
    // The title, number and fields for the play are split from the dropdown's caption, or from the
    // folder's name where there is no dropdown.
    const ui::Dropdown* dropdown = chooseLevel.get();
    const std::string caption =
        dropdown != nullptr && dropdown->captionText ? dropdown->captionText->text : entry->name;
    // Kept before leaving, so that the difficulty, the search and the folder can be brought back
    // later.
    KeepChoice();
    starting_ = true;
    HideMe();
    AudioSource::PlayClipOnce(enterClip, 1.0f);
    StartRoutine(StartLevelAfterSound(entry->folder, GetValues(caption), std::move(play)));
}

// The arguments are taken by value because the routine outlives the call. The entry they come from
// belongs to the catalogue, which a refresh during the wait may replace.
Routine MenuCtrl::StartLevelAfterSound(fs::path folder, LevelFolderName values, PlayRequest play) {
    // Leaves half a second for the start sound before the level is loaded.
    co_await WaitForSeconds{0.5};
    starting_ = false;
    LevelInfo::LoadLevelInfo(folder.string(), values.title, values.level, lv, false, values.levelInfo,
                             std::move(play));
}

void MenuCtrl::Import() {
    if (!makeFolderPicker) {
        return;
    }
    // The picker is made at its first use and then shared by Import and Export.
    if (!picker_) {
        picker_ = makeFolderPicker();
    }
    if (picker_ && !picker_->isOpen()) {
        Log::Info("Import: opening the " + std::string(picker_->kind()) + " folder picker");
        picker_->Open(ChooseFolderRequest());
    }
}

void MenuCtrl::Export() {
    const LevelEntry* entry = catalog_.selectedEntry();
    // Not while a task runs, since StartNextTask takes the picker's answers only when there is
    // none.
    if (entry == nullptr || !makeFolderPicker || task_) {
        return;
    }
    if (!picker_) {
        picker_ = makeFolderPicker();
    }
    if (picker_ && !picker_->isOpen()) {
        // Remembers which level the answer is for. It also marks the answer as a target for an
        // export; without it the chosen folder would be moved into the library.
        exporting_ = entry->folder;
        picker_->Open({Tr("EXPORT_TO"), Tr("EXPORT"), FolderPickerStart()});
    }
}

void MenuCtrl::ImportPath(fs::path path) {
    // Goes through the same queue as dropped files, so it waits its turn behind them.
    dropped_.push_back(std::move(path));
    StartNextTask();
}

void MenuCtrl::StartNextTask() {
    if (picker_ && !task_) {
        std::optional<FolderChoice> answer = picker_->TakeAnswer();
        // Any answer uses up the level to export, even a cancelled one, so that a later import is
        // not taken for an export. While there is no answer it stays for the coming frames.
        const std::optional<fs::path> level = answer ? std::exchange(exporting_, std::nullopt) : exporting_;
        if (answer && *answer && level) {
            Task task;
            task.exported = true;
            task.source = *level;
            // Set before the thread starts, because the target's name is made from it: the level
            // folder Song is written to Song.pez in the chosen folder.
            task.running = level->filename().string();
            task.result =
                std::async(std::launch::async, [level = *level, target = **answer / (task.running + ".pez")] {
                    ExportLevel(level, target);
                    return target;
                });
            task_ = std::move(task);
            Utils::AndroidToastStringShow(TrFormat("EXPORTING", {task_->running}));
            return;
        }
        if (answer && *answer) {
            Task task;
            task.moved = true;
            task.source = **answer;
            task.running = task.source.filename().string();
            // The thread works on its own copies of the paths, since the task itself is moved into
            // task_ right after.
            task.result =
                std::async(std::launch::async,
                           [source = task.source, resources = fs::path(FileManager::ResourcesPath())] {
                               return MoveFolderIntoLibrary(source, resources);
                           });
            task_ = std::move(task);
            Utils::AndroidToastStringShow(TrFormat("MOVING", {task_->running}), Utils::MessageKind::Progress);
            return;
        }
    }
    // One task at a time; the other files stay in the queue in the order they came.
    if (task_ || dropped_.empty()) {
        return;
    }
    Task task;
    task.source = std::move(dropped_.front());
    dropped_.pop_front();
    task.running = task.source.filename().string();
    // Shared by the thread, which writes the notices, and the task, which is read in FinishTask.
    // That happens only after the result has been taken, so no lock is needed.
    task.notices = std::make_shared<std::vector<std::string>>();
    // A failure in here is kept in the future and comes out when FinishTask takes the result.
    task.result = std::async(std::launch::async, [source = task.source, notices = task.notices,
                                                  resources = fs::path(FileManager::ResourcesPath())] {
        fs::path level = ImportIntoLibrary(source, resources);
        *notices = CheckImportedLevel(level, resources);
        return level;
    });
    task_ = std::move(task);
    Utils::AndroidToastStringShow(TrFormat("IMPORTING", {task_->running}), Utils::MessageKind::Progress);
}

void MenuCtrl::FinishTask() {
    // Moved out and cleared first, so that the next file can start even when this one has failed.
    Task task = std::move(*task_);
    task_.reset();
    fs::path level;
    try {
        // Throws again here what went wrong on the other thread; a failed task leaves the list and
        // the selection as they were.
        level = task.result.get();
    } catch (const std::exception& e) {
        Log::Error((task.exported ? "Export of " : "Import of ") + task.source.string() +
                   " failed: " + e.what());
        Utils::AndroidToastStringShow(e.what());
        return;
    }
    // An export adds nothing to the library, so it ends here without a refresh.
    if (task.exported) {
        Log::Info("Exported " + task.source.string() + " to " + level.string());
        Utils::AndroidToastStringShow(TrFormat("EXPORTED", {level.string()}));
        return;
    }
    if (task.moved) {
        Log::Info("Move " + task.source.string() + " tp " + FileManager::ResourcesPath());
    } else {
        std::string told = TrFormat("IMPORTED", {level.filename().string()});
        const std::vector<std::string> notices = task.notices ? *task.notices : std::vector<std::string>{};
        for (const std::string& notice : notices) {
            told += "\n" + notice;
        }
        // A warning about the level stays up as a problem does.
        Utils::AndroidToastStringShow(told, notices.empty() ? Utils::MessageKind::Progress
                                                            : Utils::MessageKind::Problem);
    }
    // The new level has to be in the catalogue before its folder can be selected.
    Refresh();
    if (catalog_.SelectFolder(level)) {
        RefreshView();
    } else if (!catalog_.filter().empty()) {
        // A new level hidden by the search: clear it so the player sees what arrived.
        catalog_.SetFilter({});
        catalog_.SelectFolder(level);
        RefreshView();
    }
}

void MenuCtrl::ShowPanelOfChosenLevel(const char* panel) {
    if (starting_ || catalog_.selectedEntry() == nullptr) {
        return;
    }
    // A panel that does not exist leaves the menu open, so the player is not left with an empty
    // screen.
    if (UIManager::Instance().GetPanel(panel) != nullptr) {
        UIManager::Instance().ShowPanel(panel);
        HideMe();
    }
}

void MenuCtrl::ShowPracticePanel() {
    ShowPanelOfChosenLevel("Practice");
}

void MenuCtrl::ShowHistoryPanel() {
    ShowPanelOfChosenLevel("History");
}

void MenuCtrl::ShowSettingsPenel() {
    // Until the settings panel exists the button does nothing visible.
    if (UIManager::Instance().GetPanel("Options") != nullptr) {
        UIManager::Instance().ShowPanel("Options");
        HideMe();
    }
}

void MenuCtrl::ShowUpdatePanel() {
    // Needs no selected level, unlike the practice and history panels.
    if (UIManager::Instance().GetPanel("UpdateLog") != nullptr) {
        UIManager::Instance().ShowPanel("UpdateLog");
        HideMe();
    }
}

bool MenuCtrl::settled() const {
    // True once no details are left to read, no task is running and no file is waiting. An open
    // picker and folder changes still in their quiet time are not counted.
    return (!loader_ || loader_->idle()) && !task_ && dropped_.empty();
}

} // namespace tovi
