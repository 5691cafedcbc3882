// The fixed-step clock of a capture and of the transport's exact seeks: frame n shows demo time
// n / fps and advances the demo by 1 / fps. Which frames fall in a span of demo time is found
// here once, exactly in double arithmetic, for the capture and the transport alike.
#pragma once

#include <optional>

namespace demo {

class FrameStep {
public:
    explicit constexpr FrameStep(int fps) : fps_(fps) {}

    int fps() const { return fps_; }
    // The demo time each frame advances, in seconds.
    double seconds() const { return 1.0 / fps_; }
    double timeOf(long long frame) const { return static_cast<double>(frame) / fps_; }
    // The first frame whose time is at or after t.
    long long firstAtOrAfter(double t) const;

    // The frames a run from `from` up to `to` (none: the end) writes of a demo that ends at
    // `end`: the demo's last frame is the first at or after its end (it is still drawn), and `to`
    // keeps the frames strictly before it. Empty when last < first.
    struct Frames {
        long long first = 0;
        long long last = -1;
        bool empty() const { return last < first; }
        long long count() const { return empty() ? 0 : last - first + 1; }
    };
    Frames span(double from, std::optional<double> to, double end) const;

private:
    int fps_;
};

}  // namespace demo
