/*
 * Captures log lines and draws them in an ImGui window with the frame rate and four buttons. Start
 * decides whether the overlay lives at all: if so, it subscribes to the log, which feeds log_, and
 * registers a pass that runs OnGUI. OnGUI measures the window from the text in log_, then draws it
 * and runs a button's action in the same pass. Both registrations call back into this object, so
 * OnDestroy ends them.
 */
#include "effects/MyDebugger.hpp"

#include "engine/DataFolder.hpp"
#include "engine/Error.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/Time.hpp"

#include <algorithm>
#include <ctime>
#include <imgui.h>

namespace tovi {

void MyDebugger::Start() {
    // Set before the check so that the quiet level stays in force after a disabled overlay has
    // destroyed itself; an enabled one lowers it to Debug just below.
    Log::SetLowestLevel(quietLowestLevel);
    if (!isEnabled) {
        Destroy(object());
        return;
    }
    Log::SetLowestLevel(LogLevel::Debug);
    // The callback runs on whichever thread logs, so dateTimeText must not be changed from here
    // on.
    subscription_ = std::make_unique<LogSubscription>(
        [this](LogLevel level, std::string_view text) { log_.Add(dateTimeText(), level, text); });
    pass_ = std::make_unique<OverlayPass>([this] { OnGUI(); });
    object().MarkPersistent();
}

void MyDebugger::OnDestroy() {
    subscription_.reset();
    pass_.reset();
}

void MyDebugger::ExportLog() {
    try {
        log_.Export(DataFolder::Path() / "log.txt");
    } catch (const Error& e) {
        // Shown on the overlay with the other errors, and on the console.
        Log::Error(e.what());
    }
}

void MyDebugger::ClearLog() {
    log_.Clear();
}

bool MyDebugger::InGamePlay() {
    return SceneManager::GetActiveScene().name() == "GamePlay";
}

void MyDebugger::Restart() {
    if (InGamePlay() && restartLevel) {
        restartLevel();
    }
}

void MyDebugger::ShowLineNum() {
    if (InGamePlay() && flipLineNumbers) {
        flipLineNumbers();
    }
}

// The window's size from its contents, worked out before it is drawn: a window that sizes
// itself is hidden on its first frame, and a headless picture is often that frame.
ImVec2 MyDebugger::WindowSize(std::string_view shown) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 text = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
    // The frame rate is measured by a fixed sample, so the width does not change with its digits.
    float width =
        std::max({kButtonWidth, ImGui::CalcTextSize("FPS: 000.0").x, ImGui::CalcTextSize("For GamePlay").x,
                  ImGui::CalcTextSize("Debug Build").x, text.x});
    width += 2 * style.WindowPadding.x;
    // The 3 labels and 4 buttons counted here are those OnGUI draws; adding one there means
    // changing the count here.
    const float labels = 3 * (ImGui::GetTextLineHeight() + style.ItemSpacing.y);
    const float buttons = 4 * (kButtonHeight + style.ItemSpacing.y);
    const float height = 2 * style.WindowPadding.y + labels + buttons + text.y;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    return ImVec2(std::min(width, display.x), std::min(height, display.y));
}

void MyDebugger::OnGUI() {
    const double frameTime = smooth_.Sample(Time::realtimeSinceStartup(), Time::unscaledDeltaTime());
    const ImVec2 button(kButtonWidth, kButtonHeight);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    // The size has to be set before Begin to apply to this frame, and is worked out on each pass
    // as the text changes.
    log_.ReadShown([](std::string_view shown) { ImGui::SetNextWindowSize(WindowSize(shown)); });
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing;
    if (ImGui::Begin("MyDebugger", nullptr, kFlags)) {
        ImGui::TextUnformatted("Debug Build");
        // A mean of 0.016 s shows as 62.5; a frame time of zero shows as 00.0 instead of dividing
        // by it.
        ImGui::Text("FPS: %04.1f", frameTime > 0 ? 1.0 / frameTime : 0.0);
        if (ImGui::Button("Export log", button)) {
            ExportLog();
        }
        if (ImGui::Button("Clear Log", button)) {
            ClearLog();
        }
        ImGui::TextUnformatted("For GamePlay");
        if (ImGui::Button("Restart", button)) {
            Restart();
        }
        if (ImGui::Button("ShowLineNum", button)) {
            ShowLineNum();
        }
        log_.ReadShown([](std::string_view shown) {
            ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
        });
    }
    // ImGui needs End for every Begin, even one that returned false, so it stays outside the
    // block.
    ImGui::End();
}

} // namespace tovi
