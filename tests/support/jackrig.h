// The far side of a JACK client under test, as a studio would be: a client of the test's own
// with a MIDI output that sends events at chosen frames of the server's clock, and two audio
// inputs that record what they receive with the clock's frame of every sample. Everything is
// laid out before activation, so its process callback only reads and writes preallocated arrays.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace support {

class JackRig {
public:
    struct MidiEvent {
        std::int64_t frame;  // from the first frame of the first cycle after send()
        std::vector<std::uint8_t> bytes;
    };

    // A client named `name` on `server`, recording at most `seconds` of audio.
    JackRig(const std::string& server, const std::string& name, double seconds = 20.0)
        : left_(static_cast<std::size_t>(seconds * 44100)), right_(left_.size()) {
        // A server busy with other tests' clients may answer late: a few tries.
        for (int attempt = 0; attempt < 20 && client_ == nullptr; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            jack_status_t status{};
            client_ = jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                       &status, server.c_str());
        }
        if (client_ == nullptr) throw std::runtime_error("the test's JACK client cannot open on " + server);
        midiOut_ = jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        inLeft_ = jack_port_register(client_, "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        inRight_ = jack_port_register(client_, "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &JackRig::onProcess, this);
        if (jack_activate(client_) != 0) throw std::runtime_error("the test's JACK client cannot activate");
    }

    ~JackRig() {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
    JackRig(const JackRig&) = delete;
    JackRig& operator=(const JackRig&) = delete;

    jack_client_t* client() { return client_; }
    std::string port(const std::string& short_) const {
        return std::string(jack_get_client_name(client_)) + ":" + short_;
    }

    // Connects `from` to `to` by their full names; false if JACK refuses.
    bool connect(const std::string& from, const std::string& to) {
        return jack_connect(client_, from.c_str(), to.c_str()) == 0;
    }
    // Waits until `port` exists (a client starting up).
    bool waitForPort(const std::string& port, std::chrono::milliseconds patience = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (jack_port_by_name(client_, port.c_str()) != nullptr) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Sends `events` (sorted by frame), from the next cycle on; returns the server's frame of
    // that cycle's first frame once it has begun. Call once.
    std::int64_t send(std::vector<MidiEvent> events) {
        events_ = std::move(events);
        sending_.store(true, std::memory_order_release);
        while (sendStart_.load(std::memory_order_acquire) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return sendStart_.load(std::memory_order_acquire);
    }
    // Every event has gone out.
    bool sent() const { return sentAll_.load(std::memory_order_acquire); }

    // Starts recording from the next cycle.
    void record() { recording_.store(true, std::memory_order_release); }
    // Waits until `frames` frames are recorded (or the room is full); false after 30 s.
    bool waitForRecording(std::size_t frames) {
        frames = std::min(frames, left_.size());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (recorded_.load(std::memory_order_acquire) < frames) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // What was recorded so far (after waitForRecording, or once the cycles have stopped), and the
    // server's frame of its first sample.
    std::vector<float> left() const { return {left_.begin(), left_.begin() + recorded_.load()}; }
    std::vector<float> right() const { return {right_.begin(), right_.begin() + recorded_.load()}; }
    std::int64_t recordStart() const { return recordStart_.load(std::memory_order_acquire); }

private:
    static int onProcess(jack_nframes_t frames, void* self) {
        static_cast<JackRig*>(self)->process(frames);
        return 0;
    }

    // Port buffers are handed between clients through futexes ThreadSanitizer cannot see (the
    // renderer says more): this only copies to and from them.
    __attribute__((no_sanitize("thread"))) void process(jack_nframes_t frames) {
        const auto cycleStart = static_cast<std::int64_t>(jack_last_frame_time(client_));
        void* midi = jack_port_get_buffer(midiOut_, frames);
        jack_midi_clear_buffer(midi);
        if (sending_.load(std::memory_order_acquire) && !sentAll_.load(std::memory_order_relaxed)) {
            if (sendStart_.load(std::memory_order_relaxed) < 0) sendStart_.store(cycleStart, std::memory_order_release);
            const std::int64_t from = cycleStart - sendStart_.load(std::memory_order_relaxed);
            while (next_ < events_.size() && events_[next_].frame < from + frames) {
                const MidiEvent& e = events_[next_++];
                const auto offset = static_cast<jack_nframes_t>(std::max<std::int64_t>(0, e.frame - from));
                jack_midi_event_write(midi, offset, e.bytes.data(), e.bytes.size());
            }
            if (next_ == events_.size()) sentAll_.store(true, std::memory_order_release);
        }
        if (recording_.load(std::memory_order_acquire)) {
            const auto* l = static_cast<const float*>(jack_port_get_buffer(inLeft_, frames));
            const auto* r = static_cast<const float*>(jack_port_get_buffer(inRight_, frames));
            std::size_t at = recorded_.load(std::memory_order_relaxed);
            if (at == 0) recordStart_.store(cycleStart, std::memory_order_release);
            const std::size_t count = std::min<std::size_t>(frames, left_.size() - at);
            for (std::size_t i = 0; i < count; ++i) {
                left_[at + i] = l[i];
                right_[at + i] = r[i];
            }
            recorded_.store(at + count, std::memory_order_release);
        }
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* midiOut_ = nullptr;
    jack_port_t* inLeft_ = nullptr;
    jack_port_t* inRight_ = nullptr;
    std::vector<MidiEvent> events_;  // set before sending_, then read by the process thread only
    std::size_t next_ = 0;           // process thread
    std::atomic<bool> sending_{false};
    std::atomic<bool> sentAll_{false};
    std::atomic<std::int64_t> sendStart_{-1};
    std::vector<float> left_;
    std::vector<float> right_;
    std::atomic<bool> recording_{false};
    std::atomic<std::size_t> recorded_{0};
    std::atomic<std::int64_t> recordStart_{-1};
};

}  // namespace support
