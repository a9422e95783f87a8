// The narrow door between the engine and a platform: a backend supplies each frame's clock
// reading, input and notices, and draws the scene. The headless backend (virtual clock, injected
// touches, no pixels) and the desktop backend implement it; gameplay never sees either.
#pragma once

#include "engine/Application.hpp"
#include "engine/Input.hpp"

#include <vector>

namespace tovi {

class Engine;

class Backend {
public:
    virtual ~Backend() = default;

    // First step of a frame. Fills this frame's input (cleared by the caller), appends the
    // notices that arrived since the last frame, and returns the real time since start.
    virtual double BeginFrame(InputFrame& input, std::vector<AppNotice>& notices) = 0;

    // Draws the scene; the engine calls it after physics and before destruction.
    virtual void Render(Engine& engine) { (void)engine; }

    // Last step of a frame: present, and wait for the next frame where the backend paces itself.
    virtual void EndFrame() {}

    // The clock is the wall clock, so a frame that waits for slow work (a video frame still
    // decoding) shows it late; on a virtual clock, waiting keeps every run the same.
    virtual bool realTime() const { return false; }
};

} // namespace tovi
