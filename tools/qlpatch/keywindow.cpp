// The key window draws its own little keyboard: the keys of the layout, lit while held.
#include "keywindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/message.h"
#include "util/sdlerror.h"

namespace qlpatch {

namespace {

// Turns SDL keyboard events into note messages for the player and shows the held keys in a window.
// Polling passes key events to press and release, which share one table of the note each key
// started; drawing reads the same table to light the keys. An entry is set when its note on is
// posted and cleared with its note off, which keeps the two paired even if the octave changes in
// between.
const char WHITE_KEYS[] = "asdfghjkl;";
// The black key between white key i - 1 and white key i, or 0.
const char BLACK_KEYS[] = "\0we\0tyu\0op";

// "C4" for the note of the key a in `octave`.
std::string noteName(int octave) { return "C" + std::to_string(octave - 1); }

}  // namespace

KeyWindow::KeyWindow(patch::LivePlayer& player, const std::string& instance) : player_(player), instance_(instance) {
    sounding_.fill(-1);
    // A window needs a display: SDL would otherwise fall back to a text-mode driver and take over
    // the terminal. Unless SDL_VIDEODRIVER names another, the window is an X window.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    if (driver == nullptr || *driver == '\0' || std::strcmp(driver, "x11") == 0) {
        if (display == nullptr || *display == '\0')
            throw util::Error("the key window of -keys needs a display, and DISPLAY is not set");
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    const std::string where = display != nullptr && *display != '\0' ? std::string(" on display ") + display : "";
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw util::SDLError("Unable to open the key window" + where + " : " + SDL_GetError());
    }
    screen_ = SDL_SetVideoMode(WIDTH, HEIGHT, 0, SDL_SWSURFACE);
    if (screen_ == nullptr) {
        throw util::SDLError("Unable to open the key window" + where + " : " + SDL_GetError());
    }
    SDL_EnableKeyRepeat(0, 0);
    setOctave(FIRST_OCTAVE);
}

KeyWindow::~KeyWindow() {
    // Nothing may keep sounding once the window is gone.
    for (int key = 0; key < SDLK_LAST; ++key) {
        if (sounding_[key] >= 0) release(static_cast<SDLKey>(key));
    }
    // Must come after the releases, since each one redraws screen_.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool KeyWindow::poll() {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            open = false;
        } else if (event.type == SDL_KEYDOWN) {
            if (event.key.keysym.sym == SDLK_ESCAPE) open = false;
            press(event.key.keysym.sym);
        } else if (event.type == SDL_KEYUP) {
            release(event.key.keysym.sym);
        }
    }
    return open;
}

void KeyWindow::press(SDLKey key) {
    if (key < 0 || key >= SDLK_LAST || sounding_[key] >= 0) return;  // held: a repeat
    if (key == SDLK_z || key == SDLK_x) {
        setOctave(layout_.octave() + (key == SDLK_z ? -1 : 1));
        return;
    }
    const int note = key < 128 ? layout_.noteOf(static_cast<char>(key)) : -1;
    if (note < 0) return;
    sounding_[key] = note;
    player_.postKey(audio::Message::withInts(audio::Message::NOTE_ON, note, patch::LivePlayer::KEY_VELOCITY));
    draw();
}

void KeyWindow::release(SDLKey key) {
    if (key < 0 || key >= SDLK_LAST || sounding_[key] < 0) return;
    // The note the key started, whatever the octave is now.
    player_.postKey(audio::Message::withInts(audio::Message::NOTE_OFF, sounding_[key], 0));
    sounding_[key] = -1;
    draw();
}

void KeyWindow::setOctave(int octave) {
    layout_.setOctave(octave);
    const std::string caption =
        "qlpatch keys: " + instance_ + ", a = " + noteName(layout_.octave()) + " (z and x: octave down and up)";
    SDL_WM_SetCaption(caption.c_str(), nullptr);
    draw();
}

void KeyWindow::draw() {
    const int whiteCount = sizeof(WHITE_KEYS) - 1;
    const int keyWidth = WIDTH / whiteCount;
    const Uint32 lit = SDL_MapRGB(screen_->format, 255, 150, 40);
    SDL_Rect all{0, 0, WIDTH, HEIGHT};
    SDL_FillRect(screen_, &all, SDL_MapRGB(screen_->format, 40, 40, 40));
    auto held = [this](char c) { return sounding_[static_cast<unsigned char>(c)] >= 0; };
    for (int i = 0; i < whiteCount; ++i) {
        // Ten keys of 40 pixels, each drawn 38 wide, leave a gap of 2 between neighbours.
        SDL_Rect r{static_cast<Sint16>(i * keyWidth + 1), 0, static_cast<Uint16>(keyWidth - 2), HEIGHT};
        SDL_FillRect(screen_, &r, held(WHITE_KEYS[i]) ? lit : SDL_MapRGB(screen_->format, 235, 235, 230));
    }
    for (int i = 1; i < whiteCount; ++i) {
        if (BLACK_KEYS[i] == '\0') continue;
        const int width = keyWidth * 3 / 5;
        // Centred on the edge between two white keys: w, at i = 1, covers 24 pixels from x = 28.
        // Painted after the white keys so that it lies on top.
        SDL_Rect r{static_cast<Sint16>(i * keyWidth - width / 2), 0, static_cast<Uint16>(width), HEIGHT * 3 / 5};
        SDL_FillRect(screen_, &r,
                     SDL_MapRGB(screen_->format, held(BLACK_KEYS[i]) ? 190 : 20, held(BLACK_KEYS[i]) ? 90 : 20, 20));
    }
    SDL_Flip(screen_);
}

}  // namespace qlpatch
