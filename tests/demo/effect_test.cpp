// The effect base: when an effect is active, its time fields, its beat arithmetic, the layer
// comparison and the load-once rule.
#include "demo/effect.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using util::geometry::vec2d;

// Exercises the effect base through a minimal subclass whose drawing and updating do nothing, so
// what the tests see comes from the base itself. The subclass counts calls to its load and can be
// told to throw from it. The timing tests build a fresh probe per table row, so no time carries
// over between rows; the loading test instead calls ensureLoaded twice on the same probe, because
// the rule under test lies in the state it keeps.
class Probe : public demo::Effect {
public:
    Probe(vec2d interval, int layer, bool failLoad = false) : Effect("Probe", interval, layer), failLoad_(failLoad) {}
    void load() override {
        // Counted before the throw, so a failed attempt shows up in the count too.
        ++loads;
        if (failLoad_) throw std::runtime_error("no such file");
    }
    void draw() override {}
    void update(double) override {}
    bool usesPaper() const override { return false; }
    int loads = 0;

private:
    bool failLoad_;
};

TEST(Effect, IsActiveFromStartUpToButExcludingEnd) {
    // nextafter gives the adjacent double, which pins both bounds exactly, with no tolerance. An
    // empty interval such as [5, 5) is not active even at its own start.
    const struct {
        double start, end, t;
        bool active;
    } cases[] = {
        {0, 432 / 11.0, 0, true},
        {0, 432 / 11.0, 432 / 11.0, false},
        {0, 432 / 11.0, std::nextafter(432 / 11.0, 0.0), true},
        {144 / 11.0, 432 / 11.0, std::nextafter(144 / 11.0, 0.0), false},
        {5, 5, 5, false},
        {5, 5, 4.999, false},
    };
    for (const auto& c : cases) {
        Probe e(vec2d(c.start, c.end), 0);
        EXPECT_EQ(e.isActiveAt(c.t), c.active) << "interval [" << c.start << ", " << c.end << ") at " << c.t;
    }
}

TEST(Effect, TimeFieldsAndBeatsFollowTheDemoTime) {
    // A beat lasts 60 / 110 s (in single precision); beats are truncated quotients.
    const struct {
        double start, end, t;
        double localTime, progress;
        // beat counts from time 0, localBeat from the interval's start: at 25 s in [20, 30), 25 x
        // 110 / 60 = 45.8 gives 45, and 5 x 110 / 60 = 9.2 gives 9. The rows a microsecond either
        // side of beat 8 stay clear of the single-precision error, about a quarter of that at
        // most.
        int beat, localBeat;
    } cases[] = {
        {0, 10, 1.0, 1.0, 0.1, 1, 1},
        {0, 62, 31.0, 31.0, 0.5, 56, 56},
        {20, 30, 20.0, 0.0, 0.0, 36, 0},
        {20, 30, 31.0 - 10.0 + 4.0, 5.0, 0.5, 45, 9},
        {0, 100, 8 * 60 / 110.0 + 1e-6, 8 * 60 / 110.0 + 1e-6, (8 * 60 / 110.0 + 1e-6) / 100, 8, 8},
        {0, 100, 8 * 60 / 110.0 - 1e-6, 8 * 60 / 110.0 - 1e-6, (8 * 60 / 110.0 - 1e-6) / 100, 7, 7},
    };
    for (const auto& c : cases) {
        Probe e(vec2d(c.start, c.end), 0);
        e.setTime(c.t);
        SCOPED_TRACE(testing::Message() << "interval [" << c.start << ", " << c.end << ") at " << c.t);
        EXPECT_DOUBLE_EQ(e.time(), c.t);
        EXPECT_DOUBLE_EQ(e.localTime(), c.localTime);
        EXPECT_NEAR(e.progress(), c.progress, 1e-12);
        EXPECT_EQ(e.beat(), c.beat);
        EXPECT_EQ(e.localBeat(), c.localBeat);
    }
}

TEST(Effect, LoadsOnceEvenWhenLoadingFails) {
    Probe ok(vec2d(0, 1), 0);
    ok.ensureLoaded();
    ok.ensureLoaded();
    EXPECT_EQ(ok.loads, 1);
    EXPECT_TRUE(ok.loaded());

    Probe failing(vec2d(0, 1), 0, true);
    EXPECT_THROW(failing.ensureLoaded(), std::runtime_error);
    EXPECT_TRUE(failing.loaded());
    // Must return quietly: loaded() means load was attempted, not that it succeeded, so the
    // exception reaches the caller once and load is not retried.
    failing.ensureLoaded();
    EXPECT_EQ(failing.loads, 1);
}

}  // namespace
