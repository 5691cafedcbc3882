// Reading a Standard MIDI File in two passes: the tracks' events with their times in ticks (and
// every tempo change of any track), then ticks to frames through the merged tempo map, with
// integer arithmetic so that a note lands on the same frame however long the song.
#include "patch/midifile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "audio/constants.h"
#include "util/outputfile.h"

namespace patch {

namespace {

constexpr std::uint32_t DEFAULT_TEMPO = 500000;  // microseconds per quarter note: 120 BPM

// The mask keeps the text at two digits: 10 gives "0A".
std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

// A cursor over the bytes that says where it stands when something is missing.
class Reader {
public:
    // Both strings are held by reference and must outlive the reader.
    Reader(const std::string& bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    std::size_t offset() const { return at_; }
    std::size_t size() const { return bytes_.size(); }
    [[noreturn]] void fail(std::size_t offset, const std::string& message) const {
        throw MidiFileError(name_, offset, message);
    }

    // One byte before `end`, else the fault says what the byte was to be.
    std::uint8_t byte(std::size_t end, const char* what) {
        // `end` is a chunk's end or the file's, and the message tells them apart by comparing it
        // with the file's size. A last chunk that ends with the file therefore reports the file's
        // end.
        if (at_ >= end) {
            fail(at_, std::string("expected ") + what +
                          (end < bytes_.size() ? ", but the track chunk ends here" : ", but the file ends here"));
        }
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    std::uint32_t bigEndian(int count, std::size_t end, const char* what) {
        // A number cut short is reported at its first byte, not at the byte that is missing.
        const std::size_t start = at_;
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_ >= end) fail(start, std::string("expected ") + what + " (" + std::to_string(count) + " bytes)");
            value = (value << 8) | static_cast<std::uint8_t>(bytes_[at_++]);
        }
        return value;
    }
    // A variable-length quantity: 7 bits a byte, high bit set on all but the last, 4 bytes at most.
    std::uint32_t quantity(std::size_t end, const char* what) {
        const std::size_t start = at_;
        std::uint32_t value = 0;
        // Each byte shifts the earlier ones up by 7 bits: 81 48 gives 1 x 128 + 72 = 200. Four
        // bytes reach 0x0FFFFFFF at most, and a fourth byte that still has its high bit set falls
        // through to the fault.
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = byte(end, what);
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0) return value;
        }
        fail(start, std::string("expected ") + what + " as a variable-length quantity of at most 4 bytes");
    }
    std::string tag(std::size_t end) {
        if (at_ + 4 > end) fail(at_, "expected a chunk type (4 letters), but the file ends here");
        at_ += 4;
        return bytes_.substr(at_ - 4, 4);
    }
    // Neither skip() nor seek() checks bounds. Callers compare a length with the bytes that are
    // left before they move.
    void skip(std::size_t count) { at_ += count; }
    void seek(std::size_t offset) { at_ = offset; }

private:
    const std::string& bytes_;
    const std::string& name_;
    std::size_t at_ = 0;
};

// The track is kept beside the tick because it settles the order of events on the same tick.
struct TickEvent {
    std::int64_t tick;
    audio::MidiMessage message;
    int track;
};

struct TempoChange {
    std::int64_t tick;
    std::uint32_t microsecondsPerQuarter;
};

