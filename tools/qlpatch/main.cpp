// qlpatch: renders an audio graph described in a patch file to a WAV file without a sound
// device, plays it live, or lists the modules the factory can create. See examples/README.md for
// the format.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/constants.h"
#include "audio/inputpin.h"
#include "audio/modulefactory.h"
#include "audio/outputpin.h"
#include "output.h"
#include "patch/instrument.h"
#include "patch/midifile.h"
#include "patch/patch.h"
#include "patch/reader.h"
#include "play.h"
#include "util/outputfile.h"
#include "util/textfile.h"

namespace {

// Reads the command line and does one of three jobs: print the modules, play a patch or render it
// to a file. The options are gathered first and checked against each other afterwards, so those
// that depend on each other may come in either order; --list is handled before that. The listings
// create each module and read its pins and parameters from the object, so they follow the factory.
// Failures found here give a message on standard error and status 1, and lost standard output
// counts as a failure too.
constexpr double DEFAULT_SECONDS = 5.0;
// Bounds -seconds and also caps the length a patch asks for; the message for a bad -seconds spells
// out 3600 on its own.
constexpr double MAX_SECONDS = 3600.0;

const char* const USAGE =
    "usage: qlpatch [-o OUT.wav] [-seconds N] [-float] [-midifile SONG.mid -midi INSTANCE] FILE\n"
    "       qlpatch -play [-seconds N] [-watch] [-keys INSTANCE] [-midi INSTANCE [-midi-record TAKE.mid]]\n"
    "               [-osc PORT [-osc-host ADDR]]\n"
    "               [-buffer FRAMES | -jack [-jack-name NAME] [-no-connect]] FILE\n"
    "       qlpatch --list [--markdown]\n"
    "       qlpatch -help\n";

// "  [unit] range" after a pin or a parameter, or nothing when it says neither.
std::string unitAndRange(const std::string& unit, const std::string& range) {
    // The two leading spaces belong to the result, so a pin with neither text adds nothing to its
    // line. Hz with 20..20000 gives "  [Hz] 20..20000".
    if (unit.empty() && range.empty()) return "";
    return "  " + (unit.empty() ? "" : "[" + unit + "] ") + range;
}

void listPin(const char* direction, const audio::Pin& pin) {
    const std::string doc = unitAndRange(pin.unit(), pin.range());
    // The type column is padded to 22 only when text follows, which keeps blanks off the end of
    // the line.
    if (doc.empty()) {
        std::printf("  %-6s %-10s %s\n", direction, pin.name().c_str(), pin.typeDisplay().c_str());
    } else {
        std::printf("  %-6s %-10s %-22s%s\n", direction, pin.name().c_str(), pin.typeDisplay().c_str(), doc.c_str());
    }
}

void listModules() {
    for (const std::string& name : audio::ModuleFactory::names()) {
        const auto module = audio::ModuleFactory::create(name);
        std::printf("%s\n", name.c_str());
        for (const audio::InputPin* in : module->inputs) listPin("input", *in);
        for (const audio::OutputPin* out : module->outputs) listPin("output", *out);
        for (const audio::ParameterInfo& p : module->parametersInfo())
            std::printf("  param  %-10s %s = %s%s\n", p.name.c_str(), audio::parameterTypeName(p.type).c_str(),
                        p.defaultValue.toString().c_str(), unitAndRange(p.unit, p.range).c_str());
    }
    // The two ends an instrument block adds: the instrument outside, its voice inside.
    const patch::Instrument instrument(1);
    const patch::VoiceEnd voice;
    // The casts give the list one element type; the heading is then chosen by comparing addresses,
    // since the base pointer alone doesn't tell which of the two it is.
    for (const audio::AudioModule* module :
         {static_cast<const audio::AudioModule*>(&instrument), static_cast<const audio::AudioModule*>(&voice)}) {
        std::printf("%s\n", module == &voice ? "voice (inside an instrument block)" : "instrument NAME VOICES");
        for (const audio::InputPin* in : module->inputs) listPin("input", *in);
        for (const audio::OutputPin* out : module->outputs) listPin("output", *out);
    }
}

// Declared ahead because printPins uses it and its body comes later.
std::string typesInWords(const std::string& display);

// A module's pins as a table: name, direction, types, unit and range.
void printPins(const audio::AudioModule& module) {
    std::printf("| pin | direction | types | unit | range |\n|---|---|---|---|---|\n");
    auto row = [](const audio::Pin& pin, const char* direction) {
        // The unit and range are C strings, so the * looks at the first character to tell an empty
        // one, which becomes a dash to keep the cell filled.
        std::printf("| %s | %s | %s | %s | %s |\n", pin.name().c_str(), direction,
                    typesInWords(pin.typeDisplay()).c_str(), *pin.unit() ? pin.unit() : "-",
                    *pin.range() ? pin.range() : "-");
    };
    for (const audio::InputPin* in : module.inputs) row(*in, "input");
    for (const audio::OutputPin* out : module.outputs) row(*out, "output");
}

// The statements of the format, from the reader's own table, and the instrument block.
void listStatementsAsMarkdown() {
    std::printf(
        "\n## Statements\n\nOne statement a line (`examples/README.md` tells the format); where each may stand:\n\n"
        "| statement | top | in a pattern | in an instrument | what it does |\n|---|---|---|---|---|\n");
    for (const patch::Reader::Statement& s : patch::Reader::statements()) {
        // places is a set of bits, so one statement can be marked in several columns.
        auto mark = [&](unsigned place) { return (s.places & place) != 0 ? "yes" : "-"; };
        // A bar inside a cell, even in code, would end the cell.
        auto cell = [](std::string text) {
            // The search goes on 2 characters further, past the backslash and the bar; going on by
            // 1 would find the same bar again without end. a|b becomes a\|b.
            for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2))
                text.replace(at, 1, "\\|");
            return text;
        };
        std::printf("| `%s` | %s | %s | %s | %s |\n", cell(s.usage).c_str(), mark(patch::Reader::TOP),
                    mark(patch::Reader::IN_PATTERN), mark(patch::Reader::IN_INSTRUMENT), cell(s.summary).c_str());
    }
    // The figures come from the instrument's constants in the order of the conversions in the
    // text, so a sentence moved or added needs its argument moved too. Frames become milliseconds
    // through 1000 / 44100, so 441 frames would read 10.0 ms; the silence level is also given in
    // decibels, where 1e-4 would read -80 dB.
    std::printf(
        "\n## Instruments\n\n"
        "`instrument NAME VOICES` ... `end` writes a polyphonic instrument: the `module`, `set`, `connect` "
        "and `const` lines between are built once for each of its VOICES voices (1 to %d). Inside, `voice` "
        "is the voice's own end: the note's values come out of it and the voice's sound goes into its "
        "`OUT`. Outer instances declared before the block may feed the voices (`connect lfo.OUT "
        "filter.CUTOFF`, one LFO sweeping every voice's filter); nothing inside reaches outside but "
        "`voice.OUT`. Outside the block, `NAME.INSTANCE.PIN` is that input in every voice, for `connect`, "
        "`const`, `set` and `at` lines (`at 8b pad.filter.CUTOFF ramp 2000 4b`).\n\n"
        "A note on takes a free voice; without one, the voice released longest ago; without one, the "
        "oldest sounding. A voice taken while it still sounds fades out over %d frames (%.1f ms) before "
        "its new note starts, faded in over %d frames, so neither clicks. A note struck again while it "
        "sounds takes a new voice, the old one ringing out. A note off releases its voice, which rings "
        "through its release until its output has stayed below %.0e (%.0f dB) for %d blocks (%.0f ms); "
        "then it is free, and a free voice is not processed at all.\n\n"
        "The instrument, outside:\n\n",
        patch::Instrument::MAX_VOICES, patch::Instrument::STEAL_FADE_FRAMES,
        1000.0 * patch::Instrument::STEAL_FADE_FRAMES / audio::SAMPLE_RATE_D, patch::Instrument::FADE_IN_FRAMES,
        static_cast<double>(patch::Instrument::SILENCE), 20.0 * std::log10(patch::Instrument::SILENCE),
        patch::Instrument::SILENT_BLOCKS, 1000.0 * patch::Instrument::SILENT_BLOCKS * audio::BLOCK_PERIOD_D);
    const patch::Instrument instrument(1);
    printPins(instrument);
    std::printf("\n`voice`, inside:\n\n");
    const patch::VoiceEnd voice;
    printPins(voice);
}

