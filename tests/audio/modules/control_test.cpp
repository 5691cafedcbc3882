// The small control modules: Hold samples its input's first sample, CPULoad outputs its XOR
// reduction, and the AZERTY keyboard maps keys to notes and posts them.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/audiodata.h"
#include "audio/modules/azertykeyboard.h"
#include "audio/modules/cpuload.h"
#include "audio/modules/hold.h"

namespace audio::modules {
namespace {

TEST(Hold, TakesTheFirstSampleOfEachBlock) {
    Hold hold;
    AnalogData in;
    hold.in.connect(&in);
    for (int t = 0; t < 3; ++t) {
        // Blocks hold 0 to 63, 100 to 163 and 200 to 263, so their ranges never overlap. In the
        // last block the output must be 200; a stale value would be at most 163 and the last
        // sample would be 263.
        for (int i = 0; i < BLOCK_SIZE; ++i) in.samples[i] = static_cast<float>(t * 100 + i);
        hold.processBlock(t);
        EXPECT_EQ(static_cast<const FloatData&>(*hold.out.data()).value, t * 100.0f);
    }
}

TEST(CPULoad, OutputsTheXorReduction) {
    struct Case {
        // Fractions round to the nearest count: 2.6 gives the result of 3 steps, where truncating
        // to 2 would give 0 ^ 1 = 1. Negative and NaN inputs count as no steps.
        float steps;
        // The XOR of 0 to steps - 1, divided by 2^31 - 1. For 3 steps that is 0 ^ 1 ^ 2 = 3; for
        // 1000 steps the terms cancel to 0, and the 1001st step brings in 1000.
        float expected;
    };
    // Past 65536 steps the load is clamped: 0 ^ ... ^ 65535 is 0, where 65537 steps would give
    // 65536, and a huge input costs no more than that.
    const Case cases[] = {{0.0f, 0.0f},
                          {3.0f, 3.0f / 2147483647.0f},
                          {2.6f, 3.0f / 2147483647.0f},
                          {1000.0f, 0.0f},
                          {1001.0f, 1000.0f / 2147483647.0f},
                          {-7.0f, 0.0f},
                          {NAN, 0.0f},
                          {65535.0f, 65535.0f / 2147483647.0f},
                          {65537.0f, 0.0f},
                          {3e9f, 0.0f},
                          {INFINITY, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // A fresh module for each case, so no result can carry over from the one before.
        CPULoad load;
        FloatData in;
        in.value = c.steps;
        load.in.connect(&in);
        load.processBlock(0);
        for (float x : static_cast<const AnalogData&>(*load.out.data()).samples) ASSERT_FLOAT_EQ(x, c.expected);
    }
}

TEST(AzertyKeyboard, KeysToNotes) {
    AzertyKeyboard keys;
    struct Case {
        char key;
        // -1 marks a key without a note; the table includes an uppercase letter to show that case
        // matters.
        int note;
    };
    // clang-format off
    const Case cases[] = {
        {'a', 36},
        {'w', 37},
        {'s', 38},
        {'e', 39},
        {'d', 40},
        {'f', 41},
        {'t', 42},
        {'g', 43},
        {'y', 44},
        {'h', 45},
        {'u', 46},
        {'j', 47},
        {'k', 48},
        {'o', 49},
        {'l', 50},
        {'p', 51},
        {';', 52},
        {'z', -1},
        {'A', -1},
        {'\0', -1},
        {' ', -1},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(keys.noteOf(c.key), c.note) << "key '" << c.key << "'";
    // The note is 12 * octave plus the key's offset: 'k' has offset 12, so octave 5 gives 60 + 12
    // = 72.
    keys.setOctave(5);
    EXPECT_EQ(keys.noteOf('k'), 72);
    // The result 124 is 9 * 12 + 16, so the octave stops at 9; with 10 the same key would reach
    // 136.
    keys.setOctave(40);
    EXPECT_EQ(keys.noteOf(';'), 124) << "octaves clamp so notes stay within 0..127";

    // Leaves the clamped octave, so that 'k' is 48 again.
    keys.setOctave(3);
    keys.keyDown('k');
    // A key without a note must post nothing: the expected list holds only the two messages for
    // 'k'.
    keys.keyDown('z');
    keys.keyUp('k');
    // Press and release both come before this block, and its output must carry both, in the order
    // they were made.
    keys.processBlock(0);
    std::vector<std::pair<int, int>> sent;
    static_cast<const MessageData&>(*keys.cmd.data()).forEach([&](const Message& m) {
        sent.emplace_back(m.type, m.aInt());
    });
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{Message::NOTE_ON, 48}, {Message::NOTE_OFF, 48}}));
}

}  // namespace
}  // namespace audio::modules
