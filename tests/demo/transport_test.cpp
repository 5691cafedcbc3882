// The real-time transport on the real driver, with the music through the offline output: a seek
// (back or forward, by bar, entry or time, as the span's start and as a loop's return) leaves
// the effects and the music exactly where a capture has them at that frame, pausing freezes the
// demo time and the music, and a span ends or repeats.
#include "demo/transport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/oggbuffer.h"
#include "audio/oggfile.h"
#include "demo/demo.h"
#include "gl/shaderprogram.h"
#include "support/glwindow.h"
#include "support/oggfixture.h"
#include "support/tempdir.h"
#include "util/error.h"
#include "util/random.h"

namespace demo {
namespace {

using util::geometry::vec2d;

constexpr int WIDTH = 160;
constexpr int HEIGHT = 90;
constexpr double STEP = 1.0 / Transport::STEP_FPS;

// The kinds of state the timeline's effects keep: a walk drawn from the program-wide random
// sequence (also at load), and the music's level summed over its updates.
class Walker : public Effect {
public:
    Walker(vec2d interval, int layer) : Effect("Walker", interval, layer) {}
    void load() override {
        if (failLoads) throw util::Error("Walker cannot load");
        position = util::random();
    }
    void update(double dt) override {
        position += (util::random() - 0.5f) * static_cast<float>(dt);
        heard += demo()->musicLevel() * static_cast<float>(dt);
    }
    void draw() override {}
    bool usesPaper() const override { return false; }

    static inline bool failLoads = false;
    float position = 0;
    float heard = 0;
};

// Entries start at 0, 1.5 and 2.5 s; the demo ends at 4 s.
std::vector<std::unique_ptr<Effect>> schedule() {
    std::vector<std::unique_ptr<Effect>> s;
    s.push_back(std::make_unique<Walker>(vec2d(0, 4), 0));
    s.push_back(std::make_unique<Walker>(vec2d(1.5, 3), 1));
    s.push_back(std::make_unique<Walker>(vec2d(2.5, 3.5), 0));
    return s;
}

class TransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        support::GLWindow::open(WIDTH, HEIGHT);
        // Loud and soft by turns, so that the follower's level means something.
        music_ = support::makeOgg(folder().path("music.ogg"), 2, 5, "sine 80 tremolo 1.3 100");
    }
    static support::TempDir& folder() {
        static support::TempDir dir;
        return dir;
    }

    void SetUp() override { Walker::failLoads = false; }

    // A loaded driver whose random sequence starts where every other one's does.
    static std::unique_ptr<Demo> loadedDemo() {
        util::setRandomState(12345);
        auto d = std::make_unique<Demo>(Viewport{0, 0, WIDTH, HEIGHT}, music_, 2.2f, Demo::AudioOutput::Offline);
        for (auto& e : schedule()) d->add(std::move(e));
        d->load();
        return d;
    }

    // What a capture has at frame n: the sound and the effects brought forward on its step.
    struct State {
        std::vector<float> positions, heard;
        long long audioFrames = 0;
    };
    static State stateOf(Demo& d) {
        State s;
        for (const auto& e : d.effects()) {
            s.positions.push_back(static_cast<Walker&>(*e).position);
            s.heard.push_back(static_cast<Walker&>(*e).heard);
        }
        s.audioFrames = d.audioFramesRendered();
        return s;
    }
    static State captured(long long frame) {
        auto d = loadedDemo();
        d->start(0);
        for (long long n = 0; n <= frame; ++n) {
            d->renderAudioUntil(static_cast<double>(n) / Transport::STEP_FPS, nullptr);
            d->update(static_cast<double>(n) / Transport::STEP_FPS, STEP);
        }
        return stateOf(*d);
    }
    static void expectCaptured(Demo& d, long long frame, const std::string& what) {
        const State want = captured(frame);
        const State got = stateOf(d);
        EXPECT_EQ(want.positions, got.positions) << what;
        EXPECT_EQ(want.heard, got.heard) << what;
        EXPECT_EQ(want.audioFrames, got.audioFrames) << what;
    }

    // Plays frames of irregular length from wall time `clock_` on, as a loaded machine does.
    void play(Transport& transport, double seconds) {
        const double end = clock_ + seconds;
        for (int i = 0; clock_ < end; ++i) {
            const double dt = i % 3 == 0 ? 0.031 : 0.014;
            clock_ += dt;
            transport.update(clock_, dt);
            transport.render();
        }
    }
    // One frame of `dt` seconds.
    void frame(Transport& transport, double dt = 0.02) {
        clock_ += dt;
        transport.update(clock_, dt);
        transport.render();
    }

    static inline std::string music_;
    double clock_ = 100;
};

constexpr double BAR = 4 * 60.0 / 110;
constexpr double BEAT = 60.0 / 110;
const double STARTS[] = {0, 1.5, 2.5};

