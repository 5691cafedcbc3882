// A bidirectional waveguide between two junctions: two delay lines of the same whole number of
// samples, one each way. Joining a node to itself makes a loop through that node.
#pragma once

#include "audio/delayline.h"
#include "audio/waveguidenode.h"

namespace audio {

class Waveguide {
public:
    // Delay of each line: lengthMs at 44100 Hz rounded to the nearest sample. The coefficient is
    // kept but plays no part in the computation (the junctions set the losses).
    Waveguide(WaveguideNode& a, WaveguideNode& b, float coefficient, float lengthMs);
    Waveguide(const Waveguide&) = delete;
    Waveguide& operator=(const Waveguide&) = delete;

    WaveguideNode& a;
    WaveguideNode& b;
    DelayLine aToB;
    DelayLine bToA;
    const float coefficient;
};

}  // namespace audio
