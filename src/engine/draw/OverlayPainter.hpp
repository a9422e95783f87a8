// Appends ImGui's draw data to a frame's draw list: its font atlas as a texture of the device,
// each command as a batch clipped to its rectangle.
#pragma once

#include "engine/draw/DrawList.hpp"

struct ImDrawData;

namespace tovi {

class RenderDevice;

class OverlayPainter {
public:
    explicit OverlayPainter(RenderDevice& device) : device_(device) {}
    ~OverlayPainter();
    OverlayPainter(const OverlayPainter&) = delete;
    OverlayPainter& operator=(const OverlayPainter&) = delete;

    // Raises std::runtime_error when the font texture cannot be made.
    void Paint(const ImDrawData& data, DrawList& list);

private:
    TextureId FontTexture();

    RenderDevice& device_;
    TextureId font_{0};
};

} // namespace tovi
