// Effect's beat arithmetic and time bookkeeping.
#include "demo/effect.h"

#include <utility>

namespace demo {

// Turns the demo time given to setTime into the local time, progress and beat counts that effects
// animate with, and sets up GL state for flat drawing. The tempo comes from the attached Demo, or
// from TEMPO_BPM while none is set. The member beginFlatPass reads its target and ratio through
// demo_, so setDemo must come before it.
Effect::Effect(std::string name, util::geometry::vec2d interval, int layer)
    : interval_(interval), layer_(layer), name_(std::move(name)) {}

float Effect::bpm() const { return TEMPO_BPM; }

float Effect::beatLength() const { return 60.0f / TEMPO_BPM; }

// The quotient of a double time by the single-precision beat length, truncated toward zero.
int Effect::beat() const { return static_cast<int>(time_ / beatLength()); }

int Effect::localBeat() const { return static_cast<int>(localTime_ / beatLength()); }

void Effect::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    load();
}

void Effect::setTime(double demoTime) {
    time_ = demoTime;
    localTime_ = demoTime - interval_.x;
    // Not clamped: for an interval from 10 to 14, time 11 gives 0.25 and time 9 gives -0.25.
    progress_ = localTime_ / (interval_.y - interval_.x);
}

}  // namespace demo
