// The demo driver on the real GL: the loading sequence and its progress bar, the demo clock,
// which effects are updated and drawn when, their drawing order, and the end of the run; the
// post chain it draws through, which puts the picture in its viewport only.
#include "demo/demo.h"

#include <gtest/gtest.h>

#include "demo/postchain.h"

#include <string>
#include <vector>

#include "gl/fbo.h"
#include "gl/shaderprogram.h"
#include "support/glwindow.h"
#include "support/oggfixture.h"
#include "support/tempdir.h"

namespace {

using util::geometry::vec2d;

constexpr int WIDTH = 160;
constexpr int HEIGHT = 90;

// Records every call the driver makes, with the effect's time fields at that moment.
class Recorder : public demo::Effect {
public:
    Recorder(std::string tag, vec2d interval, int layer, std::vector<std::string>& log)
        : Effect("Recorder", interval, layer), tag_(std::move(tag)), log_(log) {}
    void load() override { log_.push_back(tag_ + " load"); }
    void update(double dt) override {
        log_.push_back(tag_ + " update t=" + fmt(time()) + " local=" + fmt(localTime()) + " p=" + fmt(progress()) +
                       " dt=" + fmt(dt));
    }
    void draw() override { log_.push_back(tag_ + " draw t=" + fmt(time())); }
    bool usesPaper() const override { return false; }

private:
    static std::string fmt(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    std::string tag_;
    std::vector<std::string>& log_;
};

class DemoDriver : public ::testing::Test {
protected:
    static void SetUpTestSuite() { support::GLWindow::open(WIDTH, HEIGHT); }
};

TEST_F(DemoDriver, RunsEffectsOnTheDemoClockInLayerOrder) {
    std::vector<std::string> log;
    demo::Demo d(demo::Viewport{0, 0, WIDTH, HEIGHT}, "", 2.2f);
    d.add(std::make_unique<Recorder>("A", vec2d(0, 1), 0, log));
    d.add(std::make_unique<Recorder>("B", vec2d(0.5, 2), 0, log));
    d.add(std::make_unique<Recorder>("C", vec2d(0.5, 2), -1, log));
    d.add(std::make_unique<Recorder>("Never", vec2d(1.5, 1.5), 5, log));

    std::vector<float> bar;
    d.setLoadingObserver([&](float p) { bar.push_back(p); });
    d.update(7, 0.1);  // before loading: nothing happens
    d.render(7);
    d.load();
    d.load();  // once only
    EXPECT_EQ(bar, (std::vector<float>{0, 0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(log, (std::vector<std::string>{"A load", "B load", "C load", "Never load"}));
    log.clear();

    // The first update after loading is demo time 0, whatever the frame counter says.
    d.update(100, 1 / 30.0);
    d.render(100);
    d.update(100.5, 0.5);
    d.render(100.5);
    d.update(101, 0.5);  // A ends at 1: no longer active
    EXPECT_FALSE(d.finished());
    d.update(101.999, 0.999);
    EXPECT_FALSE(d.finished());
    d.update(102, 0.001);  // every effect ends at or before 2
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.musicLevel(), 0) << "without music the follower never runs";
    EXPECT_EQ(log, (std::vector<std::string>{
                       "A update t=0 local=0 p=0 dt=0.0333333",
                       "A draw t=0",
                       "A update t=0.5 local=0.5 p=0.5 dt=0.5",
                       "B update t=0.5 local=0 p=0 dt=0.5",
                       "C update t=0.5 local=0 p=0 dt=0.5",
                       // Layers 0, 0, -1 in list order A, B, C: the exchange sort gives C, B, A.
                       "C draw t=0.5",
                       "B draw t=0.5",
                       "A draw t=0.5",
                       "B update t=1 local=0.5 p=0.333333 dt=0.5",
                       "C update t=1 local=0.5 p=0.333333 dt=0.5",
                       "B update t=1.999 local=1.499 p=0.999333 dt=0.999",
                       "C update t=1.999 local=1.499 p=0.999333 dt=0.999",
                   }));
}

TEST_F(DemoDriver, LoadingWithMusicShowsTheBarAtNinetyNinePercentWhileDecoding) {
    std::vector<std::string> log;
    demo::Demo d(demo::Viewport{0, 0, WIDTH, HEIGHT}, "data/music/drefin_orange_guy.ogg", 2.2f,
                 demo::Demo::AudioOutput::Offline);
    d.add(std::make_unique<Recorder>("A", vec2d(0, 10), 0, log));
    d.add(std::make_unique<Recorder>("B", vec2d(0, 10), 0, log));
    std::vector<float> bar;
    d.setLoadingObserver([&](float p) { bar.push_back(p); });
    d.load();
    EXPECT_EQ(bar, (std::vector<float>{0, 0, 0.5f, 0.99f, 1}));
    // The music plays from the first update on: a second of it moves the loudness level.
    d.update(3, 0.1);
    d.renderAudioUntil(1.0, nullptr);
    EXPECT_EQ(d.audioFramesRendered(), 44100);
    EXPECT_GT(d.musicLevel(), 0);
}

TEST_F(DemoDriver, MusicAtAnotherRateOrWithMoreChannelsIsRefusedNamingTheFile) {
    // The player plays the file's frames at 44100 Hz and reads at most two channels.
    const struct {
        int channels;
        int rate;
        const char* synth;
        bool plays;
    } cases[] = {
        {1, 22050, "sine 440", false},
        {2, 48000, "sine 440 sine 660", false},
        {3, 44100, "sine 440 sine 550 sine 660", false},
        {1, 44100, "sine 440", true},
        {2, 44100, "sine 440 sine 660", true},
    };
    support::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate << " Hz");
        const std::string file = support::makeOgg(dir.path("music.ogg"), c.channels, 0.5, c.synth, c.rate);
        demo::Demo d(demo::Viewport{0, 0, WIDTH, HEIGHT}, file, 2.2f, demo::Demo::AudioOutput::Offline);
        try {
            d.load();
            EXPECT_TRUE(c.plays) << "loaded";
        } catch (const util::Error& e) {
            EXPECT_FALSE(d.loaded()) << "a failed load leaves the demo stopped";
            EXPECT_FALSE(c.plays) << e.what();
            EXPECT_EQ(std::string(e.what()),
                      file + " is sampled at " + std::to_string(c.rate) + " Hz with " + std::to_string(c.channels) +
                          (c.channels == 1 ? " channel" : " channels") + "; music must be at 44100 Hz, stereo or mono");
        }
    }
}

// A timeline may hold any number of effects at once: every active one is updated and drawn,
// in layer order, the layers given here from the top down.
TEST_F(DemoDriver, DrawsEveryActiveEffectHoweverManyOverlap) {
    constexpr int COUNT = 40;
    std::vector<std::string> log;
    demo::Demo d(demo::Viewport{0, 0, WIDTH, HEIGHT}, "", 2.2f);
    for (int i = 0; i < COUNT; ++i) d.add(std::make_unique<Recorder>(std::to_string(i), vec2d(0, 1), COUNT - i, log));
    d.load();
    log.clear();
    d.render(0);
    std::vector<std::string> expected;
    for (int i = COUNT - 1; i >= 0; --i) expected.push_back(std::to_string(i) + " draw t=0");
    EXPECT_EQ(log, expected);
}

TEST_F(DemoDriver, ExchangeSortOrdersByLayer) {
    std::vector<std::string> log;
    const struct {
        std::vector<int> layers;  // in list order, tagged 0, 1, 2...
        std::string order;
    } cases[] = {
        {{0, 0, -1}, "210"},
        {{2, 0}, "10"},
        {{2, 2, 0}, "210"},  // white fade, black fade, ball: the ball swaps with
                             // the white fade
        {{2, 0, 2}, "102"},
        {{1, 0}, "10"},
        {{0, 1, 2}, "012"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<Recorder>> effects;
        std::vector<demo::Effect*> table;
        for (size_t i = 0; i < c.layers.size(); ++i) {
            effects.push_back(std::make_unique<Recorder>(std::to_string(i), vec2d(0, 1), c.layers[i], log));
            table.push_back(effects.back().get());
        }
        demo::Demo::sortByLayer(table.data(), static_cast<int>(table.size()));
        std::string order;
        for (auto* e : table)
            for (size_t i = 0; i < effects.size(); ++i)
                if (effects[i].get() == e) order += std::to_string(i);
        EXPECT_EQ(order, c.order) << "layers " << testing::PrintToString(c.layers);
    }
}

TEST_F(DemoDriver, LoadingBarGrowsWithTheShareOfEffectsLoaded) {
    std::vector<std::string> log;
    demo::Demo d(demo::Viewport{0, 0, WIDTH, HEIGHT}, "", 2.2f);
    for (int i = 0; i < 4; ++i) d.add(std::make_unique<Recorder>(std::to_string(i), vec2d(0, 1), 0, log));
    // The bar is the middle row of the picture from x = -0.8 ratio to +0.8 ratio, that is from
    // a tenth of the width to nine tenths: compare each frame's row with the empty bar's.
    std::vector<std::vector<support::RGBA>> rows;
    std::vector<float> progress;
    d.setLoadingObserver([&](float p) {
        progress.push_back(p);
        rows.push_back(support::GLWindow::readPixels(0, HEIGHT / 2, WIDTH, 1));
    });
    d.load();
    ASSERT_EQ(progress, (std::vector<float>{0, 0, 0.25f, 0.5f, 0.75f, 1}));
    const auto& empty = rows[0];
    const float left = 0.1f * WIDTH;
    const float span = 0.8f * WIDTH;
    for (size_t f = 1; f < rows.size(); ++f) {
        const float end = left + span * std::min(progress[f], 1.0f);
        for (int x = 0; x < WIDTH; ++x) {
            const float cx = x + 0.5f;
            if (std::abs(cx - end) < 1.5f || std::abs(cx - left) < 1.5f) continue;  // edge pixels
            const bool inBar = cx > left && cx < end;
            const auto& a = rows[f][x];
            const auto& b = empty[x];
            const float diff = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            if (inBar)
                EXPECT_GT(a.r + a.g + a.b, 2.0f) << "progress " << progress[f] << " column " << x;
            else
                EXPECT_LT(diff, 0.01f) << "progress " << progress[f] << " column " << x;
        }
    }
}

// Paints the scene target black with a centred square of `halfSize` scene units in `colour`
// (or all of it in `colour` when halfSize is 0).
class Paint : public demo::Effect {
public:
    Paint(util::geometry::vec4f colour, float halfSize, bool paper)
        : Effect("Paint", vec2d(0, 100), 0), colour_(colour), halfSize_(halfSize), paper_(paper) {}
    void load() override {
        program_ = std::make_unique<gl::ShaderProgram>("data/shaders/put_vertex.glsl", "data/shaders/put_pixel.glsl");
    }
    void update(double) override {}
    void draw() override {
        demo()->sceneTarget().use();
        program_->use();
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(halfSize_ > 0 ? 0 : colour_.x, halfSize_ > 0 ? 0 : colour_.y, halfSize_ > 0 ? 0 : colour_.z, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (halfSize_ > 0) {
            const float w = halfSize_ / demo()->ratio();
            glColor4f(colour_.x, colour_.y, colour_.z, 1);
            glBegin(GL_QUADS);
            glVertex2f(-w, -halfSize_);
            glVertex2f(w, -halfSize_);
            glVertex2f(w, halfSize_);
            glVertex2f(-w, halfSize_);
            glEnd();
        }
    }
    bool usesPaper() const override { return paper_; }

private:
    util::geometry::vec4f colour_;
    float halfSize_;
    bool paper_;
    std::unique_ptr<gl::ShaderProgram> program_;
};

// Renders one frame of a demo holding only `effect` and reads the window back.
std::vector<support::RGBA> renderOne(std::unique_ptr<demo::Effect> effect, float gamma) {
    demo::Demo d(demo::Viewport{0, 0, WIDTH, HEIGHT}, "", gamma);
    d.add(std::move(effect));
    d.load();
    d.update(0, 0.01);
    d.render(0);
    gl::FBO::screen().bind();
    return support::GLWindow::readPixels(0, 0, WIDTH, HEIGHT);
}

TEST_F(DemoDriver, FinalPassKeepsColoursInRangeAndAppliesGamma) {
    // clang-format off
    const struct {
        float gamma;
        float r, g, b;     // scene colour, all in [0, 1]
        float er, eg, eb;  // window colour
    } cases[] = {
        {2.2f, 0.5f, 0.25f, 0.75f, 0.5f, 0.25f, 0.75f},
        {2.2f, 1, 1, 1, 1, 1, 1},
        {2.2f, 0, 0, 0, 0, 0, 0},
        {1.8f, 0.5f, 0.5f, 0.5f, 0.4287f, 0.4287f, 0.4287f},  // 0.5 ^ (2.2 / 1.8)
        {4.4f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f},        // 0.25 ^ 0.5
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto pixels =
            renderOne(std::make_unique<Paint>(util::geometry::vec4f(c.r, c.g, c.b, 1), 0, false), c.gamma);
        const auto& p = pixels[static_cast<size_t>(HEIGHT / 2) * WIDTH + WIDTH / 3];
        SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << " scene (" << c.r << ", " << c.g << ", " << c.b
                                        << ") window " << support::toString(p));
        EXPECT_NEAR(p.r, c.er, 2.5 / 255);
        EXPECT_NEAR(p.g, c.eg, 2.5 / 255);
        EXPECT_NEAR(p.b, c.eb, 2.5 / 255);
    }
}

TEST_F(DemoDriver, HighlightsGlowThroughTheBloomWithTheirHue) {
    // A square of 9 x 9 pixels in the middle of the window.
    const float half = 0.1f;
    const auto at = [](const std::vector<support::RGBA>& p, int dx) {
        return p[static_cast<size_t>(HEIGHT / 2) * WIDTH + WIDTH / 2 + dx];
    };

    const auto hot = renderOne(std::make_unique<Paint>(util::geometry::vec4f(3, 1.5f, 0.4f, 1), half, false), 2.2f);
    const auto centre = at(hot, 0);
    EXPECT_NEAR(centre.r, 1, 1.0 / 255) << support::toString(centre);
    EXPECT_GT(centre.r - centre.g, 0.1) << "the hue of a highlight is kept, not clipped to white: "
                                        << support::toString(centre);
    EXPECT_GT(centre.g - centre.b, 0.1) << support::toString(centre);
    // The glow falls off smoothly with the distance from the square's edge (4.5 pixels out).
    const float near = at(hot, 9).r, middle = at(hot, 16).r, far = at(hot, 40).r;
    EXPECT_GT(near, 0.05f);
    EXPECT_GT(near, middle);
    EXPECT_GT(middle, far);
    EXPECT_LT(far, 0.02f);
    EXPECT_GT(at(hot, 9).r, at(hot, 9).b) << "the glow has the highlight's colour";

    // The same hue within range does not glow at all.
    const auto mild = renderOne(std::make_unique<Paint>(util::geometry::vec4f(1, 0.5f, 0.1f, 1), half, false), 2.2f);
    EXPECT_NEAR(at(mild, 0).g, 0.5, 2.0 / 255);
    EXPECT_EQ(at(mild, 9).r, 0) << support::toString(at(mild, 9));
}

TEST_F(DemoDriver, PaperIsLaidOverThePictureOnlyWhenAnEffectAsks) {
    for (bool paper : {false, true}) {
        const auto pixels = renderOne(std::make_unique<Paint>(util::geometry::vec4f(1, 1, 1, 1), 0, paper), 2.2f);
        float lowest = 1, highest = 0, sum = 0;
        for (const auto& p : pixels) {
            lowest = std::min(lowest, p.g);
            highest = std::max(highest, p.g);
            sum += p.g;
        }
        SCOPED_TRACE(testing::Message() << "paper " << paper << ": green from " << lowest << " to " << highest);
        if (paper) {
            EXPECT_LT(sum / pixels.size(), 0.98f) << "the paper tints the white page";
            EXPECT_GT(highest - lowest, 0.02f) << "the paper has a grain";
        } else {
            EXPECT_EQ(lowest, 1.0f);
        }
    }
}

TEST_F(DemoDriver, PostChainPutsThePictureInItsViewportOnly) {
    // A uniform scene: every window pixel inside the viewport shows it, every other one keeps
    // the window's black. Odd sizes and offsets included, which the quarter-size bloom rounds.
    const demo::Viewport cases[] = {
        {0, 0, WIDTH, HEIGHT},
        {20, 0, 120, HEIGHT},
        {0, 7, WIDTH, 75},
        {3, 5, 101, 61},
    };
    for (const auto& v : cases) {
        SCOPED_TRACE(testing::Message() << "viewport " << v.width << " x " << v.height << " at " << v.x << ", " << v.y);
        demo::PostChain chain(v, 2.2f);
        // GL's own size of the texture the scene target renders into.
        GLint width = 0, height = 0;
        glBindTexture(GL_TEXTURE_2D, chain.sceneTarget().color(0).name());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        gl::ShaderProgram::forgetCurrent();
        EXPECT_EQ(width, v.width);
        EXPECT_EQ(height, v.height);
        gl::FBO::screen().use();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        chain.sceneTarget().use();
        glClearColor(0.5f, 0.25f, 0.75f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        chain.run(false);
        gl::FBO::screen().bind();
        const auto pixels = support::GLWindow::readPixels(0, 0, WIDTH, HEIGHT);
        int wrong = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const auto& p = pixels[static_cast<size_t>(y) * WIDTH + x];
                const bool inside = x >= v.x && x < v.x + v.width && y >= v.y && y < v.y + v.height;
                const bool right = inside ? std::abs(p.r - 0.5f) < 2.5f / 255 && std::abs(p.g - 0.25f) < 2.5f / 255 &&
                                                std::abs(p.b - 0.75f) < 2.5f / 255
                                          : p.r == 0 && p.g == 0 && p.b == 0;
                if (!right && wrong++ < 5)
                    ADD_FAILURE() << (inside ? "inside" : "outside") << " at " << x << ", " << y << ": "
                                  << support::toString(p);
            }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
