/*
 * Asks for a folder by running a dialog program and reading the path it prints. Open starts the
 * process, isOpen tells whether it still runs, and TakeAnswer turns its exit code and output into
 * a choice, then drops the process so that the answer comes once. failed_ tells a dialog that did
 * not show from a cancelled one until the next Open clears it.
 */
#include "ui/DialogFolderPicker.hpp"

#include "engine/Log.hpp"

#include <cstdlib>

namespace tovi {
namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        // A variable set to empty text counts as no display.
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

} // namespace

bool DialogFolderPicker::Available(Program program) {
    return HasDisplay() && ChildProcess::Exists(program == Program::Zenity ? "zenity" : "kdialog");
}

std::vector<std::string> DialogFolderPicker::Arguments(Program program, const FolderPickerRequest& request) {
    std::string start = request.startFolder.string();
    if (program == Program::Zenity) {
        // A trailing separator makes zenity open the folder itself rather than select it.
        if (!start.empty() && start.back() != '/') {
            start.push_back('/');
        }
        std::vector<std::string> arguments{"zenity", "--file-selection", "--directory",
                                           "--title=" + request.title};
        if (!start.empty()) {
            arguments.push_back("--filename=" + start);
        }
        return arguments;
    }
    std::vector<std::string> arguments{"kdialog", "--title", request.title, "--getexistingdirectory"};
    arguments.push_back(start.empty() ? "." : start);
    return arguments;
}

void DialogFolderPicker::Open(const FolderPickerRequest& request) {
    // Replacing process_ while a dialog runs would destroy it and so stop that dialog. A finished
    // process whose answer was not taken is replaced, and that answer is lost.
    if (isOpen()) {
        return;
    }
    failed_ = false;
    process_ = std::make_unique<ChildProcess>(Arguments(program_, request));
}

bool DialogFolderPicker::isOpen() const {
    return process_ && !process_->finished();
}

std::optional<FolderChoice> DialogFolderPicker::TakeAnswer() {
    if (!process_ || !process_->finished()) {
        return std::nullopt;
    }
    const ChildProcess::Outcome outcome = process_->outcome().value_or(ChildProcess::Outcome{});
    process_.reset();
    std::string chosen = outcome.output;
    // Only line ends are removed, so a folder name ending in a space survives: "/a/b \n" becomes
    // "/a/b ".
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) {
        chosen.pop_back();
    }
    if (outcome.exitCode == 0 && !chosen.empty()) {
        return FolderChoice(std::filesystem::path(chosen));
    }
    // Both programs exit with 1 on cancel; anything else means the dialog never showed.
    if (outcome.exitCode != 1) {
        failed_ = true;
        Log::Warning(std::string(kind()) + " could not show its folder picker (exit code " +
                     std::to_string(outcome.exitCode) + "): " + outcome.errors);
    }
    // A failure gives the same empty choice as a cancel, so callers need failed() to tell them
    // apart.
    return FolderChoice(std::nullopt);
}

} // namespace tovi
