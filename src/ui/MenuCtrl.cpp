#include "ui/MenuCtrl.hpp"

#include "engine/Application.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"
#include "engine/Time.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/ui/RectTransform.hpp"
#include "framework/UIManager.hpp"
#include "play/ResultRank.hpp"
#include "ui/FileManager.hpp"
#include "ui/LevelImport.hpp"
#include "util/ShortMessage.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tovi {
namespace {

namespace fs = std::filesystem;

constexpr double kRepeatDelay = 0.4;
constexpr double kRepeatInterval = 0.05;
constexpr Color kTextColour{1, 1, 1, 1};
constexpr Color kDimTextColour{0.72f, 0.74f, 0.82f, 1};
constexpr Color kProblemColour{1, 0.52f, 0.5f, 1};

std::string DescriptiveFields(const LevelFolderName& values) {
    if (values.levelInfo == "Unknown,Unknown") {
        return {};
    }
    std::string text = values.levelInfo;
    const size_t comma = text.find(',');
    if (comma != std::string::npos) {
        text.replace(comma, 1, "  \xC2\xB7  ");
    }
    return text;
}

std::string LevelNumber(const LevelFolderName& values) {
    return values.level >= 0 ? "Lv." + std::to_string(values.level) : std::string();
}

std::string WithThousands(int64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return digits;
}

std::string ScoreText(int32_t score) {
    char text[16];
    std::snprintf(text, sizeof text, "%07d", score);
    return text;
}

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
    const float box = layout.rect.height > 0 ? layout.rect.width / layout.rect.height : 16.0f / 9;
    const float own = static_cast<float>(picture->width) / static_cast<float>(picture->height);
    image.uvRect = box > own ? Rect{0, (1 - own / box) / 2, 1, own / box} : Rect{(1 - box / own) / 2, 0, box / own, 1};
}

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
    return kColours[std::clamp(static_cast<int>(lv), 0, 4)];
}

LevelFolderName MenuCtrl::GetValues(std::string_view caption) {
    return SplitLevelFolderName(caption);
}

