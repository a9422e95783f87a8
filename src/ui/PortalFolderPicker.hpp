// The desktop portal's file chooser over the session's D-Bus, asked for a folder: the picker the
// desktop itself draws, wherever a portal runs (GNOME, KDE and most others). The request and
// its answer travel on a thread of its own with its own bus connection.
#pragma once

#include "ui/FolderPicker.hpp"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tovi {

class PortalFolderPicker final : public FolderPicker {
public:
    PortalFolderPicker() = default;
    ~PortalFolderPicker() override;
    PortalFolderPicker(const PortalFolderPicker&) = delete;
    PortalFolderPicker& operator=(const PortalFolderPicker&) = delete;

    // There is a session bus to ask.
    static bool Available();
    // The path of a "file://" URI, percent-escapes decoded; nothing for another scheme or host.
    static std::optional<std::filesystem::path> PathOfUri(std::string_view uri);

    void Open(const FolderPickerRequest& request) override;
    bool isOpen() const override;
    std::optional<FolderChoice> TakeAnswer() override;
    std::string_view kind() const override { return "portal"; }
    bool failed() const override { return failed_; }

private:
    void Ask(const FolderPickerRequest& request, std::stop_token stop);
    void Answer(FolderChoice choice, bool failed);

    std::jthread worker_;
    mutable std::mutex lock_;
    std::optional<FolderChoice> answer_;
    std::atomic<bool> open_{false};
    std::atomic<bool> failed_{false};
};

} // namespace tovi
