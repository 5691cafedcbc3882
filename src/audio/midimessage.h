// A channel message of MIDI as it travels from a port or a file to the patch: a status byte and
// up to two data bytes. System messages other than the channel voice and mode messages do not
// travel this way (real-time clock, system exclusive).
#pragma once

#include <cstdint>

namespace audio {

struct MidiMessage {
    enum Kind : std::uint8_t {
        NOTE_OFF = 0x80,
        NOTE_ON = 0x90,
        POLY_PRESSURE = 0xA0,
        CONTROL_CHANGE = 0xB0,
        PROGRAM_CHANGE = 0xC0,
        CHANNEL_PRESSURE = 0xD0,
        PITCH_BEND = 0xE0,
    };

    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;

    Kind kind() const { return static_cast<Kind>(status & 0xF0); }
    // 0..15 (channel 1 is 0).
    int channel() const { return status & 0x0F; }
    // Pitch bend as a signed amount, -8192..8191.
    int bend() const { return (data1 | (data2 << 7)) - 8192; }

    // The number of data bytes a channel message of this status carries (1 or 2), 0 for a byte
    // that is no channel status.
    static int dataBytes(std::uint8_t status) {
        if (status < 0x80 || status >= 0xF0) return 0;
        const int kind = status & 0xF0;
        return kind == PROGRAM_CHANGE || kind == CHANNEL_PRESSURE ? 1 : 2;
    }

    bool operator==(const MidiMessage&) const = default;
};

// Takes the MIDI of each block on the thread that renders, before the block is rendered (JACK's
// process thread for a device): it must not allocate, print or wait on a lock another thread
// holds for long.
class MidiReceiver {
public:
    virtual ~MidiReceiver() = default;
    // One channel message that falls in the block rendered next, in the order they came.
    virtual void receive(const MidiMessage& message) = 0;
};

}  // namespace audio
