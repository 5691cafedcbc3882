// A windowed application that records every hook call, for checking what the main loop and
// the event dispatch hand to an application.
#pragma once

#include "sdl/app.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace support {

struct KeyCall {
    int key;
    int mod;
    std::uint16_t unicode;
};

struct MoveCall {
    int x, y, dx, dy;
};

class RecordingApp : public sdl::SDLApp {
public:
    explicit RecordingApp(int width = 320, int height = 200, sdl::FSAA fsaa = sdl::FSAA::None, int fps = 0,
                          sdl::GLVersion version = {2, 0})
        : SDLApp({.width = width,
                  .height = height,
                  .resizable = true,
                  .caption = "test",
                  .fsaa = fsaa,
                  .fps = fps,
                  .glVersion = version}) {}

    // Runs inside update, before the frame is drawn; may call endRun().
    std::function<void(RecordingApp&)> onUpdate;
    void endRun() { finish(); }

    std::vector<double> updateTimes;
    std::vector<float> updateDts;
    std::vector<double> drawTimes;
    std::vector<KeyCall> keysDown, keysUp;
    std::vector<MoveCall> moves;
    std::vector<int> buttonsDown, buttonsUp;
    std::vector<std::pair<int, int>> resizes;
    std::vector<float> fpsCalls;

protected:
    void update(double time, float dt) override {
        updateTimes.push_back(time);
        updateDts.push_back(dt);
        if (onUpdate) {
            onUpdate(*this);
        }
    }
    void draw(double time) override {
        drawTimes.push_back(time);
        SDL_GL_SwapBuffers();
    }
    void onKeyDown(int key, int mod, std::uint16_t unicode) override { keysDown.push_back({key, mod, unicode}); }
    void onKeyUp(int key, int mod, std::uint16_t unicode) override { keysUp.push_back({key, mod, unicode}); }
    void onMouseMove(int x, int y, int dx, int dy) override { moves.push_back({x, y, dx, dy}); }
    void onMouseDown(std::uint8_t button) override { buttonsDown.push_back(button); }
    void onMouseUp(std::uint8_t button) override { buttonsUp.push_back(button); }
    void onResize(int width, int height) override { resizes.emplace_back(width, height); }
    void onFPS(float fps) override { fpsCalls.push_back(fps); }
};

// Pushes an event into SDL's real queue.
inline void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError(); }

// Forgets whatever the X server delivered so far (expose, focus, pointer), so that a test sees
// the events it pushes first.
inline void drain(RecordingApp& app) {
    app.processEvents();
    app.keysDown.clear();
    app.keysUp.clear();
    app.moves.clear();
    app.buttonsDown.clear();
    app.buttonsUp.clear();
    app.resizes.clear();
}

}  // namespace support