TEST_F(TransportTest, EverySeekLeavesTheStateACaptureHasAtItsFrame) {
    auto d = loadedDemo();
    Transport transport(*d, &schedule, {}, {});
    play(transport, 2.2);
    ASSERT_NEAR(transport.demoTime(), 2.2, 0.05);

    auto nextStart = [](double t) {
        for (double s : STARTS)
            if (s > t) return s;
        return t;
    };
    auto startOnScreen = [](double t) {
        double found = 0;
        for (double s : STARTS)
            if (s < t - BEAT) found = s;
        return found;
    };
    const struct {
        const char* name;
        std::function<void()> request;
        std::function<double(double)> target;  // the demo time asked for, from the one on screen
    } cases[] = {
        {"one bar back", [&] { transport.seekBars(-1); }, [](double t) { return t - BAR; }},
        {"the next entry", [&] { transport.seekEntry(1); }, nextStart},
        {"one bar on", [&] { transport.seekBars(1); }, [](double t) { return t + BAR; }},
        {"the start of the entry on screen", [&] { transport.seekEntry(-1); }, startOnScreen},
        {"a time", [&] { transport.seekTo(0.4); }, [](double) { return 0.4; }},
        {"the start", [&] { transport.seekTo(0); }, [](double) { return 0.0; }},
    };
    for (const auto& c : cases) {
        play(transport, 0.3);
        const double from = transport.demoTime();
        c.request();
        frame(transport);
        // Shown at the step frame at or after the time asked for.
        const long long n = transport.seekFrame(c.target(from));
        EXPECT_EQ(transport.demoTime(), static_cast<double>(n) * STEP) << c.name << " from " << from;
        expectCaptured(*d, n, c.name);
        // The next frame shows the same moment while the clock is set to it, whatever its
        // length; the one after plays on from there.
        frame(transport, 0.5);
        EXPECT_EQ(transport.demoTime(), static_cast<double>(n) * STEP) << c.name;
        frame(transport, 0.02);
        EXPECT_NEAR(transport.demoTime(), static_cast<double>(n) * STEP + 0.02, 1e-9) << c.name;
    }
}

TEST_F(TransportTest, PauseFreezesTheDemoAndTheMusicAndSeeksWhilePausedStayExact) {
    auto d = loadedDemo();
    Transport transport(*d, &schedule, {}, {});
    play(transport, 1.0);
    transport.togglePause();
    frame(transport);
    const double paused = transport.demoTime();
    const State before = stateOf(*d);
    play(transport, 2.0);
    EXPECT_TRUE(transport.paused());
    EXPECT_EQ(paused, transport.demoTime());
    EXPECT_EQ(before.positions, stateOf(*d).positions);
    EXPECT_EQ(before.audioFrames, d->audioFramesRendered()) << "the music is held";

    // Seeks while paused show their frame and stay paused; forward ones go on from there.
    for (int bars : {1, 1, -1}) {
        const long long n = transport.seekFrame(transport.demoTime() + bars * BAR);
        transport.seekBars(bars);
        frame(transport);
        EXPECT_EQ(transport.demoTime(), static_cast<double>(n) * STEP);
        expectCaptured(*d, n, "seek of " + std::to_string(bars) + " bar while paused");
        play(transport, 0.5);
        EXPECT_EQ(transport.demoTime(), static_cast<double>(n) * STEP);
    }

    // Resumed, the demo time goes on from the moment on screen, not from the wall clock's.
    const double shown = transport.demoTime();
    transport.togglePause();
    frame(transport);
    EXPECT_EQ(shown, transport.demoTime());
    frame(transport, 0.02);
    EXPECT_NEAR(transport.demoTime(), shown + 0.02, 1e-9);
    EXPECT_EQ(d->audioFramesRendered(), static_cast<long long>(std::ceil(transport.demoTime() * 44100 - 1e-6)))
        << "the music goes on from the sample of the moment";
}

TEST_F(TransportTest, SpanStartsAtFromAndEndsAtToOrRepeats) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "once");
        auto d = loadedDemo();
        Transport transport(*d, &schedule, Transport::Span{1.2, 2.0, loop}, {});
        frame(transport);
        EXPECT_EQ(transport.demoTime(), 72 * STEP) << "the first frame at or after -from";
        expectCaptured(*d, 72, "the start of the span");
        play(transport, 0.75);
        EXPECT_FALSE(transport.finished());
        EXPECT_LT(transport.demoTime(), 2.0);
        play(transport, 0.1);
        if (!loop) {
            EXPECT_TRUE(transport.finished());
            EXPECT_LT(transport.demoTime(), 2.0) << "nothing at or after -to is shown";
        } else {
            EXPECT_FALSE(transport.finished());
            EXPECT_LT(transport.demoTime(), 1.3) << "back at -from";
        }
    }
}