void MenuCtrl::Awake() {
    BasePanel::Awake();
    if (IsDestroying()) {
        return;
    }
    loader_ = std::make_unique<LevelDetailsLoader>();
    results_.reserve(64);
    if (ListView* list = view.list.get()) {
        list->fillRow = [this](SceneObject& row, int item, bool selected) { FillRow(row, item, selected); };
        list->onItemClicked.AddListener(Callback<void(int)>([this](int item) {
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
    ShowMe();
}

void MenuCtrl::OnDestroy() {
    // Joins the worker: a level being read finishes first.
    loader_.reset();
    if (task_ && task_->result.valid()) {
        task_->result.wait();
    }
}

void MenuCtrl::ShowMe() {
    BasePanel::ShowMe();
    instance = this;
    starting_ = false;
    Log::Info("Menu resources path : " + FileManager::ResourcesPath());
    Refresh();
    ShowDifficulty();
    Application::SetTargetFrameRate(120);
    if (loader_) {
        loader_->SetPaused(false);
    }
}

void MenuCtrl::HideMe() {
    BasePanel::HideMe();
    // Reading levels would take time from the play.
    if (loader_) {
        loader_->SetPaused(true);
    }
}

void MenuCtrl::Refresh() {
    try {
        std::vector<LevelEntry> entries = RefreshLevelLibrary(FileManager::ResourcesPath());
        if (ui::Dropdown* dropdown = chooseLevel.get()) {
            dropdown->ClearOptions();
            std::vector<std::string> names;
            names.reserve(entries.size());
            for (const LevelEntry& entry : entries) {
                names.push_back(entry.name);
            }
            dropdown->AddOptions(names);
        }
        catalog_.SetEntries(std::move(entries));
    } catch (const std::exception& e) {
        Log::Error(std::string("Menu refresh: ") + e.what());
        Utils::AndroidToastStringShow(e.what());
    }
    RefreshView();
}

void MenuCtrl::ShowDifficulty() {
    SetText(diffcultyShow, std::string(LevelInfo::HarderName(lv)));
    if (ui::Graphic* badge = harderShow.get()) {
        badge->color = DifficultyColour(lv);
    }
}

void MenuCtrl::ChangeDifficulty() {
    lv = static_cast<LevelInfo::HarderLV>((static_cast<int>(lv) + 1) % 5);
    ShowDifficulty();
}

void MenuCtrl::ChangeDifficultyBack() {
    lv = static_cast<LevelInfo::HarderLV>((static_cast<int>(lv) + 4) % 5);
    ShowDifficulty();
}

void MenuCtrl::SelectRow(int row) {
    catalog_.SelectRow(row);
    RefreshView();
}

void MenuCtrl::RefreshView() {
    const int entry = catalog_.selected();
    if (ui::Dropdown* dropdown = chooseLevel.get()) {
        dropdown->SetValueWithoutNotify(std::max(entry, 0));
    }
    const bool empty = catalog_.entries().empty();
    if (SceneObject* emptyPane = view.empty.get()) {
        emptyPane->SetActive(empty);
    }
    if (SceneObject* details = view.details.get()) {
        details->SetActive(!empty);
    }
    if (ui::Text* text = view.emptyText.get()) {
        text->text = "Drop a chart folder, a .zip or a .pez on this window, or put it in the resources folder:\n" +
                     FileManager::ResourcesPath() + "\n\nHold A and press Start to play the built-in level.";
    }
    if (ListView* list = view.list.get()) {
        list->object().SetActive(!empty);
        list->SetItems(static_cast<int>(catalog_.shown().size()), catalog_.selectedRow());
    }
    const std::string& filter = catalog_.filter();
    SetText(view.filter, filter.empty() ? "Type to search" : "Search: " + filter,
            filter.empty() ? kDimTextColour : kTextColour);
    const size_t shown = catalog_.shown().size();
    const size_t total = catalog_.entries().size();
    SetText(view.count,
            shown == total ? WithThousands(static_cast<int64_t>(total)) + (total == 1 ? " level" : " levels")
                           : WithThousands(static_cast<int64_t>(shown)) + " of " +
                                 WithThousands(static_cast<int64_t>(total)),
            kDimTextColour);
    FillDetails();
    AskForDetails();
}

void MenuCtrl::AskForDetails() {
    if (!loader_) {
        return;
    }
    const ListView* list = view.list.get();
    loader_->SetRequests(catalog_.Requests(list != nullptr ? list->firstItem() : 0,
                                           list != nullptr ? list->rowCount() : 0));
}

void MenuCtrl::FillRow(SceneObject& row, int item, bool selected) {
    const int entryIndex = catalog_.shown()[static_cast<size_t>(item)];
    const LevelEntry& entry = catalog_.entries()[static_cast<size_t>(entryIndex)];
    const LevelDetails* details = catalog_.Details(entryIndex);
    if (SceneObject* highlight = row.FindChild("Highlight")) {
        highlight->SetActive(selected);
    }
    if (auto* frame = Child<ui::Image>(row, "Frame")) {
        frame->color = selected ? Color{1, 1, 1, 0.06f} : Color{1, 1, 1, 0.03f};
    }
    const std::string fields = DescriptiveFields(entry.values);
    if (auto* title = Child<ui::Text>(row, "Text/Title")) {
        title->text = entry.values.title;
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
        level->text = LevelNumber(entry.values);
    }
    if (auto* thumb = Child<ui::RawImage>(row, "Thumb")) {
        thumb->texture = details != nullptr ? details->thumbnail : nullptr;
        thumb->SetEnabled(thumb->texture != nullptr);
    }
}

void MenuCtrl::FillDetails() {
    const LevelEntry* entry = catalog_.selectedEntry();
    if (entry == nullptr) {
        SetText(view.title, catalog_.entries().empty() ? std::string() : "No level matches the search");
        SetText(view.info, {});
        SetText(view.level, {});
        SetText(view.chart, {});
        SetText(view.best, {});
        SetText(view.problem, {});
        if (ui::Image* badge = view.rankBadge.get()) {
            badge->SetEnabled(false);
        }
        if (ui::RawImage* preview = view.preview.get()) {
            preview->texture = nullptr;
        }
        FillBackdrop(nullptr);
        return;
    }
    const int index = catalog_.selected();
    const LevelDetails* details = catalog_.Details(index);
    SetText(view.title, entry->values.title);
    SetText(view.info, DescriptiveFields(entry->values), kDimTextColour);
    SetText(view.level, LevelNumber(entry->values));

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

    std::optional<StoredBest> best;
    if (details == nullptr) {
        SetText(view.chart, "Reading the level\xE2\x80\xA6", kDimTextColour);
        SetText(view.best, {});
    } else if (details->problem) {
        SetText(view.chart, {});
        SetText(view.best, {});
    } else {
        SetText(view.chart,
                std::string(ChartFormatName(details->format.value_or(ChartFormat::Own))) + " chart  \xC2\xB7  " +
                    WithThousands(details->noteCount) + (details->noteCount == 1 ? " note" : " notes"),
                kDimTextColour);
        best = FindStoredBest(*details);
        SetText(view.best, best ? "BEST  " + ScoreText(best->score) : "No best score yet",
                best ? kTextColour : kDimTextColour);
    }
    SetText(view.problem, details != nullptr && details->problem ? *details->problem : std::string(),
            kProblemColour);
    if (ui::Image* badge = view.rankBadge.get()) {
        badge->SetEnabled(best.has_value());
        if (best) {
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
    if (ui::Image* fallback = view.backdropFallback.get()) {
        fallback->SetEnabled(picture == nullptr);
    }
}

void MenuCtrl::Update() {
    if (loader_) {
        loader_->TakeResults(results_);
        if (!results_.empty() && catalog_.Apply(results_)) {
            if (ListView* list = view.list.get()) {
                list->Refill();
            }
            FillDetails();
        }
    }
    if (task_ && task_->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        FinishTask();
    }
    for (const std::string& path : Input::droppedFiles()) {
        dropped_.emplace_back(path);
    }
    StartNextTask();

    // The picker has the keyboard while it is open.
    if ((picker_ && picker_->isOpen()) || starting_) {
        return;
    }
    HandleTyping();
    HandleKeys();
}

void MenuCtrl::HandleTyping() {
    std::string filter = catalog_.filter();
    bool changed = false;
    for (const char c : Input::inputString()) {
        // Control characters come with their own keys.
        if (static_cast<unsigned char>(c) >= 0x20) {
            filter.push_back(c);
            changed = true;
        }
    }
    if (Input::GetKeyDown(KeyCode::Backspace) && !filter.empty()) {
        // Remove the last character, not just its last byte.
        size_t end = filter.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(filter[end]) & 0xC0) == 0x80) {
            --end;
        }
        filter.erase(end);
        changed = true;
    }
    if (Input::GetKeyDown(KeyCode::Escape) && !filter.empty()) {
        filter.clear();
        changed = true;
    }
    if (changed) {
        catalog_.SetFilter(std::move(filter));
        RefreshView();
    }
}

void MenuCtrl::HandleKeys() {
    int move = 0;
    const double now = Time::unscaledTime();
    for (const KeyCode key : {KeyCode::UpArrow, KeyCode::DownArrow}) {
        const int step = key == KeyCode::UpArrow ? -1 : 1;
        if (Input::GetKeyDown(key)) {
            move += step;
            repeatAt_ = now + kRepeatDelay;
        } else if (Input::GetKey(key) && now >= repeatAt_) {
            move += step;
            repeatAt_ = now + kRepeatInterval;
        }
    }
    // One notch of the wheel is one level; towards the user goes down the list.
    wheel_ += Input::mouseScrollDelta().y;
    const int notches = static_cast<int>(wheel_);
    wheel_ -= static_cast<float>(notches);
    move -= notches;
    if (move != 0 && !catalog_.shown().empty()) {
        SelectRow(catalog_.selectedRow() + move);
    }
    if (Input::GetKeyDown(KeyCode::RightArrow)) {
        ChangeDifficulty();
    }
    if (Input::GetKeyDown(KeyCode::LeftArrow)) {
        ChangeDifficultyBack();
    }
    if (Input::GetKeyDown(KeyCode::Return)) {
        LoadLevel();
    }
}

void MenuCtrl::LoadLevel() {
    if (starting_) {
        return;
    }
    if (Input::GetKey(KeyCode::A)) {
        if (startBuiltinLevel) {
            starting_ = true;
            HideMe();
            startBuiltinLevel();
        }
        return;
    }
    const LevelEntry* entry = catalog_.selectedEntry();
    if (entry == nullptr) {
        Utils::AndroidToastStringShow(catalog_.entries().empty() ? "There is no level to start yet"
                                                                  : "No level matches the search");
        return;
    }
    const ui::Dropdown* dropdown = chooseLevel.get();
    const std::string caption = dropdown != nullptr && dropdown->captionText ? dropdown->captionText->text : entry->name;
    starting_ = true;
    HideMe();
    AudioSource::PlayClipOnce(enterClip, 1.0f);
    StartRoutine(StartLevelAfterSound(entry->folder, GetValues(caption)));
}

Routine MenuCtrl::StartLevelAfterSound(fs::path folder, LevelFolderName values) {
    co_await WaitForSeconds{0.5};
    starting_ = false;
    LevelInfo::LoadLevelInfo(folder.string(), values.title, values.level, lv, false, values.levelInfo);
}

void MenuCtrl::Import() {
    if (!makeFolderPicker) {
        return;
    }
    if (!picker_) {
        picker_ = makeFolderPicker();
    }
    if (picker_ && !picker_->isOpen()) {
        Log::Info("Import: opening the " + std::string(picker_->kind()) + " folder picker");
        picker_->Open({"Load", "Select", FileManager::ResourcesPath()});
    }
}

void MenuCtrl::ImportPath(fs::path path) {
    dropped_.push_back(std::move(path));
    StartNextTask();
}

void MenuCtrl::StartNextTask() {
    if (picker_ && !task_) {
        if (std::optional<FolderChoice> answer = picker_->TakeAnswer(); answer && *answer) {
            Task task;
            task.moved = true;
            task.source = **answer;
            task.running = task.source.filename().string();
            task.result = std::async(std::launch::async, [source = task.source,
                                                          resources = fs::path(FileManager::ResourcesPath())] {
                return MoveFolderIntoLibrary(source, resources);
            });
            task_ = std::move(task);
            Utils::AndroidToastStringShow("Moving " + task_->running + " into the library\xE2\x80\xA6");
            return;
        }
    }
    if (task_ || dropped_.empty()) {
        return;
    }
    Task task;
    task.source = std::move(dropped_.front());
    dropped_.pop_front();
    task.running = task.source.filename().string();
    task.result = std::async(std::launch::async,
                             [source = task.source, resources = fs::path(FileManager::ResourcesPath())] {
                                 return ImportIntoLibrary(source, resources);
                             });
    task_ = std::move(task);
    Utils::AndroidToastStringShow("Importing " + task_->running + "\xE2\x80\xA6");
}

void MenuCtrl::FinishTask() {
    Task task = std::move(*task_);
    task_.reset();
    fs::path level;
    try {
        level = task.result.get();
    } catch (const std::exception& e) {
        Log::Error("Import of " + task.source.string() + " failed: " + e.what());
        Utils::AndroidToastStringShow(e.what());
        return;
    }
    if (task.moved) {
        Log::Info("Move " + task.source.string() + " tp " + FileManager::ResourcesPath());
    } else {
        Utils::AndroidToastStringShow("Imported " + level.filename().string());
    }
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

void MenuCtrl::ShowSettingsPenel() {
    // Until the settings panel exists the button does nothing visible.
    if (UIManager::Instance().GetPanel("Options") != nullptr) {
        UIManager::Instance().ShowPanel("Options");
        HideMe();
    }
}

void MenuCtrl::ShowUpdatePanel() {
    if (UIManager::Instance().GetPanel("UpdateLog") != nullptr) {
        UIManager::Instance().ShowPanel("UpdateLog");
        HideMe();
    }
}

bool MenuCtrl::settled() const {
    return (!loader_ || loader_->idle()) && !task_ && dropped_.empty();
}

} // namespace tovi
