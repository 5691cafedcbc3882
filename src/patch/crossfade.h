// A live edit's seam: where a module that kept its state now reads from a module built anew,
// this module stands between them for the swap, moving linearly from the old source to the new
// over FADE_FRAMES, so that the new module's start (a filter's empty memory, an oscillator's
// phase) is not heard as a click. Past the fade it passes the new source on, for as long as the
// graph that made it runs.
#pragma once

#include "audio/audiomodule.h"
#include "audio/inputpin.h"
#include "audio/outputpin.h"

namespace patch {

class Crossfade final : public audio::AudioModule {
public:
    static constexpr int FADE_FRAMES = 512;  // 11.6 ms

    // Audio, stereo or float: both inputs and the output are of `type`.
    explicit Crossfade(audio::AudioDataType type);

    void process() override;

    // Detaches the old source, whose graph is about to go; call when the audio thread cannot be
    // running this module.
    void releaseOld() { from.connect(nullptr); }

    audio::InputPin from;
    audio::InputPin to;
    audio::OutputPin out;

private:
    int done_ = 0;  // frames of the fade played
};

}  // namespace patch
