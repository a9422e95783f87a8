// Makes Screen's size a picture's while drawing it, and puts the old size back however the
// drawing ends: layouts read Screen's size.
#pragma once

#include "engine/Screen.hpp"

namespace tovi {

class ScreenSizeScope {
public:
    ScreenSizeScope(int width, int height) : width_(Screen::width()), height_(Screen::height()) {
        Screen::SetSize(width, height);
    }
    ~ScreenSizeScope() { Screen::SetSize(width_, height_); }
    ScreenSizeScope(const ScreenSizeScope&) = delete;
    ScreenSizeScope& operator=(const ScreenSizeScope&) = delete;

private:
    int width_;
    int height_;
};

} // namespace tovi
