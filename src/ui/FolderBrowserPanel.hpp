// The program's own folder browser, for desktops without a folder picker of their own: the
// subfolders of one folder in a list, the way up, "Select" and cancel, by pointer or keyboard
// (Up and Down choose, Right or a click on the chosen row opens it, Left or Backspace goes up,
// Enter selects, Escape cancels). "Select" takes the chosen subfolder, or the folder shown when
// none is chosen.
#pragma once

#include "engine/ui/Graphic.hpp"
#include "framework/BasePanel.hpp"
#include "ui/FolderPicker.hpp"
#include "ui/KeyRepeat.hpp"
#include "ui/ListView.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovi {

class FolderBrowserPanel final : public BasePanel {
public:
    static constexpr const char* kPanelName = "FolderBrowser";
    // The children of a list row that show a folder: its name, and the mark of the chosen one.
    static constexpr const char* kRowTitle = "Title";
    static constexpr const char* kRowHighlight = "Highlight";

    Ref<ListView> list;
    Ref<ui::Text> titleText;
    Ref<ui::Text> pathText;
    // What "Select" would take.
    Ref<ui::Text> choiceText;
    Ref<ui::Text> confirmText;

    void Awake() override;
    void Start() override;
    void Update() override;

    void Open(const FolderPickerRequest& request);
    bool isOpen() const { return open_; }
    std::optional<FolderChoice> TakeAnswer();

    // The buttons.
    void GoUp();
    void Select();
    void Cancel();

    const std::filesystem::path& current() const { return current_; }
    const std::vector<std::filesystem::path>& folders() const { return folders_; }
    int chosen() const { return chosen_; }
    void Choose(int item);
    void OpenFolder(const std::filesystem::path& folder);

private:
    void Close(FolderChoice choice);
    void ShowChoice();

    std::filesystem::path current_;
    std::vector<std::filesystem::path> folders_;
    std::vector<std::string> names_;
    int chosen_{-1};
    bool open_{false};
    std::optional<FolderChoice> answer_;
    KeyRepeat upDown_{KeyCode::UpArrow, KeyCode::DownArrow};
};

// The picker over the panel registered as "FolderBrowser".
class BrowserFolderPicker final : public FolderPicker {
public:
    void Open(const FolderPickerRequest& request) override;
    bool isOpen() const override;
    std::optional<FolderChoice> TakeAnswer() override;
    std::string_view kind() const override { return "browser"; }
};

} // namespace tovi
