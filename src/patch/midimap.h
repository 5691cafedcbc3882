// What a patch's midi lines ask of the MIDI that plays it: controllers onto float inputs, pitch
// bend onto instruments, channels onto instruments of their own. Resolved to the graph's inputs
// when the patch is read; MidiMapper performs it.
#pragma once

#include <vector>

namespace audio {
class MessageData;
}

namespace patch {

struct Track;

struct MidiMap {
    // midi cc N NAME.PIN MIN MAX [exp]: controller N (of any channel), 0..127, moves the input
    // from MIN to MAX, in a straight line or, with exp, in equal ratios (MIN and MAX of one sign).
    struct Controller {
        int number = 0;
        Track* track = nullptr;
        float min = 0.0f;
        float max = 1.0f;
        bool exponential = false;
    };
    // midi bend NAME SEMITONES: the wheel bends the voices of NAME (the message input its notes
    // reach) by up to SEMITONES either way.
    struct Bend {
        audio::MessageData* input = nullptr;
        float semitones = 2.0f;
    };
    // midi channel C NAME: the notes of channel C (1..16) go to NAME rather than to the input
    // MIDI plays by default.
    struct Channel {
        int channel = 0;  // 0..15
        audio::MessageData* input = nullptr;
    };

    std::vector<Controller> controllers;
    std::vector<Bend> bends;
    std::vector<Channel> channels;
};

}  // namespace patch
