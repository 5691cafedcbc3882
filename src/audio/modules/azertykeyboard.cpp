// The key-to-semitone table.
#include "audio/modules/azertykeyboard.h"

#include <algorithm>
#include <cstring>

namespace audio::modules {

// Maps a key to a note through two parallel tables and posts it as a message. In octave 3, 'k'
// sits at index 8, giving 36 + 12 = 48.
int AzertyKeyboard::noteOf(char key) const {
    static const char keys[] = ";adefghjklopstuwy";
    static const int offsets[] = {16, 0, 4, 3, 5, 7, 9, 11, 12, 14, 13, 15, 2, 6, 10, 1, 8};
    // strchr also matches the terminator, so a zero key would index past offsets.
    const char* found = key != '\0' ? std::strchr(keys, key) : nullptr;
    if (found == nullptr) return -1;
    return 12 * octave_ + offsets[found - keys];
}

void AzertyKeyboard::keyDown(char key) {
    const int note = noteOf(key);
    if (note >= 0) post({Message::withInts(Message::NOTE_ON, note, 127)});
}

void AzertyKeyboard::keyUp(char key) {
    const int note = noteOf(key);
    if (note >= 0) post({Message::withInts(Message::NOTE_OFF, note, 0)});
}

void AzertyKeyboard::setOctave(int octave) { octave_ = std::clamp(octave, 0, 9); }

}  // namespace audio::modules
