/*
 * Builds the list of folder pickers to try and runs them as one. MakeFolderPicker orders them by
 * preference, and FallbackFolderPicker forwards to the one at current_. The step to the next
 * picker happens inside TakeAnswer, so the caller has to keep polling it. A chosen folder's parent
 * goes into the settings, where FolderPickerStart finds it for the next request.
 */
#include "ui/FolderPickers.hpp"

#include "engine/Log.hpp"
#include "ui/DialogFolderPicker.hpp"
#include "ui/FolderBrowserPanel.hpp"
#include "ui/PortalFolderPicker.hpp"
#include "util/LanguageDictionary.hpp"
#include "util/SettingTable.hpp"

#include <cstdlib>
#include <system_error>

namespace tovi {
namespace {

// Read only while a picker is being made; changing it does not affect pickers that already exist.
bool g_desktopAllowed = true;

} // namespace

std::filesystem::path FolderPickerStart() {
    std::error_code error;
    // A folder that is no longer there reads as none.
    const std::filesystem::path last = ReadSetting(&SettingsSnapshot::lastPickedFolder);
    if (!last.empty() && std::filesystem::is_directory(last, error)) {
        return last;
    }
    // HOME may be unset, empty or point to no folder; the working directory is used in each of
    // these cases.
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0' && std::filesystem::is_directory(home, error)) {
        return home;
    }
    return std::filesystem::current_path(error);
}

// Stores the parent, so that after choosing /music/pack the next picker opens in /music, with pack
// among its siblings. A bare relative name has no parent and leaves the setting unchanged.
void RememberFolderPicked(const std::filesystem::path& chosen) {
    const std::filesystem::path folder = chosen.lexically_normal().parent_path();
    if (folder.empty()) {
        return;
    }
    try {
        WriteSetting(&SettingsSnapshot::lastPickedFolder, folder.string());
    } catch (const Error& e) {
        // Only where the next picker opens is lost.
        Log::Warning("The folder picked from is not remembered: " + std::string(e.what()));
    }
}

FolderPickerRequest ChooseFolderRequest() {
    return {Tr("BROWSER_TITLE"), Tr("BROWSER_SELECT"), FolderPickerStart()};
}

void AllowDesktopFolderPickers(bool allowed) {
    g_desktopAllowed = allowed;
}

// The order of insertion is the order of the attempts. A setting that names an unavailable or
// unknown kind leaves just the browser in the list.
std::unique_ptr<FolderPicker> MakeFolderPicker() {
    const std::string wanted = ReadSetting(&SettingsSnapshot::folderPicker);
    std::vector<std::unique_ptr<FolderPicker>> pickers;
    if (g_desktopAllowed) {
        using Program = DialogFolderPicker::Program;
        if ((wanted == "auto" || wanted == "portal") && PortalFolderPicker::Available()) {
            pickers.push_back(std::make_unique<PortalFolderPicker>());
        }
        if ((wanted == "auto" || wanted == "zenity") && DialogFolderPicker::Available(Program::Zenity)) {
            pickers.push_back(std::make_unique<DialogFolderPicker>(Program::Zenity));
        }
        if ((wanted == "auto" || wanted == "kdialog") && DialogFolderPicker::Available(Program::Kdialog)) {
            pickers.push_back(std::make_unique<DialogFolderPicker>(Program::Kdialog));
        }
    }
    // The program's own browser always works, so it is always the last resort.
    pickers.push_back(std::make_unique<BrowserFolderPicker>());
    return std::make_unique<FallbackFolderPicker>(std::move(pickers));
}

FallbackFolderPicker::FallbackFolderPicker(std::vector<std::unique_ptr<FolderPicker>> pickers)
    : pickers_(std::move(pickers)) {}

void FallbackFolderPicker::Open(const FolderPickerRequest& request) {
    if (isOpen() || pickers_.empty()) {
        return;
    }
    // The request is kept because a later picker may have to be opened with it. Each opening
    // starts from the first picker again, even if that one failed before.
    request_ = request;
    current_ = 0;
    pickers_[current_]->Open(request_);
}

bool FallbackFolderPicker::isOpen() const {
    return current_ < pickers_.size() && pickers_[current_]->isOpen();
}

std::optional<FolderChoice> FallbackFolderPicker::TakeAnswer() {
    if (current_ >= pickers_.size()) {
        return std::nullopt;
    }
    std::optional<FolderChoice> answer = pickers_[current_]->TakeAnswer();
    // A failed picker must still deliver an answer to be noticed here. With portal and browser in
    // the list, the portal's failure moves current_ from 0 to 1, opens the browser and reports no
    // answer yet. The last picker's answer is passed on even if it failed.
    if (answer && pickers_[current_]->failed() && current_ + 1 < pickers_.size()) {
        ++current_;
        Log::Info("Trying the " + std::string(pickers_[current_]->kind()) + " folder picker instead");
        pickers_[current_]->Open(request_);
        return std::nullopt;
    }
    // The outer optional says that the player answered, the inner one that a folder was chosen; a
    // cancel is not remembered.
    if (answer && *answer) {
        RememberFolderPicked(**answer);
    }
    return answer;
}

std::string_view FallbackFolderPicker::kind() const {
    return current_ < pickers_.size() ? pickers_[current_]->kind() : std::string_view("none");
}

} // namespace tovi
