// A message queue played from a French (AZERTY) computer keyboard: the white keys of one octave
// and a third lie on a s d f g h j k l ;, the black keys on w e t y u o p. keyDown and keyUp post
// the note on and note off of a key.
#pragma once

#include "audio/modules/simplequeue.h"

namespace audio::modules {

class AzertyKeyboard final : public SimpleQueue {
public:
    AzertyKeyboard() : SimpleQueue("AzertyKeyboard") {}

    // 12 · octave + the key's semitone, or -1 for a key that plays no note.
    int noteOf(char key) const;

    // Any thread: posts note on (velocity 127) or note off for a key that plays a note.
    void keyDown(char key);
    void keyUp(char key);

    int octave() const { return octave_; }
    // Clamped to 0..9, so that every note stays within 0..127.
    void setOctave(int octave);

private:
    int octave_ = 3;
};

}  // namespace audio::modules
