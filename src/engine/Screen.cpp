/*
 * Holds the screen's pixel size in two file-local variables, which start at the defaults and
 * change only through SetSize.
 */
#include "engine/Screen.hpp"

#include <stdexcept>
#include <string>

namespace tovi {
namespace {

int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;

} // namespace

int Screen::width() {
    return g_width;
}

int Screen::height() {
    return g_height;
}

void Screen::SetSize(int width, int height) {
    // Checked before either side is stored, so a rejected size leaves the old one.
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("screen size must be positive, got " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
    g_width = width;
    g_height = height;
}

} // namespace tovi
