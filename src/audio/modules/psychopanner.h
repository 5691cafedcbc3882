// Places a mono signal between the ears by the cues a listener uses: the far ear hears it later
// (interaural time difference, larger for the low band, which bends around the head) and softer
// (level difference, at most about 30 dB). The signal is split at 1500 Hz; each band goes through
// its own pair of fractional delays, and the gains follow a constant-power law with a floor.
#pragma once

#include <array>

#include "audio/audiomodule.h"
#include "audio/butterworth.h"
#include "audio/delayline.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class PsychoPanner final : public AudioModule {
public:
    PsychoPanner();

    void process() override;
    std::string label() const override { return "Psypan"; }

    InputPin in{*this, "IN", bits(AudioDataType::AUDIO)};
    // −1 (left) … 1 (right), per block; beyond acts as −1 or 1, NaN as 0.
    InputPin pan{*this, "PAN", bits(AudioDataType::FLOAT), "", "-1 (left) to 1 (right); clamped, NaN reads 0"};
    OutputPin out{*this, "OUT", AudioDataType::STEREO};

private:
    // The 1500 Hz low-pass that splits the bands.
    ButterworthLowPass split_;
    float x1_ = 0.0f, x2_ = 0.0f, y1_ = 0.0f, y2_ = 0.0f;
    // Left low, left high, right low, right high.
    std::array<DelayLine, 4> lines_;
};

}  // namespace audio::modules
