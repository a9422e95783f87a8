// Which folder picker Import (and the settings' resources folder) opens. The "FolderPicker"
// setting names one: "portal", "zenity", "kdialog" or "browser"; "auto", the default, tries the
// desktop portal, then zenity, then kdialog, and the program's own browser last, moving on to
// the next whenever one cannot be shown.
#pragma once

#include "ui/FolderPicker.hpp"

#include <filesystem>
#include <memory>
#include <vector>

namespace tovi {

std::unique_ptr<FolderPicker> MakeFolderPicker();

// Where a picker opens: the folder the last choice was made in, while it is still there, else the
// home folder.
std::filesystem::path FolderPickerStart();
// Remembers the folder a choice was made in, for the next picker.
void RememberFolderPicked(const std::filesystem::path& chosen);
// The request of Import and of the resources folder's choice, in the menus' language.
FolderPickerRequest ChooseFolderRequest();

// Runs without a desktop (headless) use only the program's own browser.
void AllowDesktopFolderPickers(bool allowed);

// Opens the first picker; when one cannot be shown, the next is opened with the same request.
class FallbackFolderPicker final : public FolderPicker {
public:
    explicit FallbackFolderPicker(std::vector<std::unique_ptr<FolderPicker>> pickers);

    void Open(const FolderPickerRequest& request) override;
    bool isOpen() const override;
    std::optional<FolderChoice> TakeAnswer() override;
    std::string_view kind() const override;

private:
    std::vector<std::unique_ptr<FolderPicker>> pickers_;
    size_t current_{0};
    FolderPickerRequest request_;
};

} // namespace tovi
