// The delays heard through an impulse: where it comes out, how long the line is, and what the
// parameters read back.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/errors.h"
#include "audio/modules/rig.h"
#include "audio/modules/unitdelay.h"
#include "audio/modules/variabledelay.h"

namespace audio {
namespace {

using namespace support;

// Where the unit impulse sent at sample 10 comes out (the index of the largest output).
std::size_t arrival(const std::vector<float>& y) {
    std::size_t best = 0;
    for (std::size_t n = 0; n < y.size(); ++n) {
        if (std::abs(y[n]) > std::abs(y[best])) best = n;
    }
    return best - 10;
}

float impulse(long n) { return n == 10 ? 1.0f : 0.0f; }

TEST(UnitDelay, MovesAnImpulseByExactlyTheDelay) {
    struct Case {
        const char* argument;  // DELAY in ms, as a patch writes it
        std::size_t samples, lineSize;
        const char* label;
    };
    // clang-format off
    const Case cases[] = {
        {"10", 441, 512, "ud  10"},
        {"0", 1, 8, "ud   0"},
        {"-4", 1, 8, "ud  -4"},
        {"0.001", 1, 8, "ud 0.001"},
        {"20", 882, 1024, "ud  20"},
        {"500", 22050, 32768, "ud 500"},
    };
    // clang-format on
    for (const Case& c : cases) {
        Rig rig("UnitDelay", {c.argument});
        rig.signal("IN", impulse);
        const auto y = rig.run(400);
        EXPECT_EQ(arrival(y), c.samples) << "DELAY " << c.argument;
        EXPECT_EQ(y[10 + c.samples], 1.0f) << "DELAY " << c.argument << ": whole samples are not smeared";
        const auto& delay = static_cast<modules::UnitDelay&>(*rig.module);
        EXPECT_EQ(delay.lineSize(), c.lineSize) << "DELAY " << c.argument;
        EXPECT_EQ(delay.label(), c.label);
        EXPECT_EQ(rig.module->parameterValue(0), Parameter::real(std::stof(c.argument)));
    }
    Rig fresh("UnitDelay");
    EXPECT_EQ(static_cast<modules::UnitDelay&>(*fresh.module).delaySamples(), 441.0f) << "default 10 ms";
}

TEST(UnitDelay, AnImpossibleDelayIsRefusedAndTheOldOneKept) {
    Rig rig("UnitDelay", {"10"});
    EXPECT_THROW(rig.module->setParameter("DELAY", Parameter::real(1e9f)), AudioError);
    EXPECT_THROW(rig.module->setParameter("DELAY", Parameter::real(NAN)), AudioError);
    EXPECT_EQ(static_cast<modules::UnitDelay&>(*rig.module).delaySamples(), 441.0f);
    EXPECT_EQ(rig.module->label(), "ud  10");
}

TEST(VariableDelay, FollowsItsInputUpToTheMaximum) {
    struct Case {
        float delayMs, maxMs;
        double samples;
    };
    // clang-format off
    const Case cases[] = {
        {10.0f, 500.0f, 441.0},
        {600.0f, 20.0f, 882.0},  // capped at the maximum exactly
        {0.0f, 500.0f, 1.0},
        {-5.0f, 500.0f, 1.0},
        {NAN, 500.0f, 1.0},
        {0.5f, 0.001f, 1.0},
    };
    // clang-format on
    for (const Case& c : cases) {
        Rig rig("VariableDelay", {std::to_string(c.maxMs)});
        rig.constant("DELAY", c.delayMs).signal("IN", impulse);
        const auto y = rig.run(20);
        EXPECT_EQ(arrival(y), static_cast<std::size_t>(c.samples)) << c.delayMs << " ms of at most " << c.maxMs;
        EXPECT_EQ(y[10 + static_cast<std::size_t>(c.samples)], 1.0f) << c.delayMs << " ms of at most " << c.maxMs;
    }
    Rig rig("VariableDelay");
    EXPECT_EQ(rig.module->label(), "vd 500");  // "%3.3g"
    EXPECT_EQ(static_cast<modules::VariableDelay&>(*rig.module).maxDelaySamples(), 22050.0f);
}

TEST(VariableDelay, AFractionalDelayIsCentredOnIt) {
    // An impulse delayed by 10.25 samples spreads over its neighbours with its centre of mass at
    // 10.25, and a slow ramp comes out exactly 10.25 samples late.
    for (const float fraction : {0.25f, 0.5f, 0.75f}) {
        const float delaySamples = 10.0f + fraction;
        Rig rig("VariableDelay");
        rig.constant("DELAY", delaySamples / 44.1f).signal("IN", impulse);
        const auto y = rig.run(1);
        double mass = 0, moment = 0;
        for (std::size_t n = 0; n < y.size(); ++n) {
            mass += y[n];
            moment += y[n] * static_cast<double>(n);
        }
        EXPECT_NEAR(mass, 1.0, 1e-5) << fraction;
        EXPECT_NEAR(moment / mass - 10.0, delaySamples, 1e-3) << fraction;

        Rig ramp("VariableDelay");
        ramp.constant("DELAY", delaySamples / 44.1f).signal("IN", [](long n) { return 0.001f * n; });
        const auto r = ramp.run(2);
        for (std::size_t n = 20; n < r.size(); ++n) ASSERT_NEAR(r[n], 0.001f * (n - delaySamples), 2e-6f) << n;
    }
    // Per-sample delays: a delay growing by half a sample per sample halves a ramp's slope (the
    // Doppler drop of an octave).
    Rig rig("VariableDelay");
    rig.signal("DELAY", [](long n) { return (1.0 + 0.5 * n) / 44.1; }).signal("IN", [](long n) { return 0.5f * n; });
    const auto y = rig.run(2);
    for (std::size_t n = 10; n < y.size(); ++n) ASSERT_NEAR(y[n], 0.5f * (0.5f * n - 1.0f), 1e-3f) << n;
}

}  // namespace
}  // namespace audio
