// A plucked string (or, with B at 0.5, a drum) by the Karplus-Strong algorithm: a delay line
// filled with 1.0 by a beat message, read back and fed again through a two-point average taken
// with probability 1/S (decay stretching) and a sign flipped with probability 1 - B (the drum
// variant). After Karplus and Strong, "Digital Synthesis of Plucked-String and Drum Timbres"
// (1983).
#pragma once

#include <cstdint>
#include <vector>

#include "audio/audiomodule.h"
#include "audio/constants.h"
#include "audio/delayline.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class KarplusStrong final : public AudioModule {
public:
    KarplusStrong();

    void process() override;
    // MAXDELAY: FLOAT, milliseconds, default 500; sizes the line (which is cleared). Beyond about
    // six minutes raises AudioError and keeps the line as it was.
    const std::vector<ParameterInfo>& parametersInfo() const override;
    void parameterChanged(int index, const Parameter& value) override;
    Parameter parameterValue(int index) const override;
    // "ks " and the MAXDELAY value, "%3.3g".
    std::string label() const override;

    // The longest delay in samples.
    double maxDelaySamples() const { return maxDelay_; }

    // What the loop adds to DELAY: a sample is read one step before it is written back, and the
    // two-point average of the read and the one before it delays by half a sample more. The
    // string's period is DELAY plus these 1.5 samples.
    static constexpr double LOOP_SAMPLES = 1.5;
    // The DELAY, in milliseconds, at which the string sounds hz (its period less LOOP_SAMPLES).
    static double delayMsFor(double hz) { return 1000.0 / hz - LOOP_SAMPLES * 1000.0 / SAMPLE_RATE_D; }

    // Beat (7) fills the whole line with 1.0; other types are ignored.
    InputPin msg{*this, "MSG", bits(AudioDataType::MESSAGE), "", "a beat fills the line with 1"};
    // Milliseconds, [1 sample, MAXDELAY] (clamped; NaN reads as 1 sample): the loop's delay, which
    // the period exceeds by LOOP_SAMPLES. A float per block or an audio value per sample.
    InputPin delay{*this, "DELAY", AudioDataType::FLOAT | AudioDataType::AUDIO, "ms",
                   "1 sample to MAXDELAY (clamped; NaN reads 1 sample); the period is DELAY + 1.5 samples"};
    // Probability of keeping the sign, clamped to [0, 1] (NaN reads as 1): 1 string, 0.5 drum.
    InputPin b{*this, "B", bits(AudioDataType::FLOAT), "", "0 to 1 (clamped; NaN reads 1): 1 a string, 0.5 a drum"};
    // Decay stretch: the average is taken with probability 1/S; S below 0.01 (or NaN) reads 0.01.
    InputPin s{*this, "S", bits(AudioDataType::FLOAT), "",
               "0.01 and up (below, or NaN, reads 0.01); 1 the plain string"};
    OutputPin out{*this, "OUT", AudioDataType::AUDIO, "",
                  "about -1.25 to 1.25 (the line holds -1 to 1; the interpolation overshoots)"};

private:
    // The generator's next value in [0, 1): the program's linear congruential sequence, but on a
    // state word of this module's own, so that the audio thread never shares one with drawing.
    float random();

    DelayLine line_;
    double maxDelay_ = 1.0;  // samples
    float maxDelayMs_ = 0.0f;
    float previous_ = 0.0f;
    std::uint32_t state_ = 0;
};

}  // namespace audio::modules