// A pin's type display ("float | audio | void") as a reader says it: "float or audio; may stay
// unconnected".
std::string typesInWords(const std::string& display) {
    std::vector<std::string> types;
    bool optional = false;
    // Cuts the text at each separator; end + 3 skips its three characters. In "float | audio |
    // void" the pieces start at 0, 8 and 16, and after the last one at is 23, past the length of
    // 20, which ends the loop.
    for (std::size_t at = 0; at <= display.size();) {
        std::size_t end = display.find(" | ", at);
        if (end == std::string::npos) end = display.size();
        const std::string type = display.substr(at, end - at);
        if (type == "void") {
            optional = true;
        } else {
            types.push_back(type);
        }
        at = end + 3;
    }
    std::string words;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // The last type is joined by "or" and those between by a comma: three types read "a, b or
        // c".
        words += (i == 0 ? "" : i + 1 == types.size() ? " or " : ", ") + types[i];
    }
    return optional ? words + "; may stay unconnected" : words;
}

// The module reference, docs/modules.md: every module with what it does, its pins and its
// parameters, from the factory itself.
void listModulesAsMarkdown() {
    // The list is kept because it is walked twice, once for the index table and once for the
    // sections it links to.
    const std::vector<std::string> names = audio::ModuleFactory::names();
    std::printf(
        "# Audio modules\n\n"
        "Every module the factory creates by name: `module NAME CLASS [ARG...]` in a patch "
        "(`examples/README.md`), the arguments going to the parameters in order. Generated by "
        "`build/qlpatch --list --markdown > docs/modules.md`; a test fails when this file differs "
        "from what the build prints.\n\n"
        "Numbered pins (CH0, GAIN0, ...) come in the number the CHANNELS parameter sets; a pin "
        "that may stay unconnected takes its default. Pins are written `INSTANCE.PIN` in a "
        "patch.\n\n"
        "A float pin holds one value a block (64 frames, 1.45 ms), an audio pin one a frame; audio "
        "at full scale spans -1 to 1. Units: Hz; ms; samples at 44100 a second; BPM, beats a "
        "minute; `x 64 ms`, the control-rate Envelope's time steps. A range says what the module "
        "takes, what it makes of values outside, and what an unconnected pin reads.\n\n"
        "| module | what it does |\n|---|---|\n");
    for (const std::string& name : names) {
        std::string anchor = name;
        // The link target is the heading in lower case, as common Markdown viewers form it. The
        // lambda takes unsigned char because tolower is undefined for negative character values.
        std::transform(anchor.begin(), anchor.end(), anchor.begin(), [](unsigned char c) { return std::tolower(c); });
        std::printf("| [%s](#%s) | %s |\n", name.c_str(), anchor.c_str(), audio::ModuleFactory::summary(name).c_str());
    }
    for (const std::string& name : names) {
        const auto module = audio::ModuleFactory::create(name);
        std::printf("\n## %s\n\n%s\n\n", name.c_str(), audio::ModuleFactory::summary(name).c_str());
        if (!module->inputs.empty() || !module->outputs.empty()) {
            printPins(*module);
        }
        const auto& parameters = module->parametersInfo();
        // Leaves out an empty table; anything added after the parameter table would be skipped for
        // these modules as well.
        if (parameters.empty()) continue;
        std::printf("\n| parameter | type | unit | range | default |\n|---|---|---|---|---|\n");
        for (const audio::ParameterInfo& p : parameters) {
            std::printf("| %s | %s | %s | %s | %s |\n", p.name.c_str(), audio::parameterTypeName(p.type).c_str(),
                        p.unit.empty() ? "-" : p.unit.c_str(), p.range.c_str(), p.defaultValue.toString().c_str());
        }
    }
}

