// Waveguide construction: two lines, registered with the nodes at either end.
#include "audio/waveguide.h"

#include "util/math.h"

namespace audio {

Waveguide::Waveguide(WaveguideNode& a, WaveguideNode& b, float coefficient, float lengthMs)
    : a(a), b(b), coefficient(coefficient) {
    const auto samples = static_cast<float>(util::roundToInt(static_cast<float>(msToSamples(lengthMs))));
    aToB.resize(samples);
    bToA.resize(samples);
    a.addIncoming(bToA);
    b.addIncoming(aToB);
    a.addOutgoing(aToB);
    b.addOutgoing(bToA);
}

}  // namespace audio
