// Key interpolation of the fade, as the fade's update drives it: t = key count x progress.
#include "demo/fade.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using util::geometry::vec4f;

// Runs key lists of different lengths through interpolateKeys and compares the blended colour and
// alpha with values worked out by hand. With N keys, key i sits at progress i / N, so the last one
// is reached at (N - 1) / N, before the interval ends, and its value is held from there on.
TEST(Fade, InterpolatesKeysSpacedAnNthOfTheIntervalApart) {
    const std::vector<vec4f> black4{{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0.5f}, {0, 0, 0, 0}};
    const std::vector<vec4f> white3{{1, 1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 0}};
    const std::vector<vec4f> single{{0.2f, 0.4f, 0.6f, 0.8f}};
    const std::vector<vec4f> ramp{{0, 0, 0, 0}, {2, 4, 6, 1}};
    // For example, black4 at progress 0.625 gives t = 2.5, halfway between alpha 0.5 and 0, hence
    // 0.25. Progress -0.5 gives t = -2, before the first key, and must yield that key's alpha of 0
    // rather than extrapolate.
    const struct {
        const char* keys;
        const std::vector<vec4f>* k;
        double progress;
        vec4f expected;
    } cases[] = {
        {"black4", &black4, 0.0, {0, 0, 0, 0}},
        {"black4", &black4, 0.125, {0, 0, 0, 0.5f}},
        {"black4", &black4, 0.25, {0, 0, 0, 1}},
        {"black4", &black4, 0.5, {0, 0, 0, 0.5f}},
        {"black4", &black4, 0.625, {0, 0, 0, 0.25f}},
        {"black4", &black4, 0.75, {0, 0, 0, 0}},
        {"black4", &black4, 0.99, {0, 0, 0, 0}},
        {"black4", &black4, -0.5, {0, 0, 0, 0}},
        {"white3", &white3, 1.0 / 6, {1, 1, 1, 0.5f}},
        {"white3", &white3, 1.0 / 3, {1, 1, 1, 1}},
        {"white3", &white3, 0.5, {1, 1, 1, 0.5f}},
        {"white3", &white3, 2.0 / 3, {1, 1, 1, 0}},
        {"single", &single, 0.0, {0.2f, 0.4f, 0.6f, 0.8f}},
        {"single", &single, 0.7, {0.2f, 0.4f, 0.6f, 0.8f}},
        // Colours above 1 pass through unclamped.
        {"ramp", &ramp, 0.25, {1, 2, 3, 0.5f}},
    };
    for (const auto& c : cases) {
        // Multiplied in double and narrowed last, so thirds land on whole keys: 3 x (1.0 / 3) is
        // exactly 1.
        const auto t = static_cast<float>(static_cast<double>(c.k->size()) * c.progress);
        const vec4f got = demo::interpolateKeys(t, *c.k);
        SCOPED_TRACE(testing::Message() << c.keys << " at progress " << c.progress << ": got " << got.toString());
        EXPECT_NEAR(got.x, c.expected.x, 1e-6);
        EXPECT_NEAR(got.y, c.expected.y, 1e-6);
        EXPECT_NEAR(got.z, c.expected.z, 1e-6);
        EXPECT_NEAR(got.w, c.expected.w, 1e-6);
    }
}

}  // namespace
