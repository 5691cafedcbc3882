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
    InputPin att{*this, "ATT", AudioDataType::FLOAT | AudioDataType::VOID, "x 64 ms",
                 "0 and up (0 or less jumps); 5 unconnected: a 0-to-1 swing takes ATT x 64 ms"};
    InputPin dec{*this, "DEC", AudioDataType::FLOAT | AudioDataType::VOID, "x 64 ms",
                 "0 and up (0 or less jumps); 20 unconnected: 1 to SUS takes (1 - SUS) DEC x 64 ms"};
    // Sustain level, usually 0..1; unconnected 0.2. A NaN reads as 0.
    InputPin sus{*this, "SUS", AudioDataType::FLOAT | AudioDataType::VOID, "",
                 "usually 0 to 1; 0.2 unconnected; NaN reads 0"};
    InputPin rel{*this, "REL", AudioDataType::FLOAT | AudioDataType::VOID, "x 64 ms",
                 "0 and up (0 or less jumps); 50 unconnected: SUS to 0 takes SUS REL x 64 ms"};
    // Start (4) and beat (7) restart the attack, release (5) starts the release; others are ignored.
    InputPin cmd{*this, "CMD", AudioDataType::MESSAGE | AudioDataType::VOID, "",
                 "start and beat restart the attack, release releases"};
    // The envelope value, 0 while idle.
    OutputPin out{*this, "OUT", AudioDataType::FLOAT, "", "0 to 1 (to SUS where SUS is above 1), one value a block"};

private:
    Stage stage_ = IDLE;
    float value_ = 0.0f;
};

}  // namespace audio::modules
