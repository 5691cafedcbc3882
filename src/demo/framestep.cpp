// FrameStep: frame numbers of demo times, found from a first guess by stepping to the exact one.
#include "demo/framestep.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

// Times are clamped to this before they become frame numbers: no demo lasts anywhere near it,
// and at 1000 frames a second it still leaves frame numbers far inside a 64-bit integer.
constexpr double LATEST_FRAME_SECONDS = 1e12;

}  // namespace

long long FrameStep::firstAtOrAfter(double t) const {
    t = std::min(t, LATEST_FRAME_SECONDS);
    // t * fps rounds: the guess may be one off either way.
    auto n = static_cast<long long>(std::ceil(t * fps_));
    while (n > 0 && timeOf(n - 1) >= t) --n;
    while (timeOf(n) < t) ++n;
    return n;
}

FrameStep::Frames FrameStep::span(double from, std::optional<double> to, double end) const {
    Frames frames{firstAtOrAfter(from), firstAtOrAfter(end)};
    if (to) frames.last = std::min(frames.last, firstAtOrAfter(*to) - 1);
    return frames;
}

}  // namespace demo
