// OSC into a patch that plays live: a UDP socket bound to one address (127.0.0.1 unless told
// otherwise), read on a thread of its own that parses each datagram with liblo and hands what
// it asks to the audio thread through a lock-free queue:
//   /note/on NAME note velocity, /note/off NAME note: a note on NAME's message input;
//   /set NAME.PIN value, /ramp NAME.PIN value seconds: an input the patch gives a value (a
//   const, at or midi cc line) steps or ramps there.
// A message that is none of these, or whose arguments are wrong, is answered on standard error
// with what was wrong and changes nothing; so is one naming what the playing patch lacks.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/spscqueue.h"
#include "util/error.h"

namespace audio {
class MessageData;
}

namespace patch {

struct Track;
class Graph;

class OscError : public util::Error {
public:
    explicit OscError(const std::string& message) : util::Error(message) {}
};

// What OSC may reach in one patch: built on the control thread before the patch plays, read by
// the audio thread. Names are sorted for lookups that do not allocate.
class OscTargets {
public:
    // Every instance with a message input free for OSC, and every input the patch gives a value.
    explicit OscTargets(Graph& graph);
    audio::MessageData* notes(const char* name) const;
    Track* value(const char* pin) const;

private:
    std::vector<std::pair<std::string, audio::MessageData*>> notes_;
    std::vector<std::pair<std::string, Track*>> values_;
};

class OscInput {
public:
    // Names and pins longer than this are refused (a patch's names are far shorter).
    static constexpr std::size_t MAX_NAME = 63;

    // Listens on UDP `host`:`port`; raises OscError when the address is no IPv4 address or the
    // port cannot be bound.
    OscInput(const std::string& host, int port);
    // Stops and joins the reading thread.
    ~OscInput();
    OscInput(const OscInput&) = delete;
    OscInput& operator=(const OscInput&) = delete;

    // Audio thread, at the start of a block after the score's actions: performs what came, until
    // a note finds its input full (it waits for the next block).
    void deliver(const OscTargets& targets);

    // Control thread: the faults the audio thread found (a name the patch lacks), one line each,
    // since the last call.
    std::vector<std::string> takeFaults();

    // Messages performed so far (any thread).
    std::int64_t performed() const { return performed_.load(std::memory_order_relaxed); }

private:
    struct Event {
        enum Kind : std::uint8_t { NOTE_ON, NOTE_OFF, SET, RAMP } kind = SET;
        std::array<char, MAX_NAME + 1> name{};
        float value = 0.0f;
        float seconds = 0.0f;
        int note = 0;
        int velocity = 0;
    };

    void readLoop();
    void handle(const char* data, std::size_t size);
    void handleMessage(const char* data, std::size_t size);
    void fault(const std::string& text);

    int socket_ = -1;
    std::string address_;
    std::atomic<bool> stop_{false};
    audio::SpscQueue<Event, 1024> events_;  // OSC thread -> audio thread
    audio::SpscQueue<Event, 64> unknown_;   // audio thread -> control thread
    std::atomic<std::int64_t> performed_{0};
    std::thread reader_;  // last: started once the rest is ready
};

}  // namespace patch
