/*
 * Lists the subfolders of one folder and turns clicks, keys and the wheel into a chosen folder
 * that the caller collects later. Open leads to OpenFolder, which fills folders_ and names_ as
 * parallel lists; chosen_ indexes both and is -1 when nothing is chosen. Select and Cancel both
 * end in Close, which stores the answer until TakeAnswer fetches it. BrowserFolderPicker keeps no
 * state and looks the panel up on each call.
 */
#include "ui/FolderBrowserPanel.hpp"

#include "engine/Input.hpp"
#include "engine/Time.hpp"
#include "framework/UIManager.hpp"
#include "ui/NaturalOrder.hpp"
#include "util/Utf8Text.hpp"

#include <algorithm>
#include <numeric>
#include <system_error>

namespace tovi {
namespace {

namespace fs = std::filesystem;

// Gives null when the panel under that name is of another type, so callers check the result before
// use.
FolderBrowserPanel* Panel() {
    return dynamic_cast<FolderBrowserPanel*>(UIManager::Instance().GetPanel(FolderBrowserPanel::kPanelName));
}

// For display only: file names may hold bytes that are not valid UTF-8, while folders_ keeps the
// real paths, which still open.
std::string Shown(const fs::path& path) {
    return ReplaceInvalidUtf8(path.string());
}

} // namespace

void FolderBrowserPanel::Awake() {
    BasePanel::Awake();
    if (ListView* view = list.get()) {
        view->fillRow = [this](SceneObject& row, int item, bool selected) {
            if (SceneObject* title = row.FindChild(kRowTitle)) {
                if (auto* text = title->GetComponent<ui::Text>()) {
                    text->text = names_[static_cast<size_t>(item)];
                }
            }
            if (SceneObject* highlight = row.FindChild(kRowHighlight)) {
                if (auto* image = highlight->GetComponent<ui::Image>()) {
                    image->SetEnabled(selected);
                }
            }
        };
        // The first click on a row chooses it and a second click on the same row opens it. Opening
        // resets chosen_ to -1, so the next click only chooses again.
        view->onItemClicked.AddListener(Callback<void(int)>([this](int item) {
            if (item == chosen_) {
                OpenFolder(folders_[static_cast<size_t>(item)]);
            } else {
                Choose(item);
            }
        }));
    }
}

// Open may have run before the first frame; hiding then would close a panel the player was just
// shown.
void FolderBrowserPanel::Start() {
    if (!open_) {
        HideMe();
    }
}

// An answer nobody fetched from an earlier opening is dropped first, or TakeAnswer would hand it
// out for this request.
void FolderBrowserPanel::Open(const FolderPickerRequest& request) {
    answer_.reset();
    open_ = true;
    ShowMe();
    if (ui::Text* title = titleText.get()) {
        title->text = request.title;
    }
    if (ui::Text* confirm = confirmText.get()) {
        confirm->text = request.confirmLabel;
    }
    std::error_code error;
    fs::path start = request.startFolder;
    // Climbs to the nearest folder that exists: /a/gone/deeper starts in /a when only /a is there.
    // The root is its own parent, which is why the loop compares the two. A relative name without
    // a parent ends the climb and falls back to the working directory.
    while (!start.empty() && !fs::is_directory(start, error) && start.has_parent_path() &&
           start.parent_path() != start) {
        start = start.parent_path();
    }
    OpenFolder(start.empty() || !fs::is_directory(start, error) ? fs::current_path(error) : start);
}

// The argument may refer to an element of folders_, as it does when a row is opened, so it must
// not be read once folders_ is cleared below.
void FolderBrowserPanel::OpenFolder(const fs::path& folder) {
    std::error_code error;
    std::vector<fs::path> found;
    fs::directory_iterator it(folder, error);
    // A folder that cannot be read changes only the path line; the list, current_ and the choice
    // stay as they were.
    if (error) {
        if (ui::Text* path = pathText.get()) {
            path->text = Shown(folder) + "  (cannot be opened: " + error.message() + ")";
        }
        return;
    }
    // Each entry gets its own error code, so one that cannot be examined is skipped without ending
    // the walk. Names starting with a dot are left out, and a walk that fails partway keeps what
    // it found.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        std::error_code kind;
        if (it->is_directory(kind) && !it->path().filename().string().starts_with('.')) {
            found.push_back(it->path());
        }
        if (error) {
            break;
        }
    }
    // GoUp needs a path without a trailing slash: the parent of "/a/b/" is "/a/b", the same
    // folder, so that form is cut back to "/a/b" here.
    current_ = fs::absolute(folder, error).lexically_normal();
    if (current_.has_filename() == false && current_ != current_.root_path()) {
        current_ = current_.parent_path();
    }
    names_.clear();
    for (const fs::path& path : found) {
        names_.push_back(ReplaceInvalidUtf8(path.filename().string()));
    }
    // Indexes are sorted instead of names so that both lists can be rebuilt in the same order.
    // Folders found as b, a give the order 1, 0, and folders_ and names_ both become a, b.
    std::vector<size_t> order(found.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return CompareNaturally(names_[a], names_[b]) < 0; });
    folders_.clear();
    std::vector<std::string> names;
    for (const size_t i : order) {
        folders_.push_back(found[i]);
        names.push_back(names_[i]);
    }
    names_ = std::move(names);
    chosen_ = -1;
    if (ui::Text* path = pathText.get()) {
        path->text = Shown(current_);
    }
    if (ListView* view = list.get()) {
        // The new count first: the rows must never be filled from the folder left behind.
        view->SetItems(static_cast<int>(folders_.size()), -1);
        // Takes back the scroll position left over from the previous folder.
        view->ScrollBy(-view->firstItem());
    }
    ShowChoice();
}

