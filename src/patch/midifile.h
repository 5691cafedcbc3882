// A Standard MIDI File read whole: formats 0 and 1, any mix of tempo changes, running status,
// divisions in ticks per quarter note or SMPTE frames, every channel message placed on the
// engine's clock (frames at 44100 Hz, computed exactly from the tempo map). A file that breaks
// the format is refused with the byte offset of the fault and what was expected there.
//
// Written here rather than taken from Debian: libsmf (last released 2010) reports faults through
// GLib's log without an offset and pulls GLib in; portsmf reads into Allegro's own score model
// and accepts broken files silently. The format is small: MIDI 1.0's Standard MIDI File.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/constants.h"
#include "audio/midimessage.h"
#include "util/error.h"

namespace patch {

// "FILE: byte N: expected ..." (or "FILE: ..." for faults of the file as a whole).
class MidiFileError : public util::Error {
public:
    MidiFileError(const std::string& file, std::size_t offset, const std::string& message)
        : util::Error(file + ": byte " + std::to_string(offset) + ": " + message) {}
    MidiFileError(const std::string& file, const std::string& message) : util::Error(file + ": " + message) {}
};

struct MidiFileEvent {
    std::int64_t frame = 0;  // from the start of the song, at 44100 Hz
    audio::MidiMessage message;
    int track = 0;

    bool operator==(const MidiFileEvent&) const = default;
};

class MidiFile {
public:
    // Larger than any song's file by far (a dense hour of piano is a few megabytes).
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t(16) << 20;
    // Events past a day are taken for a broken time: no render is that long.
    static constexpr std::int64_t MAX_FRAMES = std::int64_t(86400) * audio::SAMPLE_RATE;

    // Reads the file; raises MidiFileError naming it (and the byte) for any fault.
    explicit MidiFile(const std::string& path);
    // The same from bytes in memory, `name` naming them in errors.
    static MidiFile fromBytes(const std::string& bytes, const std::string& name);

    int format() const { return format_; }
    int trackCount() const { return trackCount_; }
    // Every channel message of every track, by time; at the same frame, by track and then in
    // the order of the file.
    const std::vector<MidiFileEvent>& events() const { return events_; }
    // The frame of the last event of any kind (an end of track may come after the last note).
    std::int64_t endFrame() const { return endFrame_; }

private:
    MidiFile() = default;
    void parse(const std::string& bytes, const std::string& name);

    int format_ = 0;
    int trackCount_ = 0;
    std::vector<MidiFileEvent> events_;
    std::int64_t endFrame_ = 0;
};

// Writes `events` (by frame) as a Standard MIDI File of format 0 whose tick is a frame (22050
// ticks a quarter note at 120 BPM), which MidiFile reads back frame for frame. Written through
// util::OutputFile, so an earlier take stays whole until this one is; raises util::FileWriteError
// naming `path` and the reason if it cannot be written.
void writeMidiFile(const std::string& path, const std::vector<MidiFileEvent>& events);

}  // namespace patch
