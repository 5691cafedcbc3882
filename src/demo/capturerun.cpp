// CaptureRun: the capture's main loop, its span and the clearing of the bars around the picture.
#include "demo/capturerun.h"

#include <GL/glew.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <utility>
#include <vector>

#include "audio/constants.h"
#include "demo/captureprogress.h"
#include "demo/demo.h"
#include "demo/framecapture.h"
#include "gl/fbo.h"
#include "sdl/app.h"
#include "util/textfile.h"

namespace demo {

namespace {

// A terminal that closes under a capture (SIGHUP) stops it as Ctrl-C does, with its files
// completed: SDL turns SIGINT and SIGTERM into a quit event, but leaves SIGHUP to kill.
volatile std::sig_atomic_t hungUp = 0;

void noteHangUp(int) { hungUp = 1; }

long long audioFrameAt(const FrameStep& step, long long frame) {
    return static_cast<long long>(std::llround(frame * audio::SAMPLE_RATE_D / step.fps()));
}

}  // namespace

std::string CaptureRun::emptySpan(const char* verb, double from, std::optional<double> to, FrameStep step, double end) {
    if (!step.span(from, to, end).empty()) return "";
    char lasts[32];
    std::snprintf(lasts, sizeof lasts, "%.2f s", end);
    return std::string("No frame to ") + verb + " from " + util::shortestDecimal(from) + " s" +
           (to ? " to " + util::shortestDecimal(*to) + " s" : "") + " at " + std::to_string(step.fps()) +
           " fps: the demo lasts " + lasts;
}

std::string CaptureRun::describeSpan(double from, std::optional<double> to, int fps, double end) {
    const FrameStep step(fps);
    if (const std::string fault = emptySpan("capture", from, to, step, end); !fault.empty()) throw CaptureError(fault);
    const FrameStep::Frames frames = step.span(from, to, end);
    char line[160];
    std::snprintf(line, sizeof line,
                  "%lld %s at %d frames/s: frame %lld (%.3f s) to frame %lld (%.3f s) of a demo of %.2f s\n",
                  frames.count(), frames.count() == 1 ? "frame" : "frames", fps, frames.first,
                  step.timeOf(frames.first), frames.last, step.timeOf(frames.last), end);
    return line;
}

CaptureRun::CaptureRun(CaptureSettings settings, Demo& demo, const sdl::SDLApp& window, bool sound)
    : settings_(std::move(settings)), step_(settings_.fps), demo_(demo) {
    std::signal(SIGHUP, noteHangUp);
    if (const std::string fault = emptySpan("capture", settings_.from, settings_.to, step_, demo_.endTime());
        !fault.empty())
        throw CaptureError(fault);
    const long long first = step_.firstAtOrAfter(settings_.from);
    writer_ = std::make_unique<FrameCapture>(settings_.path, window.width(), window.height(), step_.fps(), sound,
                                             audioFrameAt(step_, first));
}

CaptureRun::~CaptureRun() = default;

void CaptureRun::captureFrame(Demo& demo, FrameCapture& writer, int width, int height, double time, long long number) {
    // The driver leaves the bars around the picture as the loading screen cleared them; a swap
    // may leave the back buffer undefined, and a written frame must not show that. Effects
    // clear with the colour in force, so the bars' black must not outlive this clear. A picture
    // that fills the window leaves no bars: the chain's last pass writes every pixel.
    if (demo.viewport() != Viewport{0, 0, width, height}) {
        GLfloat clearColour[4];
        GLint viewport[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
        glGetIntegerv(GL_VIEWPORT, viewport);
        gl::FBO::screen().use();
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    demo.render(time);
    writer.writeFrame(number);
}

void CaptureRun::run(sdl::SDLApp& app) {
    const FrameStep::Frames frames = step_.span(settings_.from, settings_.to, demo_.endTime());
    const long long last = frames.last;

    std::vector<std::int16_t> sound;
    auto began = std::chrono::steady_clock::now();
    auto secondsSince = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    };
    CaptureProgress progress(stderr, frames.count(), CaptureProgress::isTerminal(stderr));
    long long drawn = 0;
    double cpuBefore = 0;
    demo_.start(0);
    long long end = last + 1;  // the first frame not captured
    for (long long n = 0; n <= last; ++n) {
        // A signal (SDL turns SIGINT and SIGTERM into a quit event, SIGHUP is noted above),
        // Escape or closing the window stops the capture here; the files are then completed up
        // to the frame before.
        app.processEvents();
        if (app.finished() || hungUp) {
            end = n;
            break;
        }
        const double t = step_.timeOf(n);
        // The sound up to this frame's time is made first, so that the loudness the effects
        // read is the one of this very moment, whatever the speed of the machine.
        const long long soundStart = demo_.audioFramesRendered();
        sound.clear();
        demo_.renderAudioUntil(t, &sound);
        writer_->writeAudio(sound, soundStart);
        demo_.update(t, step_.seconds());
        if (n < frames.first) continue;
        // The time left is estimated from the drawn frames only, not the fast-forward.
        if (n == frames.first) {
            began = std::chrono::steady_clock::now();
            cpuBefore = CaptureProgress::cpuSeconds();
        }
        captureFrame(demo_, *writer_, app.width(), app.height(), t, n);
        app.swapWindow();

        progress.frameDone(++drawn, secondsSince(began));
    }
    if (end <= last && drawn == 0) {
        // Nothing to put in place of an earlier capture: it stays as it was.
        std::fprintf(stderr, "Capture stopped before its first frame: %s left as it was\n", settings_.path.c_str());
        return;
    }
    if (end <= last)
        std::fprintf(stderr, "Capture stopped at frame %lld (%.3f s): %lld frames and their sound written\n", end,
                     step_.timeOf(end), drawn);
    writer_->setLastAudioFrame(audioFrameAt(step_, end));
    const long long soundStart = demo_.audioFramesRendered();
    sound.clear();
    demo_.renderAudioUntil(step_.timeOf(end), &sound);
    writer_->writeAudio(sound, soundStart);
    writer_->finish();
    // The rate counts every written frame: the writers' queue is empty and the file complete.
    progress.finish(drawn, secondsSince(began), drawn > 0 ? CaptureProgress::cpuSeconds() - cpuBefore : 0);
}

}  // namespace demo
