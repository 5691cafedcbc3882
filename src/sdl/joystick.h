// One opened joystick with the state of its buttons and axes, updated by the application's
// event loop. Owns the SDL joystick handle: closing it is the destructor's job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// SDL's joystick handle, complete only inside SDL.
typedef struct _SDL_Joystick SDL_Joystick;

namespace sdl {

class SDLJoystick {
public:
    // Opens SDL device `index`; throws SDLError when SDL cannot open it.
    explicit SDLJoystick(int index);
    // A state with no device behind it (replayed input, tests): `axes` centred axes and
    // `buttons` released buttons; index -1.
    SDLJoystick(int axes, int buttons, std::string name);
    ~SDLJoystick();
    SDLJoystick(SDLJoystick&& other) noexcept;
    SDLJoystick& operator=(SDLJoystick&& other) noexcept;
    SDLJoystick(const SDLJoystick&) = delete;
    SDLJoystick& operator=(const SDLJoystick&) = delete;

    // SDL's signed 16-bit axis value scaled so that 32767 is exactly 1; -32768 lands slightly
    // below -1.
    static float axisValue(std::int16_t raw) { return static_cast<float>(raw / 32767.0); }

    // Out-of-range indexes read as released / centred and are ignored when set: events may
    // name buttons and axes the device did not report.
    bool button(int i) const;
    void setButton(int i, bool pressed);
    float axis(int i) const;
    void setAxis(int i, float value);
    int axisCount() const { return static_cast<int>(axes_.size()); }
    int buttonCount() const { return static_cast<int>(buttons_.size()); }
    int index() const { return index_; }
    const std::string& name() const { return name_; }

private:
    SDL_Joystick* handle_ = nullptr;
    int index_ = -1;
    std::vector<bool> buttons_;
    std::vector<float> axes_;
    std::string name_;
};

}  // namespace sdl
