// AlsaMidiInput: a note sent by another ALSA sequencer client reaches the inbox and, through a
// mapper, the message input. It needs the system's sequencer (/dev/snd/seq), which machines
// without a sound card lack: there the test says so and is skipped, and qlpatch -midi without
// -jack is checked to say so too.
#include "patch/alsamidiinput.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "audio/audiodata.h"
#include "audio/message.h"
#include "patch/midiinbox.h"
#include "patch/midimapper.h"
#include "support/shell.h"
#include "support/tempdir.h"

namespace patch {
namespace {

TEST(AlsaMidiInput, ANoteFromAnotherClientReachesTheInput) {
    if (!AlsaMidiInput::available()) {
        GTEST_SKIP() << "no ALSA sequencer on this system (" << AlsaMidiInput::DEVICE
                     << " is missing): the sequencer's MIDI input cannot be tested here";
    }
    // The inbox is declared before the input that is given it, so it is destroyed after it.
    MidiInbox inbox;
    AlsaMidiInput input(inbox, "qltest-in");
    snd_seq_t* sender = nullptr;
    ASSERT_GE(snd_seq_open(&sender, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
    // Another client may subscribe to a port only if it has both READ and SUBS_READ, so the
    // connection below depends on them.
    const int port = snd_seq_create_simple_port(sender, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    ASSERT_GE(snd_seq_connect_to(sender, port, input.client(), input.port()), 0);
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    snd_seq_ev_set_source(&event, port);
    // The event names no destination: it goes to the port's subscribers, here the input connected
    // above. Direct means it bypasses the sequencer's queues and their timing, and output_direct
    // skips the library's output buffer, so no drain call is needed.
    snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    snd_seq_ev_set_noteon(&event, 3, 64, 99);
    snd_seq_event_output_direct(sender, &event);

    MidiMap map;
    audio::MessageData notes;
    MidiMapper mapper(map, notes);
    // The note arrives asynchronously, so the inbox is polled until the mapper has put a message
    // into notes. The ten seconds only bound a failing run; a passing one leaves the loop at the
    // first note.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (notes.size() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        inbox.deliver(mapper);
    }
    // Closed before the ASSERT, which returns from the test when it fails.
    snd_seq_close(sender);
    // Without this check an empty list would pass, since forEach would run no expectation at all.
    ASSERT_EQ(notes.size(), 1);
    notes.forEach([](const audio::Message& m) {
        EXPECT_EQ(m.type, audio::Message::NOTE_ON);
        EXPECT_EQ(m.aInt(), 64);
        EXPECT_EQ(m.bInt(), 99);
    });
}

TEST(AlsaMidiInput, QlpatchWithoutASequencerSaysWhy) {
    if (AlsaMidiInput::available()) GTEST_SKIP() << "this system has an ALSA sequencer: nothing to refuse";
    support::TempDir dir;
    const std::string patch = dir.write("p.patch", "module synth TestSynth\nconnect synth.OUT dac.IN\n");
    const std::string err = dir.path("err.txt");
    // Standard error goes to a file of its own, so the comparison below sees the message alone.
    // The dummy audio driver spares the test a sound card.
    const int status =
        std::system(("SDL_AUDIODRIVER=dummy " + std::string(QL_BINARY_DIR) + "/qlpatch -play -midi synth " +
                     support::shellQuote(patch) + " >/dev/null 2>" + support::shellQuote(err))
                        .c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 1 comes back as
    // 256.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "qlpatch: -midi without -jack plays from the ALSA sequencer, and this system has no ALSA sequencer (no "
              "/dev/snd/seq): use -jack\n");
}

}  // namespace
}  // namespace patch
