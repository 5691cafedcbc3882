// Cost of a captured frame at 1280 x 720 under the GL the machine has (Mesa's software renderer
// here): each effect of the timeline with the post-processing chain, next to the chain alone
// (tone mapping, two bloom passes, final pass) in the same run. A frame is what capture does:
// update, render, read the window back in the window's own BGRA layout, swap. The summary prints
// effect / chain ratios. The opening scene is also drawn without the read-back: that is the
// drawing alone a whole capture's rate is held against.
// The chain alone is also timed without the capture around it, next to its floor: the same four
// passes into the same targets with programs that only copy their input.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "benchwindow.h"
#include "demo/balleffect.h"
#include "demo/demo.h"
#include "demo/fade.h"
#include "demo/logofinaleffect.h"
#include "demo/orangeeffect.h"
#include "demo/postchain.h"
#include "demo/ql01.h"
#include "demo/scene10.h"
#include "demo/scene20.h"
#include "demo/scene30.h"
#include "demo/tunneleffect.h"
#include "gl/fbo.h"
#include "gl/shaderprogram.h"
#include "gl/texture2d.h"
#include "support/glwindow.h"

namespace {

using util::geometry::vec2d;
using util::geometry::vec4f;

constexpr int WIDTH = support::BENCH_WIDTH;
constexpr int HEIGHT = support::BENCH_HEIGHT;
constexpr double BEAT = 60 / static_cast<double>(demo::TEMPO_BPM);

// One demo for every benchmark: the effects sit on separate stretches of demo time, and a
// stretch with nothing active measures the chain alone.
struct Bench {
    Bench() {
        demo = support::openBenchDemo();
        demo->add(std::make_unique<demo::Scene10>(vec2d(0, 432 / 11.0), 0));
        demo->add(std::make_unique<demo::Scene20>(vec2d(40, 40 + 48 * BEAT), 0));
        demo->add(std::make_unique<demo::Scene30>(vec2d(70, 70 + 32 * BEAT), 0));
        demo->add(std::make_unique<demo::TunnelEffect>(vec2d(120, 120 + 80 * BEAT), 0));
        demo->add(std::make_unique<demo::Fade>(vec2d(100, 110), 2,
                                               std::vector<vec4f>{{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}));
        demo->add(std::make_unique<demo::OrangeEffect>(vec2d(300, 300 + 96 / 11.0), 0));
        demo->add(std::make_unique<demo::BallEffect>(vec2d(400, 400 + 168 / 11.0), 0));
        demo->add(std::make_unique<demo::LogoFinalEffect>(vec2d(500, 500 + 72 / 11.0), 1));
        demo->load();
        demo->start(0);
    }
    std::unique_ptr<demo::Demo> demo;
    std::vector<unsigned char> pixels = std::vector<unsigned char>(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    double time = 0;
};

Bench& bench() {
    static Bench b;
    return b;
}

enum class ReadBack { Yes, No };

// Advances (without drawing) to `from`, then captures frames at 60 per second from there; without
// the read-back, glFinish waits for the drawing instead.
void captureFrames(benchmark::State& state, double from, ReadBack readBack = ReadBack::Yes) {
    Bench& b = bench();
    if (b.time > from) b.time = from;  // the stretches are visited in increasing order; a rerun starts anew
    for (; b.time < from; b.time += 1 / 60.0) {
        b.demo->renderAudioUntil(b.time, nullptr);
        b.demo->update(b.time, 1 / 60.0);
    }
    for (auto _ : state) {
        b.demo->renderAudioUntil(b.time, nullptr);
        b.demo->update(b.time, 1 / 60.0);
        b.demo->render(b.time);
        if (readBack == ReadBack::Yes)
            glReadPixels(0, 0, WIDTH, HEIGHT, GL_BGRA, GL_UNSIGNED_BYTE, b.pixels.data());
        else
            glFinish();
        support::GLWindow::swap();
        b.time += 1 / 60.0;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The four passes of the chain at its sizes (full-size HDR scene, full-size tone-mapped picture,
// two quarter-size bloom targets, the window), each drawn by a program that copies its input.
struct FloorChain {
    FloorChain() {
        using gl::Filter;
        using gl::IFormat;
        const int quarterW = WIDTH >> 2, quarterH = HEIGHT >> 2;
        scene = target(WIDTH, HEIGHT, IFormat::RGBA16F, Filter::NEAREST);
        tonemapped = target(WIDTH, HEIGHT, IFormat::RGBA, Filter::LINEAR);
        bloom1 = target(quarterW, quarterH, IFormat::RGBA, Filter::LINEAR);
        bloom2 = target(quarterW, quarterH, IFormat::RGBA, Filter::LINEAR);
        // Each pass reads its input with the filter the real pass reads it with.
        const Pass sizes[] = {{scene.get(), tonemapped.get(), Filter::NEAREST, WIDTH, HEIGHT, {}, {}},
                              {tonemapped.get(), bloom1.get(), Filter::LINEAR, quarterW, quarterH, {}, {}},
                              {bloom1.get(), bloom2.get(), Filter::LINEAR, quarterW, quarterH, {}, {}},
                              {tonemapped.get(), nullptr, Filter::NEAREST, WIDTH, HEIGHT, {}, {}}};
        for (int i = 0; i < 4; ++i) {
            Pass& pass = passes[i];
            pass.from = sizes[i].from, pass.to = sizes[i].to, pass.filter = sizes[i].filter;
            pass.width = sizes[i].width, pass.height = sizes[i].height;
            pass.program = std::make_unique<gl::ShaderProgram>(
                "copy_vertex",
                std::vector<std::string>{"void main() { gl_Position = ftransform();",
                                         " gl_TexCoord[0] = gl_MultiTexCoord0; }"},
                "copy_pixel",
                std::vector<std::string>{"uniform sampler2D tex;",
                                         "void main() { gl_FragColor = texture2D(tex, gl_TexCoord[0].st); }"});
            pass.program->setTexture("tex", 0, *pass.from);
            if (pass.to) {
                pass.fbo = std::make_unique<gl::FBO>();
                pass.fbo->color(0).attach(*pass.to, 0);
                pass.fbo->drawBuffers({0});
            }
        }
    }
    static std::unique_ptr<gl::Texture2D> target(int w, int h, gl::IFormat format, gl::Filter filter) {
        auto t = std::make_unique<gl::Texture2D>(format);
        t->setMinFilter(filter);
        t->setMagFilter(filter);
        t->setImage({.width = w, .height = h});
        return t;
    }
    void draw() {
        for (Pass& pass : passes) {
            pass.from->setMinFilter(pass.filter);
            pass.from->setMagFilter(pass.filter);
            (pass.fbo ? *pass.fbo : gl::FBO::screen()).use();
            pass.program->bindTextures();
            glViewport(0, 0, pass.width, pass.height);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0), glVertex2f(-1, -1);
            glTexCoord2f(1, 0), glVertex2f(1, -1);
            glTexCoord2f(1, 1), glVertex2f(1, 1);
            glTexCoord2f(0, 1), glVertex2f(-1, 1);
            glEnd();
        }
    }
    struct Pass {
        gl::Texture2D* from;
        gl::Texture2D* to;  // the window when null
        gl::Filter filter;
        int width, height;
        std::unique_ptr<gl::ShaderProgram> program;
        std::unique_ptr<gl::FBO> fbo;
    };
    std::unique_ptr<gl::Texture2D> scene, tonemapped, bloom1, bloom2;
    std::array<Pass, 4> passes;
};

// The chain at the bench demo's picture, and its floor; glFinish waits for the drawing.
void BM_PostChain(benchmark::State& state) {
    const demo::Viewport picture = bench().demo->viewport();
    static demo::PostChain chain(picture, 2.2f);
    for (auto _ : state) {
        chain.run(false);
        glFinish();
        support::GLWindow::swap();
    }
}

void BM_PostChainFloor(benchmark::State& state) {
    bench();
    static FloorChain floor;
    for (auto _ : state) {
        floor.draw();
        glFinish();
        support::GLWindow::swap();
    }
}

// From beat 8 of the opening scene on: messages, mirrored ripple pairs.
void BM_Scene10(benchmark::State& state) { captureFrames(state, 8 * 60 / static_cast<double>(demo::TEMPO_BPM)); }
// The same stretch drawn alone, for as many frames as `make bench` captures of it (the scene's
// cost changes as its messages come and go, so the two must cover the same frames). Five
// seconds of them: a capture's fixed costs (the encoder's last frames, adding the sound to the
// video: about 0.3 s) would be a tenth of a 90-frame capture, and are nothing beside a whole demo.
void BM_Scene10Drawing(benchmark::State& state) {
    captureFrames(state, 8 * 60 / static_cast<double>(demo::TEMPO_BPM), ReadBack::No);
}
// The street from beat 30: every shape in place, a dozen figures walking, the orange one among
// them.
void BM_Scene20(benchmark::State& state) { captureFrames(state, 40 + 30 * BEAT); }
// The framed page from beat 20: figures on both levels.
void BM_Scene30(benchmark::State& state) { captureFrames(state, 70 + 20 * BEAT); }
void BM_Fade(benchmark::State& state) { captureFrames(state, 100.5); }
// From local beat 33.5 of the tunnel: the tube, the 400 sprites writing the first logo and its
// flash during beat 34.
void BM_Tunnel(benchmark::State& state) { captureFrames(state, 120 + 33.5 * BEAT); }
void BM_PostProcessingOnly(benchmark::State& state) { captureFrames(state, 200); }
// From beat 2, once the zoom has settled; the balls from their first second; the logo alone,
// from the end of its fade-in.
void BM_OrangeEffect(benchmark::State& state) {
    captureFrames(state, 300 + 2 * 60 / static_cast<double>(demo::TEMPO_BPM));
}
void BM_BallEffect(benchmark::State& state) { captureFrames(state, 401); }
void BM_LogoFinal(benchmark::State& state) { captureFrames(state, 504); }

BENCHMARK(BM_Scene10)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);
BENCHMARK(BM_Scene10Drawing)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(300);
BENCHMARK(BM_Scene20)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);
BENCHMARK(BM_Scene30)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);
BENCHMARK(BM_Fade)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);
BENCHMARK(BM_Tunnel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);
BENCHMARK(BM_PostProcessingOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);
BENCHMARK(BM_OrangeEffect)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);
BENCHMARK(BM_BallEffect)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);
BENCHMARK(BM_LogoFinal)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);
BENCHMARK(BM_PostChain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);
BENCHMARK(BM_PostChainFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);

}  // namespace
