// The parts of a patch that MIDI plays: its midi lines, and the offline render of a MIDI file
// through them, block by block as JACK plays the same events live.
#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/audiodata.h"
#include "audio/constants.h"
#include "patch/lineerror.h"
#include "patch/midifile.h"
#include "patch/midiinbox.h"
#include "patch/midimapper.h"
#include "patch/patch.h"
#include "patch/reader.h"

namespace patch {

namespace {

// Reads a word through parseNumber and returns it as an int. "7.0" and "1e2" pass, "7.5" does not.
// The range is tested before the cast, because converting a double outside int's range is
// undefined.
int wholeNumber(const std::string& word, int least, int most, const char* what) {
    const double v = parseNumber(word);
    if (v != std::floor(v) || v < least || v > most) {
        failLine(std::string(what) + " " + word + " is not a whole number from " + std::to_string(least) + " to " +
                 std::to_string(most));
    }
    return static_cast<int>(v);
}

// A rendered block (interleaved, `frames` frames) that no one would hear: below a 16-bit step.
bool silent(const float* interleaved, std::int64_t frames) {
    for (std::int64_t i = 0; i < 2 * frames; ++i) {
        // The comparison is negated so that a NaN sample counts as sound and not as silence.
        if (!(std::fabs(interleaved[i]) < 2e-5f)) return false;
    }
    return true;
}

}  // namespace

// Reads one midi line into score_.midi. The statement table allows 4 to 7 words for the three
// kinds together, so each branch checks its own exact count, and nothing is stored until the whole
// line has been accepted.
void Reader::midi(const Words& words) {
    const std::string kind = words.size() > 1 ? words[1] : "";
    if (kind == "cc") {
        if (words.size() != 6 && words.size() != 7) failLine("usage: midi cc NUMBER INSTANCE.PIN MIN MAX [exp]");
        MidiMap::Controller c;
        c.number = wholeNumber(words[2], 0, 127, "controller");
        c.min = parseFloat(words[4]);
        c.max = parseFloat(words[5]);
        if (words.size() == 7) {
            if (words[6] != "exp") failLine("expected exp or nothing after MAX, got '" + words[6] + "'");
            // Equal ratios from MIN to MAX need MAX / MIN to be positive, which a zero or a change
            // of sign would spoil.
            if (!(c.min * c.max > 0.0f)) failLine("an exp controller needs MIN and MAX of one sign, neither 0");
            c.exponential = true;
        }
        // The address is kept in the score, so the track must stay where it is for as long as the
        // score is used.
        c.track = &graph_.track(words[3]);
        score_.midi.controllers.push_back(c);
    } else if (kind == "bend") {
        if (words.size() != 4) failLine("usage: midi bend INSTANCE SEMITONES");
        const float semitones = parseFloat(words[3]);
        if (!(semitones > 0.0f && semitones <= 48.0f)) failLine("bend of " + words[3] + " semitones is outside 0..48");
        // Only an instrument's voices know their notes' pitches to bend.
        if (graph_.instrument(words[2]) == nullptr) {
            failLine("'" + words[2] + "' is no instrument: midi bend bends an instrument's voices");
        }
        audio::MessageData* input = &graph_.lineMessageInput(words[2], "MIDI");
        for (const MidiMap::Bend& b : score_.midi.bends) {
            // A second bend is recognised by the address of the message input, not by the name on
            // the line.
            if (b.input == input) failLine("'" + words[2] + "' has a bend already");
        }
        score_.midi.bends.push_back({input, semitones});
    } else if (kind == "channel") {
        if (words.size() != 4) failLine("usage: midi channel CHANNEL INSTANCE");
        const int channel = wholeNumber(words[2], 1, 16, "channel");
        // Channels are written 1..16 but kept as 0..15, so "channel 10" is stored and compared as
        // 9. Two channels may share an instrument; one channel may not have two.
        for (const MidiMap::Channel& c : score_.midi.channels) {
            if (c.channel == channel - 1) failLine("channel " + words[2] + " goes to an instrument already");
        }
        score_.midi.channels.push_back({channel - 1, &graph_.lineMessageInput(words[3], "MIDI")});
    } else {
        failLine("unknown midi line '" + kind + "' (cc, bend, channel)");
    }
}

// Renders through two callbacks that share `next` and the inbox: the first hands over a block's
// events, the second says how many frames the block has, 0 once the render is over. A positive
// numFrames fixes the length; otherwise the song's end and then silence decide it.
Patch::Rendered Patch::renderSong(const std::string& wavPath, const MidiFile& song, const std::string& target,
                                  std::int64_t numFrames, audio::OfflineRenderer::SampleFormat format) {
    MidiMapper mapper(score_.midi, messageInput(target, "MIDI"));
    auto inbox = std::make_unique<MidiInbox>();
    // The added 1 counts the block that holds the end frame: with 64-frame blocks, end frame 128
    // lies in block 2, which makes 3 blocks.
    const std::int64_t songBlocks = song.endFrame() / audio::BLOCK_SIZE + 1;
    const auto releaseBlocks = static_cast<std::int64_t>(MAX_RELEASE_SECONDS * audio::BLOCK_RATE_D);
    // A given length is rounded up to whole blocks: 100 frames need 2 blocks of 64, the second
    // only 36 frames long.
    const std::int64_t endBlock =
        numFrames > 0 ? (numFrames + audio::BLOCK_SIZE - 1) / audio::BLOCK_SIZE : songBlocks + releaseBlocks;
    const std::vector<MidiFileEvent>& events = song.events();
    std::size_t next = 0;
    // Blocks gone by in a row that were silent, counted once the song is over.
    std::int64_t quiet = 0;
    constexpr std::int64_t QUIET_BLOCKS = 16;  // 23 ms: the release of an instrument is over
    return renderBlocks(
        wavPath, endBlock, format,
        [&](std::int64_t block) {
            // Relies on events sorted by frame: the loop stops at the first one that belongs to a
            // later block.
            for (; next < events.size() && events[next].frame / audio::BLOCK_SIZE <= block; ++next) {
                inbox->receive(events[next].message);
            }
            // Called for each block, with or without new events, since messages may still be
            // waiting in the inbox.
            inbox->deliver(mapper, block);
        },
        [&](std::int64_t block, const float* previous) -> std::int64_t {
            if (numFrames > 0) return std::min<std::int64_t>(audio::BLOCK_SIZE, numFrames - block * audio::BLOCK_SIZE);
            if (block >= endBlock) return 0;
            // Silence counts only after the song's last block, with each event handed over and the
            // inbox empty, so a long rest inside the song cannot end the render.
            if (block > songBlocks && next == events.size() && inbox->waiting() == 0) {
                // One audible block sets the count back to 0, so the quiet blocks must follow each
                // other.
                quiet = silent(previous, audio::BLOCK_SIZE) ? quiet + 1 : 0;
                if (quiet >= QUIET_BLOCKS) return 0;
            }
            return audio::BLOCK_SIZE;
        });
}

}  // namespace patch
