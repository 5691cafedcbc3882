// MIDI from the ALSA sequencer, for playing without JACK: a sequencer client "qlpatch" with the
// input port "midi_in" (aconnect's qlpatch:0), read on a thread of its own that posts each channel
// message to a MidiInbox for the next block. Where the system has no sequencer (no
// /dev/snd/seq: no sound card, a container) it cannot be opened, and says so.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "util/error.h"

typedef struct _snd_seq snd_seq_t;

namespace patch {

class MidiInbox;

class AlsaMidiError : public util::Error {
public:
    explicit AlsaMidiError(const std::string& message) : util::Error(message) {}
};

class AlsaMidiInput {
public:
    static constexpr const char* DEVICE = "/dev/snd/seq";

    // Whether this system has a sequencer to open.
    static bool available();

    // Opens the client `clientName` with its port midi_in, posting to `inbox` (which must
    // outlive it); raises AlsaMidiError when the sequencer cannot be opened.
    AlsaMidiInput(MidiInbox& inbox, const std::string& clientName = "qlpatch");
    // Stops and joins the reading thread, then closes the client.
    ~AlsaMidiInput();
    AlsaMidiInput(const AlsaMidiInput&) = delete;
    AlsaMidiInput& operator=(const AlsaMidiInput&) = delete;

    // The sequencer's address of the port: client and port numbers.
    int client() const { return client_; }
    int port() const { return port_; }

private:
    void readLoop();

    MidiInbox& inbox_;
    snd_seq_t* seq_ = nullptr;
    int client_ = -1;
    int port_ = -1;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace patch
