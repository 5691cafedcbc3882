// MidiFile: every channel message on the frame its ticks and the tempo map give, in formats 0
// and 1, with running status, SMPTE timing and the chunks and events a player skips; and a table
// of broken files, each refused at its byte with what was expected there.
#include "patch/midifile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/midifilebuilder.h"
#include "support/tempdir.h"
#include "util/outputfile.h"

namespace patch {
namespace {

using support::midiFile;
using support::MidiTrack;

// At 120 BPM a quarter note is 22050 frames: with that division a tick is a frame.
constexpr int TICK_IS_FRAME = 22050;

// Keeps the order of events(), so comparing the result checks the sorting as well as the timing.
std::vector<std::int64_t> framesOf(const MidiFile& file) {
    std::vector<std::int64_t> frames;
    for (const MidiFileEvent& e : file.events()) frames.push_back(e.frame);
    return frames;
}

TEST(MidiFile, FormatZeroWithRunningStatusGivesEveryMessageOnItsFrame) {
    // Each number passed to at() is a delta from the event before, and events that yield no
    // message still count. The text event sits at 100 + 0, so the note-off after it falls on 100 +
    // 63 = 163. The file sets no tempo, so the 120 BPM default applies.
    const std::string bytes = midiFile(0, TICK_IS_FRAME,
                                       {MidiTrack()
                                            .at(0, {0x90, 60, 100})
                                            .at(100, {64, 90})  // running status
                                            .at(0, {0xFF, 0x01, 3, 'a', 'b', 'c'})
                                            .at(63, {0x80, 60, 0})
                                            .at(1, {0xB0, 64, 127})
                                            .at(0, {0xE1, 0x00, 0x40})
                                            .at(5, {0xC2, 7})
                                            .at(10, {64})  // running status of one data byte
                                            .end(36)});
    const MidiFile file = MidiFile::fromBytes(bytes, "song.mid");
    EXPECT_EQ(file.format(), 0);
    EXPECT_EQ(file.trackCount(), 1);
    // Each entry is frame, message and track index. A program change has one data byte, so its
    // second is expected as 0, also when it comes by running status.
    const std::vector<MidiFileEvent> expected = {
        {0, {0x90, 60, 100}, 0},   {100, {0x90, 64, 90}, 0}, {163, {0x80, 60, 0}, 0}, {164, {0xB0, 64, 127}, 0},
        {164, {0xE1, 0, 0x40}, 0}, {169, {0xC2, 7, 0}, 0},   {179, {0xC2, 64, 0}, 0},
    };
    EXPECT_EQ(file.events(), expected);
    // The bend's data bytes come low seven bits first: 0x00 and 0x40 give 64 * 128 = 8192, the
    // centre of the 14-bit range, which reads as 0.
    EXPECT_EQ(file.events()[4].message.bend(), 0);
    // The end comes from the end-of-track event, not the last message: 179 + 36 = 215.
    EXPECT_EQ(file.endFrame(), 215);
}

// Tempos are in microseconds per quarter note, so the three are 500000, 250000 and 1000000. A tick
// then lasts 45.9375, 22.96875 and 91.875 frames in turn. The note at tick 720 lies 240 ticks into
// the second beat, at 22050 + 5512.5 = 27562.5, and is expected on frame 27562: fractions are
// dropped, as 33166.875 gives 33166 too.
TEST(MidiFile, TempoChangesOfTheFirstTrackTimeEveryTrack) {
    // 480 ticks a quarter: 120 BPM, then 240 BPM from the second beat, then 60 BPM from the third.
    const std::string bytes = midiFile(1, 480,
                                       {MidiTrack().tempo(0, 500000).tempo(480, 250000).tempo(480, 1000000).end(),
                                        MidiTrack()
                                            .at(0, {0x90, 60, 1})
                                            .at(480, {0x90, 62, 1})
                                            .at(240, {0x90, 64, 1})
                                            .at(240, {0x90, 65, 1})
                                            .at(1, {0x90, 67, 1})
                                            .end(),
                                        MidiTrack().at(960, {0x91, 48, 1}).end(479)});
    const MidiFile file = MidiFile::fromBytes(bytes, "song.mid");
    EXPECT_EQ(file.format(), 1);
    EXPECT_EQ(file.trackCount(), 3);
    // 22050 frames for the first beat, 11025 for the second, 44100 for each after; one tick of
    // 60 BPM is 91.875 frames, so the note one tick after the third beat is on frame 33166.
    EXPECT_EQ(framesOf(file), (std::vector<std::int64_t>{0, 22050, 27562, 33075, 33075, 33166}));
    // Same tick: by track.
    EXPECT_EQ(file.events()[3].message.data1, 65);
    // Track indices start at 0, so 2 is the third track. Its note shares tick 960 with note 65 of
    // track 1 and must come after it.
    EXPECT_EQ(file.events()[4].track, 2);
    // The last track to end sets the file's end: the others stop at ticks 960 and 961. 479 *
    // 91.875 is 44008.125, cut to 44008.
    EXPECT_EQ(file.endFrame(), 33075 + 44008);  // tick 1439: 479 ticks of 91.875 frames into the third beat
}

// With an SMPTE division a tick is a fixed part of a second and tempo plays no part. At 30 frames
// of 80 ticks there are 2400 ticks a second, so tick 1200 is half a second, frame 22050.
TEST(MidiFile, SmpteDivisionsCountFramesOfASecond) {
    struct Case {
        int fps;
        int ticksPerFrame;
        int tick;
        std::int64_t frame;
    };
    // clang-format off
    const Case cases[] = {
        {25, 40, 1000, 44100},      // a millisecond a tick
        {24, 4, 96, 44100},
        {30, 80, 1200, 22050},
        {29, 1, 30000, 44144100},   // drop-frame: 30000/1001 frames a second, so 1001 s
    };
    // clang-format on
    for (const Case& c : cases) {
        // The high byte holds the frame rate negated in two's complement, which sets the top bit
        // that tells SMPTE from ticks per quarter. For 25 and 40 it is 231 and 40, or 0xE728.
        const int division = ((256 - c.fps) << 8) | c.ticksPerFrame;
        const MidiFile file = MidiFile::fromBytes(
            midiFile(0, division, {MidiTrack().at(static_cast<std::uint32_t>(c.tick), {0x90, 60, 1}).end()}), "s.mid");
        // Stops before events()[0] is read from an empty list.
        ASSERT_EQ(file.events().size(), 1u) << c.fps;
        EXPECT_EQ(file.events()[0].frame, c.frame) << c.fps << " fps";
    }
}

TEST(MidiFile, ChunksAndEventsForOtherProgramsAreSkipped) {
    // Its length is odd and no padding byte follows, because MIDI chunks are not aligned as RIFF
    // chunks are. A reader that rounded 3 up to 4 would miss the start of the track.
    const std::string alien = "XFIH" + support::bigEndian(3, 4) + "abc";
    // The header is built with no tracks but announces 1, which leaves room to put the unknown
    // chunk before the real track. That chunk must not count as the announced track. The 3 after
    // F0 is the length of the system exclusive data, its closing F7 included.
    const std::string bytes = midiFile(0, TICK_IS_FRAME, {}, 1) + alien +
                              MidiTrack()
                                  .at(0, {0x90, 60, 1})
                                  .at(0, {0xF0, 3, 0x7E, 0x7F, 0xF7})  // system exclusive
                                  .at(2, {0x90, 61, 1})                // needs its status again after it
                                  .at(0, {0xFF, 0x7F, 2, 0x00, 0x01})  // sequencer-specific meta
                                  .end()
                                  .chunk();
    const MidiFile file = MidiFile::fromBytes(bytes, "s.mid");
    EXPECT_EQ(framesOf(file), (std::vector<std::int64_t>{0, 2}));
}

TEST(MidiFile, ReadsFromItsFileAndNamesAFileItCannotOpen) {
    support::TempDir dir;
    const std::string path = dir.write("a.mid", midiFile(0, TICK_IS_FRAME, {MidiTrack().at(7, {0x90, 60, 1}).end()}));
    EXPECT_EQ(framesOf(MidiFile(path)), std::vector<std::int64_t>{7});
    try {
        MidiFile missing(dir.path("none.mid"));
        FAIL();
    } catch (const MidiFileError& e) {
        // A file that cannot be opened has no position to blame, so the message carries the path
        // but no byte.
        EXPECT_EQ(std::string(e.what()), dir.path("none.mid") + ": cannot be opened");
    }
}

// A take is written as every output is: read back frame for frame, over an earlier take only
// once it is whole, and a folder that is not there is named with the reason.
TEST(MidiFile, TakesAreWrittenWholeOrNotAtAll) {
    const support::TempDir dir;
    const std::vector<MidiFileEvent> take{{0, {0x90, 60, 100}}, {22050, {0x80, 60, 0}}, {30000, {0xB0, 64, 127}}};
    const std::string path = dir.path("take.mid");
    writeMidiFile(path, take);
    const MidiFile back(path);
    // Guards the indexing in the loop, which runs over the size of the take.
    ASSERT_EQ(back.events().size(), take.size());
    for (std::size_t i = 0; i < take.size(); ++i) {
        // Frames become ticks when written and frames again when read, so this fails if either
        // conversion is off by one.
        EXPECT_EQ(back.events()[i].frame, take[i].frame) << i;
        EXPECT_EQ(back.events()[i].message.status, take[i].message.status) << i;
    }
    const std::string missing = dir.path("missing") + "/take.mid";
    try {
        writeMidiFile(missing, take);
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const util::FileWriteError& e) {
        // The text after the path is the system's own wording for a missing directory.
        EXPECT_EQ(std::string(e.what()), "Cannot write " + missing + ": No such file or directory");
    }
    EXPECT_NO_THROW(writeMidiFile("/dev/null", take)) << "a device is written as it is";
}

TEST(MidiFile, BrokenFilesAreRefusedAtTheirByte) {
    // Announces one track without supplying it, so that a case can append a chunk of its own.
    const std::string header = midiFile(0, 96, {}, 1);  // 14 bytes; a track's events start at 22
    // The length is computed from the events, so the chunk itself is sound and the fault lies in
    // the bytes a case passes in.
    const auto track = [&](const std::string& events) {
        return header + "MTrk" + support::bigEndian(static_cast<std::uint32_t>(events.size()), 4) + events;
    };
    // The explicit length is needed because the bytes include zeros: built from the bare literal,
    // the string would end at the first one and be empty.
    const std::string eot("\x00\xFF\x2F\x00", 4);
    // Positions count from the start of the file, and the byte named is where the broken item
    // starts. In "status for data" the delta is byte 22, the status 23, the note 24, and the
    // second 90 stands at 25. A tempo event of the wrong length is named at its FF, byte 23, but a
    // tempo of 0 at its value, byte 26. The two cut notes hold the same events; the one with a
    // chunk after it shows that reading stops at the track's own end, not the file's.
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"empty", "", "byte 0: expected a MIDI file's header chunk (MThd)"},
        {"not MIDI", "RIFF\x04\x00\x00\x00WAVE", "byte 0: expected a MIDI file's header chunk (MThd)"},
        {"short header", std::string("MThd\x00\x00\x00\x05\x00\x00\x00\x01\x00", 13), "byte 4: expected a header of at least 6 bytes, not 5"},
        {"cut header", std::string("MThd\x00\x00\x00\x06\x00\x00", 10), "byte 4: expected a header of 6 bytes, but the file ends first"},
        {"format 2", midiFile(2, 96, {MidiTrack().end()}), "byte 8: expected format 0 or 1, not 2 (format 2 holds separate songs)"},
        {"format 0, 2 tracks", midiFile(0, 96, {MidiTrack().end(), MidiTrack().end()}), "byte 10: expected exactly 1 track in format 0, not 2"},
        {"no tracks", midiFile(1, 96, {}), "byte 10: expected at least 1 track, not 0"},
        {"division 0", midiFile(0, 0, {MidiTrack().end()}), "byte 12: expected ticks per quarter note above 0"},
        {"SMPTE 23", midiFile(0, ((256 - 23) << 8) | 4, {MidiTrack().end()}), "byte 12: expected SMPTE frames of 24, 25, 29 or 30 a second, not 23"},
        {"track missing", midiFile(1, 96, {MidiTrack().end()}, 2), "byte 26: expected track 2 of 2 (an MTrk chunk), but the file ends here"},
        {"chunk past end", header + "MTrk" + support::bigEndian(100, 4) + eot, "byte 18: expected a chunk of 100 bytes, but the file ends after 4"},
        {"no end of track", track(std::string("\x00\x90\x3C\x40", 4)), "byte 26: expected an end of track (FF 2F 00) before the chunk ends"},
        {"delta of 5 bytes", track("\x81\x81\x81\x81\x01" + eot), "byte 22: expected a delta time as a variable-length quantity of at most 4 bytes"},
        {"data without status", track(std::string("\x00\x3C\x40", 3) + eot), "byte 23: expected a status byte (80-EF, F0, F7 or FF), found data byte 3C without a running status"},
        {"system common", track(std::string("\x00\xF3\x01", 3) + eot), "byte 23: expected an event (status 80-EF, F0, F7 or FF), found F3"},
        {"status for data", track(std::string("\x00\x90\x3C\x90", 4) + eot), "byte 25: expected a data byte (00-7F), found 90"},
        {"cut note", track(std::string("\x00\x90\x3C", 3)), "byte 25: expected a data byte, but the file ends here"},
        {"cut note, chunk", track(std::string("\x00\x90\x3C", 3)) + MidiTrack().end().chunk(), "byte 25: expected a data byte, but the track chunk ends here"},
        {"tempo of 2 bytes", track(std::string("\x00\xFF\x51\x02\x07\xA1", 6) + eot), "byte 23: expected a tempo event of length 3 (FF 51 03 tt tt tt)"},
        {"tempo 0", track(std::string("\x00\xFF\x51\x03\x00\x00\x00", 7) + eot), "byte 26: expected a tempo above 0 microseconds per quarter note"},
        {"meta past chunk", track(std::string("\x00\xFF\x01\x10\x41", 5)), "byte 26: expected 16 bytes of meta event 01, but the track chunk ends after 1"},
        {"sysex past chunk", track(std::string("\x00\xF0\x10\x41", 4)), "byte 25: expected 16 bytes of system exclusive data, but the track chunk ends after 1"},
        {"after end of track", track(eot + std::string("\x00\x90\x3C\x40", 4)), "byte 26: expected the track chunk to end after its end of track"},
        {"end of track of 1", track(std::string("\x00\xFF\x2F\x01\x00", 5)), "byte 23: expected an end of track of length 0 (FF 2F 00)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The result is discarded, since only the exception matters. ADD_FAILURE does not return,
        // so one file read by mistake does not hide the cases after it.
        try {
            MidiFile::fromBytes(c.bytes, "song.mid");
            ADD_FAILURE() << c.what << ": read without a fault";
        } catch (const MidiFileError& e) {
            // The table leaves out the name given to fromBytes, which is put in front here. The
            // whole text is compared, so a change of wording in the reader needs the same change
            // in the table.
            EXPECT_EQ(std::string(e.what()), "song.mid: " + c.message) << c.what;
        }
    }
}

}  // namespace
}  // namespace patch
