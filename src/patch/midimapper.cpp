// The MIDI performer's rules. Room is checked before anything changes, so a message that waits
// for the next block is performed whole then; only the releases of a lifted pedal go out in part,
// as many a block as fit, the pedal staying lifted meanwhile.
#include "patch/midimapper.h"

#include <cmath>

#include "audio/audiodata.h"
#include "audio/message.h"
#include "patch/score.h"  // Track

namespace patch {

namespace {

constexpr int SUSTAIN = 64;
constexpr int ALL_NOTES_OFF = 123;

int room(const audio::MessageData& input) { return audio::MessageData::CAPACITY - 1 - input.size(); }

}  // namespace

MidiMapper::MidiMapper(const MidiMap& map, audio::MessageData& notes) : map_(map) {
    const auto targetFor = [&](audio::MessageData* input) {
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            if (targets_[i].input == input) return static_cast<int>(i);
        }
        Target target;
        target.input = input;
        for (const MidiMap::Bend& bend : map.bends) {
            if (bend.input == input) target.bend = &bend;
        }
        targets_.push_back(target);
        return static_cast<int>(targets_.size() - 1);
    };
    const int fallback = targetFor(&notes);
    targetOfChannel_.fill(fallback);
    for (const MidiMap::Channel& route : map.channels) targetOfChannel_[route.channel] = targetFor(route.input);
}

bool MidiMapper::apply(const audio::MidiMessage& message) {
    Target& target = targets_[targetOfChannel_[message.channel()]];
    switch (message.kind()) {
    case audio::MidiMessage::NOTE_ON:
        return message.data2 == 0 ? noteOff(target, message.data1) : noteOn(target, message.data1, message.data2);
    case audio::MidiMessage::NOTE_OFF: return noteOff(target, message.data1);
    case audio::MidiMessage::PITCH_BEND:
        if (target.bend == nullptr) return true;
        if (room(*target.input) < 1) return false;
        // The wheel's top is 8191 of 8192 steps: full bend up is a hair short, as on keyboards.
        target.input->push(audio::Message::withFloats(
            audio::Message::PITCH_BEND, target.bend->semitones * static_cast<float>(message.bend()) / 8192.0f));
        return true;
    case audio::MidiMessage::CONTROL_CHANGE: {
        if (message.data1 == SUSTAIN || message.data1 == ALL_NOTES_OFF) {
            const bool lift = message.data1 == ALL_NOTES_OFF || message.data2 < 64;
            if (!lift) {
                target.pedal = true;
            } else {
                if (message.data1 == SUSTAIN) target.pedal = false;
                if (!releaseHeld(target, message.data1 == ALL_NOTES_OFF)) return false;
            }
        }
        const float x = static_cast<float>(message.data2) / 127.0f;
        for (const MidiMap::Controller& c : map_.controllers) {
            if (c.number != message.data1) continue;
            const float value = c.exponential ? c.min * std::pow(c.max / c.min, x) : c.min + (c.max - c.min) * x;
            c.track->start(value, 0);
        }
        return true;
    }
    default: return true;  // program changes and pressure: nothing in a patch takes them
    }
}

bool MidiMapper::noteOn(Target& target, int note, int velocity) {
    // A key struck again while the pedal holds its last note: that note ends first, so the
    // instrument sounds it once, as a piano's string struck again.
    const bool ending = target.sustained[note];
    if (room(*target.input) < (ending ? 2 : 1)) return false;
    if (ending) target.input->push(audio::Message::withInts(audio::Message::NOTE_OFF, note));
    target.input->push(audio::Message::withInts(audio::Message::NOTE_ON, note, velocity));
    target.sustained[note] = false;
    target.down[note] = true;
    return true;
}

bool MidiMapper::noteOff(Target& target, int note) {
    if (target.pedal) {
        if (target.down[note]) target.sustained[note] = true;
        target.down[note] = false;
        return true;
    }
    if (room(*target.input) < 1) return false;
    target.input->push(audio::Message::withInts(audio::Message::NOTE_OFF, note));
    target.down[note] = false;
    target.sustained[note] = false;
    return true;
}

bool MidiMapper::releaseHeld(Target& target, bool all) {
    for (int note = 0; note < 128; ++note) {
        if (!target.sustained[note] && !(all && target.down[note])) continue;
        if (room(*target.input) < 1) return false;
        target.input->push(audio::Message::withInts(audio::Message::NOTE_OFF, note));
        target.sustained[note] = false;
        if (all) target.down[note] = false;
    }
    return true;
}

}  // namespace patch
