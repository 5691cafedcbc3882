// JackRenderer on a real JACK server (jackd's dummy backend, one per test under its own name):
// the MIDI of a real client lands on the block that holds it, the sound reaches another real
// client on that block (a block later for periods below 64, the latency published on the
// ports), and a missing server, a server at another rate and a server killed while playing each
// say what happened.
#include "audio/jackrenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "audio/audiodata.h"
#include "audio/inputvalues.h"
#include "audio/outputpin.h"
#include "support/jackrig.h"
#include "support/jackserver.h"

namespace audio {
namespace {

// A source whose level is the velocity of the last note on, /127, on both channels; it takes
// the renderer's MIDI itself, on the process thread, and keeps each note's block.
class NoteLevel final : public AudioModule, public MidiReceiver {
public:
    NoteLevel() : AudioModule("NoteLevel") { applyDefaults(); }
    void receive(const MidiMessage& message) override {
        if (message.kind() != MidiMessage::NOTE_ON || count_ >= blocks_.size()) return;
        level_ = static_cast<float>(message.data2) / 127.0f;
        blocks_[count_] = block_;
        count_ += 1;
        received_.store(count_, std::memory_order_release);
    }
    void process() override {
        auto& y = stereoOf(out.data());
        y.left.fill(level_);
        y.right.fill(-level_);
        block_ += 1;
    }
    // The block each note on was taken for, once `count` have come.
    std::vector<std::int64_t> blocks(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (received_.load(std::memory_order_acquire) < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return {blocks_.begin(), blocks_.begin() + received_.load(std::memory_order_acquire)};
    }
    OutputPin out{*this, "OUT", AudioDataType::STEREO};

private:
    float level_ = 0.0f;
    std::int64_t block_ = 0;
    std::array<std::int64_t, 64> blocks_{};
    std::size_t count_ = 0;
    std::atomic<std::size_t> received_{0};
};

// Note ons at these frames after the sender's start, with rising velocities: one near each edge
// of a block, two in one block, one far on.
const std::vector<std::int64_t> NOTE_FRAMES = {100, 127, 128, 191, 300, 301, 1000, 4444};

std::vector<support::JackRig::MidiEvent> noteOns() {
    std::vector<support::JackRig::MidiEvent> events;
    for (std::size_t i = 0; i < NOTE_FRAMES.size(); ++i) {
        events.push_back({NOTE_FRAMES[i], {0x90, 60, static_cast<std::uint8_t>(10 + 10 * i)}});
    }
    return events;
}

// Plays NoteLevel through a renderer on a server of `period` frames, a sender's notes reaching
// it and a recorder taking its sound, and checks what a studio would hear: each note's sound
// starts on the block boundary of the block holding it, `lateBlocks` blocks later.
void checkNotesLandOnTheirBlocks(int period, int lateBlocks) {
    support::JackServer server("renderer" + std::to_string(period), {.period = period});
    NoteLevel source;
    JackRenderer renderer({.clientName = "engine", .serverName = server.name(), .connect = false, .midiIn = true});
    renderer.setMidiReceiver(&source);
    renderer.dac().in.connect(source.out.data());
    EXPECT_EQ(renderer.periodFrames(), period);
    EXPECT_EQ(renderer.addedLatencyFrames(), lateBlocks * BLOCK_SIZE);
    renderer.play();
    EXPECT_EQ(renderer.warnings(), "");

    support::JackRig sender(server.name(), "sender");
    support::JackRig recorder(server.name(), "recorder");
    ASSERT_TRUE(sender.connect(sender.port("midi_out"), "engine:midi_in"));
    ASSERT_TRUE(recorder.connect("engine:left", recorder.port("in_left")));
    ASSERT_TRUE(recorder.connect("engine:right", recorder.port("in_right")));
    recorder.record();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::int64_t start = sender.send(noteOns());
    const std::vector<std::int64_t> blocks = source.blocks(NOTE_FRAMES.size());
    ASSERT_EQ(blocks.size(), NOTE_FRAMES.size());
    ASSERT_TRUE(recorder.waitForRecording(static_cast<std::size_t>(start - recorder.recordStart() + 8000)));

    // The published latency is what a recording program compensates.
    jack_latency_range_t range{};
    jack_port_get_latency_range(jack_port_by_name(recorder.client(), "engine:left"), JackCaptureLatency, &range);
    EXPECT_EQ(range.min, static_cast<jack_nframes_t>(lateBlocks * BLOCK_SIZE));
    EXPECT_EQ(range.max, static_cast<jack_nframes_t>(lateBlocks * BLOCK_SIZE));

    const std::vector<float> left = recorder.left();
    const std::vector<float> right = recorder.right();
    const std::int64_t first = recorder.recordStart();
    // Where the sound steps to each note's level, in the server's frames.
    std::vector<std::int64_t> steps;
    for (std::size_t i = 1; i < left.size(); ++i) {
        if (left[i] != left[i - 1]) steps.push_back(first + static_cast<std::int64_t>(i));
    }
    // Two notes of one block make one step, to the later one's level.
    const std::vector<std::int64_t> distinct = [&] {
        std::vector<std::int64_t> b = blocks;
        b.erase(std::unique(b.begin(), b.end()), b.end());
        return b;
    }();
    ASSERT_EQ(steps.size(), distinct.size());
    std::size_t step = 0;
    for (std::size_t i = 0; i < NOTE_FRAMES.size(); ++i) {
        const std::int64_t frame = start + NOTE_FRAMES[i];
        if (i > 0 && blocks[i] == blocks[i - 1]) {
            EXPECT_LT(NOTE_FRAMES[i] - NOTE_FRAMES[i - 1], BLOCK_SIZE) << "note " << i;
            continue;
        }
        // Blocks apart as their frames are, and the sound starting at the block's first frame.
        EXPECT_EQ(blocks[i] - blocks[0], (steps[step] - steps[0]) / BLOCK_SIZE) << "note " << i;
        EXPECT_EQ((steps[step] - steps[0]) % BLOCK_SIZE, 0) << "note " << i;
        const std::int64_t late = steps[step] - frame;
        EXPECT_GT(late, (lateBlocks - 1) * BLOCK_SIZE) << "note " << i << " at frame " << frame;
        EXPECT_LE(late, lateBlocks * BLOCK_SIZE) << "note " << i << " at frame " << frame;
        std::size_t last = i;
        while (last + 1 < blocks.size() && blocks[last + 1] == blocks[i]) ++last;
        EXPECT_FLOAT_EQ(left[steps[step] - first], static_cast<float>(10 + 10 * last) / 127.0f) << "note " << i;
        ++step;
    }
    for (std::size_t i = 0; i < left.size(); ++i) ASSERT_EQ(right[i], -left[i]) << "frame " << i;
    EXPECT_FALSE(renderer.serverGone());
    EXPECT_GT(renderer.cycleCount(), 0);
}

TEST(JackRenderer, NotesOfAWholeBlockPeriodSoundOnTheirBlock) { checkNotesLandOnTheirBlocks(64, 0); }

TEST(JackRenderer, NotesOfAShortPeriodSoundOneBlockLate) { checkNotesLandOnTheirBlocks(16, 1); }

TEST(JackRenderer, NoServerNamesTheServerLookedFor) {
    const std::string name = "qltest-none-" + std::to_string(::getpid());
    try {
        JackRenderer renderer({.serverName = name});
        FAIL() << "opened a client without a server";
    } catch (const JackError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "no JACK server \"" + name + "\" is running (start one, e.g. jackd -d alsa -r 44100)");
    }
}

TEST(JackRenderer, ServerAtAnotherRateIsRefusedNamingItsRate) {
    support::JackServer server("rate", {.rate = 48000});
    try {
        JackRenderer renderer({.serverName = server.name()});
        FAIL() << "opened a client at 48000 Hz";
    } catch (const JackError& e) {
        EXPECT_EQ(std::string(e.what()), "JACK server \"" + server.name() +
                                             "\" runs at 48000 Hz; the engine plays at 44100 Hz only (start the "
                                             "server with -r 44100)");
    }
}

TEST(JackRenderer, ServerKilledWhilePlayingIsNoticed) {
    support::JackServer server("killed");
    JackRenderer renderer({.serverName = server.name()});
    renderer.play();
    // The dummy backend's playback ports are the physical ones: both outputs go there.
    EXPECT_EQ(renderer.warnings(), "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (renderer.cycleCount() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(renderer.cycleCount(), 10);
    server.kill();
    while (!renderer.serverGone() && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(renderer.serverGone());
}

}  // namespace
}  // namespace audio
