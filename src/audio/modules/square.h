// A pulse oscillator with variable width. PWM d in [-1, 1] sets the share of the period spent
// high, (1 + d) / 2; the levels 1 - d and -(1 + d) keep the average at zero for every width.
#pragma once

#include "audio/modules/oscillator.h"

namespace audio::modules {

class Square final : public Oscillator {
public:
    Square();

    void process() override;
    std::string label() const override { return "Sqr"; }

    // Pulse width, per block: values outside [-1, 1] act as -1 or 1 (a constant -2 or 0
    // level); a NaN as 0. Required: unconnected, the oscillator is silent.
    InputPin pwm{*this, "PWM", bits(AudioDataType::FLOAT), "",
                 "-1 to 1 (clamped; NaN reads 0): high for (1 + PWM) / 2 of the period; required"};

    // In [0, 1): the position within the period.
    float phase() const { return phase_; }

private:
    float phase_ = 0.0f;
};

}  // namespace audio::modules
