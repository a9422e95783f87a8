/*
 * Starts and stops SDL subsystems and the font engine in matched pairs, and builds errors from
 * SDL's last message.
 */
#include "engine/sdl/SdlSystem.hpp"

#include "engine/sdl/SdlError.hpp"
#include "engine/sdl/SystemLibraryMessages.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

namespace tovi {

SdlError SdlError::Last(const std::string& what) {
    return SdlError(what + ": " + SDL_GetError());
}

SdlSubsystem::SdlSubsystem(uint32_t flags, bool fonts) : flags_(flags), fonts_(fonts) {
    // Comes first because the libraries may already complain while SDL starts.
    RouteSystemLibraryMessages();
    // SDL counts SDL_InitSubSystem calls per subsystem, and TTF_Init counts too, so holders nest.
    if (flags_ != 0 && SDL_InitSubSystem(flags_) != 0) {
        throw SdlError::Last("Cannot start SDL");
    }
    if (fonts_ && TTF_Init() != 0) {
        // The destructor does not run when a constructor throws, so the subsystems are given back
        // here. The error text is taken before that, as quitting could replace it.
        const SdlError error = SdlError::Last("Cannot start the font engine");
        if (flags_ != 0) {
            SDL_QuitSubSystem(flags_);
        }
        throw error;
    }
}

SdlSubsystem::~SdlSubsystem() {
    if (fonts_) {
        TTF_Quit();
    }
    if (flags_ != 0) {
        SDL_QuitSubSystem(flags_);
    }
}

} // namespace tovi
