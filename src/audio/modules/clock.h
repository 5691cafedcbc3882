// A metronome: one beat message (type 7) per beat at TEMPO beats per minute, placed at block
// resolution. The fraction of a beat left at each block is carried over, so beats are never
// lost and average exactly 60 / tempo seconds apart.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Clock final : public AudioModule {
public:
    Clock();

    void process() override;
    std::string label() const override { return "Clk"; }

    // Seconds since the last beat (carried in double: a float would drift within minutes).
    double elapsed() const { return elapsed_; }

    // Beats per minute; 130 unconnected. 0, negative, infinite or NaN stops the clock. Past
    // about 10000 BPM more than 15 beats fall in a block: 15 are sent, the rest dropped.
    InputPin tempo{*this, "TEMPO", AudioDataType::FLOAT | AudioDataType::VOID, "BPM",
                   "above 0 (0, negative, infinite or NaN stop it); 130 unconnected; at most 15 beats a block"};
    // The beats of this block.
    OutputPin clk{*this, "CLK", AudioDataType::MESSAGE, "", "a beat message on each beat"};

private:
    double elapsed_ = 0.0;
};

}  // namespace audio::modules