TEST_F(TransportTest, LoopRepeatsTheEntryOnScreenUntilAskedAgain) {
    auto d = loadedDemo();
    Transport transport(*d, &schedule, {}, {});
    play(transport, 2.7);
    // At 2.7 s the entries of 0-4 s (layer 0), 1.5-3 s (layer 1) and 2.5-3.5 s (layer 0) are on
    // screen: the bottom layer's latest is looped.
    transport.toggleLoop();
    ASSERT_TRUE(transport.loop());
    EXPECT_EQ(vec2d(2.5, 3.5), *transport.loop());
    for (double last = 0; transport.demoTime() >= last;) {
        last = transport.demoTime();
        frame(transport);
        ASSERT_LT(transport.demoTime(), 3.5);
    }
    EXPECT_EQ(150 * STEP, transport.demoTime()) << "back at the entry's start after its end";
    expectCaptured(*d, 150, "the loop's return");

    // A seek out of the loop ends it, as does asking again.
    transport.seekTo(1.0);
    frame(transport);
    EXPECT_FALSE(transport.loop());
    play(transport, 1.6);
    transport.toggleLoop();
    transport.toggleLoop();
    EXPECT_FALSE(transport.loop());
    play(transport, 1.0);
    EXPECT_GT(transport.demoTime(), 3.5);
}

TEST_F(TransportTest, SeekThatCannotRebuildTheEffectsIsReportedOnceAndMadeWithTheRunningOnes) {
    auto d = loadedDemo();
    std::vector<std::string> faults;
    Transport transport(*d, &schedule, {}, [&](const std::string& fault) { faults.push_back(fault); });
    play(transport, 1.0);
    const State state = stateOf(*d);
    const Effect* running = d->effects()[0].get();
    // As an effect whose shader file no longer compiles.
    Walker::failLoads = true;
    transport.seekTo(0.2);
    frame(transport);
    ASSERT_EQ(1u, faults.size());
    EXPECT_EQ("Cannot seek: Walker cannot load", faults[0]);
    EXPECT_EQ("Cannot seek: Walker cannot load", transport.seekFault());
    EXPECT_EQ(12 * STEP, transport.demoTime()) << "the seek is made all the same";
    EXPECT_EQ(running, d->effects()[0].get()) << "with the running effects";
    EXPECT_EQ(state.positions, stateOf(*d).positions);
    frame(transport);
    frame(transport, 0.02);
    EXPECT_NEAR(transport.demoTime(), 12 * STEP + 0.02, 1e-9) << "and the demo plays on from there";

    // The same fault again is not news; a rebuild asked for is told every time.
    transport.seekTo(0.5);
    frame(transport);
    EXPECT_EQ(1u, faults.size());
    EXPECT_EQ(30 * STEP, transport.demoTime());
    transport.rebuild();
    frame(transport);
    ASSERT_EQ(2u, faults.size());
    EXPECT_EQ("Cannot reload: Walker cannot load", faults[1]);

    Walker::failLoads = false;
    transport.seekTo(0.2);
    frame(transport);
    expectCaptured(*d, 12, "once the effects load again");
    EXPECT_EQ("", transport.seekFault());
}

TEST_F(TransportTest, LoopOverEffectsThatCannotBeRebuiltGoesOnLoopingWithTheRunningOnes) {
    auto d = loadedDemo();
    std::vector<std::string> faults;
    Transport transport(*d, &schedule, Transport::Span{1.2, 2.0, true},
                        [&](const std::string& fault) { faults.push_back(fault); });
    frame(transport);
    Walker::failLoads = true;
    int returns = 0;
    double last = transport.demoTime();
    for (int i = 0; returns < 3 && i < 1000; ++i, last = transport.demoTime()) {
        frame(transport);
        if (transport.demoTime() < last) {
            ++returns;
            EXPECT_EQ(72 * STEP, transport.demoTime()) << "back at -from";
        }
        ASSERT_LT(transport.demoTime(), 2.0);
        ASSERT_FALSE(transport.finished());
    }
    EXPECT_EQ(3, returns);
    EXPECT_EQ(std::vector<std::string>{"Cannot seek: Walker cannot load"}, faults) << "told once";
    // The picture moves on between the returns.
    play(transport, 0.3);
    EXPECT_GT(transport.demoTime(), 72 * STEP + 0.2);
}

TEST_F(TransportTest, LoopWithToPastTheEndLoopsAtTheDemosEnd) {
    auto d = loadedDemo();
    Transport transport(*d, &schedule, Transport::Span{3.0, 10.0, true}, {});
    frame(transport);
    play(transport, 1.2);
    EXPECT_FALSE(transport.finished());
    EXPECT_LT(transport.demoTime(), 3.3) << "back at -from after the demo's end at 4 s";
}

TEST_F(TransportTest, FrameLongAfterTheOneBeforeCountsTheGapAsAPause) {
    auto d = loadedDemo();
    Transport transport(*d, &schedule, {}, {});
    play(transport, 1.0);
    const double before = transport.demoTime();
    // The process stopped for 3 s (SIGSTOP, a suspended machine), its music with it.
    frame(transport, 3.0);
    EXPECT_EQ(before, transport.demoTime()) << "the moment on screen is shown again";
    frame(transport, 0.02);
    EXPECT_NEAR(transport.demoTime(), before + 0.02, 1e-9);
    EXPECT_EQ(d->audioFramesRendered(), static_cast<long long>(std::ceil(transport.demoTime() * 44100 - 1e-6)))
        << "the music goes on with the picture";
    // A slow frame under the limit is time played.
    frame(transport, 0.2);
    EXPECT_NEAR(transport.demoTime(), before + 0.22, 1e-9);
}

}  // namespace
}  // namespace demo
