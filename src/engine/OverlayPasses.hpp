// Immediate-mode overlays drawn over everything: components register a pass that issues ImGui
// calls, and a renderer runs every registered pass once per drawn frame and paints the result.
// The ImGui context lives while a pass is registered; without one, nothing is built.
#pragma once

#include <functional>

struct ImDrawData;

namespace tovi {

class OverlayPasses {
public:
    using Pass = std::function<void()>;

    // Returns an id for Remove.
    static int Add(Pass pass);
    static void Remove(int id);
    static bool Any();

    // One overlay frame at width x height pixels: the pointer (pixels, origin bottom left, as the
    // engine's input has it) goes to ImGui, every pass runs, and the draw data comes back, ready
    // until the next Build. Nothing when no pass is registered.
    static const ImDrawData* Build(int width, int height);
};

// Registers a pass for the lifetime of the object.
class OverlayPass {
public:
    explicit OverlayPass(OverlayPasses::Pass pass) : id_(OverlayPasses::Add(std::move(pass))) {}
    ~OverlayPass() { OverlayPasses::Remove(id_); }
    OverlayPass(const OverlayPass&) = delete;
    OverlayPass& operator=(const OverlayPass&) = delete;

private:
    int id_;
};

} // namespace tovi
