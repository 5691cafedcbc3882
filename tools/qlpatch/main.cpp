// qlpatch: renders an audio graph described in a patch file to a WAV file without a sound
// device, plays it live, or lists the modules the factory can create. See examples/README.md for
// the format.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/constants.h"
#include "audio/inputpin.h"
#include "audio/modulefactory.h"
#include "audio/outputpin.h"
#include "audio/sdlrenderer.h"
#include "output.h"
#include "patch.h"
#include "play.h"
#include "util/textfile.h"

namespace {

// Used when neither -seconds nor the patch gives a length, which renderPatch sees as a duration of
// 0.
constexpr double DEFAULT_SECONDS = 5.0;
// Bounds -seconds and also clips the length a patch asks for by itself. The message for -seconds
// spells out 3600, so the two must change together.
constexpr double MAX_SECONDS = 3600.0;

const char* const USAGE =
    "usage: qlpatch [-o OUT.wav] [-seconds N] [-float] FILE\n"
    "       qlpatch -play [-seconds N] [-watch] [-keys INSTANCE] [-buffer FRAMES] FILE\n"
    "       qlpatch --list\n";

// Each module is created without arguments, just to read its pins and parameters.
void listModules() {
    for (const std::string& name : audio::ModuleFactory::names()) {
        const auto module = audio::ModuleFactory::create(name);
        std::printf("%s\n", name.c_str());
        for (const audio::InputPin* in : module->inputs)
            std::printf("  input  %-10s %s\n", in->name().c_str(), in->typeDisplay().c_str());
        for (const audio::OutputPin* out : module->outputs)
            std::printf("  output %-10s %s\n", out->name().c_str(), out->typeDisplay().c_str());
        for (const audio::ParameterInfo& p : module->parametersInfo())
            std::printf("  param  %-10s %s = %s\n", p.name.c_str(), audio::parameterTypeName(p.type).c_str(),
                        p.defaultValue.toString().c_str());
    }
}

// A dot counts as the start of an extension only in the last path component: "songs/a.ql" gives
// "songs/a.wav", but "my.dir/song" gives "my.dir/song.wav". A name whose dot comes right after the
// slash keeps it: "songs/.a" gives "songs/.a.wav".
std::string wavNameFor(const std::string& patch) {
    const std::size_t slash = patch.find_last_of('/');
    const std::size_t dot = patch.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        return patch.substr(0, dot) + ".wav";
    return patch + ".wav";
}

// Every message quotes the user's bytes with its control bytes escaped.
void printError(std::string message) {
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // The text is an argument and not the format string, so a percent sign in a file name prints
    // as itself.
    std::fprintf(stderr, "%s\n", util::printable(message).c_str());
}

// Returns the failure status so that main can print and leave in one return statement.
int usageError(const std::string& message) {
    printError("qlpatch: " + message);
    std::fputs(USAGE, stderr);
    return 1;
}

// Renders the patch to outPath through a temporary file, after its warnings.
void renderPatch(const std::string& patchPath, const std::string& outPath, double seconds, bool useFloat) {
    // Parsing comes before the OutputFile below, so a patch with an error fails before a temporary
    // file exists.
    qlpatch::Patch patch(patchPath);
    for (const std::string& warning : patch.warnings()) printError("Warning: " + warning);
    // Zero means that no -seconds was given, since main refuses 0 as a value. The patch's own
    // length comes next, and defaultSeconds() also returns 0 when it has none.
    if (seconds == 0.0) seconds = std::min(patch.defaultSeconds(), MAX_SECONDS);
    if (seconds == 0.0) seconds = DEFAULT_SECONDS;
    const auto frames = static_cast<std::int64_t>(std::llround(seconds * audio::SAMPLE_RATE_D));
    // Lives until the function ends: if render throws, its destructor removes the temporary file.
    // The patch's inputs are passed so that the output cannot replace one of them.
    qlpatch::OutputFile output(outPath, patch.inputFiles());
    patch.render(
        output.temporaryPath(), frames,
        useFloat ? audio::OfflineRenderer::SampleFormat::FLOAT32 : audio::OfflineRenderer::SampleFormat::INT16);
    // Must stay after render, which has stopped the recording when it returns; an exception there
    // skips this line and leaves the old file in place.
    output.commit();
}

}  // namespace

// Options may stand before or after the patch file, so checks that concern several of them wait
// until the loop has seen every argument.
int main(int argc, char** argv) {
    std::string patchPath, outPath;
    double seconds = 0.0;
    bool useFloat = false;
    bool play = false;
    qlpatch::PlayOptions live;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            if (argc != 2) return usageError("--list takes no other argument");
            listModules();
            return 0;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (arg == "-o") {
            // The increment takes the next argument as the value whatever it looks like, so a file
            // name may start with a dash here.
            if (++i >= argc) return usageError("-o needs a file name");
            outPath = argv[i];
        } else if (arg == "-seconds") {
            if (++i >= argc) return usageError("-seconds needs a duration");
            char* end = nullptr;
            seconds = std::strtod(argv[i], &end);
            // The end pointer catches a missing number and trailing text such as "5s". The
            // isfinite test is needed for "nan", which would pass both comparisons.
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
            // A number too large for long comes back from strtol as the largest long and fails the
            // range test; 100 fails the last test and 128 passes.
            if (end == argv[i] || *end != '\0' || frames < 64 || frames > 16384 || frames % 64 != 0)
                return usageError(std::string("-buffer ") + argv[i] + ": expected a multiple of 64 from 64 to 16384");
            live.bufferFrames = static_cast<int>(frames);
        } else if (!arg.empty() && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else if (patchPath.empty()) {
            patchPath = arg;
        } else {
            return usageError("only one patch file, not " + arg);
        }
    }
    if (patchPath.empty()) return usageError("no patch file");
    if (play) {
        if (!outPath.empty() || useFloat) return usageError("-play writes no file: no -o or -float");
        live.patch = patchPath;
        live.seconds = seconds;
        return qlpatch::play(live);
    }
    // No flag records that -buffer was given; a size other than the default tells it. PlayOptions
    // must therefore start with BUFFER_FRAMES, or a plain render would be refused here.
    if (live.watch || !live.keys.empty() || live.bufferFrames != audio::SDLRenderer::BUFFER_FRAMES)
        return usageError("-watch, -keys and -buffer go with -play");
    if (outPath.empty()) outPath = wavNameFor(patchPath);

    // The more specific handler comes first: a util::Error is printed as it stands, while other
    // exceptions get the program and patch name put in front.
    try {
        renderPatch(patchPath, outPath, seconds, useFloat);
    } catch (const util::Error& e) {
        printError(e.what());
        return 1;
    } catch (const std::exception& e) {
        // Out of memory and the like: still a message and a failure status, never an abort.
        printError("qlpatch: " + patchPath + ": " + e.what());
        return 1;
    }
    return 0;
}
