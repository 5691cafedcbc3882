// The tunnel section: its timing driven directly (speed, the logos attached every four beats,
// the shake of the swarm), and frames of the real program at a credits window and at a logo
// flash compared with golden frames.
//
// The frames depend on every draw from the shared random generator before them (the effects
// loaded and updated earlier in the timeline): a change there means regenerating them with
//   cd build && QL_UPDATE_GOLDEN=1 xvfb-run -a -s "-screen 0 1280x720x24 -noreset"
//     tests/test_demo --gtest_filter='TunnelCapture.*'
// (one command line), then looking at the new PNGs before committing them.
#include "demo/tunneleffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/apprunner.h"
#include "demo/demo.h"
#include "support/glwindow.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using util::geometry::vec2d;

constexpr double BEAT = 60.0 / 110.0;
constexpr double START = 720 / 11.0;

class TunnelEffectTest : public support::GLTest {};

// Mean distance of the particles from their homes.
float spread(const demo::ParticleSet& set) {
    float d = 0;
    for (const auto& p : set.particles()) d += (p.position - p.home).length();
    return d / static_cast<float>(set.particles().size());
}

TEST_F(TunnelEffectTest, FliesAndAttachesALogoEveryFourBeatsFromBeat32) {
    // The driver lends the logos' program.
    demo::Demo driver(demo::Viewport{0, 0, support::GLWindow::DEFAULT_WIDTH, support::GLWindow::DEFAULT_HEIGHT}, "",
                      2.2f);
    demo::TunnelEffect tunnel(vec2d(START, 1200 / 11.0), 0);
    tunnel.setDemo(&driver);
    tunnel.ensureLoaded();
    EXPECT_EQ(tunnel.position(), 50);
    EXPECT_EQ(tunnel.currentLogo(), nullptr);

    std::vector<std::pair<int, const demo::ZVLLogo*>> attached;
    float positionAfterOneSecond = 0;
    float spreadBeforeShake = 0;
    float spreadAfterShake = 0;
    const double dt = 1 / 60.0;
    for (int n = 1; n * dt < 84 * BEAT; ++n) {
        tunnel.setTime(START + n * dt);
        const demo::ZVLLogo* before = tunnel.currentLogo();
        tunnel.update(dt);
        if (tunnel.currentLogo() != before) attached.emplace_back(tunnel.localBeat(), tunnel.currentLogo());
        if (n == 60) positionAfterOneSecond = tunnel.position();
        // The swarm has gathered on the first logo by the end of beat 34 and is shaken apart
        // during beat 35.
        if (tunnel.localBeat() == 34) spreadBeforeShake = spread(tunnel.particles());
        if (tunnel.localBeat() == 35) spreadAfterShake = spread(tunnel.particles());
    }
    EXPECT_NEAR(positionAfterOneSecond, 51, 1e-3);
    // 84 beats at speed 1, plus the surge around beat 16 and the doubling from beat 30.
    EXPECT_GT(tunnel.position(), 50 + 84 * BEAT + 53 * BEAT);
    ASSERT_EQ(attached.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(attached[k].first, 32 + 4 * k) << "logo " << k;
        EXPECT_EQ(attached[k].second, &tunnel.logo(k)) << "logo " << k;
    }
    EXPECT_LT(spreadBeforeShake, 0.05f);
    EXPECT_GT(spreadAfterShake, 2 * spreadBeforeShake) << spreadBeforeShake;
}

TEST(TunnelEffect, CreditsSlideInDuringTheFirstBeatAndOutDuringTheLast) {
    // clang-format off
    const struct {
        float beat;
        float x;
    } cases[] = {
        {8, 2.5f},
        {8.5f, 1.71875f},
        {9, 0},
        {10.5f, 0},
        {11, 0},
        {11.5f, -1.71875f},
        {12, -2.5f},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NEAR(demo::TunnelEffect::creditX(c.beat, 2, 2.5f), c.x, 1e-5) << "beat " << c.beat;
}

TEST(TunnelCapture, CreditsAndLogoFlashMatchGoldenFrames) {
    // Local beat 10.5: the second credits window at rest; 34.5: the first logo flashing over
    // the swarm that writes it.
    const bool update = std::getenv("QL_UPDATE_GOLDEN") != nullptr;
    // clang-format off
    const struct {
        double localBeat;
        const char* golden;
    } cases[] = {
        {10.5, "tunnel-credits.png"},
        {34.5, "tunnel-flash.png"},
    };
    // clang-format on
    for (const auto& c : cases) {
        const auto n = static_cast<long long>(std::llround((START + c.localBeat * BEAT) * 60));
        const support::TempDir dir;
        const fs::path& folder = dir.folder();
        char args[160];
        std::snprintf(args, sizeof args, "-nf -w 640 -h 360 -from %.9f -to %.9f -capture ", (n - 0.25) / 60.0,
                      (n + 0.5) / 60.0);
        const auto run = support::runProgram(support::ql01(), args + support::shellQuote(folder.string()));
        ASSERT_EQ(run.status, 0) << run.output;
        char frame[32];
        std::snprintf(frame, sizeof frame, "frame%06lld.png", n);
        const support::Picture got = support::readPicture(folder / frame);
        ASSERT_EQ(got.width, 640) << "frame " << n << " missing";
        const fs::path golden = fs::path(QL_SOURCE_DIR) / "tests/demo/golden" / c.golden;
        if (update) {
            support::writePicture(got, golden);
            continue;
        }
        const support::Difference d = support::compare(got, support::readPicture(golden));
        EXPECT_LT(d.meanMax, 4.0) << golden;
        EXPECT_LT(d.strongShare, 0.01) << golden;
    }
}

}  // namespace
