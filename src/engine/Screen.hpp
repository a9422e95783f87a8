// The size of the screen (or window) in pixels: the one place every screen-shape factor reads.
// The active backend sets it; headless runs keep the default 1920 x 1080.
#pragma once

namespace tovi {

class Screen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    static int width();
    static int height();

    // Both sides must be positive; anything else raises std::invalid_argument.
    static void SetSize(int width, int height);
};

} // namespace tovi
