// The folder picker of a desktop's own dialog program: zenity (GNOME and most others) or kdialog
// (KDE), run as a child process with the request as its arguments.
#pragma once

#include "ui/ChildProcess.hpp"
#include "ui/FolderPicker.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tovi {

class DialogFolderPicker final : public FolderPicker {
public:
    enum class Program { Zenity, Kdialog };

    explicit DialogFolderPicker(Program program) : program_(program) {}

    // The program is installed and there is a display for it to open a window on.
    static bool Available(Program program);
    // The program's arguments for a request.
    static std::vector<std::string> Arguments(Program program, const FolderPickerRequest& request);

    void Open(const FolderPickerRequest& request) override;
    bool isOpen() const override;
    std::optional<FolderChoice> TakeAnswer() override;
    std::string_view kind() const override { return program_ == Program::Zenity ? "zenity" : "kdialog"; }
    bool failed() const override { return failed_; }

private:
    Program program_;
    std::unique_ptr<ChildProcess> process_;
    bool failed_{false};
};

} // namespace tovi
