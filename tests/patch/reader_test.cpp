// The reader's messages for instruments and the faults a user meets first (a reversed connect, a
// note without its octave, CHANNELS set after connections), and what a render says of clipping.
#include <gtest/gtest.h>

#include <string>

#include "patch/instrument.h"
#include "patch/patch.h"
#include "support/tempdir.h"

namespace {

const std::string PAD =
    "instrument pad 4\n"               // 1
    "  module osc Saw\n"               // 2
    "  connect voice.FREQ osc.FREQ\n"  // 3
    "  connect osc.OUT voice.OUT\n"    // 4
    "end\n"                            // 5
    "connect pad.OUT dac.IN\n";        // 6

// Instruments of many voices multiply the modules a line builds, within a bound.
std::string manyVoices() {
    std::string text = "instrument pad 256\n";
    for (int i = 0; i < 400; ++i) text += "  module o" + std::to_string(i) + " Saw\n";
    return text + "end\n";
}

// Each case is a whole patch text, read by constructing a Patch, which must throw a PatchError.
// The line and the wording are both compared, so rewording a message in the reader means changing
// it here too.
TEST(Reader, FaultsNameTheirLineAndSayWhatIsWrong) {
    support::TempDir dir;
    struct Case {
        std::string text;
        // Counted from 1. It is the line that cannot be carried out, which may differ from a line
        // named in the message: a CHANNELS fault is reported at the set, while its text names the
        // earlier connection. An instrument without an end is reported at its opening line.
        int line;
        std::string message;
    };
    // Several texts hold a second fault, since their instrument is never closed. They still expect
    // the earlier line, so the reader has to stop at the first fault rather than go on to the
    // missing end.
    const Case cases[] = {
        {"module s Sine\nat 0 s.FREQ value A#\n", 2,
         "'A#' is a note name without its octave: write A#4 for the one above middle C"},
        {"module s Sine\nconst s.FREQ Ebms\n", 2,
         "'Eb' is a note name without its octave: write Eb4 for the one above middle C"},
        {"module t TestSynth\nat 0 t.CMD noteon C 100\n", 2,
         "'C' is a note name without its octave: write C4 for the one above middle C"},
        {"module d Doubler\nmodule s Sine\nconnect d.IN s.OUT\n", 3,
         "d.IN is an input of Doubler, not an output: it can only be fed by an output"},
        {"module s Sine\nmodule l LP12\nconnect s.OUT l.OUT\n", 3,
         "l.OUT is an output of LP12, not an input: it can only feed an input"},
        // CHANNELS after connections: those that still fit are kept, a lost one refuses the line.
        {"module s Sine\nmodule m Mixer 4\nconnect s.OUT m.CH3\nset m.CHANNELS 2\n", 4,
         "setting CHANNELS to 2 leaves m without its input CH3, connected on line 3; set CHANNELS before "
         "connecting, or connect fewer"},
        {"module m Mixer 4\nconst m.GAIN2 1\nset m.CHANNELS 1\n", 3,
         "setting CHANNELS to 1 leaves m without its input GAIN2, connected on line 2; set CHANNELS before "
         "connecting, or connect fewer"},
        // Instruments.
        {"instrument pad 0\n", 1, "instrument 'pad' of 0 voices: 1..256 voices"},
        {"instrument pad 4\n  module osc Saw\n", 1, "instrument 'pad' has no end"},
        {"instrument pad 4\n  at 0 pad.CMD noteon C4 100\n", 2,
         "at does not belong inside an instrument (module, set, connect, const, end)"},
        {"instrument pad 4\n  instrument inner 2\n", 2,
         "instrument does not belong inside an instrument (module, set, connect, const, end)"},
        {"module lp LP12\ninstrument pad 4\n  module osc Saw\n  connect osc.OUT lp.IN\n", 4,
         "lp.IN is outside instrument 'pad': a voice reaches outside only through voice.OUT"},
        {"instrument pad 4\n  connect voice.OUT voice.FREQ\n", 2,
         "voice.OUT is an input of voice, not an output: it can only be fed by an output"},
        {"instrument pad 4\n  module voice Saw\n", 2, "'voice' is already defined"},
        {"module osc Saw\ninstrument pad 4\n  module osc Saw\n", 3, "'osc' is already defined"},
        {"instrument pad 4\n  connect pad.OUT voice.OUT\n", 2, "instrument 'pad' cannot feed its own voices"},
        {PAD + "const pad.filter.CUTOFF 100\n", 7, "instrument 'pad' has no instance named 'filter'"},
        {PAD + "module s Sine\nconnect pad.osc.OUT s.FREQ\n", 8,
         "pad.osc.OUT is inside every voice of 'pad': only voice.OUT leaves it"},
        {PAD + "module s Sine\nconst s.x.FREQ 3\n", 8, "expected INSTANCE.PIN, got 's.x.FREQ': 's' is no instrument"},
        {PAD + "set pad.osc.GAIN 3\n", 7, "No parameter named GAIN in Saw"},
        {manyVoices(), 392, "the patch builds more than 100000 module instances (an instrument's once per voice)"},
    };
    for (const Case& c : cases) {
        // Prints the patch text with a failure, since all cases share the same assertions and
        // would otherwise look alike.
        SCOPED_TRACE(c.text);
        const std::string path = dir.write("bad.patch", c.text);
        try {
            patch::Patch p(path);
            // Does not end the test, so the remaining cases still run after one is read without a
            // fault.
            ADD_FAILURE() << "read without a fault";
        } catch (const patch::PatchError& e) {
            // Compares the complete string, so the path, line and message must be joined exactly
            // as "path:line: message".
            EXPECT_EQ(std::string(e.what()), path + ":" + std::to_string(c.line) + ": " + c.message);
        }
    }
}

TEST(Reader, ChannelsSetAfterConnectionsKeepThoseThatFit) {
    support::TempDir dir;
    // The mixer grows from 2 channels to 6 after CH0 and GAIN0 are in use. Both exist at either
    // size, so the set must be accepted and leave them connected.
    const std::string path = dir.write("more.patch",
                                       "module s Sine\nconst s.FREQ 441\nmodule m Mixer 2\nconnect s.OUT m.CH0\n"
                                       "const m.GAIN0 0.5\nset m.CHANNELS 6\nmodule st Doubler\n"
                                       "connect m.OUT st.IN\nconnect st.OUT dac.IN\n");
    patch::Patch p(path);
    // At 100 samples a period, 4410 samples hold 44 full periods, enough for the sine to reach its
    // peak.
    const patch::Patch::Rendered level =
        p.render(dir.path("more.wav"), 4410, audio::OfflineRenderer::SampleFormat::FLOAT32);
    // The expected 0.5 is a sine of amplitude 1 multiplied by the 0.5 on GAIN0, so it depends on
    // both connections.
    EXPECT_NEAR(level.peak, 0.5f, 0.01f) << "CH0 and GAIN0 still connected";
    EXPECT_EQ(level.clipped, 0);
}

TEST(Reader, ARenderCountsWhatWentBeyondFullScale) {
    support::TempDir dir;
    const std::string path = dir.write("loud.patch",
                                       "module s Sine\nconst s.FREQ 441\nconst s.GAIN 2\nmodule st Doubler\n"
                                       "connect s.OUT st.IN\nconnect st.OUT dac.IN\n");
    patch::Patch p(path);
    // 44100 samples are exactly 441 periods of 100, so no partial period disturbs the count. 2 sin
    // passes 1 between 30 and 150 degrees; at 3.6 degrees a sample that is samples 9 to 41, 33 of
    // them, and the negative half gives 33 more.
    const patch::Patch::Rendered clipping =
        p.render(dir.path("loud.wav"), 44100, audio::OfflineRenderer::SampleFormat::INT16);
    // 100 samples a period, 66 of them with |2 sin| above 1, in both channels.
    EXPECT_EQ(clipping.clipped, 2 * 441 * 66);
    // INT16 cannot hold a level of 2, so the peak has to be measured before the samples are
    // limited to the file's range.
    EXPECT_NEAR(clipping.peak, 2.0f, 0.01f);
}

}  // namespace

