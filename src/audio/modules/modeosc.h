// A sum of up to four sine partials ("modes") at ratios of one fundamental, for bells, bars and
// other inharmonic tones. Mode k sounds when its ratio pin Fk is connected, with amplitude Gk.
#pragma once

#include <array>

#include "audio/modules/oscillator.h"

namespace audio::modules {

class ModeOsc final : public Oscillator {
public:
    static constexpr int MODES = 4;

    ModeOsc();

    void process() override;
    std::string label() const override { return "Modeosc"; }

    // Mode k's frequency is FREQ × Fk; unconnected, the mode is off and its phase holds. A mode
    // at 21609 Hz or above is silent for the block (its phase still moves).
    InputPin f0{*this, "F0", AudioDataType::FLOAT | AudioDataType::VOID, "x FREQ", "any; unconnected, mode 0 is off"};
    // Mode k's amplitude; 1 unconnected.
    InputPin g0{*this, "G0", AudioDataType::FLOAT | AudioDataType::VOID, "", "any; 1 unconnected"};
    InputPin f1{*this, "F1", AudioDataType::FLOAT | AudioDataType::VOID, "x FREQ", "any; unconnected, mode 1 is off"};
    InputPin g1{*this, "G1", AudioDataType::FLOAT | AudioDataType::VOID, "", "any; 1 unconnected"};
    InputPin f2{*this, "F2", AudioDataType::FLOAT | AudioDataType::VOID, "x FREQ", "any; unconnected, mode 2 is off"};
    InputPin g2{*this, "G2", AudioDataType::FLOAT | AudioDataType::VOID, "", "any; 1 unconnected"};
    InputPin f3{*this, "F3", AudioDataType::FLOAT | AudioDataType::VOID, "x FREQ", "any; unconnected, mode 3 is off"};
    InputPin g3{*this, "G3", AudioDataType::FLOAT | AudioDataType::VOID, "", "any; 1 unconnected"};

    double phase(int mode) const { return phases_[static_cast<std::size_t>(mode)]; }

private:
    std::array<double, MODES> phases_{};
};

}  // namespace audio::modules
