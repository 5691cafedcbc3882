// The JACK client: opening it with checks that name what the server offers, the process callback
// that runs the graph, and the notifications (xruns, period changes, latency, shutdown) that only
// set atomics. Nothing on the process thread allocates, prints or takes a lock.
#include "audio/jackrenderer.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>

namespace audio {

namespace {

// The library's own messages ("Cannot connect to server socket", ...) would repeat ours in its
// words: the client reports what it found itself.
void dropJackMessage(const char*) {}

bool supportedPeriod(std::uint32_t frames) {
    return frames >= JackRenderer::MIN_PERIOD && frames <= JackRenderer::MAX_PERIOD && (frames & (frames - 1)) == 0;
}

// JACK's port buffers are shared memory that the server hands from one client's process thread
// to the next through futexes in that memory, which ThreadSanitizer cannot see: the functions
// that only copy between them and the client's own blocks are left out of its view (and copy by
// hand, since it watches memmove itself).
#define QL_JACK_PORT_BUFFER_ACCESS __attribute__((no_sanitize("thread")))

// A non-finite sample would be carried as it is into every program downstream: silence instead.
float finiteOrSilence(float x) { return std::isfinite(x) ? x : 0.0f; }

QL_JACK_PORT_BUFFER_ACCESS void copyToPort(const float* from, std::uint32_t count, float* port) {
    for (std::uint32_t i = 0; i < count; ++i) port[i] = from[i];
}

}  // namespace

JackRenderer::JackRenderer(const JackOptions& options) : dac_(std::make_unique<modules::DAC>()), options_(options) {
    jack_set_error_function(&dropJackMessage);
    jack_set_info_function(&dropJackMessage);
    server_ = options.serverName;
    if (server_.empty()) {
        const char* fromEnvironment = std::getenv("JACK_DEFAULT_SERVER");
        server_ = fromEnvironment != nullptr && fromEnvironment[0] != '\0' ? fromEnvironment : "default";
    }
    jack_status_t status{};
    const auto flags = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    client_ = jack_client_open(options.clientName.c_str(), flags, &status, server_.c_str());
    if (client_ == nullptr) {
        if ((status & (JackServerFailed | JackServerError)) != 0) {
            throw JackError("no JACK server \"" + server_ + "\" is running (start one, e.g. jackd -d alsa -r " +
                            std::to_string(SAMPLE_RATE) + ")");
        }
        if ((status & JackInvalidOption) != 0 || (status & JackNameNotUnique) != 0) {
            throw JackError("JACK refused the client name \"" + options.clientName + "\"");
        }
        throw JackError("JACK server \"" + server_ + "\" refused a client (status " +
                        std::to_string(static_cast<unsigned>(status)) + ")");
    }
    try {
        name_ = jack_get_client_name(client_);
        const std::uint32_t rate = jack_get_sample_rate(client_);
        if (rate != static_cast<std::uint32_t>(SAMPLE_RATE)) {
            throw JackError("JACK server \"" + server_ + "\" runs at " + std::to_string(rate) +
                            " Hz; the engine plays at " + std::to_string(SAMPLE_RATE) +
                            " Hz only (start the server with -r " + std::to_string(SAMPLE_RATE) + ")");
        }
        const std::uint32_t period = jack_get_buffer_size(client_);
        if (!supportedPeriod(period)) {
            throw JackError("JACK server \"" + server_ + "\" has a period of " + std::to_string(period) +
                            " frames; the engine plays periods that are a power of two from 16 to 4096");
        }
        period_.store(static_cast<int>(period), std::memory_order_relaxed);
        left_ = jack_port_register(client_, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        right_ = jack_port_register(client_, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (options.midiIn) midi_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (left_ == nullptr || right_ == nullptr || (options.midiIn && midi_ == nullptr)) {
            throw JackError("JACK client \"" + name_ + "\" cannot register its ports");
        }
        jack_set_process_callback(client_, &JackRenderer::onProcess, this);
        jack_set_xrun_callback(client_, &JackRenderer::onXrun, this);
        jack_set_buffer_size_callback(client_, &JackRenderer::onBufferSize, this);
        jack_set_latency_callback(
            client_, [](jack_latency_callback_mode_t mode, void* self) { onLatency(static_cast<int>(mode), self); },
            this);
        jack_on_info_shutdown(
            client_,
            [](jack_status_t code, const char* reason, void* self) {
                onShutdown(static_cast<int>(code), reason, self);
            },
            this);
    } catch (...) {
        jack_client_close(client_);
        throw;
    }
}

JackRenderer::~JackRenderer() {
    if (active_ && !serverGone()) jack_deactivate(client_);
    jack_client_close(client_);
}

void JackRenderer::play() {
    if (jack_activate(client_) != 0) throw JackError("JACK server \"" + server_ + "\" refused to activate the client");
    active_ = true;
    if (!options_.connect) return;
    const char** physical =
        jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    if (physical == nullptr || physical[0] == nullptr) {
        warnings_ += "no physical playback ports to connect to: connect " + name_ + ":left and :right yourself\n";
    } else {
        const char* targets[2] = {physical[0], physical[1] != nullptr ? physical[1] : physical[0]};
        jack_port_t* ports[2] = {left_, right_};
        for (int i = 0; i < 2; ++i) {
            const int result = jack_connect(client_, jack_port_name(ports[i]), targets[i]);
            if (result != 0 && result != EEXIST) {
                warnings_ += std::string("cannot connect ") + jack_port_name(ports[i]) + " to " + targets[i] + "\n";
            }
        }
    }
    jack_free(physical);
}

int JackRenderer::onProcess(std::uint32_t frames, void* self) {
    static_cast<JackRenderer*>(self)->process(frames);
    return 0;
}

int JackRenderer::onXrun(void* self) {
    static_cast<JackRenderer*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

int JackRenderer::onBufferSize(std::uint32_t frames, void* self) {
    // Any period plays (a short or uneven one through the delayed path, its latency published
    // anew by the latency callback JACK runs after this); the check at opening keeps to the
    // documented ones.
    static_cast<JackRenderer*>(self)->period_.store(static_cast<int>(frames), std::memory_order_relaxed);
    return 0;
}

// What the client adds travels with the ports: downstream programs see the sound's age on the
// outputs (capture latency), upstream ones how late their MIDI is heard (playback latency).
void JackRenderer::onLatency(int mode, void* selfPointer) {
    auto& self = *static_cast<JackRenderer*>(selfPointer);
    const auto added = static_cast<std::uint32_t>(self.addedLatencyFrames());
    jack_latency_range_t range{};
    if (mode == JackCaptureLatency) {
        if (self.midi_ != nullptr) jack_port_get_latency_range(self.midi_, JackCaptureLatency, &range);
        range.min += added;
        range.max += added;
        jack_port_set_latency_range(self.left_, JackCaptureLatency, &range);
        jack_port_set_latency_range(self.right_, JackCaptureLatency, &range);
    } else if (self.midi_ != nullptr) {
        jack_latency_range_t other{};
        jack_port_get_latency_range(self.left_, JackPlaybackLatency, &range);
        jack_port_get_latency_range(self.right_, JackPlaybackLatency, &other);
        range.min = std::min(range.min, other.min) + added;
        range.max = std::max(range.max, other.max) + added;
        jack_port_set_latency_range(self.midi_, JackPlaybackLatency, &range);
    }
}

void JackRenderer::onShutdown(int, const char*, void* self) {
    static_cast<JackRenderer*>(self)->gone_.store(true, std::memory_order_release);
}

// The channel messages of the MIDI buffer whose times fall in [from, to), handed on in order.
QL_JACK_PORT_BUFFER_ACCESS void JackRenderer::readMidi(void* buffer, std::uint32_t from, std::uint32_t to) {
    if (buffer == nullptr) return;
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.time < from) continue;
        if (event.time >= to) break;
        const int dataBytes = event.size > 0 ? MidiMessage::dataBytes(event.buffer[0]) : 0;
        if (dataBytes == 0 || event.size < static_cast<std::size_t>(dataBytes) + 1) {
            ignoredMidi_.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        MidiMessage message{event.buffer[0], event.buffer[1], dataBytes == 2 ? event.buffer[2] : std::uint8_t{0}};
        if (receiver_ != nullptr) receiver_->receive(message);
    }
}

QL_JACK_PORT_BUFFER_ACCESS void JackRenderer::renderBlock(float* left, float* right) {
    dac_->tick();
    const float* l = dac_->leftBlock();
    const float* r = dac_->rightBlock();
    for (int i = 0; i < BLOCK_SIZE; ++i) {
        left[i] = finiteOrSilence(l[i]);
        right[i] = finiteOrSilence(r[i]);
    }
}

void JackRenderer::process(std::uint32_t frames) {
    auto* left = static_cast<float*>(jack_port_get_buffer(left_, frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(right_, frames));
    void* midi = midi_ != nullptr ? jack_port_get_buffer(midi_, frames) : nullptr;
    if (frames % BLOCK_SIZE == 0 && gathered_ == 0) {
        // Whole blocks: each is rendered with the MIDI of its own frames, and plays at once.
        for (std::uint32_t at = 0; at < frames; at += BLOCK_SIZE) {
            readMidi(midi, at, at + BLOCK_SIZE);
            renderBlock(left + at, right + at);
        }
    } else {
        // Parts of blocks: the frames play the block rendered before, while this block's MIDI is
        // gathered; the block is rendered once all of it is in. The position in the block
        // playing and in the block gathering is the same, one block apart.
        for (std::uint32_t at = 0; at < frames;) {
            const auto count = std::min<std::uint32_t>(frames - at, static_cast<std::uint32_t>(BLOCK_SIZE - gathered_));
            copyToPort(pendingLeft_ + gathered_, count, left + at);
            copyToPort(pendingRight_ + gathered_, count, right + at);
            readMidi(midi, at, at + count);
            at += count;
            gathered_ += static_cast<int>(count);
            if (gathered_ == BLOCK_SIZE) {
                renderBlock(pendingLeft_, pendingRight_);
                gathered_ = 0;
            }
        }
    }
    cycles_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace audio
