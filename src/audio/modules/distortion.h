// A soft-clipping waveshaper, u -> 10 tanh(u · DRIVE / 10), run at four times the sample rate so
// that the harmonics it adds fold back less: cubic Hermite upsampling, the curve, then the mean
// of each four points. Small signals pass with gain DRIVE; large ones saturate at ±10.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Distortion final : public AudioModule {
public:
    Distortion() : AudioModule("Distortion") { applyDefaults(); }

    void process() override;
    std::string label() const override { return "Distort"; }

    InputPin in{*this, "IN", bits(AudioDataType::AUDIO)};
    // Gain into the curve; 0 silences, large values approach a square wave of ±10.
    InputPin drive{*this, "DRIVE", bits(AudioDataType::FLOAT), "",
                   "any; 0 silences; small signals pass with gain DRIVE"};
    OutputPin out{*this, "OUT", AudioDataType::AUDIO, "", "-10 to 10"};

private:
    // The last three input samples, oldest first.
    float h3_ = 0.0f, h2_ = 0.0f, h1_ = 0.0f;
};

}  // namespace audio::modules