// Ticks to frames: with ticks per quarter, through the tempo map (exact rationals: microseconds
// times 44100 over a million and the division); with SMPTE timing, ticks are fixed fractions of
// a second.
class Clock {
public:
    Clock(std::uint16_t division, std::vector<TempoChange> tempi) : tempi_(std::move(tempi)) {
        if ((division & 0x8000u) != 0) {
            // The upper byte holds the frame rate negated: E7 28 is -25 and 40, so 25 x 40 = 1000
            // ticks a second, and tick 1000 lands on frame 44100. parse() has already refused
            // other rates and zero ticks, which keeps the divisors in frameOf() above zero.
            const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
            const int ticksPerFrame = division & 0xFF;
            // 29 is the drop-frame rate, 30000/1001 frames a second.
            secondNumerator_ = fps == 29 ? 1001 : 1;
            secondDenominator_ = (fps == 29 ? 30000 : fps) * static_cast<std::int64_t>(ticksPerFrame);
            smpte_ = true;
        } else {
            ticksPerQuarter_ = division;
        }
        // Stable, so that changes on the same tick stay in the order they were read. frameOf()
        // takes them one after another and the last one read holds.
        std::stable_sort(tempi_.begin(), tempi_.end(),
                         [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    }

    // The events come sorted by tick: the map is walked once.
    std::int64_t frameOf(std::int64_t tick) {
        using Wide = unsigned __int128;
        constexpr Wide RATE = audio::SAMPLE_RATE;
        if (smpte_) {
            return static_cast<std::int64_t>(Wide(tick) * RATE * Wide(secondNumerator_) / Wide(secondDenominator_));
        }
        // Each change closes the segment before it at the old tempo. A change on `tick` itself is
        // taken too, which adds nothing to the time of that tick. next_ does not go back, so a
        // smaller tick after a larger one would be measured from the wrong segment.
        while (next_ < tempi_.size() && tempi_[next_].tick <= tick) {
            numerator_ += Wide(tempi_[next_].tick - segmentTick_) * tempo_;
            segmentTick_ = tempi_[next_].tick;
            tempo_ = tempi_[next_].microsecondsPerQuarter;
            ++next_;
        }
        const Wide microsecondTicks = numerator_ + Wide(tick - segmentTick_) * tempo_;
        // The only division comes last, so rounding down does not add up from one tempo to the
        // next. With 480 ticks a quarter, 500000 up to tick 960 and 250000 after it, tick 1440
        // sums to 600000000, which is 1.25 seconds or frame 55125. The product needs the wide
        // type: a day at 22050 ticks a quarter is about 8.4e19, past 64 bits.
        return static_cast<std::int64_t>(microsecondTicks * RATE / (Wide(ticksPerQuarter_) * 1000000u));
    }

private:
    std::vector<TempoChange> tempi_;
    bool smpte_ = false;
    std::int64_t secondNumerator_ = 1;
    std::int64_t secondDenominator_ = 1;
    std::uint32_t ticksPerQuarter_ = 1;
    std::size_t next_ = 0;
    std::int64_t segmentTick_ = 0;
    std::uint32_t tempo_ = DEFAULT_TEMPO;
    unsigned __int128 numerator_ = 0;  // microseconds x ticks per quarter up to segmentTick_
};

// Reads one track from the cursor to its end of track, the only way out besides a fault. Channel
// messages are appended to `events` and tempo changes to `tempi`, both still in ticks; these and
// lastTick are shared by the tracks of the file, while time and running status start afresh in
// each.
void readTrack(Reader& in, std::size_t end, int track, std::vector<TickEvent>& events, std::vector<TempoChange>& tempi,
               std::int64_t& lastTick) {
    std::int64_t tick = 0;
    std::uint8_t running = 0;
    while (true) {
        if (in.offset() >= end) in.fail(in.offset(), "expected an end of track (FF 2F 00) before the chunk ends");
        tick += in.quantity(end, "a delta time");
        // Counted before the event's kind is known, so meta events and the end of track itself can
        // move the song's end past its last note.
        lastTick = std::max(lastTick, tick);
        const std::size_t eventAt = in.offset();
        std::uint8_t status = in.byte(end, "an event");
        if (status == 0xFF) {
            const std::uint8_t type = in.byte(end, "a meta event's type");
            const std::uint32_t length = in.quantity(end, "a meta event's length");
            const std::size_t dataAt = in.offset();
            // Reads stop at `end`, so end - dataAt cannot fall below zero. Checking here lets
            // skip() below move without a test of its own.
            if (length > end - dataAt) {
                in.fail(dataAt, "expected " + std::to_string(length) + " bytes of meta event " + hexByte(type) +
                                    ", but the track chunk ends after " + std::to_string(end - dataAt));
            }
            if (type == 0x2F) {
                if (length != 0) in.fail(eventAt, "expected an end of track of length 0 (FF 2F 00)");
                // The end of track must be the chunk's last event; bytes left behind it are a
                // fault, not ignored.
                if (in.offset() != end) in.fail(in.offset(), "expected the track chunk to end after its end of track");
                return;
            }
            if (type == 0x51) {
                if (length != 3) in.fail(eventAt, "expected a tempo event of length 3 (FF 51 03 tt tt tt)");
                const std::uint32_t tempo = in.bigEndian(3, end, "a tempo in microseconds per quarter note");
                if (tempo == 0) in.fail(dataAt, "expected a tempo above 0 microseconds per quarter note");
                // Kept in ticks for now: a track read later may still bring a change that comes
                // earlier in the song.
                tempi.push_back({tick, tempo});
            } else {
                in.skip(length);
            }
            running = 0;  // meta events cancel running status, as system messages do
            continue;
        }
        // System exclusive data is stepped over by its length and leaves no event, though its
        // delta time has been counted.
        if (status == 0xF0 || status == 0xF7) {
            const std::uint32_t length = in.quantity(end, "a system exclusive message's length");
            if (length > end - in.offset()) {
                in.fail(in.offset(), "expected " + std::to_string(length) +
                                         " bytes of system exclusive data, but the track chunk ends after " +
                                         std::to_string(end - in.offset()));
            }
            in.skip(length);
            running = 0;
            continue;
        }
        std::uint8_t first = 0;
        // A byte below 80 is no status but the first data byte of a message that reuses the last
        // one. After 90 3C 40, the bytes 00 3E 40 are a delta of 0 and another 90 message with
        // data 3E 40.
        if (status < 0x80) {
            if (running == 0)
                in.fail(eventAt, "expected a status byte (80-EF, F0, F7 or FF), found data byte " + hexByte(status) +
                                     " without a running status");
            first = status;
            status = running;
        } else if (status >= 0xF0) {
            // What arrives here is F1 to F6 or F8 to FE, since F0, F7 and FF were dealt with
            // above.
            in.fail(eventAt, "expected an event (status 80-EF, F0, F7 or FF), found " + hexByte(status));
        } else {
            running = status;
            first = in.byte(end, "a data byte");
        }
        audio::MidiMessage message{status, first, 0};
        // The byte has already been read, so the fault lies one before the cursor. With running
        // status `first` is known to be below 80, so this can only catch a byte read after an
        // explicit status.
        if (first >= 0x80) in.fail(in.offset() - 1, "expected a data byte (00-7F), found " + hexByte(first));
        // A message with a single data byte keeps data2 at 0.
        if (audio::MidiMessage::dataBytes(status) == 2) {
            message.data2 = in.byte(end, "a data byte");
            if (message.data2 >= 0x80)
                in.fail(in.offset() - 1, "expected a data byte (00-7F), found " + hexByte(message.data2));
        }
        events.push_back({tick, message, track});
    }
}

}  // namespace

MidiFile::MidiFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw MidiFileError(path, "cannot be opened");
    std::string bytes;
    bytes.reserve(4096);
    char buffer[65536];
    // The last read usually comes up short and fails the stream, yet gcount() still tells how many
    // bytes it brought. The read after that brings none and ends the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(file.gcount()));
        // Tested after each buffer, so an oversized file is given up at most 64 KiB past the limit
        // rather than read to its end.
        if (bytes.size() > MAX_FILE_BYTES) {
            throw MidiFileError(path, "is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MiB");
        }
    }
    // Reaching the end also leaves the stream failed, so only bad() separates a real read error
    // from a finished file.
    if (file.bad()) throw MidiFileError(path, "cannot be read");
    parse(bytes, path);
}

