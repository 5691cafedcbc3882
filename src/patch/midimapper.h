// MIDI performed on a patch, on the audio thread at the start of each block after the block's own
// score: note on and off to the instrument of their channel (a note on of velocity 0 is a note
// off), the sustain pedal (controller 64) holding that instrument's releases until it is lifted,
// all notes off (controller 123), pitch bend and the mapped controllers. A message whose input
// has no room left this block (a message input holds 15) is not performed: the caller offers it
// again next block, so that nothing is dropped and the order stays.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "audio/midimessage.h"
#include "patch/midimap.h"

namespace audio {
class MessageData;
}

namespace patch {

class MidiMapper {
public:
    // `notes`: the message input that every channel's notes reach unless `map` routes the channel
    // elsewhere. Both must outlive the mapper.
    MidiMapper(const MidiMap& map, audio::MessageData& notes);

    // Audio thread: performs `message`; false, with nothing changed that a retry would repeat,
    // when its input is full for this block.
    bool apply(const audio::MidiMessage& message);

private:
    // An instrument MIDI reaches: its keys held down and the releases its pedal holds back.
    struct Target {
        audio::MessageData* input = nullptr;
        const MidiMap::Bend* bend = nullptr;
        bool pedal = false;
        std::array<bool, 128> down{};
        std::array<bool, 128> sustained{};
    };

    bool noteOn(Target& target, int note, int velocity);
    bool noteOff(Target& target, int note);
    // Releases the notes sustained (and, with `all`, those held down too) as far as room allows;
    // true when none is left.
    bool releaseHeld(Target& target, bool all);

    const MidiMap& map_;
    std::vector<Target> targets_;
    std::array<int, 16> targetOfChannel_{};
};

}  // namespace patch