std::string wavNameFor(const std::string& patch) {
    const std::size_t slash = patch.find_last_of('/');
    const std::size_t dot = patch.find_last_of('.');
    // A dot in a directory name doesn't count, nor one right after the last slash: songs/demo.txt
    // gives songs/demo.wav, a.b/demo gives a.b/demo.wav and songs/.demo gives songs/.demo.wav.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        return patch.substr(0, dot) + ".wav";
    return patch + ".wav";
}

// Every message quotes the user's bytes with its control bytes escaped.
void printError(std::string message) {
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // The newlines at the end are cut first so that exactly one ends the message; the text goes
    // through %s so a percent sign in it stays plain.
    std::fprintf(stderr, "%s\n", util::printable(message).c_str());
}

// 0, or 1 when what was printed did not all reach standard output (a full disk under `>`).
int finishOutput() {
    try {
        // Output is buffered, so a write error may show only when the buffer is emptied at the
        // end.
        util::finishStandardOutput();
    } catch (const util::Error& e) {
        printError(std::string("qlpatch: ") + e.what());
        return 1;
    }
    return 0;
}

// Returns the exit status, so a caller can report and leave in one statement. USAGE holds no text
// from the user and goes out as it is.
int usageError(const std::string& message) {
    printError("qlpatch: " + message);
    std::fputs(USAGE, stderr);
    return 1;
}

