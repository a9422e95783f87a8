// The debug overlay: in the top-left corner the frame rate, the captured errors and a few
// buttons, and the whole log written to "<data>/log.txt" on request. One lives for the whole run
// where it is enabled; elsewhere it removes itself on its first frame and the log's information
// lines are dropped from then on. Warnings and errors are never dropped: they still reach the
// console.
#pragma once

#include "effects/CapturedLog.hpp"
#include "effects/SmoothDeltaTime.hpp"
#include "engine/Log.hpp"
#include "engine/OverlayPasses.hpp"
#include "framework/Singleton.hpp"

#include <ctime>
#include <functional>
#include <imgui.h>
#include <memory>
#include <string>

namespace tovi {

class MyDebugger final : public SceneSingleton<MyDebugger> {
public:
#ifdef NDEBUG
    static constexpr bool kDebugBuild = false;
#else
    static constexpr bool kDebugBuild = true;
#endif
    // Debug builds, or --debug-overlay.
    static inline bool isEnabled{kDebugBuild};
    // What stays of the log where the overlay is not enabled (--verbose keeps every line).
    static inline LogLevel quietLowestLevel{LogLevel::Warning};

    static constexpr float kButtonWidth = 100;
    static constexpr float kButtonHeight = 25;

    // What the play-scene buttons do, handed in by the scene's builder.
    std::function<void()> restartLevel;
    std::function<void()> flipLineNumbers;
    // The date and time an entry is stamped with; set before the first frame (it is read on
    // whichever thread logs).
    std::function<std::string()> dateTimeText{[] { return LocalDateTimeText(std::time(nullptr)); }};

    void Start() override;
    void OnDestroy() override;

    // The buttons.
    void ExportLog();
    void ClearLog();
    void Restart();
    void ShowLineNum();

    const CapturedLog& log() const {
        return log_;
    }

private:
    void OnGUI();
    static ImVec2 WindowSize(std::string_view shown);
    static bool InGamePlay();

    CapturedLog log_;
    SmoothDeltaTime smooth_;
    std::unique_ptr<LogSubscription> subscription_;
    std::unique_ptr<OverlayPass> pass_;
};

} // namespace tovi
