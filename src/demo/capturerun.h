// A capture from start to end: checks the span and opens the writer before the demo loads, then
// runs the demo on the fixed-step clock, making each frame's sound before its picture, drawing
// and writing the frames of the span, and completes the files, or stops at a quit, Escape, or a
// terminal that hangs up, with what came before written.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "demo/framestep.h"

namespace sdl {
class SDLApp;
}

namespace demo {

class Demo;
class FrameCapture;

// Frame-exact capture: frame n shows demo time n / fps; frames before `from` are advanced
// (effects and sound) without being drawn, so a frame is the same wherever a capture starts.
struct CaptureSettings {
    std::string path;  // a folder for PNG frames, or a file ending in ".mp4"
    int fps = 60;
    double from = 0;           // seconds of demo time
    std::optional<double> to;  // seconds of demo time; none = until the demo ends
};

class CaptureRun {
public:
    // Checks that the span holds a frame of `demo` (its effects added) and opens the writer at
    // the window's size; before the loading, so that a wrong span or path fails at once. From
    // here on a hang-up of the terminal stops the capture as Ctrl-C does.
    CaptureRun(CaptureSettings settings, Demo& demo, const sdl::SDLApp& window, bool sound);
    ~CaptureRun();
    CaptureRun(const CaptureRun&) = delete;
    CaptureRun& operator=(const CaptureRun&) = delete;

    // Captures the span into the window of `app`, whose events are taken before each frame.
    void run(sdl::SDLApp& app);

    // What a capture of the span at `fps` of a demo ending at `end` would write, as one line:
    // "N frames at F frames/s: frame A (a s) to frame B (b s) of a demo of E s\n" ("1 frame"
    // for one). Throws the CaptureError a capture of that span would end with when it holds no
    // frame.
    static std::string describeSpan(double from, std::optional<double> to, int fps, double end);
    // Why the span from..to holds no frame of a demo ending at `end`, for the capture and the
    // real-time span alike ("No frame to <verb> from ..."); empty when it holds one.
    static std::string emptySpan(const char* verb, double from, std::optional<double> to, FrameStep step, double end);
    // One captured frame: the whole window of width x height (the bars around the picture
    // black), then demo time `time` drawn as a live frame draws it, read back as frame `number`.
    // The GL state a live frame would find after it is left as it was.
    static void captureFrame(Demo& demo, FrameCapture& writer, int width, int height, double time, long long number);

private:
    CaptureSettings settings_;
    FrameStep step_;
    Demo& demo_;
    std::unique_ptr<FrameCapture> writer_;
};

}  // namespace demo
