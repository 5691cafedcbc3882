// Joystick handle and state; see joystick.h.
#include "sdl/joystick.h"

#include <SDL.h>

#include "sdl/state.h"

#include <algorithm>
#include <string>
#include <utility>

namespace sdl {

// Holds the button and axis state of a joystick, with or without an SDL device behind it. The
// device constructor sizes both arrays from what SDL reports, and the setters and getters check
// indexes against those sizes, which setting never changes. Moving hands over the handle and nulls
// the source's, so a single object closes it.
SDLJoystick::SDLJoystick(int index) : handle_(SDL_JoystickOpen(index)), index_(index) {
    if (handle_ == nullptr) {
        throw SDLError("Unable to open joystick " + std::to_string(index));
    }
    buttons_.assign(static_cast<std::size_t>(SDL_JoystickNumButtons(handle_)), false);
    axes_.assign(static_cast<std::size_t>(SDL_JoystickNumAxes(handle_)), 0.0f);
    const char* deviceName = SDL_JoystickName(index);
    name_ = deviceName != nullptr ? deviceName : "";
}

// Negative counts become 0, since converting them to size_t would ask for a huge array. handle_
// stays null, so the destructor closes nothing.
SDLJoystick::SDLJoystick(int axes, int buttons, std::string name)
    : buttons_(static_cast<std::size_t>(std::max(buttons, 0)), false),
      axes_(static_cast<std::size_t>(std::max(axes, 0)), 0.0f),
      name_(std::move(name)) {}

SDLJoystick::~SDLJoystick() {
    // SDL_Quit closes every joystick itself; closing again afterwards would touch freed state.
    if (handle_ != nullptr && SDL_JoystickOpened(index_)) {
        SDL_JoystickClose(handle_);
    }
}

SDLJoystick::SDLJoystick(SDLJoystick&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      index_(other.index_),
      buttons_(std::move(other.buttons_)),
      axes_(std::move(other.axes_)),
      name_(std::move(other.name_)) {}

SDLJoystick& SDLJoystick::operator=(SDLJoystick&& other) noexcept {
    if (this != &other) {
        // Takes over the current handle and closes it when this block ends. Without the
        // self-assignment test, this step would empty the object being assigned from.
        SDLJoystick old(std::move(*this));
        handle_ = std::exchange(other.handle_, nullptr);
        index_ = other.index_;
        buttons_ = std::move(other.buttons_);
        axes_ = std::move(other.axes_);
        name_ = std::move(other.name_);
    }
    return *this;
}

// The range test must come first, because operator[] on the vector checks nothing.
bool SDLJoystick::button(int i) const { return i >= 0 && i < buttonCount() && buttons_[static_cast<std::size_t>(i)]; }

void SDLJoystick::setButton(int i, bool pressed) {
    if (i >= 0 && i < buttonCount()) {
        buttons_[static_cast<std::size_t>(i)] = pressed;
    }
}

float SDLJoystick::axis(int i) const { return i >= 0 && i < axisCount() ? axes_[static_cast<std::size_t>(i)] : 0.0f; }

void SDLJoystick::setAxis(int i, float value) {
    if (i >= 0 && i < axisCount()) {
        axes_[static_cast<std::size_t>(i)] = value;
    }
}

}  // namespace sdl
