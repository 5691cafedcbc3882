// Process-wide SDL state; see state.h.
#include "sdl/state.h"

#include <SDL.h>

namespace sdl {

// Starts SDL once, on the first call here, and shuts it down when the static object is destroyed.
// The constructor brings up the subsystems before it reads the desktop size and opens the
// joysticks, since both queries depend on them. Joysticks are released before SDL_Quit on each
// path.
SDL& SDL::instance() {
    static SDL sdl;
    return sdl;
}

SDL::SDL() {
    if (SDL_Init(0) != 0) {
        throw SDLError("Unable to initialize SDL");
    }
    // The destructor does not run for a constructor that throws, so the handler must undo SDL_Init
    // itself.
    try {
        initSubsystem(SDL_INIT_TIMER);
        initSubsystem(SDL_INIT_VIDEO);
        initSubsystem(SDL_INIT_JOYSTICK);
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        desktopWidth_ = info->current_w;
        desktopHeight_ = info->current_h;
        const int count = SDL_NumJoysticks();
        joysticks_.reserve(static_cast<std::size_t>(count));
        for (int index = 0; index < count; ++index) {
            joysticks_.emplace_back(index);
        }
    } catch (...) {
        joysticks_.clear();
        SDL_Quit();
        throw;
    }
    // 0xFF selects every event type.
    SDL_EventState(0xFF, SDL_ENABLE);
}

SDL::~SDL() {
    // Members are destroyed after this body, which would be too late for joysticks once SDL has
    // quit.
    joysticks_.clear();
    SDL_Quit();
}

SDLJoystick& SDL::joystick(int index) {
    if (index < 0 || index >= joystickCount()) {
        throw SDLError("No joystick " + std::to_string(index));
    }
    return joysticks_[static_cast<std::size_t>(index)];
}

void SDL::initSubsystem(std::uint32_t flags) {
    if ((SDL_WasInit(SDL_INIT_EVERYTHING) & flags) != 0) {
        return;
    }
    if (SDL_InitSubSystem(flags) != 0) {
        throw SDLError(std::string("Unable to initialize SDL subsystem. ") + SDL_GetError());
    }
}

void SDL::quitSubsystem(std::uint32_t flags) { SDL_QuitSubSystem(flags); }

std::string SDL::keyName(int key) const {
    const char* name = SDL_GetKeyName(static_cast<SDLKey>(key));
    return name != nullptr ? name : "";
}

}  // namespace sdl
