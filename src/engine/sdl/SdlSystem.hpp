// Keeps SDL subsystems (and the font engine) initialised for as long as any holder lives: the
// window backend, the audio device and the screenshot renderer each hold what they use, in any
// order and any number.
#pragma once

#include <cstdint>

namespace tovi {

class SdlSubsystem {
public:
    // flags: SDL_INIT_VIDEO, SDL_INIT_AUDIO, ... (0 for none); fonts: the font engine too.
    // Raises SdlError when a subsystem cannot start (no display, no audio driver).
    explicit SdlSubsystem(uint32_t flags, bool fonts = false);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;

private:
    uint32_t flags_;
    bool fonts_;
};

} // namespace tovi
