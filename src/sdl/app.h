// The application base: opens the window with its OpenGL context, runs the main loop, turns SDL
// events into calls of overridable hooks and paces frames with a frame counter. A concrete
// application supplies update and draw and overrides the hooks it cares about.
#pragma once

#include "sdl/state.h"
#include "util/framecounter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// SDL's types, complete in <SDL.h> for the code that calls into SDL.
struct SDL_Surface;
union SDL_Event;

namespace sdl {

// Multisampling level: None, or 2, 4, 8, 16 samples per pixel.
enum class FSAA { None = 0, X2 = 1, X4 = 2, X8 = 3, X16 = 4 };

// Samples per pixel of a level; 0 for None.
int fsaaSamples(FSAA fsaa);

// The OpenGL version whose functions must be available.
struct GLVersion {
    int major = 2;
    int minor = 0;
};

// The window an application opens, and how it paces its frames.
struct WindowDesc {
    int width = -1;  // pixels; -1 for the desktop's
    int height = -1;
    bool fullscreen = false;
    bool resizable = false;
    std::string caption{};
    std::string iconFile{};  // a BMP, or empty for none
    FSAA fsaa = FSAA::None;
    int fps = 0;  // > 0 paces frames at that fixed rate; 0 follows real time
    GLVersion glVersion{};
};

class SDLApp {
public:
    // Opens the window with its OpenGL context. Throws SDLError when the window or the OpenGL
    // context cannot be had.
    explicit SDLApp(const WindowDesc& window);
    virtual ~SDLApp();
    SDLApp(const SDLApp&) = delete;
    SDLApp& operator=(const SDLApp&) = delete;

    // The main loop: frames back to back until finished. An application with another way of
    // running (the demo's capture) overrides it and calls this one for the real-time loop.
    virtual void run();
    // One pass of the loop: events, then (unless they finished the run) tick, update, draw.
    void frame(bool processEvents);
    // Drains SDL's event queue into the hooks.
    void processEvents();
    // Shows what was drawn into the window's back buffer: the one place the program swaps.
    static void swapWindow();

    bool finished() const { return finished_; }
    bool fullscreen() const { return fullscreen_; }
    // The window size; follows resize events.
    int width() const { return width_; }
    int height() const { return height_; }
    // The last mouse position seen.
    std::pair<int, int> mousePosition() const { return {mouseX_, mouseY_}; }
    double fps() const { return frameCounter_->fps(); }
    SDL& sdl() { return sdl_; }
    SDL_Surface* screen() const { return screen_; }
    const util::FrameCounter& frameCounter() const { return *frameCounter_; }

protected:
    // Ends the run after the current frame has been drawn.
    void finish() { finished_ = true; }

    // time: seconds since the application was built; dt: seconds of the last frame.
    virtual void draw(double time) = 0;
    virtual void update(double time, float dt) = 0;
    virtual void onKeyUp(int key, int mod, std::uint16_t unicode);
    virtual void onKeyDown(int key, int mod, std::uint16_t unicode);
    // dx, dy: difference to the previous position seen, not SDL's relative motion.
    virtual void onMouseMove(int x, int y, int dx, int dy);
    virtual void onMouseDown(std::uint8_t button);
    virtual void onMouseUp(std::uint8_t button);
    // The window is not re-created; width() and height() already hold the new size.
    virtual void onResize(int width, int height);
    // Called when the frame counter publishes a new rate.
    virtual void onFPS(float fps);

private:
    void dispatch(const SDL_Event& event);

    SDL& sdl_;
    bool fullscreen_;
    bool finished_ = false;
    int width_;
    int height_;
    SDL_Surface* screen_ = nullptr;
    std::unique_ptr<util::FrameCounter> frameCounter_;
    int mouseX_ = 0;
    int mouseY_ = 0;
    int previousMouseX_ = 0;
    int previousMouseY_ = 0;
};

}  // namespace sdl
