// QL01: the schedule of the timeline, the letterbox rectangle, the real-time keys and the choice
// between the real-time loop and a capture.
#include "demo/ql01.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "demo/balleffect.h"
#include "demo/fade.h"
#include "demo/logofinaleffect.h"
#include "demo/orangeeffect.h"
#include "demo/overlay.h"
#include "demo/scene10.h"
#include "demo/scene20.h"
#include "demo/scene30.h"
#include "demo/tunneleffect.h"
#include "gl/shaderprogram.h"
#include "util/textfile.h"

namespace demo {

using util::geometry::vec2d;
using util::geometry::vec4f;

namespace {

// Schedule times are k / 11 s: the tempo is 110 beats per minute, so k / 11 s is k / 6 beats.
static_assert(TEMPO_BPM == 110.0f, "the schedule counts time in sixths of a beat at 110 beats per minute");
// Dividing by 11.0 keeps the fraction: span(144, 432) runs from 13.09 s to 39.27 s, which is beat
// 24 to beat 72.
vec2d span(int startK, int endK) { return vec2d(startK / 11.0, endK / 11.0); }

}  // namespace

// Any count outside the four cases, 1 included, falls to no multisampling instead of an error.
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
    // Worked case: 1280 x 720 at 16/9 held as a float gives 1280 / 1.77777779 = 719.99, cut to 719
    // rows.
    const double r = ratio;
    int vw = width;
    int vh = height;
    if (screen < r)
        vh = static_cast<int>(width * (1 / r));
    else if (r < screen)
        vw = static_cast<int>(height * r);
    // The shift rounds an odd remainder down, and y counts from the bottom, so the spare row lands
    // on top: 1024 x 768 at 16/9 gives 575 rows, 96 free below and 97 above.
    return Viewport{(width - vw) >> 1, (height - vh) >> 1, vw, vh};
}

std::vector<std::unique_ptr<Effect>> QL01::schedule() {
    // List order decides among equal layers, and the exchange sort of the active effects keeps
    // it only partly (at 109.09 s the balls come first, then fade 9, then the white fade 7).
    std::vector<std::unique_ptr<Effect>> s;
    s.push_back(std::make_unique<Scene10>(span(0, 432), 0));
    s.push_back(std::make_unique<Scene20>(span(144, 432), 0));
    // Fades sit across the cuts they cover: 522 to 534 is centred on 528, where OrangeEffect hands
    // over to Scene30, and both fades near 1200 are centred on that cut. Moving a cut means moving
    // its fade as well.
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
    // Shares its whole span with the balls, one layer up. Both end at 1368, that is 124.36 s, the
    // latest end in the list.
    s.push_back(std::make_unique<LogoFinalEffect>(span(1296, 1368), 1));
    return s;
}

QL01::QL01(const RunSettings& settings)
    : SDLApp({.width = settings.width,
              .height = settings.height,
              .fullscreen = settings.fullscreen,
              .resizable = true,
              .caption = "ql-01",
              .fsaa = fsaaLevel(settings.fsaa),
              .glVersion = {2, 0}}) {
    SDL_ShowCursor(0);
    // Measured from the window that now exists, not from the settings, whose size may be -1 for
    // the desktop's.
    const Viewport picture = pictureRectangle(width(), height(), settings.ratio);
    demo_ = std::make_unique<Demo>(picture, settings.sound ? musicFile : "", settings.gamma,
                                   settings.capture ? Demo::AudioOutput::Offline : Demo::AudioOutput::Device);
    for (auto& effect : schedule()) demo_->add(std::move(effect));

    const Transport::Span& span = settings.span;
    // An empty real-time span throws here, ahead of load(), so a bad request fails before the
    // loading work starts.
    if (settings.capture) {
        capture_ = std::make_unique<CaptureRun>(*settings.capture, *demo_, *this, settings.sound);
    } else if (const std::string fault =
                   CaptureRun::emptySpan("play", span.from, span.to, Transport::STEP, demo_->endTime());
               !fault.empty()) {
        throw util::Error(fault);
    }
    // Has to be set before load() so that each progress call can put the loading screen in the
    // window; the progress value itself is not needed.
    demo_->setLoadingObserver([](float) { swapWindow(); });
    demo_->load();
    if (!capture_) {
        transport_ = std::make_unique<Transport>(*demo_, &QL01::schedule, span, [this](const std::string& fault) {
            report({fault});
            showingSeekFault_ = true;
        });
        // Made before the warning handler below is installed, because warn() writes to the
        // overlay. The handler comes last also because a constructor that throws skips the
        // destructor that would remove it.
        overlay_ = std::make_unique<Overlay>(*demo_);
        // The start refuses a shader without a uniform the code sets; once it runs, its makers
        // may drop one (the music's pulse, say) and see the effect without it.
        gl::ShaderProgram::warnOfMissingUniforms([this](const std::string& warning) { warn(warning); });
    }
}

// Makes the effects just to read their ends and drops them without loading. It takes the maximum
// because list order does not follow end time.
std::string QL01::captureSpan(double from, std::optional<double> to, int fps) {
    double end = 0;
    for (const auto& effect : schedule()) end = std::max(end, effect->end());
    return CaptureRun::describeSpan(from, to, fps, end);
}

// The handler holds this object's address, so it is removed before the members it reaches are
// destroyed.
QL01::~QL01() { gl::ShaderProgram::warnOfMissingUniforms({}); }

// Like update(), needs the real-time objects: in a capture transport_ and overlay_ stay null. The
// overlay follows the picture so that it lies on top.
void QL01::draw(double) {
    transport_->render();
    overlay_->draw(Overlay::Status{transport_->demoTime(), fps(), transport_->paused(), transport_->loop(),
                                   transport_->lastSeekSeconds()});
    swapWindow();
}

void QL01::update(double time, float dt) {
    transport_->update(time, dt);
    // The flag limits the clearing to a seek fault, so messages put up by reload() survive this
    // check in each frame.
    if (showingSeekFault_ && transport_->seekFault().empty()) {
        overlay_->setMessages({}, false);
        showingSeekFault_ = false;
    }
    if (transport_->finished()) finish();
}

void QL01::onKeyUp(int key, int, std::uint16_t) {
    // Needs no transport, so Escape ends a capture too, unlike the keys below.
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
    // The list is emptied before reloadAll(), since warn() skips a line already listed and a
    // repeated warning would otherwise go unprinted.
    overlay_->setWarnings({});
    const gl::ShaderProgram::ReloadReport result = gl::ShaderProgram::reloadAll();
    if (!result.faults.empty()) {
        // After a fault the earlier warnings still hold, so they are merged back without
        // duplicates: with A and B before and B raised again, the list becomes B, A. The effects
        // are left as they are.
        for (const std::string& w : warned)
            if (std::find(warnings_.begin(), warnings_.end(), w) == warnings_.end()) warnings_.push_back(w);
        overlay_->setWarnings(warnings_);
        report(result.faults);
        // The shader faults have replaced any seek fault on screen; with the flag still set,
        // update() could wipe them.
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
    // The comparison includes the prefix, so entries must be stored in this form for a repeat to
    // be recognised.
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
            // Without a further newline find() returns npos, which min() turns into the end of the
            // text. "ab\ncd" gives "ab" from 0 and "cd" from 3, then begin is 6 and the loop
            // stops. A trailing newline adds no empty line.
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
        capture_->run(*this);
    else
        SDLApp::run();
}

}  // namespace demo