// An item outside the list clears the choice. SetItems is called with an unchanged count to pass
// on the new selection.
void FolderBrowserPanel::Choose(int item) {
    chosen_ = item >= 0 && item < static_cast<int>(folders_.size()) ? item : -1;
    if (ListView* view = list.get()) {
        view->SetItems(static_cast<int>(folders_.size()), chosen_);
    }
    ShowChoice();
}

void FolderBrowserPanel::ShowChoice() {
    if (ui::Text* choice = choiceText.get()) {
        const fs::path picked = chosen_ >= 0 ? folders_[static_cast<size_t>(chosen_)] : current_;
        choice->text = Shown(picked);
    }
}

// The path is copied first because OpenFolder replaces current_. Going up from /a/b lists /a with
// b chosen; if b is not listed, for instance because its name starts with a dot, nothing is
// chosen. At the root nothing happens.
void FolderBrowserPanel::GoUp() {
    if (current_.has_parent_path() && current_.parent_path() != current_) {
        const fs::path from = current_;
        OpenFolder(current_.parent_path());
        const auto at = std::find(folders_.begin(), folders_.end(), from);
        if (at != folders_.end()) {
            Choose(static_cast<int>(at - folders_.begin()));
        }
    }
}

void FolderBrowserPanel::Select() {
    if (!open_) {
        return;
    }
    Close(chosen_ >= 0 ? folders_[static_cast<size_t>(chosen_)] : current_);
}

void FolderBrowserPanel::Cancel() {
    if (open_) {
        Close(std::nullopt);
    }
}

// A cancel also fills answer_, with an empty choice inside; only an empty answer_ means that no
// answer has been given.
void FolderBrowserPanel::Close(FolderChoice choice) {
    open_ = false;
    answer_ = std::move(choice);
    HideMe();
}

std::optional<FolderChoice> FolderBrowserPanel::TakeAnswer() {
    std::optional<FolderChoice> answer = std::move(answer_);
    // A moved-from optional still counts as filled, so without the reset the same answer would be
    // given twice.
    answer_.reset();
    return answer;
}

void FolderBrowserPanel::Update() {
    if (!open_) {
        return;
    }
    int move = upDown_.Steps(Time::unscaledTime());
    // The wheel delta is subtracted, so a positive y moves up the list, and a fraction below one
    // is cut to zero.
    move -= static_cast<int>(Input::mouseScrollDelta().y);
    if (move != 0 && !folders_.empty()) {
        // With nothing chosen, one step down gives row 0, and a step up is clamped to row 0 as
        // well. From row 3 of 5, four steps down stop at row 4.
        Choose(std::clamp(chosen_ < 0 && move > 0 ? move - 1 : chosen_ + move, 0,
                          static_cast<int>(folders_.size()) - 1));
    }
    // Each Left (or Backspace) goes up one folder, however many came between two frames; an opened
    // folder has nothing chosen, so only the first Right counts.
    if (Input::GetKeyDown(KeyCode::RightArrow) && chosen_ >= 0) {
        OpenFolder(folders_[static_cast<size_t>(chosen_)]);
    }
    for (int up = Input::GetKeyDownCount(KeyCode::LeftArrow) + Input::GetKeyDownCount(KeyCode::Backspace);
         up > 0 && open_; --up) {
        GoUp();
    }
    if (!open_) {
        return;
    }
    // Handled after the movement keys, so Down and Enter in the same frame take the row just
    // reached. Enter wins over Escape.
    if (Input::GetKeyDown(KeyCode::Return)) {
        Select();
    } else if (Input::GetKeyDown(KeyCode::Escape)) {
        Cancel();
    }
}

// Opening the panel again would move it to the new start folder and lose the player's place, so an
// open one is left alone.
void BrowserFolderPicker::Open(const FolderPickerRequest& request) {
    if (FolderBrowserPanel* panel = Panel(); panel != nullptr && !panel->isOpen()) {
        panel->Open(request);
    }
}

bool BrowserFolderPicker::isOpen() const {
    const FolderBrowserPanel* panel = Panel();
    return panel != nullptr && panel->isOpen();
}

std::optional<FolderChoice> BrowserFolderPicker::TakeAnswer() {
    FolderBrowserPanel* panel = Panel();
    return panel != nullptr ? panel->TakeAnswer() : std::nullopt;
}

} // namespace tovi
