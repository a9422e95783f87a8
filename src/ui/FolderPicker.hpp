// Choosing a folder: the desktop's own folder picker where there is one (the desktop portal over
// D-Bus, or zenity or kdialog), otherwise the program's own folder browser. The answer arrives on
// a later frame, so the window keeps drawing while the player chooses.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tovi {

struct FolderPickerRequest {
    std::string title{"Load"};
    std::string confirmLabel{"Select"};
    std::filesystem::path startFolder;
};

// What the player chose: a folder, or nothing when they cancelled.
using FolderChoice = std::optional<std::filesystem::path>;

class FolderPicker {
public:
    virtual ~FolderPicker() = default;

    // Opens the picker; a picker already open stays as it is.
    virtual void Open(const FolderPickerRequest& request) = 0;
    virtual bool isOpen() const = 0;
    // The answer once the player has given it, exactly once; nothing while still open.
    virtual std::optional<FolderChoice> TakeAnswer() = 0;
    // The kind in use, for the log: "portal", "zenity", "kdialog" or "browser".
    virtual std::string_view kind() const = 0;
    // The picker could not be shown at all (as opposed to the player cancelling it); the next
    // kind should be tried.
    virtual bool failed() const { return false; }
};

} // namespace tovi