namespace {

// An instrument's unconnected inputs are named inside it, and a voice without a sound says so, as
// does a sink that reads nothing.
TEST(Reader, WarnsOfAnInstrumentsUnconnectedInputsAndSilentVoice) {
    support::TempDir dir;
    const std::string path = dir.write("quiet.patch",
                                       "module lp LP12\n"
                                       "instrument pad 2\n"
                                       "  module osc Saw\n"
                                       "end\n");
    // Constructing the patch is enough to collect the warnings; nothing is rendered. Unconnected
    // inputs must not throw as the reader's faults do.
    const patch::Patch p(path);
    const std::string at = path + ":";
    EXPECT_EQ(p.warnings(),
              (std::vector<std::string>{
                  path + ": dac.IN is not connected: the patch is silent",
                  at + "1: input lp.IN of LP12 is not connected: the module puts out its rest values",
                  at + "1: input lp.CUTOFF of LP12 is not connected: the module puts out its rest values",
                  at + "1: input lp.Q of LP12 is not connected: the module puts out its rest values",
                  at + "2: input pad.CMD of Instrument is not connected: the module puts out its rest values",
                  at + "2: input pad.osc.FREQ of Saw is not connected: the module puts out its rest values",
                  at + "2: pad's voice.OUT is not connected: the instrument is silent",
              }));
}

}  // namespace
