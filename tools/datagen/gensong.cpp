// gensong OUT.mid: the example song of examples/README.md ("In a studio"), a Standard MIDI File
// written byte by byte: format 1, a tempo track that slows down for the last line, and the pad's
// track on channel 1 with chords held by the sustain pedal, the mod wheel opening the filter
// and a pitch bend at the end. Notes are written with running status, as sequencers write them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "util/outputfile.h"

namespace {

constexpr int TICKS_PER_QUARTER = 480;
constexpr int BAR = 4 * TICKS_PER_QUARTER;

struct Event {
    int tick;
    std::vector<std::uint8_t> bytes;
};

std::string quantity(std::uint32_t value) {
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return bytes;
}

std::string bigEndian(std::uint32_t value, int count) {
    std::string bytes;
    for (int i = count - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A track chunk: the events in time order (stable), channel messages with running status.
std::string track(std::vector<Event> events) {
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
    std::string data;
    int last = 0;
    std::uint8_t running = 0;
    for (const Event& e : events) {
        data += quantity(static_cast<std::uint32_t>(e.tick - last));
        last = e.tick;
        std::size_t from = 0;
        if (e.bytes[0] < 0xF0) {
            if (e.bytes[0] == running) from = 1;
            running = e.bytes[0];
        } else {
            running = 0;
        }
        for (std::size_t i = from; i < e.bytes.size(); ++i) data += static_cast<char>(e.bytes[i]);
    }
    data += std::string("\x00\xFF\x2F\x00", 4);
    return "MTrk" + bigEndian(static_cast<std::uint32_t>(data.size()), 4) + data;
}

std::vector<std::uint8_t> meta(int type, const std::string& text) {
    std::vector<std::uint8_t> bytes{0xFF, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

std::vector<std::uint8_t> tempo(double beatsPerMinute) {
    const auto micros = static_cast<std::uint32_t>(60000000.0 / beatsPerMinute + 0.5);
    return {0xFF,
            0x51,
            0x03,
            static_cast<std::uint8_t>(micros >> 16),
            static_cast<std::uint8_t>(micros >> 8),
            static_cast<std::uint8_t>(micros)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gensong OUT.mid\n");
        return 1;
    }
    // Six bars at 80 BPM, the last two at 66: A minor, F, C, G, then D minor and A minor held.
    std::vector<Event> tempi{{0, meta(0x03, "pad-song")}, {0, tempo(80)}, {4 * BAR, tempo(66)}};
    const std::vector<std::vector<int>> chords = {
        {45, 57, 60, 64}, {41, 57, 60, 65}, {48, 55, 60, 64}, {43, 55, 59, 62}, {38, 53, 57, 62}, {45, 57, 60, 64},
    };
    std::vector<Event> pad{{0, meta(0x03, "pad")}};
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const int start = static_cast<int>(bar) * BAR;
        const int length = bar + 1 == chords.size() ? 2 * BAR : BAR;
        // The pedal goes down just after the chord (so the chord before is let go first) and
        // holds it through the keys' early release.
        pad.push_back({start + 30, {0xB0, 64, 127}});
        for (std::size_t i = 0; i < chords[bar].size(); ++i) {
            const int note = chords[bar][i];
            pad.push_back({start + static_cast<int>(i) * 12, {0x90, static_cast<std::uint8_t>(note), 84}});
            pad.push_back({start + length / 2, {0x90, static_cast<std::uint8_t>(note), 0}});
        }
        pad.push_back({start + length - 20, {0xB0, 64, 0}});
    }
    // The mod wheel opens the filter over the first four bars, a step a beat, and closes it again.
    for (int beat = 0; beat < 24; ++beat) {
        const int value = beat < 16 ? beat * 8 : (23 - beat) * 16;
        pad.push_back({beat * TICKS_PER_QUARTER + 5, {0xB0, 1, static_cast<std::uint8_t>(std::min(value, 127))}});
    }
    // The last chord sags a quarter tone and comes back.
    const int last = 5 * BAR + BAR;
    for (int step = 0; step <= 8; ++step) {
        const int bend = 8192 - (step <= 4 ? step : 8 - step) * 512;
        pad.push_back(
            {last + step * 60, {0xE0, static_cast<std::uint8_t>(bend & 0x7F), static_cast<std::uint8_t>(bend >> 7)}});
    }
    const std::string file = "MThd" + bigEndian(6, 4) + bigEndian(1, 2) + bigEndian(2, 2) +
                             bigEndian(TICKS_PER_QUARTER, 2) + track(tempi) + track(pad);
    try {
        util::writeOutputFile(argv[1], file);
    } catch (const util::Error& e) {
        std::fprintf(stderr, "gensong: %s\n", e.what());
        return 1;
    }
    return 0;
}
