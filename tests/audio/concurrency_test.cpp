// The graph under two threads, as in the running program: one thread pulls blocks while another
// reconnects inputs, sets parameters and reads the follower's level. Built with ThreadSanitizer
// (make test-tsan) this also proves that every shared value is atomic or under the module lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio/modules/triplefollower.h"
#include "audio/spinlock.h"
#include "audio/testmodules.h"

namespace audio {
namespace {

using namespace std::chrono_literals;

TEST(Concurrency, SpinLockExcludesBothThreads) {
    SpinLock lock;
    long counter = 0;  // deliberately plain: only the lock protects it
    constexpr long ROUNDS = 200000;
    auto work = [&] {
        for (long i = 0; i < ROUNDS; ++i) {
            lock.lock();
            ++counter;
            lock.unlock();
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(counter, 2 * ROUNDS);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_TRUE(lock.try_lock());
    EXPECT_FALSE(lock.try_lock());
    lock.unlock();
}

TEST(Concurrency, StressRewiringWhileBlocksRun) {
    // counterA (block n -> n) and counterB (block n -> n + 1000) feed a gain that the control
    // thread keeps moving between them; sum = gain + counterA. The follower listens to a stereo
    // tone the whole time.
    support::Counter counterA(0.0f);
    support::Counter counterB(1000.0f);
    support::Gain gain;
    support::Sum sum;
    sum.a.connect(gain.out.data());
    sum.b.connect(counterA.out.data());
    gain.in.connect(counterA.out.data());

    support::StereoSignal tone([](long n) {
        const float v = 0.5f * std::sin(0.007f * static_cast<float>(n)) * (n / 4410 % 2 ? 1.0f : 0.1f);
        return std::pair{v, v};
    });
    modules::TripleFollower follower;
    follower.in.connect(tone.out.data());

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> tornBlocks{0};
    std::atomic<int> badValues{0};

    std::thread audioThread([&] {
        for (int t = 0; !stop.load(std::memory_order_relaxed); ++t, blocks.fetch_add(1, std::memory_order_relaxed)) {
            sum.processBlock(t);
            follower.processBlock(t);
            const auto& g = static_cast<const AnalogData&>(*gain.out.data());
            // While the sum has lost its other input it does not pull the gain at all.
            if (g.time != t) continue;
            // Every source is constant over a block, so a block that varies saw a change
            // half-way through process().
            for (float v : g.samples) {
                if (v != g.samples[0]) {
                    tornBlocks.fetch_add(1, std::memory_order_relaxed);
                    break;
                }
            }
            // Output = source(t) * gain with gain in {0.5, 1, 2}, or 0 while disconnected.
            const float v = g.samples[0];
            bool plausible = v == 0.0f;
            for (float offset : {0.0f, 1000.0f}) {
                for (float factor : {0.5f, 1.0f, 2.0f}) plausible = plausible || v == (t + offset) * factor;
            }
            if (!plausible) badValues.fetch_add(1, std::memory_order_relaxed);
        }
    });

    // Driven by counts: the control thread keeps changing the graph until both threads have
    // done their share side by side and it has seen the follower's level rise (the audio thread
    // may run all its blocks while this one waits for a core); the time limit only stops a hang.
    constexpr int BLOCKS = 2000;
    constexpr long CHANGES = 2000;
    const auto limit = std::chrono::steady_clock::now() + 120s;
    long changes = 0;
    float maxLevel = 0.0f;
    const float gains[] = {0.5f, 1.0f, 2.0f};
    while ((changes < CHANGES || blocks.load(std::memory_order_relaxed) < BLOCKS || maxLevel <= 0.5f) &&
           std::chrono::steady_clock::now() < limit) {
        switch (changes % 4) {
        case 0: gain.in.connect(counterB.out.data()); break;
        case 1: gain.in.disconnect(); break;
        case 2: gain.in.connect(counterA.out.data()); break;
        case 3:
            counterA.out.disconnect();
            sum.b.connect(counterA.out.data());
            break;
        }
        gain.setParameter("GAIN", Parameter::real(gains[changes % 3]));
        // A failure stops the changes, and the audio thread is stopped and joined before the
        // test ends: an ASSERT here would leave it joinable and abort the whole binary.
        const float level = follower.level();
        if (level < 0.0f || level > 1.0f) {
            ADD_FAILURE() << "the follower's level " << level << " is outside 0..1";
            break;
        }
        maxLevel = std::max(maxLevel, level);
        ++changes;
        if (changes % 64 == 0) std::this_thread::yield();
    }
    stop.store(true);
    audioThread.join();

    EXPECT_GE(blocks.load(), BLOCKS) << "the audio thread stalled";
    EXPECT_GE(changes, CHANGES);
    EXPECT_EQ(tornBlocks.load(), 0);
    EXPECT_EQ(badValues.load(), 0);
    EXPECT_GT(maxLevel, 0.5f) << "the control thread saw the follower's level move";
    EXPECT_FALSE(gain.lock.isLocked());
}

}  // namespace
}  // namespace audio
