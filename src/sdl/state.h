// The process-wide SDL state: SDL's initialisation with the timer, video and joystick
// subsystems, the keyboard table and the joysticks present at start. It is created on first use
// and lives until the process ends, when SDL is shut down.
#pragma once

#include "sdl/joystick.h"
#include "sdl/keyboard.h"
#include "util/sdlerror.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sdl {

using SDLError = util::SDLError;

class SDL {
public:
    // The shared object, initialising SDL on the first call.
    static SDL& instance();

    ~SDL();
    SDL(const SDL&) = delete;
    SDL& operator=(const SDL&) = delete;

    SDLKeyboard& keyboard() { return keyboard_; }
    // Index = SDL device index; throws SDLError for a joystick that is not present.
    SDLJoystick& joystick(int index);
    int joystickCount() const { return static_cast<int>(joysticks_.size()); }

    // Initialises the subsystems in `flags` (SDL_INIT_*) unless one of them already runs.
    void initSubsystem(std::uint32_t flags);
    void quitSubsystem(std::uint32_t flags);
    std::string keyName(int key) const;

    // The desktop size as SDL reported it before any video mode was set; SDL itself reports
    // the current mode once a window exists.
    int desktopWidth() const { return desktopWidth_; }
    int desktopHeight() const { return desktopHeight_; }

private:
    SDL();

    SDLKeyboard keyboard_;
    std::vector<SDLJoystick> joysticks_;
    int desktopWidth_ = 0;
    int desktopHeight_ = 0;
};

}  // namespace sdl
