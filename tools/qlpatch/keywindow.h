// A small window that turns the computer keyboard into a piano: the white keys of an octave and a
// third on a s d f g h j k l ;, the black keys on w e t y u o p above them (the layout of the
// engine's AzertyKeyboard), z and x an octave down and up. Each press and release becomes a note
// on (fixed velocity) or note off for the live player; the keyboard's own repeat is ignored.
#pragma once

#include <array>
#include <string>

#include <SDL.h>

#include "audio/modules/azertykeyboard.h"
#include "patch/liveplayer.h"

namespace qlpatch {

class KeyWindow {
public:
    static constexpr int WIDTH = 400;
    static constexpr int HEIGHT = 120;
    // The octave of the key a at start: a plays C4 (note 60).
    static constexpr int FIRST_OCTAVE = 5;

    // Opens the window (SDL's video subsystem); raises util::SDLError if it cannot.
    KeyWindow(patch::LivePlayer& player, const std::string& instance);
    ~KeyWindow();
    KeyWindow(const KeyWindow&) = delete;
    KeyWindow& operator=(const KeyWindow&) = delete;

    // Handles the pending events; false once the window was closed or Escape pressed.
    bool poll();

private:
    void press(SDLKey key);
    void release(SDLKey key);
    void setOctave(int octave);
    void draw();

    patch::LivePlayer& player_;
    std::string instance_;
    SDL_Surface* screen_ = nullptr;
    audio::modules::AzertyKeyboard layout_;
    std::array<int, SDLK_LAST> sounding_{};  // the note each held key plays, -1 for none
};

}  // namespace qlpatch
