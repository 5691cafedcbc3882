// A junction of a digital waveguide network: each tick it gathers what its incoming delay lines
// deliver, scales the sum by its gain and scatters it evenly into its outgoing lines. After
// Smith, "Physical Audio Signal Processing" (scattering junctions of waveguide meshes).
#pragma once

#include <vector>

#include "audio/delayline.h"

namespace audio {

class WaveguideNode {
public:
    explicit WaveguideNode(float gain = 1.0f) : g(gain) {}
    virtual ~WaveguideNode() = default;

    virtual void addIncoming(DelayLine& line) { incoming.push_back(&line); }
    virtual void addOutgoing(DelayLine& line) { outgoing.push_back(&line); }
    // v += each incoming line read `delay` samples back (whole numbers here: exact entries).
    virtual void gather() {
        for (const DelayLine* line : incoming) v += line->read(line->delay);
    }
    virtual void clear() { v = 0.0f; }
    // v *= g, then v / (number of outgoing lines) is written into each of them.
    virtual void scatter() {
        v *= g;
        if (outgoing.empty()) return;
        const float share = v / static_cast<float>(outgoing.size());
        for (DelayLine* line : outgoing) line->write(share);
    }

    float g;
    std::vector<DelayLine*> incoming;
    std::vector<DelayLine*> outgoing;
    float v = 0.0f;  // the junction value of the current tick
};

}  // namespace audio
