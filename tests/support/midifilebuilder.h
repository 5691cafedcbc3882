// Standard MIDI Files made at test time, byte by byte: a header and tracks of events with their
// delta times, written exactly as given (running status and faults included), so that a test
// shows the bytes it hands the reader.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace support {

// A variable-length quantity, 7 bits a byte, most significant first.
inline std::string midiQuantity(std::uint32_t value) {
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return bytes;
}

inline std::string bigEndian(std::uint32_t value, int count) {
    std::string bytes;
    for (int i = count - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

class MidiTrack {
public:
    // An event `delta` ticks after the one before: its bytes as given.
    MidiTrack& at(std::uint32_t delta, std::initializer_list<int> bytes) {
        data_ += midiQuantity(delta);
        for (int b : bytes) data_ += static_cast<char>(b);
        return *this;
    }
    MidiTrack& tempo(std::uint32_t delta, std::uint32_t microsecondsPerQuarter) {
        data_ += midiQuantity(delta) + "\xFF\x51\x03" + bigEndian(microsecondsPerQuarter, 3);
        return *this;
    }
    MidiTrack& end(std::uint32_t delta = 0) {
        data_ += midiQuantity(delta) + std::string("\xFF\x2F\x00", 3);
        return *this;
    }
    // Bytes as they are, for faults.
    MidiTrack& raw(const std::string& bytes) {
        data_ += bytes;
        return *this;
    }
    std::string chunk() const { return "MTrk" + bigEndian(static_cast<std::uint32_t>(data_.size()), 4) + data_; }

private:
    std::string data_;
};

// Header and tracks; `tracks` of the header defaults to the tracks given.
inline std::string midiFile(int format, int division, const std::vector<MidiTrack>& tracks, int headerTracks = -1) {
    std::string bytes = "MThd" + bigEndian(6, 4) + bigEndian(static_cast<std::uint32_t>(format), 2) +
                        bigEndian(static_cast<std::uint32_t>(headerTracks < 0 ? tracks.size() : headerTracks), 2) +
                        bigEndian(static_cast<std::uint32_t>(division), 2);
    for (const MidiTrack& t : tracks) bytes += t.chunk();
    return bytes;
}

}  // namespace support
