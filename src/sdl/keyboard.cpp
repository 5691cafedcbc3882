// Key state table; see keyboard.h.
#include "sdl/keyboard.h"

namespace sdl {

namespace {

// Range-checks each key symbol before the table is touched: with 323 entries, 0 to 322 pass, while
// -1 and 323 are refused.
bool inTable(int key) { return key >= 0 && key < SDLKeyboard::KEY_COUNT; }

}  // namespace

bool SDLKeyboard::isDown(int key) const { return inTable(key) && down_[key]; }

void SDLKeyboard::press(int key) {
    if (inTable(key)) {
        down_[key] = true;
    }
}

void SDLKeyboard::release(int key) {
    if (inTable(key)) {
        down_[key] = false;
    }
}

}  // namespace sdl