MidiFile MidiFile::fromBytes(const std::string& bytes, const std::string& name) {
    MidiFile file;
    file.parse(bytes, name);
    return file;
}

// Checks the header, gathers the tracks' events in ticks, then sorts them and turns them into
// frames. The order matters, because the tempo map is complete only after the last track.
void MidiFile::parse(const std::string& bytes, const std::string& name) {
    Reader in(bytes, name);
    const std::size_t size = bytes.size();
    // A file shorter than 4 bytes, even an empty one, compares unequal and is refused here. The
    // fixed offsets in the faults below follow from this start: length at 4, format at 8, track
    // count at 10, division at 12.
    if (bytes.compare(0, 4, "MThd") != 0) in.fail(0, "expected a MIDI file's header chunk (MThd)");
    in.skip(4);
    const std::uint32_t headerLength = in.bigEndian(4, size, "the header's length");
    if (headerLength < 6) in.fail(4, "expected a header of at least 6 bytes, not " + std::to_string(headerLength));
    if (headerLength > size - in.offset())
        in.fail(4, "expected a header of " + std::to_string(headerLength) + " bytes, but the file ends first");
    // A header may be longer than 6 bytes. The fields are read from its front, and the seek to
    // headerEnd passes over the rest.
    const std::size_t headerEnd = in.offset() + headerLength;
    format_ = static_cast<int>(in.bigEndian(2, headerEnd, "the format"));
    if (format_ != 0 && format_ != 1)
        in.fail(8, "expected format 0 or 1, not " + std::to_string(format_) + " (format 2 holds separate songs)");
    trackCount_ = static_cast<int>(in.bigEndian(2, headerEnd, "the number of tracks"));
    if (trackCount_ == 0 || (format_ == 0 && trackCount_ != 1)) {
        in.fail(10, "expected " + std::string(format_ == 0 ? "exactly 1 track in format 0" : "at least 1 track") +
                        ", not " + std::to_string(trackCount_));
    }
    const auto division = static_cast<std::uint16_t>(in.bigEndian(2, headerEnd, "the division"));
    if ((division & 0x8000u) != 0) {
        const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        if (fps != 24 && fps != 25 && fps != 29 && fps != 30)
            in.fail(12, "expected SMPTE frames of 24, 25, 29 or 30 a second, not " + std::to_string(fps));
        if ((division & 0xFF) == 0) in.fail(13, "expected ticks per SMPTE frame above 0");
    } else if (division == 0) {
        in.fail(12, "expected ticks per quarter note above 0");
    }
    in.seek(headerEnd);

    std::vector<TickEvent> ticked;
    std::vector<TempoChange> tempi;
    std::int64_t lastTick = 0;
    int track = 0;
    // Only MTrk chunks count towards the total. Once the announced number has been read the loop
    // ends, and whatever follows in the file is not looked at.
    while (track < trackCount_) {
        if (in.offset() >= size) {
            in.fail(in.offset(), "expected track " + std::to_string(track + 1) + " of " + std::to_string(trackCount_) +
                                     " (an MTrk chunk), but the file ends here");
        }
        const std::size_t chunkAt = in.offset();
        const std::string type = in.tag(size);
        const std::uint32_t length = in.bigEndian(4, size, "the chunk's length");
        // Ensures that `end` lies within the file, which readTrack() and the seek after it depend
        // on.
        if (length > size - in.offset()) {
            in.fail(chunkAt + 4, "expected a chunk of " + std::to_string(length) + " bytes, but the file ends after " +
                                     std::to_string(size - in.offset()));
        }
        const std::size_t end = in.offset() + length;
        if (type == "MTrk") {
            readTrack(in, end, track, ticked, tempi, lastTick);
            ++track;
        }
        // Chunks of other types are for other programs: the format says to skip them.
        in.seek(end);
    }

    // Puts the ticks in the rising order frameOf() needs. Being stable, it leaves messages of one
    // track on the same tick as the file has them, so a note off written before a note on stays
    // before it.
    std::stable_sort(ticked.begin(), ticked.end(), [](const TickEvent& a, const TickEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });
    Clock clock(division, std::move(tempi));
    events_.reserve(ticked.size());
    for (const TickEvent& e : ticked) {
        const std::int64_t frame = clock.frameOf(e.tick);
        // Events come by time, so the first one past the limit ends the loop.
        if (frame > MAX_FRAMES) throw MidiFileError(name, "has an event after 24 hours: its times are not a song's");
        events_.push_back({frame, e.message, e.track});
    }
    // lastTick is at least as large as any event's tick, so this last call still moves forward
    // through the tempo map.
    endFrame_ = clock.frameOf(lastTick);
    if (endFrame_ > MAX_FRAMES) throw MidiFileError(name, "lasts more than 24 hours: its times are not a song's");
}

