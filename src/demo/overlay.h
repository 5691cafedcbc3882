// What the people who make the demo read over the picture while it plays: the demo time, beat
// and bar, the effects on screen, the frame rate, the transport's state and the faults of the
// last shader reload, in the picture's top left corner, drawn with the demo's own font after
// the final pass. Shown in real time only; a capture never draws it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/geometry/vec2.h"

namespace demo {

class Demo;

class Overlay {
public:
    struct Status {
        double demoTime = 0;  // seconds
        double fps = 0;
        bool paused = false;
        std::optional<util::geometry::vec2d> loop;  // the entry looped, [start, end) in seconds
        double seekSeconds = 0;                     // what the last seek took; 0: none yet
    };

    explicit Overlay(Demo& demo) : demo_(demo) {}

    void toggle() { visible_ = !visible_; }
    bool visible() const { return visible_; }

    // Lines shown under the status until replaced: what the last reload or seek did, or its
    // faults (in red, shown even while the overlay is hidden).
    void setMessages(std::vector<std::string> lines, bool faults) {
        messages_ = std::move(lines);
        faults_ = faults;
    }
    const std::vector<std::string>& messages() const { return messages_; }
    // Lines shown after the messages until replaced, in amber, even while the overlay is hidden:
    // what the running shaders lack.
    void setWarnings(std::vector<std::string> lines) { warnings_ = std::move(lines); }
    const std::vector<std::string>& warnings() const { return warnings_; }

    // The status lines: "m:ss.ss  beat B  bar N" with the transport's state, the names of the
    // effects active at the demo time, the frame rate.
    std::vector<std::string> statusLines(const Status& status) const;
    // Seconds as m:ss.ss, the hundredths cut rather than rounded up into the next minute.
    static std::string clock(double seconds);

    // Draws the lines over the window's picture rectangle when visible, and only the faults and
    // warnings when hidden (nothing when there are none). Leaves the window's
    // framebuffer bound, the font's program current, blending on and 2D texturing off on every
    // unit but the ones the font binds.
    void draw(const Status& status) const;

private:
    Demo& demo_;
    bool visible_ = false;
    std::vector<std::string> messages_;
    bool faults_ = false;
    std::vector<std::string> warnings_;
};

}  // namespace demo
