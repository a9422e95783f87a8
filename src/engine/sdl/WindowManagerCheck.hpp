// Whether a window manager looks after the window's screen. Desktop fullscreen is a request to
// the window manager; an X display without one (a bare X server, a kiosk) never answers it, so
// the window stays as it was while SDL draws for the whole screen.
#pragma once

#include <SDL.h>

namespace tovi {

// False only on an X display whose root window names no window manager; true elsewhere.
bool HasWindowManager(SDL_Window* window);

} // namespace tovi
