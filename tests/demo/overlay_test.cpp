// The overlay's text: the clock's format at the edges of a minute, and the status of a moment
// (beat and bar, the transport's state, the effects active then, the frame rate).
#include "demo/overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "support/glwindow.h"

namespace demo {
namespace {

using util::geometry::vec2d;

TEST(OverlayClock, ShowsMinutesSecondsAndHundredthsCutNotRounded) {
    // clang-format off
    const struct {
        double seconds;
        const char* shown;
    } cases[] = {
        {0, "0:00.00"},
        {9.87654, "0:09.87"},
        {59.999, "0:59.99"},
        {60, "1:00.00"},
        {124.3636, "2:04.36"},
        {44.0, "0:44.00"},
        {-0.5, "0:00.00"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(c.shown, Overlay::clock(c.seconds)) << c.seconds;
}

class Named : public Effect {
public:
    Named(const std::string& name, vec2d interval) : Effect(name, interval, 0) {}
    void load() override {}
    void update(double) override {}
    void draw() override {}
    bool usesPaper() const override { return false; }
};

class OverlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { support::GLWindow::open(160, 90); }
};

TEST_F(OverlayTest, StatusGivesTheMomentTheTransportAndTheActiveEffects) {
    Demo d(Viewport{0, 0, 160, 90}, "", 2.2f);
    d.add(std::make_unique<Named>("First", vec2d(0, 2)));
    d.add(std::make_unique<Named>("Later", vec2d(3, 4)));
    d.add(std::make_unique<Named>("Second", vec2d(1, 5)));
    const Overlay overlay(d);
    // 4.5 s is beat 8 (a beat is 6/11 s), the first of bar 2.
    EXPECT_EQ((std::vector<std::string>{"0:04.50   beat 8   bar 2", "Second", "29.5 fps"}),
              overlay.statusLines({4.5, 29.5, false, std::nullopt, 0}));
    EXPECT_EQ((std::vector<std::string>{"0:01.20   beat 2   bar 0   paused   loop 0:01.00 - 0:05.00", "First, Second",
                                        "60.0 fps   last seek 0.25 s"}),
              overlay.statusLines({1.2, 60, true, vec2d(1, 5), 0.25}));
    EXPECT_EQ("no effect", overlay.statusLines({6, 60, false, std::nullopt, 0})[1]);
}

}  // namespace
}  // namespace demo
