// The sink of every audio graph: whatever is connected to its "IN" is what plays. Each tick pulls
// one block through the graph; the count of ticks is the engine's clock (block number t).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "audio/audiomodule.h"
#include "audio/constants.h"
#include "audio/inputpin.h"

namespace audio::modules {

class DAC final : public AudioModule {
public:
    DAC();

    void process() override;

    // The last block received; rewritten by every tick.
    const float* leftBlock() const { return left_.data(); }
    const float* rightBlock() const { return right_.data(); }

    // One graph pass for block getBlocks(), then the block counter advances. Called by the
    // renderer that owns the DAC, on the thread that renders (the audio thread for a device).
    void tick();

    // Moving average of the processor cycles of one whole graph pass.
    float getLoad() const { return load_.load(std::memory_order_relaxed); }
    // Blocks rendered so far: the block number of the next pass.
    std::int32_t getBlocks() const { return blocks_.load(std::memory_order_relaxed); }
    // Sets the block number of the next pass, before the first: a graph that takes over from
    // another running some of the same modules (a live edit) carries on its clock, so that the
    // modules they share run once a block.
    void continueFrom(std::int32_t block) { blocks_.store(block, std::memory_order_relaxed); }
    // Seconds of audio rendered so far.
    double getTime() const { return getBlocks() * BLOCK_PERIOD_D; }

    // Stereo source; may stay unconnected, then the DAC renders silence.
    InputPin in{*this, "IN", AudioDataType::STEREO | AudioDataType::VOID, "",
                "any; a 16-bit file or device clips at -1 and 1"};

private:
    std::array<float, BLOCK_SIZE> left_{};
    std::array<float, BLOCK_SIZE> right_{};
    // Written only by tick() on the rendering thread; read by any thread (relaxed: lone values
    // for display and pacing, nothing is published through them).
    std::atomic<float> load_{0.0f};
    std::atomic<std::int32_t> blocks_{0};
};

}  // namespace audio::modules
