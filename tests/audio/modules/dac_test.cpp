// The DAC as the graph's sink: what it copies, the clock it keeps, and what it refuses.
#include "audio/modules/dac.h"

#include <gtest/gtest.h>

#include "audio/audiodata.h"
#include "audio/errors.h"
#include "audio/inputpin.h"
#include "audio/modulefactory.h"

namespace {

using audio::modules::DAC;

// Ticks a DAC by hand and reads back its two output blocks, its block count and its time. Each
// tick renders one block, a copy of the connected stereo data or zeros when nothing is connected,
// and advances the clock either way. The helper compares exactly, so a single differing sample
// fails a block.
bool blockIs(const float* block, float value) {
    for (int i = 0; i < audio::BLOCK_SIZE; ++i) {
        if (block[i] != value) return false;
    }
    return true;
}

TEST(DAC, RendersSilenceWhenNothingIsConnectedAndKeepsTheClock) {
    DAC dac;
    EXPECT_EQ(dac.label(), "DAC");
    EXPECT_EQ(dac.getBlocks(), 0);
    // 689 is the most whole blocks that fit in one second: 689 * 64 = 44096 samples, while 690
    // would make 44160.
    for (int i = 0; i < 689; ++i) {
        dac.tick();
        ASSERT_TRUE(blockIs(dac.leftBlock(), 0.0f) && blockIs(dac.rightBlock(), 0.0f)) << "block " << i;
    }
    EXPECT_EQ(dac.getBlocks(), 689);
    EXPECT_DOUBLE_EQ(dac.getTime(), 689 * 64 / 44100.0);
    EXPECT_NEAR(dac.getTime(), 0.99991, 1e-5);
    EXPECT_GT(dac.getLoad(), 0.0f);
}

TEST(DAC, CopiesTheConnectedStereoBlockUntilDisconnected) {
    DAC dac;
    audio::StereoAnalogData source;
    for (int i = 0; i < audio::BLOCK_SIZE; ++i) {
        source.left[i] = 0.01f * static_cast<float>(i);
        source.right[i] = -2.5f;  // out of range values pass unchanged; the renderer clamps
    }
    dac.in.connect(&source);
    dac.tick();
    for (int i = 0; i < audio::BLOCK_SIZE; ++i) {
        ASSERT_EQ(dac.leftBlock()[i], source.left[i]) << i;
        ASSERT_EQ(dac.rightBlock()[i], -2.5f) << i;
    }
    dac.in.disconnect();
    // The samples of the first tick must be overwritten, not left standing, once the source is
    // gone.
    dac.tick();
    EXPECT_TRUE(blockIs(dac.leftBlock(), 0.0f) && blockIs(dac.rightBlock(), 0.0f));
    EXPECT_EQ(dac.getBlocks(), 2);
}

TEST(DAC, RefusesMonoInput) {
    DAC dac;
    audio::AnalogData mono;
    // Caught by hand because the text of the error is checked as well as its type.
    try {
        dac.in.connect(&mono);
        ADD_FAILURE() << "connecting mono data did not throw";
    } catch (const audio::BadInputTypeError& e) {
        EXPECT_STREQ(e.what(), "Bad input type for DAC::IN : stereo | void expected");
    }
    EXPECT_EQ(dac.in.source(), nullptr);
}

TEST(DAC, IsCreatedByNameThroughTheFactory) {
    const auto module = audio::ModuleFactory::create("DAC");
    ASSERT_NE(dynamic_cast<DAC*>(module.get()), nullptr);
    EXPECT_EQ(module->input("IN").typeDisplay(), "stereo | void");
    EXPECT_TRUE(module->outputs.empty());
}

}  // namespace
