// Which keys are held down, kept up to date by the application's event loop for any reader
// that prefers polling key state to reacting to key events.
#pragma once

#include <array>

namespace sdl {

class SDLKeyboard {
public:
    // One entry per SDL 1.2 key symbol (SDLK_LAST).
    static constexpr int KEY_COUNT = 323;

    // Symbols outside the table are never down and pressing them changes nothing.
    bool isDown(int key) const;
    void press(int key);
    void release(int key);

private:
    std::array<bool, KEY_COUNT> down_{};
};

}  // namespace sdl