void writeMidiFile(const std::string& path, const std::vector<MidiFileEvent>& events) {
    const auto bigEndian = [](std::uint32_t value, int count) {
        std::string bytes;
        // Highest byte first: 500000 in 3 bytes gives 07 A1 20.
        for (int i = count - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    const auto quantity = [](std::uint32_t value) {
        // Built from the last byte forwards: 200 starts as 48, then 81 goes in front with its high
        // bit set, giving 81 48. Zero still yields one byte.
        std::string bytes(1, static_cast<char>(value & 0x7F));
        while ((value >>= 7) != 0) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
        return bytes;
    };
    // The length is passed because the text begins with a zero byte, where a plain C string would
    // end.
    std::string track = std::string("\x00\xFF\x51\x03", 4) + bigEndian(DEFAULT_TEMPO, 3);
    std::int64_t last = 0;
    for (const MidiFileEvent& e : events) {
        // A variable-length quantity holds 28 bits: a longer gap is split by empty text events.
        std::int64_t gap = std::max<std::int64_t>(0, e.frame - last);
        // Each empty text event uses up 0x0FFFFFFF frames, about 101 minutes, and what remains
        // fits the event's own delta time.
        for (; gap > 0x0FFFFFFF; gap -= 0x0FFFFFFF) track += quantity(0x0FFFFFFF) + std::string("\xFF\x01\x00", 3);
        track += quantity(static_cast<std::uint32_t>(gap));
        // The status is written out for each message; running status is not used.
        track += static_cast<char>(e.message.status);
        track += static_cast<char>(e.message.data1);
        if (audio::MidiMessage::dataBytes(e.message.status) == 2) track += static_cast<char>(e.message.data2);
        // An event earlier than the one before it gets a gap of 0, and `last` stays where it was
        // so that later events keep their places: frames 100, 90, 120 are written as gaps 100, 0,
        // 20.
        last = std::max(last, e.frame);
    }
    // Appended before the header is put together, because the chunk's length is taken from
    // track.size(). Its delta of 0 ends the song on the last event.
    track += std::string("\x00\xFF\x2F\x00", 4);
    // A quarter note of half a second split into 22050 ticks makes 44100 ticks a second, so one
    // tick is one frame and Clock's division comes out without a remainder.
    const std::string bytes = "MThd" + bigEndian(6, 4) + bigEndian(0, 2) + bigEndian(1, 2) + bigEndian(22050, 2) +
                              "MTrk" + bigEndian(static_cast<std::uint32_t>(track.size()), 4) + track;
    util::writeOutputFile(path, bytes);
}

}  // namespace patch
