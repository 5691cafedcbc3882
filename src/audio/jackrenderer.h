// The second audio device: a JACK client whose process callback runs the graph, 64-frame block by
// block, into its output ports "left" and "right", and hands the MIDI of its port "midi_in" to a
// receiver block by block. Periods of 64 frames or more are whole blocks, each rendered when its
// period comes; a shorter period cannot hold a block, so the blocks are rendered once all of
// their frames' MIDI has arrived and play one block later: 64 frames of latency, published on
// the ports.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/constants.h"
#include "audio/errors.h"
#include "audio/midimessage.h"
#include "audio/modules/dac.h"

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace audio {

// No JACK server, one at another rate or period, or a client that cannot be made.
class JackError : public AudioError {
public:
    explicit JackError(const std::string& message) : AudioError(message) {}
};

struct JackOptions {
    std::string clientName = "qlpatch";
    // Empty: JACK's own choice (the JACK_DEFAULT_SERVER variable, else "default").
    std::string serverName;
    // Connect left and right to the first two physical playback ports.
    bool connect = true;
    // Register the MIDI input port "midi_in".
    bool midiIn = false;
};

class JackRenderer {
public:
    static constexpr int MIN_PERIOD = 16;
    static constexpr int MAX_PERIOD = 4096;

    // Opens the client without starting a server. Throws JackError naming what was found: no
    // server, a rate other than 44100 Hz, a period that is not a power of two from 16 to 4096.
    explicit JackRenderer(const JackOptions& options);
    // Deactivates and closes the client, which joins JACK's thread before the DAC goes away.
    ~JackRenderer();

    JackRenderer(const JackRenderer&) = delete;
    JackRenderer& operator=(const JackRenderer&) = delete;

    // The graph's sink: connect the graph's stereo output to dac().in.
    modules::DAC& dac() { return *dac_; }

    // Before play(): who takes the MIDI of "midi_in" (none: it is read and dropped).
    void setMidiReceiver(MidiReceiver* receiver) { receiver_ = receiver; }

    // Activates the client and, unless told not to, connects the outputs. Throws JackError if
    // the server refuses. Connections that fail are warnings().
    void play();

    // The name JACK gave the client (another if the asked one was taken), "NAME:left" its port.
    const std::string& clientName() const { return name_; }
    const std::string& serverName() const { return server_; }
    int periodFrames() const { return period_.load(std::memory_order_relaxed); }
    // Frames between a block's MIDI and its sound beyond JACK's own period: 0, or a block for
    // periods below 64 frames (and any that is no multiple of 64).
    int addedLatencyFrames() const { return addedLatency(periodFrames()); }
    // What play() could not connect, one line each.
    const std::string& warnings() const { return warnings_; }

    // Process cycles run, the xruns the server reported, and whether the server has gone away
    // (shut down or killed): then nothing plays any more.
    std::int64_t cycleCount() const { return cycles_.load(std::memory_order_relaxed); }
    int xrunCount() const { return xruns_.load(std::memory_order_relaxed); }
    bool serverGone() const { return gone_.load(std::memory_order_acquire); }
    // MIDI messages read that were not channel messages (system exclusive, clock...) or were cut.
    std::int64_t ignoredMidiCount() const { return ignoredMidi_.load(std::memory_order_relaxed); }

private:
    // A period that is no whole number of blocks (below 64 frames; any other the server may
    // switch to while playing) goes through the delayed path.
    static int addedLatency(int period) { return period % BLOCK_SIZE != 0 ? BLOCK_SIZE : 0; }
    static int onProcess(std::uint32_t frames, void* self);
    static int onXrun(void* self);
    static int onBufferSize(std::uint32_t frames, void* self);
    static void onLatency(int mode, void* self);
    static void onShutdown(int code, const char* reason, void* self);
    void process(std::uint32_t frames);
    void readMidi(void* buffer, std::uint32_t from, std::uint32_t to);
    void renderBlock(float* left, float* right);

    std::unique_ptr<modules::DAC> dac_;
    jack_client_t* client_ = nullptr;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    jack_port_t* midi_ = nullptr;
    MidiReceiver* receiver_ = nullptr;
    JackOptions options_;
    std::string name_;
    std::string server_;
    std::string warnings_;
    bool active_ = false;
    // Short periods (process thread only): the block playing and how far it has played, and how
    // many frames of the next block's MIDI have been read.
    float pendingLeft_[BLOCK_SIZE] = {};
    float pendingRight_[BLOCK_SIZE] = {};
    int played_ = BLOCK_SIZE;
    int gathered_ = 0;
    // Written by JACK's threads (process, notification), read by any thread.
    std::atomic<int> period_{0};
    std::atomic<std::int64_t> cycles_{0};
    std::atomic<int> xruns_{0};
    std::atomic<bool> gone_{false};
    std::atomic<std::int64_t> ignoredMidi_{0};
};

}  // namespace audio
