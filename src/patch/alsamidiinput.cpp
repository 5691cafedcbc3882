// The sequencer's events turned back into the channel messages they stand for; the thread waits
// in poll() with a short timeout so that it notices the stop.
#include "patch/alsamidiinput.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <vector>

#include "audio/midimessage.h"
#include "patch/midiinbox.h"

namespace patch {

namespace {

// Takes events from an ALSA sequencer port on a thread and posts them to a MidiInbox as three-byte
// channel messages. The constructor opens the client, makes the port and starts the thread last;
// readLoop then drains the sequencer after each wake and passes each event to messageOf, which
// refuses the kinds it has no message for. Data values are cut to seven bits, so none can look
// like a status byte.
std::uint8_t byte(int value) { return static_cast<std::uint8_t>(value & 0x7F); }

// The channel message of a sequencer event, or false for the events that carry none.
bool messageOf(const snd_seq_event_t& e, audio::MidiMessage& m) {
    // Reads the note part of the event's union, so it serves the note events alone; the others
    // take their channel from data.control. Kind 0x90 on channel 2 gives 0x92.
    const auto status = [&](int kind) { return static_cast<std::uint8_t>(kind | (e.data.note.channel & 0x0F)); };
    switch (e.type) {
    case SND_SEQ_EVENT_NOTEON: m = {status(0x90), byte(e.data.note.note), byte(e.data.note.velocity)}; return true;
    case SND_SEQ_EVENT_NOTEOFF: m = {status(0x80), byte(e.data.note.note), byte(e.data.note.velocity)}; return true;
    case SND_SEQ_EVENT_KEYPRESS: m = {status(0xA0), byte(e.data.note.note), byte(e.data.note.velocity)}; return true;
    case SND_SEQ_EVENT_CONTROLLER:
        m = {static_cast<std::uint8_t>(0xB0 | (e.data.control.channel & 0x0F)), byte(e.data.control.param),
             byte(e.data.control.value)};
        return true;
    case SND_SEQ_EVENT_PGMCHANGE:
        m = {static_cast<std::uint8_t>(0xC0 | (e.data.control.channel & 0x0F)), byte(e.data.control.value), 0};
        return true;
    case SND_SEQ_EVENT_CHANPRESS:
        m = {static_cast<std::uint8_t>(0xD0 | (e.data.control.channel & 0x0F)), byte(e.data.control.value), 0};
        return true;
    case SND_SEQ_EVENT_PITCHBEND: {
        // Moves -8192..8191 to 0..16383, sent low seven bits first: a centred wheel, 0, becomes
        // 8192 and goes out as 0 and 64.
        const int bend = e.data.control.value + 8192;  // the sequencer's bend is signed
        m = {static_cast<std::uint8_t>(0xE0 | (e.data.control.channel & 0x0F)), byte(bend), byte(bend >> 7)};
        return true;
    }
    default: return false;
    }
}

}  // namespace

bool AlsaMidiInput::available() { return ::access(DEVICE, R_OK | W_OK) == 0; }

AlsaMidiInput::AlsaMidiInput(MidiInbox& inbox, const std::string& clientName) : inbox_(inbox) {
    if (!available()) {
        throw AlsaMidiError(std::string("this system has no ALSA sequencer (no ") + DEVICE + ")");
    }
    // Non-blocking, so that snd_seq_event_input fails once the queue is empty instead of holding
    // the thread where it cannot see stop_.
    const int opened = snd_seq_open(&seq_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK);
    if (opened < 0) throw AlsaMidiError(std::string("cannot open the ALSA sequencer: ") + snd_strerror(opened));
    snd_seq_set_client_name(seq_, clientName.c_str());
    client_ = snd_seq_client_id(seq_);
    port_ = snd_seq_create_simple_port(seq_, "midi_in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // A constructor that throws runs no destructor, so the handle is closed here.
    if (client_ < 0 || port_ < 0) {
        snd_seq_close(seq_);
        throw AlsaMidiError("cannot make the ALSA sequencer port " + clientName + ":midi_in");
    }
    reader_ = std::thread([this] { readLoop(); });
}

AlsaMidiInput::~AlsaMidiInput() {
    stop_.store(true, std::memory_order_relaxed);
    // The loop uses seq_ until it ends, so the join has to come before the close.
    reader_.join();
    snd_seq_close(seq_);
}

void AlsaMidiInput::readLoop() {
    std::vector<pollfd> fds(static_cast<std::size_t>(snd_seq_poll_descriptors_count(seq_, POLLIN)));
    snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
    while (!stop_.load(std::memory_order_relaxed)) {
        // 0 is a timeout and a negative value an error; both go back to test stop_.
        if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
        snd_seq_event_t* event = nullptr;
        while (snd_seq_event_input(seq_, &event) >= 0 && event != nullptr) {
            audio::MidiMessage message;
            if (messageOf(*event, message)) inbox_.post(message);
        }
    }
}

}  // namespace patch
