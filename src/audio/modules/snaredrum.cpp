// The snare's network; waveguide lengths are size · 0.1 / speed of sound, in milliseconds.
#include "audio/modules/snaredrum.h"

#include <numbers>

#include "audio/audiodata.h"

namespace audio::modules {

// Builds a fixed network of four junctions once, in the constructor, and then passes each block of
// IN through it to OUT. The junctions come first because the waveguides name them by index, 0 to
// 3, in the order they were added.
SnareDrum::SnareDrum() : AudioModule("SnareDrum") {
    for (int i = 0; i < 4; ++i) mesh_.addNode(std::make_unique<WaveguideNode>(0.8f));
    const float air = speedOfSound(static_cast<int>(Material::AIR));
    // The length is a travel time: with air at 340 it is 625 / 340 = 1.84 ms, or 81 samples at
    // 44100 Hz.
    mesh_.addWaveguide(0, 1, -1.0f, 6250.0f * 0.1f / air);
    mesh_.addWaveguide(1, 2, -1.0f, 16500.0f * 0.1f / air);
    mesh_.addWaveguide(2, 2, -1.0f, 16.5f * std::numbers::pi_v<float> * 1000.0f * 0.1f / speedOfSound(7));
    mesh_.addWaveguide(1, 3, -1.0f, 6250.0f * 0.1f / air);
    applyDefaults();
}

void SnareDrum::process() {
    const float* src = static_cast<const AnalogData&>(*in.source()).samples.data();
    float* dst = static_cast<AnalogData&>(*out.data()).samples.data();
    mesh_.process(src, dst);
}

}  // namespace audio::modules
