// Joystick axes and buttons copied to float outputs once per block.
#include "audio/modules/joyinput.h"

#include <string>

#include "audio/audiodata.h"
#include "sdl/joystick.h"

namespace audio::modules {

// Creates one float output per axis and per button at construction, then copies the joystick's
// current state into them on each process() call. The number of outputs is fixed from then on, and
// process() loops over the outputs rather than asking the joystick for its counts again.
JoyInput::JoyInput(const sdl::SDLJoystick& joystick) : AudioModule("JoyInput"), joystick_(joystick) {
    for (int i = 0; i < joystick.axisCount(); ++i) {
        axisOutputs_.push_back(std::make_unique<OutputPin>(*this, "AXIS" + std::to_string(i), AudioDataType::FLOAT));
    }
    for (int j = 0; j < joystick.buttonCount(); ++j) {
        buttonOutputs_.push_back(
            std::make_unique<OutputPin>(*this, "BUTTON" + std::to_string(j), AudioDataType::FLOAT));
    }
    applyDefaults();
}

void JoyInput::process() {
    for (int i = 0; i < axisCount(); ++i) {
        static_cast<FloatData&>(*axisOutput(i).data()).value = joystick_.axis(i);
    }
    for (int j = 0; j < buttonCount(); ++j) {
        static_cast<FloatData&>(*buttonOutput(j).data()).value = joystick_.button(j) ? 1.0f : 0.0f;
    }
}

}  // namespace audio::modules
