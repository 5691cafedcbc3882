// A sample-accurate ADSR envelope with exponential segments: each segment follows
// 1 - e^(-n / tau), stretched so that it lands exactly on its target after its duration. For
// amplitudes, where a control-rate staircase would be heard as zipper noise.
#pragma once

#include "audio/audiomodule.h"
#include "audio/expslope.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class HQEnvelope final : public AudioModule {
public:
    enum Stage { ATTACK, DECAY, SUSTAIN, RELEASE, IDLE };

    HQEnvelope();

    void process() override;
    std::string label() const override { return "HQEnv"; }

    Stage stage() const { return stage_; }

    // Segment durations in milliseconds; 0 or less (or NaN) reaches the target on the next
    // sample. Unconnected: attack 50, decay 200, release 500.
    InputPin att{*this, "ATT", AudioDataType::FLOAT | AudioDataType::VOID};
    InputPin dec{*this, "DEC", AudioDataType::FLOAT | AudioDataType::VOID};
    // Sustain level, usually 0..1; unconnected 0.2. A NaN reads as 0.
    InputPin sus{*this, "SUS", AudioDataType::FLOAT | AudioDataType::VOID};
    InputPin rel{*this, "REL", AudioDataType::FLOAT | AudioDataType::VOID};
    // The curve's time constant in samples, clamped to [0.1, 1e6] (NaN reads as 1e6); small is
    // sharply bent, large is nearly straight. Unconnected 1000.
    InputPin tau{*this, "TAU", AudioDataType::FLOAT | AudioDataType::VOID};
    // Start (4) and beat (7) restart the attack, release (5) starts the release; others are ignored.
    InputPin cmd{*this, "CMD", AudioDataType::MESSAGE | AudioDataType::VOID};
    // The envelope, one value per sample, 0 while idle.
    OutputPin out{*this, "OUT", AudioDataType::AUDIO};

private:
    Stage stage_ = IDLE;
    ExpSlope slope_;
};

}  // namespace audio::modules
