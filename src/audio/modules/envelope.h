// A linear ADSR envelope at control rate: one value per block, for gains and filter sweeps that
// need no sample accuracy. A start (or a clock's beat) restarts the attack from wherever the
// value is, so retriggering never clicks down to 0 first.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace audio::modules {

class Envelope final : public AudioModule {
public:
    enum Stage { ATTACK, DECAY, SUSTAIN, RELEASE, IDLE };

    Envelope();

    void process() override;
    std::string label() const override { return "Env"; }

    Stage stage() const { return stage_; }

    // Segment lengths T: a full 0-to-1 swing takes T · 44.1 blocks, T · 64 ms (the step of a
    // T-millisecond segment, taken once per block instead of once per sample). 0 or less (or NaN)
    // jumps at once. Unconnected: attack 5 (0.32 s), decay 20, release 50.
    InputPin att{*this, "ATT", AudioDataType::FLOAT | AudioDataType::VOID};
    InputPin dec{*this, "DEC", AudioDataType::FLOAT | AudioDataType::VOID};
    // Sustain level, usually 0..1; unconnected 0.2. A NaN reads as 0.
    InputPin sus{*this, "SUS", AudioDataType::FLOAT | AudioDataType::VOID};
    InputPin rel{*this, "REL", AudioDataType::FLOAT | AudioDataType::VOID};
    // Start (4) and beat (7) restart the attack, release (5) starts the release; others are ignored.
    InputPin cmd{*this, "CMD", AudioDataType::MESSAGE | AudioDataType::VOID};
    // The envelope value, 0 while idle.
    OutputPin out{*this, "OUT", AudioDataType::FLOAT};

private:
    Stage stage_ = IDLE;
    float value_ = 0.0f;
};

}  // namespace audio::modules
