// A joystick's state as control values: one float output per axis ("AXIS0", "AXIS1", ...), then
// one per button ("BUTTON0", ...), which is 1 while the button is down and 0 otherwise. The
// joystick is read, not owned: it must outlive the module, and its state is whatever the
// application's event loop last stored in it.
#pragma once

#include <memory>
#include <vector>

#include "audio/audiomodule.h"
#include "audio/outputpin.h"

namespace sdl {
class SDLJoystick;
}

namespace audio::modules {

class JoyInput final : public AudioModule {
public:
    explicit JoyInput(const sdl::SDLJoystick& joystick);

    void process() override;

    int axisCount() const { return static_cast<int>(axisOutputs_.size()); }
    int buttonCount() const { return static_cast<int>(buttonOutputs_.size()); }
    OutputPin& axisOutput(int i) const { return *axisOutputs_[static_cast<std::size_t>(i)]; }
    OutputPin& buttonOutput(int i) const { return *buttonOutputs_[static_cast<std::size_t>(i)]; }

private:
    const sdl::SDLJoystick& joystick_;
    std::vector<std::unique_ptr<OutputPin>> axisOutputs_;
    std::vector<std::unique_ptr<OutputPin>> buttonOutputs_;
};

}  // namespace audio::modules
