// The demo's real-time clock with the controls of the people who make it: pause, seeks by bar,
// by schedule entry and to the start, a loop over the entry on screen, and the span of demo time
// the command line chose. The clock is the frame counter's wall-clock time minus an origin that
// pausing and seeking move; the music is held and started again at the same moments.
//
// A seek is exact: it brings the effects and the music forward from the start on the fixed step
// of a capture, so the frame shown after it is the frame a capture shows at that time and the
// follower's level is the one of that moment. The frame after a seek shows the same moment again
// while the clock is anchored and the music let go, so that a long seek does not count as time
// played. A frame that comes far later than the one before (the process was stopped, the machine
// slept) is taken the same way: the gap counts as a pause, and picture and music go on together
// from the moment on screen.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "demo/demo.h"
#include "demo/framestep.h"
#include "util/geometry/vec2.h"

namespace demo {

class Transport {
public:
    // Seeks bring the demo forward on the step of a capture at this rate (the capture's default).
    static constexpr int STEP_FPS = 60;
    static constexpr FrameStep STEP{STEP_FPS};

    // A frame later than this after the one before, in seconds, counts the gap as a pause.
    static constexpr double STALL_SECONDS = 0.25;

    // The stretch of demo time to play, in seconds: from `from`, up to `to` (none, or past the
    // demo's end: the demo's end), and again from `from` when it ends if `loop` is set.
    struct Span {
        double from = 0;
        std::optional<double> to;
        bool loop = false;
    };

    // schedule: makes a fresh copy of the timeline's effects (see Demo::rewind). onFault hears
    // why a seek could not rebuild the effects (their copy failed to load, a compile error as
    // file:line: message), once for a fault that repeats (a loop's every return) and at every
    // rebuild asked for; the seek is then made with the running effects, and the demo plays on.
    Transport(Demo& demo, Demo::Schedule schedule, Span span, std::function<void(const std::string&)> onFault = {});

    // Once a frame before render(), with the frame counter's time and the frame's duration:
    // acts on the requests made since the last frame, then advances the demo unless paused.
    void update(double time, double dt);
    // Draws the moment on screen (the window is not swapped).
    void render() { demo_.renderAt(shownTime_); }

    // Requests, acted on at the next update; seeks count from the moment on screen, or from the
    // target of a seek already requested for the same frame.
    void togglePause() { pauseRequested_ = !pauseRequested_; }
    void seekBars(int bars);
    // +1: the start of the next entry of the schedule; -1: the start of the entry on screen, or
    // within a beat of that start, of the one before.
    void seekEntry(int direction);
    void seekTo(double demoTime);
    // Makes the effects again from their files (textures, logos, shaders) and brings them to the
    // moment on screen: a seek to it that always starts from a fresh copy.
    void rebuild() {
        rebuildRequested_ = true;
        requestSeek(targetBase());
    }
    // Loops the entry on screen (the bottom layer's, the latest started among equals), or ends
    // the loop.
    void toggleLoop();

    bool paused() const { return pauseRequested_; }
    bool finished() const { return finished_; }
    double demoTime() const { return shownTime_; }
    // The entry being looped, [start, end) in seconds.
    const std::optional<util::geometry::vec2d>& loop() const { return loop_; }
    // Why the last rebuild of the effects failed; empty when it worked, or before any.
    const std::string& seekFault() const { return seekFault_; }
    // Wall-clock seconds the last seek took; 0 before the first one.
    double lastSeekSeconds() const { return lastSeekSeconds_; }
    // The seek step's frame at or after demo time t, kept within the demo.
    long long seekFrame(double t) const;

private:
    double targetBase() const { return pendingSeek_.value_or(shownTime_); }
    void requestSeek(double demoTime);
    void seekNow(double target);

    Demo& demo_;
    Demo::Schedule schedule_;
    Span span_;
    std::function<void(const std::string&)> onFault_;
    bool started_ = false;
    bool finished_ = false;
    bool pauseRequested_ = false;
    bool paused_ = false;
    // The moment on screen stays until the next update anchors the clock to it.
    bool frozen_ = false;
    double origin_ = 0;
    double shownTime_ = 0;
    // The frame counter's time at the last update.
    double lastTime_ = 0;
    std::optional<double> pendingSeek_;
    bool rebuildRequested_ = false;
    std::optional<util::geometry::vec2d> loop_;
    // The next step frame of a replay when the state is that of a capture's frame before it
    // (right after a seek, until the demo plays on); -1 otherwise.
    long long exactNext_ = -1;
    double lastSeekSeconds_ = 0;
    std::string seekFault_;
};

}  // namespace demo
