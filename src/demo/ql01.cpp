// QL01: the schedule of the timeline, the letterbox rectangle, and the real-time and capture
// main loops.
#include "demo/ql01.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>

#include "audio/constants.h"
#include "demo/balleffect.h"
#include "demo/captureprogress.h"
#include "demo/fade.h"
#include "demo/framecapture.h"
#include "demo/logofinaleffect.h"
#include "demo/orangeeffect.h"
#include "demo/overlay.h"
#include "demo/scene10.h"
#include "demo/scene20.h"
#include "demo/scene30.h"
#include "demo/tunneleffect.h"
#include "gl/fbo.h"
#include "gl/shaderprogram.h"
#include "util/textfile.h"

namespace demo {

using util::geometry::vec2d;
using util::geometry::vec4f;

namespace {

// Schedule times are k / 11 s: the tempo is 110 beats per minute, so k / 11 s is k / 6 beats.
static_assert(TEMPO_BPM == 110.0f, "the schedule counts time in sixths of a beat at 110 beats per minute");
vec2d span(int startK, int endK) { return vec2d(startK / 11.0, endK / 11.0); }

// A terminal that closes under a capture (SIGHUP) stops it as Ctrl-C does, with its files
// completed: SDL turns SIGINT and SIGTERM into a quit event, but leaves SIGHUP to kill.
volatile std::sig_atomic_t hungUp = 0;

void noteHangUp(int) { hungUp = 1; }

}  // namespace

sdl::FSAA QL01::fsaaLevel(int samples) {
    switch (samples) {
    case 2: return sdl::FSAA::X2;
    case 4: return sdl::FSAA::X4;
    case 8: return sdl::FSAA::X8;
    case 16: return sdl::FSAA::X16;
    default: return sdl::FSAA::None;
    }
}

Viewport QL01::pictureRectangle(int width, int height, float ratio) {
    // The single-precision ratios 4/3, 16/9 and 16/10 lie slightly above the exact fractions,
    // so a screen of exactly that shape counts as narrower and loses one row.
    const double screen = static_cast<double>(width) / height;
    const double r = ratio;
    int vw = width;
    int vh = height;
    if (screen < r)
        vh = static_cast<int>(width * (1 / r));
    else if (r < screen)
        vw = static_cast<int>(height * r);
    return Viewport{(width - vw) >> 1, (height - vh) >> 1, vw, vh};
}

std::vector<std::unique_ptr<Effect>> QL01::schedule() {
    // List order decides among equal layers, and the exchange sort of the active effects keeps
    // it only partly (at 109.09 s the balls come first, then fade 9, then the white fade 7).
    std::vector<std::unique_ptr<Effect>> s;
    s.push_back(std::make_unique<Scene10>(span(0, 432), 0));
    s.push_back(std::make_unique<Scene20>(span(144, 432), 0));
    s.push_back(std::make_unique<Fade>(span(420, 456), 2,
                                       std::vector<vec4f>{{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0.5f}, {0, 0, 0, 0}}));
    s.push_back(std::make_unique<OrangeEffect>(span(432, 528), 0));
    s.push_back(
        std::make_unique<Fade>(span(522, 534), 2, std::vector<vec4f>{{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}));
    s.push_back(std::make_unique<Scene30>(span(528, 720), 0));
    s.push_back(
        std::make_unique<Fade>(span(1197, 1203), 2, std::vector<vec4f>{{1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 0}}));
    s.push_back(std::make_unique<TunnelEffect>(span(720, 1200), 0));
    s.push_back(
        std::make_unique<Fade>(span(1188, 1212), 2, std::vector<vec4f>{{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}));
    s.push_back(std::make_unique<BallEffect>(span(1200, 1368), 0));
    s.push_back(std::make_unique<LogoFinalEffect>(span(1296, 1368), 1));
    return s;
}

QL01::QL01(int width, int height, float ratio, bool fullscreen, int fsaa, bool sound, float gamma,
           std::optional<CaptureSettings> capture, Transport::Span span)
    : SDLApp(width, height, fullscreen, true, "ql-01", "", fsaaLevel(fsaa), 0, sdl::GLVersion{2, 0}),
      capture_(std::move(capture)) {
    if (capture_) std::signal(SIGHUP, noteHangUp);
    SDL_ShowCursor(0);
    const Viewport picture = pictureRectangle(this->width(), this->height(), ratio);
    demo_ = std::make_unique<Demo>(picture, sound ? musicFile : "", gamma,
                                   capture_ ? Demo::AudioOutput::Offline : Demo::AudioOutput::Device);
    for (auto& effect : schedule()) demo_->add(std::move(effect));

    openCapture(sound);
    if (!capture_) {
        if (const std::string fault = emptySpan("play", span.from, span.to, Transport::STEP_FPS, demo_->endTime());
            !fault.empty())
            throw util::Error(fault);
    }
    demo_->load();
    if (!capture_) {
        transport_ = std::make_unique<Transport>(*demo_, &QL01::schedule, span, [this](const std::string& fault) {
            report({fault});
            showingSeekFault_ = true;
        });
        overlay_ = std::make_unique<Overlay>(*demo_);
        // The start refuses a shader without a uniform the code sets; once it runs, its makers
        // may drop one (the music's pulse, say) and see the effect without it.
        gl::ShaderProgram::warnOfMissingUniforms([this](const std::string& warning) { warn(warning); });
    }
}

std::string QL01::emptySpan(const char* verb, double from, std::optional<double> to, int fps, double end) {
    if (firstCaptureFrame(from, fps) <= lastCaptureFrame(end, to, fps)) return "";
    char lasts[32];
    std::snprintf(lasts, sizeof lasts, "%.2f s", end);
    return std::string("No frame to ") + verb + " from " + util::shortestDecimal(from) + " s" +
           (to ? " to " + util::shortestDecimal(*to) + " s" : "") + " at " + std::to_string(fps) +
           " fps: the demo lasts " + lasts;
}

std::string QL01::captureSpan(double from, std::optional<double> to, int fps) {
    double end = 0;
    for (const auto& effect : schedule()) end = std::max(end, effect->end());
    if (const std::string fault = emptySpan("capture", from, to, fps, end); !fault.empty()) throw CaptureError(fault);
    const long long first = firstCaptureFrame(from, fps);
    const long long last = lastCaptureFrame(end, to, fps);
    char line[160];
    std::snprintf(line, sizeof line,
                  "%lld %s at %d frames/s: frame %lld (%.3f s) to frame %lld (%.3f s) of a demo of %.2f s\n",
                  last - first + 1, last == first ? "frame" : "frames", fps, first, static_cast<double>(first) / fps,
                  last, static_cast<double>(last) / fps, end);
    return line;
}

void QL01::openCapture(bool sound) {
    if (!capture_) return;
    const int fps = capture_->fps;
    const long long first = firstCaptureFrame(capture_->from, fps);
    if (const std::string fault = emptySpan("capture", capture_->from, capture_->to, fps, demo_->endTime());
        !fault.empty())
        throw CaptureError(fault);
    const auto firstAudio = static_cast<long long>(std::llround(first * audio::SAMPLE_RATE_D / fps));
    writer_ = std::make_unique<FrameCapture>(capture_->path, this->width(), this->height(), fps, sound, firstAudio);
}

QL01::~QL01() { gl::ShaderProgram::warnOfMissingUniforms({}); }

void QL01::draw(double) {
    transport_->render();
    overlay_->draw(Overlay::Status{transport_->demoTime(), fps(), transport_->paused(), transport_->loop(),
                                   transport_->lastSeekSeconds()});
    SDL_GL_SwapBuffers();
}

void QL01::update(double time, float dt) {
    transport_->update(time, dt);
    if (showingSeekFault_ && transport_->seekFault().empty()) {
        overlay_->setMessages({}, false);
        showingSeekFault_ = false;
    }
    if (transport_->finished()) finish();
}

void QL01::onKeyUp(int key, int, std::uint16_t) {
    if (key == SDLK_ESCAPE) finish();
}

void QL01::onKeyDown(int key, int, std::uint16_t) {
    if (!transport_) return;
    switch (key) {
    case SDLK_SPACE: transport_->togglePause(); break;
    case SDLK_LEFT: transport_->seekBars(-1); break;
    case SDLK_RIGHT: transport_->seekBars(1); break;
    case SDLK_PAGEUP: transport_->seekEntry(-1); break;
    case SDLK_PAGEDOWN: transport_->seekEntry(1); break;
    case SDLK_HOME: transport_->seekTo(0); break;
    case SDLK_l: transport_->toggleLoop(); break;
    case SDLK_t: overlay_->toggle(); break;
    case SDLK_F5: reload(); break;
    default: break;
    }
}

void QL01::reload() {
    // The programs warn again of what they still lack; the rest is gone with a good reload.
    const std::vector<std::string> warned = std::exchange(warnings_, {});
    overlay_->setWarnings({});
    const gl::ShaderProgram::ReloadReport result = gl::ShaderProgram::reloadAll();
    if (!result.faults.empty()) {
        for (const std::string& w : warned)
            if (std::find(warnings_.begin(), warnings_.end(), w) == warnings_.end()) warnings_.push_back(w);
        overlay_->setWarnings(warnings_);
        report(result.faults);
        showingSeekFault_ = false;
        return;
    }
    transport_->rebuild();
    overlay_->setMessages(
        {"reloaded: " + std::to_string(result.reloaded) + " shader programs changed, effects made again"}, false);
    showingSeekFault_ = false;
}

void QL01::warn(const std::string& warning) {
    const std::string line = "Warning: " + warning;
    if (std::find(warnings_.begin(), warnings_.end(), line) != warnings_.end()) return;
    warnings_.push_back(line);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    overlay_->setWarnings(warnings_);
}

void QL01::report(const std::vector<std::string>& faults) {
    std::vector<std::string> lines;
    for (const std::string& fault : faults) {
        std::size_t begin = 0;
        while (begin < fault.size()) {
            const std::size_t end = std::min(fault.find('\n', begin), fault.size());
            lines.push_back(fault.substr(begin, end - begin));
            std::fprintf(stderr, "%s\n", lines.back().c_str());
            begin = end + 1;
        }
    }
    std::fflush(stderr);
    overlay_->setMessages(std::move(lines), true);
}

void QL01::run() {
    if (capture_)
        capture();
    else
        SDLApp::run();
}

namespace {

// Times are clamped to this before they become frame numbers: no demo lasts anywhere near it,
// and at 1000 frames a second it still leaves frame numbers far inside a 64-bit integer.
constexpr double LATEST_FRAME_SECONDS = 1e12;

}  // namespace

long long QL01::firstCaptureFrame(double from, int fps) {
    from = std::min(from, LATEST_FRAME_SECONDS);
    auto n = static_cast<long long>(std::ceil(from * fps));
    while (n > 0 && static_cast<double>(n - 1) / fps >= from) --n;
    while (static_cast<double>(n) / fps < from) ++n;
    return n;
}

long long QL01::lastCaptureFrame(double endTime, std::optional<double> to, int fps) {
    // The demo's last frame is the first whose time is at or after the end: it is still drawn.
    auto last = static_cast<long long>(std::ceil(endTime * fps));
    while (last > 0 && static_cast<double>(last - 1) / fps >= endTime) --last;
    while (static_cast<double>(last) / fps < endTime) ++last;
    if (to) {
        // Frames strictly before `to`.
        to = std::min(*to, LATEST_FRAME_SECONDS);
        auto before = static_cast<long long>(std::ceil(*to * fps)) - 1;
        while (static_cast<double>(before + 1) / fps < *to) ++before;
        while (before >= 0 && static_cast<double>(before) / fps >= *to) --before;
        last = std::min(last, before);
    }
    return last;
}

void QL01::captureFrame(Demo& demo, FrameCapture& writer, int width, int height, double time, long long number) {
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

void QL01::capture() {
    const int fps = capture_->fps;
    const double step = 1.0 / fps;
    const long long first = firstCaptureFrame(capture_->from, fps);
    const long long last = lastCaptureFrame(demo_->endTime(), capture_->to, fps);
    const long long total = std::max(0LL, last - first + 1);

    std::vector<std::int16_t> sound;
    auto began = std::chrono::steady_clock::now();
    auto secondsSince = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    };
    CaptureProgress progress(stderr, total, CaptureProgress::isTerminal(stderr));
    long long drawn = 0;
    double cpuBefore = 0;
    demo_->start(0);
    long long end = last + 1;  // the first frame not captured
    for (long long n = 0; n <= last; ++n) {
        // A signal (SDL turns SIGINT and SIGTERM into a quit event, SIGHUP is noted above),
        // Escape or closing the window stops the capture here; the files are then completed up
        // to the frame before.
        processEvents();
        if (finished() || hungUp) {
            end = n;
            break;
        }
        const double t = static_cast<double>(n) / fps;
        // The sound up to this frame's time is made first, so that the loudness the effects
        // read is the one of this very moment, whatever the speed of the machine.
        const long long soundStart = demo_->audioFramesRendered();
        sound.clear();
        demo_->renderAudioUntil(t, &sound);
        writer_->writeAudio(sound, soundStart);
        demo_->update(t, step);
        if (n < first) continue;
        // The time left is estimated from the drawn frames only, not the fast-forward.
        if (n == first) {
            began = std::chrono::steady_clock::now();
            cpuBefore = CaptureProgress::cpuSeconds();
        }
        captureFrame(*demo_, *writer_, width(), height(), t, n);
        SDL_GL_SwapBuffers();

        progress.frameDone(++drawn, secondsSince(began));
    }
    if (end <= last && drawn == 0) {
        // Nothing to put in place of an earlier capture: it stays as it was.
        std::fprintf(stderr, "Capture stopped before its first frame: %s left as it was\n", capture_->path.c_str());
        return;
    }
    if (end <= last)
        std::fprintf(stderr, "Capture stopped at frame %lld (%.3f s): %lld frames and their sound written\n", end,
                     static_cast<double>(end) / fps, drawn);
    writer_->setLastAudioFrame(static_cast<long long>(std::llround(end * audio::SAMPLE_RATE_D / fps)));
    const long long soundStart = demo_->audioFramesRendered();
    sound.clear();
    demo_->renderAudioUntil(static_cast<double>(end) / fps, &sound);
    writer_->writeAudio(sound, soundStart);
    writer_->finish();
    // The rate counts every written frame: the writers' queue is empty and the file complete.
    progress.finish(drawn, secondsSince(began), drawn > 0 ? CaptureProgress::cpuSeconds() - cpuBefore : 0);
}

}  // namespace demo
