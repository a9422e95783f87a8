// The one ImGui context of the program, made with the first pass and ended with the last.
#include "engine/OverlayPasses.hpp"

#include "engine/Input.hpp"
#include "engine/Time.hpp"

#include <imgui.h>
#include <utility>
#include <vector>

namespace tovi {
namespace {

struct OverlayState {
    // Kept in order of registration, which is the order in which Build runs them.
    std::vector<std::pair<int, OverlayPasses::Pass>> passes;
    // Ids count upwards and are not handed out again, so removing an id a second time finds
    // nothing.
    int nextId{1};
    ImGuiContext* context{nullptr};
};

OverlayState& State() {
    static OverlayState state;
    return state;
}

void MakeContext(OverlayState& state) {
    state.context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the overlay is kept between runs.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Called for its effect: it builds the font atlas that NewFrame relies on. The pixel pointer
    // and the sizes are dropped here.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

} // namespace

int OverlayPasses::Add(Pass pass) {
    OverlayState& state = State();
    if (state.context == nullptr) {
        MakeContext(state);
    }
    const int id = state.nextId++;
    state.passes.emplace_back(id, std::move(pass));
    return id;
}

// An unknown id removes nothing. When the last pass goes, the context goes with it, and so does
// the draw data of the last Build.
void OverlayPasses::Remove(int id) {
    OverlayState& state = State();
    std::erase_if(state.passes, [id](const auto& entry) { return entry.first == id; });
    if (state.passes.empty() && state.context != nullptr) {
        ImGui::DestroyContext(state.context);
        state.context = nullptr;
    }
}

bool OverlayPasses::Any() {
    return !State().passes.empty();
}

const ImDrawData* OverlayPasses::Build(int width, int height) {
    OverlayState& state = State();
    if (state.passes.empty()) {
        return nullptr;
    }
    ImGui::SetCurrentContext(state.context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    const float delta = Time::unscaledDeltaTime();
    // ImGui wants a time step above zero, so a frame without elapsed time counts as 1/60 s.
    io.DeltaTime = delta > 0 ? delta : 1.0f / 60.0f;
    const Vector2 pointer = Input::pointerPosition();
    // ImGui measures y from the top: at height 600, a pointer at y 100 becomes 500.
    io.MousePos = ImVec2(pointer.x, static_cast<float>(height) - pointer.y);
    io.MouseDown[0] = Input::GetPointer();

    ImGui::NewFrame();
    // Passes belong to components, whose destruction waits for the end of the frame.
    for (const auto& [id, pass] : state.passes) {
        // A pass must not add or remove passes, since that would change the vector under this
        // loop.
        pass();
    }
    ImGui::Render();
    return ImGui::GetDrawData();
}

} // namespace tovi
