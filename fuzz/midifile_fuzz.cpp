// Any bytes as a Standard MIDI File: reading either fails with an error naming the byte or gives
// events in time order within the day the reader allows. No crash, hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patch/midifile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const patch::MidiFile file =
            patch::MidiFile::fromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.mid");
        std::int64_t last = 0;
        for (const patch::MidiFileEvent& e : file.events()) {
            if (e.frame < last || e.frame > patch::MidiFile::MAX_FRAMES) std::abort();
            last = e.frame;
        }
    } catch (const patch::MidiFileError&) {}
    return 0;
}