struct Song {
    std::string path;  // a MIDI file, or none
    // Set from -midi once the options are checked; read only when path is not empty.
    std::string target;
};

// Renders the patch to outPath through a temporary file, after its warnings; with a song, the
// song played through it, as long as the song and its release unless `seconds` says otherwise.
void renderPatch(const std::string& patchPath, const std::string& outPath, double seconds, bool useFloat,
                 const Song& song) {
    patch::Patch patch(patchPath);
    // The song's input first: it is connected then, and no warning says it is not.
    if (!song.path.empty()) patch.messageInput(song.target, "MIDI");
    for (const std::string& warning : patch.warnings()) printError("Warning: " + warning);
    const auto format =
        useFloat ? audio::OfflineRenderer::SampleFormat::FLOAT32 : audio::OfflineRenderer::SampleFormat::INT16;
    // The song joins the patch's own input files, and the whole list goes to the output object
    // with the target name.
    std::vector<std::string> inputs = patch.inputFiles();
    std::unique_ptr<patch::MidiFile> midi;
    if (!song.path.empty()) {
        midi = std::make_unique<patch::MidiFile>(song.path);
        inputs.push_back(song.path);
    } else {
        // 0 means that no length was given, since main refuses -seconds 0. The patch's own length
        // comes next, cut to one hour, so 7200 becomes 3600; if that is 0 as well, 5 seconds are
        // rendered.
        if (seconds == 0.0) seconds = std::min(patch.defaultSeconds(), MAX_SECONDS);
        if (seconds == 0.0) seconds = DEFAULT_SECONDS;
    }
    // With a song and no -seconds, 0: the song and its release.
    const auto frames = static_cast<std::int64_t>(std::llround(seconds * audio::SAMPLE_RATE_D));
    // Has to exist before rendering, which writes to its temporary path. A throw from the render
    // leaves before commit, so commit is reached only after a render that returned.
    qlpatch::OutputFile output(outPath, inputs);
    patch::Patch::Rendered rendered;
    try {
        rendered = midi ? patch.renderSong(output.temporaryPath(), *midi, song.target, frames, format)
                        : patch.render(output.temporaryPath(), frames, format);
    } catch (const util::Error& e) {
        // A write that fails names the output, not the temporary file that was to become it.
        std::string message = e.what();
        // Goes on after the inserted name, so an output path that contains the temporary one can't
        // be matched again and again.
        for (std::size_t at = 0; (at = message.find(output.temporaryPath(), at)) != std::string::npos;)
            message.replace(at, output.temporaryPath().size(), outPath), at += outPath.size();
        throw util::Error(message);
    }
    output.commit();
    std::printf("qlpatch: wrote %s: %.2f s, %s stereo at %d Hz\n", util::printable(outPath).c_str(),
                double(rendered.frames) / audio::SAMPLE_RATE_D, useFloat ? "32-bit float" : "16-bit",
                audio::SAMPLE_RATE);
    // A warning only: commit has already run and the render still counts as done. A peak of 1.25
    // reads +1.9 dB over full scale.
    if (rendered.clipped > 0) {
        char peak[64];
        std::snprintf(peak, sizeof peak, "peak %.3f, %+.1f dB over full scale", rendered.peak,
                      20.0 * std::log10(rendered.peak));
        printError(
            "Warning: " + patchPath + ": " + std::to_string(rendered.clipped) + " samples went beyond full scale (" +
            peak +
            (useFloat ? "), kept in the float file; a 16-bit file or a device clips them" : "), clipped in the file") +
            "; lower the level before the dac");
    }
}

}  // namespace

