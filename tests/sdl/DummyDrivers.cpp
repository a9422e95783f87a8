// The SDL tests never need a display or a sound card: SDL's dummy video and audio drivers are
// chosen before any test starts SDL, unless the environment names others.
#include <cstdlib>

namespace {

const bool g_dummyDrivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

} // namespace
