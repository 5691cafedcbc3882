// Beats from accumulated block durations.
#include "audio/modules/clock.h"

#include <cmath>

#include "audio/audiodata.h"
#include "audio/constants.h"
#include "audio/inputvalues.h"

namespace audio::modules {

Clock::Clock() : AudioModule("Clock") { applyDefaults(); }

void Clock::process() {
    auto& out = static_cast<MessageData&>(*clk.data());
    out.clear();
    const double bpm = floatOr(tempo, 130.0f);
    if (!(bpm > 0.0) || !std::isfinite(bpm)) return;
    const double period = 60.0 / bpm;
    elapsed_ += BLOCK_PERIOD_D;
    // A ring holds 15 messages: past that, count the beats away in one step instead of one by
    // one, so that an absurd tempo cannot stall the block.
    for (int beats = 0; elapsed_ > period; ++beats) {
        if (beats == MessageData::CAPACITY) {
            elapsed_ = std::fmod(elapsed_, period);
            break;
        }
        out.push(Message::withInts(Message::BEAT, 0, 0));
        elapsed_ -= period;
    }
}

}  // namespace audio::modules
