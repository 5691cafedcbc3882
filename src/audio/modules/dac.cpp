// The graph's sink: copies the stereo block it is fed and times the whole pass that produced it.
#include "audio/modules/dac.h"

#include "audio/audiodata.h"
#include "audio/cyclecounter.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace audio::modules {

DAC::DAC() : AudioModule("DAC") { applyDefaults(); }

void DAC::process() {
    const AudioData* source = in.source();
    if (source != nullptr && source->type == AudioDataType::STEREO) {
        const auto& stereo = static_cast<const StereoAnalogData&>(*source);
        left_ = stereo.left;
        right_ = stereo.right;
    } else {
        left_.fill(0.0f);
        right_.fill(0.0f);
    }
}

void DAC::tick() {
    const std::int32_t t = blocks_.load(std::memory_order_relaxed);
#if defined(__SSE2__)
    // Flush denormals to zero for the pass: the tails of feedback modules (strings, the snare,
    // delays) decay into denormal floats, which cost a hundred times a normal operation on x86
    // and are far below anything audible. The caller's mode is restored after.
    const unsigned int mode = _mm_getcsr();
    _mm_setcsr(mode | 0x8040u);  // flush-to-zero and denormals-are-zero
#endif
    const std::uint64_t start = readCycleCounter();
    processBlock(t);
#if defined(__SSE2__)
    _mm_setcsr(mode);
#endif
    const auto elapsed = static_cast<float>(readCycleCounter() - start);
    load_.store(load_.load(std::memory_order_relaxed) * 0.99f + elapsed * 0.01f, std::memory_order_relaxed);
    blocks_.store(t + 1, std::memory_order_relaxed);
}

}  // namespace audio::modules
