// The 12-byte event record carried by message data: a type code and two 32-bit words whose
// meaning (a float or an integer) depends on the type, e.g. note number and velocity.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace audio {

struct Message {
    enum Type : std::int32_t {
        NOTE_ON = 0,      // a = note number, b = velocity 0..127 (integers)
        NOTE_OFF = 1,     // a = note number
        VOICE_START = 2,  // a = pitch in Hz, b = amplitude (floats)
        VOICE_STOP = 3,
        START = 4,
        RELEASE = 5,
        BEAT = 7,        // start of an envelope; a clock emits one per beat
        PITCH_BEND = 8,  // a = semitones (float) by which an instrument bends its voices, 0 for none
    };

    std::int32_t type = NOTE_ON;
    std::uint32_t a = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());
    std::uint32_t b = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());

    static Message withInts(std::int32_t type, std::int32_t a, std::int32_t b = 0) {
        return Message{type, std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b)};
    }
    static Message withFloats(std::int32_t type, float a, float b = 0.0f) {
        return Message{type, std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b)};
    }

    std::int32_t aInt() const { return std::bit_cast<std::int32_t>(a); }
    std::int32_t bInt() const { return std::bit_cast<std::int32_t>(b); }
    float aFloat() const { return std::bit_cast<float>(a); }
    float bFloat() const { return std::bit_cast<float>(b); }
};

static_assert(sizeof(Message) == 12);

}  // namespace audio