// Parses everything into locals and live, then rejects combinations that don't fit, then plays or
// renders. The checks before the play branch hold for both.
int main(int argc, char** argv) {
    std::string patchPath, outPath;
    // 0 stands for a length not given, here and in live.seconds.
    double seconds = 0.0;
    bool useFloat = false;
    bool play = false;
    bool jackOptions = false;  // any of the options that only -jack takes
    // Remembers that -osc-host was seen, so it can be refused without -osc wherever it stood.
    bool oscHost = false;
    Song song;
    qlpatch::PlayOptions live;
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (std::find(words.begin(), words.end(), "--list") != words.end()) {
        const bool markdown = std::find(words.begin(), words.end(), "--markdown") != words.end();
        // The exact count refuses extra words, a repeated --list too.
        if (words.size() != (markdown ? 2u : 1u)) return usageError("--list takes no other argument than --markdown");
        if (markdown) {
            listModulesAsMarkdown();
            listStatementsAsMarkdown();
        } else {
            listModules();
        }
        return finishOutput();
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "-help" || arg == "--help") {
            std::fputs(USAGE, stdout);
            return finishOutput();
        } else if (arg == "-o") {
            // The count is checked before argv[i][0] is read, as argv[argc] is a null pointer. The
            // value is taken whatever it looks like, so -o -float names a file -float.
            if (++i >= argc || argv[i][0] == '\0') return usageError("-o needs a file name");
            outPath = argv[i];
        } else if (arg == "-seconds") {
            if (++i >= argc) return usageError("-seconds needs a duration");
            char* end = nullptr;
            seconds = std::strtod(argv[i], &end);
            // end == argv[i] means no number at all, *end text left over: 5s is refused, 0.5 and
            // 1e3 pass. isfinite keeps out nan, which would slip through both range tests.
            if (end == argv[i] || *end != '\0' || !std::isfinite(seconds) || seconds <= 0.0 || seconds > MAX_SECONDS)
                return usageError(std::string("-seconds ") + argv[i] +
                                  ": expected a duration above 0 and at most 3600 seconds");
        } else if (arg == "-float") {
            useFloat = true;
        } else if (arg == "-play") {
            play = true;
        } else if (arg == "-watch") {
            live.watch = true;
        } else if (arg == "-keys") {
            if (++i >= argc || argv[i][0] == '\0') return usageError("-keys needs an instance name");
            live.keys = argv[i];
        } else if (arg == "-buffer") {
            if (++i >= argc) return usageError("-buffer needs a number of frames");
            char* end = nullptr;
            const long frames = std::strtol(argv[i], &end, 10);
            // 256 passes, 100 doesn't. A number too large for long comes back as the largest long
            // and fails the upper limit, so the cast to int below can't lose anything.
            if (end == argv[i] || *end != '\0' || frames < 64 || frames > 16384 || frames % 64 != 0)
                return usageError(std::string("-buffer ") + argv[i] + ": expected a multiple of 64 from 64 to 16384");
            live.bufferFrames = static_cast<int>(frames);
        } else if (arg == "-jack") {
            live.jack = true;
        } else if (arg == "-jack-name") {
            if (++i >= argc || argv[i][0] == '\0') return usageError("-jack-name needs a client name");
            live.jackName = argv[i];
            jackOptions = true;
        } else if (arg == "-no-connect") {
            live.connect = false;
            jackOptions = true;
        } else if (arg == "-midi") {
            if (++i >= argc || argv[i][0] == '\0') return usageError("-midi needs an instance name");
            live.midi = argv[i];
        } else if (arg == "-midi-record") {
            if (++i >= argc || argv[i][0] == '\0') return usageError("-midi-record needs a MIDI file to write");
            live.midiRecord = argv[i];
        } else if (arg == "-midifile") {
            if (++i >= argc || argv[i][0] == '\0') return usageError("-midifile needs a MIDI file");
            song.path = argv[i];
        } else if (arg == "-osc") {
            if (++i >= argc) return usageError("-osc needs a UDP port");
            char* end = nullptr;
            const long port = std::strtol(argv[i], &end, 10);
            // Refusing 0 leaves it free to mean that no -osc was given, which the checks after the
            // loop rely on.
            if (end == argv[i] || *end != '\0' || port < 1 || port > 65535)
                return usageError(std::string("-osc ") + argv[i] + ": expected a UDP port from 1 to 65535");
            live.oscPort = static_cast<int>(port);
        } else if (arg == "-osc-host") {
            if (++i >= argc || argv[i][0] == '\0') return usageError("-osc-host needs an address");
            live.oscHost = argv[i];
            oscHost = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else if (patchPath.empty()) {
            // An empty argument also ends up here and leaves patchPath empty, so unless a file
            // follows, the check below reports a missing patch file.
            patchPath = arg;
        } else {
            return usageError("only one patch file, not " + arg);
        }
    }
    if (patchPath.empty()) return usageError("no patch file");
    if (jackOptions && !live.jack) return usageError("-jack-name and -no-connect go with -jack");
    if (oscHost && live.oscPort == 0) return usageError("-osc-host goes with -osc");
    if (play) {
        if (!outPath.empty() || useFloat) return usageError("-play writes no file: no -o or -float");
        if (!song.path.empty()) return usageError("-midifile renders offline: no -play");
        if (!live.midiRecord.empty() && live.midi.empty()) return usageError("-midi-record goes with -midi");
        // Compared with a fresh PlayOptions, so the default is written in one place; -buffer with
        // the default size counts as not given.
        if (live.jack && live.bufferFrames != qlpatch::PlayOptions{}.bufferFrames)
            return usageError("JACK sets its own period: no -buffer with -jack");
        live.patch = patchPath;
        live.seconds = seconds;
        return qlpatch::playLive(live, argv);
    }
    if (live.watch || !live.keys.empty() || live.bufferFrames != qlpatch::PlayOptions{}.bufferFrames)
        return usageError("-watch, -keys and -buffer go with -play");
    // -jack-name, -no-connect and -osc-host need no mention, as they were refused above without
    // -jack or -osc. -midi is left to the next two checks because a song uses it.
    if (live.jack || live.oscPort != 0 || !live.midiRecord.empty())
        return usageError("-jack, -osc and -midi-record go with -play");
    if (!song.path.empty() && live.midi.empty()) return usageError("-midifile needs -midi INSTANCE to play into");
    if (song.path.empty() && !live.midi.empty()) return usageError("-midi goes with -play or -midifile");
    song.target = live.midi;
    if (outPath.empty()) outPath = wavNameFor(patchPath);

    try {
        renderPatch(patchPath, outPath, seconds, useFloat, song);
    } catch (const util::Error& e) {
        // These messages are printed as they come, while the ones below get the program and patch
        // name in front.
        printError(e.what());
        return 1;
    } catch (const std::exception& e) {
        // Out of memory and the like: still a message and a failure status, never an abort.
        printError("qlpatch: " + patchPath + ": " + e.what());
        return 1;
    }
    // renderPatch reports the written file on standard output; if that line is lost the status is
    // 1, though the render itself was completed.
    return finishOutput();
}
