// Program entry: moves to the executable's directory (every data path is relative), parses the
// command line into Options and runs the application; main() is the one top level that
// reports failures, as "Error: " + message on standard error with exit status 1.
#include <GL/glew.h>

#include "vector2d.h"

#include "demo/ql01.h"
#include "util/outputfile.h"
#include "util/textfile.h"
#include "version.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <type_traits>
#include <unistd.h>

namespace {

// --- value conversions -------------------------------------------------------------------

// Decimal digits with at most one leading sign; must fit a signed 32-bit integer.
int toInteger(const std::string& word, const char* what) {
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    // True for an empty word and for a lone sign; without it both would be read as 0.
    if (i == word.size()) {
        throw InvalidCommandLine(std::string("integer expected for ") + what + ", not " + word);
    }
    long long value = 0;
    bool overflow = false;
    for (; i < word.size(); ++i) {
        const char c = word[i];
        if (c < '0' || c > '9') {
            throw InvalidCommandLine(std::string("integer expected for ") + what + ", not " + word);
        }
        // After an overflow the digits are no longer added up, which keeps `value` far inside a
        // long long, but the scan goes on: "99999999999x" is reported as no integer rather than as
        // out of range.
        if (!overflow) {
            value = value * 10 + (c - '0');
            // The limit is one above INT_MAX because the sign is applied later: 2147483648 must
            // survive to become INT_MIN in "-2147483648". Without the minus sign the range check
            // below refuses it.
            overflow = value > static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    if (overflow || value > INT_MAX || value < INT_MIN) {
        throw InvalidCommandLine(std::string("integer out of range for ") + what + ": " + word);
    }
    return static_cast<int>(value);
}

// The whole word in the C library's floating-point syntax, finite and within the range of
// `Real`. Infinities and NaN are refused: no setting means anything with them. A value too
// small for `Real` (1e-320 as a double is subnormal, 1e-400 is below) is a float all the same,
// rounded as the C library rounds it; one too large is infinite and so refused.
template <typename Real>
Real toReal(const std::string& word, const char* what) {
    const std::string message = std::string("float expected for ") + what + ", not " + word;
    if (word.empty() || std::isspace(static_cast<unsigned char>(word[0]))) {
        throw InvalidCommandLine(message);
    }
    char* end = nullptr;
    Real value;
    if constexpr (std::is_same_v<Real, float>) {
        value = std::strtof(word.c_str(), &end);
    } else {
        value = std::strtod(word.c_str(), &end);
    }
    if (end != word.c_str() + word.size() || !std::isfinite(value)) {
        throw InvalidCommandLine(message);
    }
    return value;
}

// NaN never reaches the comparison, since toReal has refused it. "-0" passes, as negative zero is
// not below zero.
double toSeconds(const std::string& word, const char* what) {
    const double seconds = toReal<double>(word, what);
    if (seconds < 0.0) {
        throw InvalidCommandLine(std::string(what) + " must not be negative, not " + word);
    }
    return seconds;
}

std::string formatSeconds(double seconds) { return util::shortestDecimal(seconds); }

// --- the option table --------------------------------------------------------------------

// Options as read so far; the ratio's name is resolved once the whole line has been read.
struct ParseState {
    Options options;
    // The default is a name like any the user gives, so it passes through the same lookup in
    // ratioValue.
    std::string ratioName = "16/9";
};

// One entry serves both the parser and the help text. Whether `value` is null decides if the
// option consumes one word or two, so an entry with a value needs `missing` as well:
// parseCommandLine builds an exception from it.
struct OptionInfo {
    std::vector<std::string> words;
    const char* value;    // name of the value word in -help; nullptr for a switch
    const char* missing;  // message when the value word is missing
    const char* meaning;
    const char* defaultText;
    // Receives the value word, or an empty string for a switch, and stores the result in the
    // state. A bad value is reported by throwing InvalidCommandLine.
    std::function<void(ParseState&, const std::string&)> apply;
};

const std::vector<OptionInfo>& optionTable() {
    static const std::vector<OptionInfo> table = {
        {{"-f", "-fullscreen"},
         nullptr,
         nullptr,
         "full screen",
         "on",
         [](ParseState& s, const std::string&) { s.options.fullscreen = true; }},
        {{"-nf", "-no-fullscreen"},
         nullptr,
         nullptr,
         "in a window",
         "off",
         [](ParseState& s, const std::string&) { s.options.fullscreen = false; }},
        {{"-w", "-width"},
         "PIXELS",
         "Missing width",
         "screen width",
         "-1, the desktop width",
         [](ParseState& s, const std::string& v) { s.options.width = toInteger(v, "width"); }},
        {{"-h", "-height"},
         "PIXELS",
         "Missing height",
         "screen height",
         "-1, the desktop height",
         [](ParseState& s, const std::string& v) { s.options.height = toInteger(v, "height"); }},
        {{"-r", "-ratio"},
         "RATIO",
         "Missing ratio",
         "aspect ratio of the picture: 4/3, 5/4, 16/9 or 16/10",
         "16/9",
         [](ParseState& s, const std::string& v) { s.ratioName = v; }},
        {{"-a", "-fsaa"},
         "SAMPLES",
         "Missing FSAA option",
         "full-scene anti-aliasing samples: 1, 2, 4, 8 or 16",
         "1",
         [](ParseState& s, const std::string& v) { s.options.fsaa = toInteger(v, "FSAA"); }},
        {{"-g", "-gamma"},
         "GAMMA",
         "Missing gamma",
         "display gamma",
         "2.2",
         [](ParseState& s, const std::string& v) {
             s.options.gamma = toReal<float>(v, "Gamma");
             // The final pass raises colours to 2.2 / gamma: zero or less turns every frame black.
             if (!(s.options.gamma > 0.0f)) {
                 throw InvalidCommandLine("gamma must be positive, not " + v);
             }
         }},
        {{"-nm", "-nosound", "-no-music", "-no-sound"},
         nullptr,
         nullptr,
         "no music and no audio device",
         "sound on",
         [](ParseState& s, const std::string&) { s.options.sound = false; }},
        {{"-capture"},
         "PATH",
         "Missing capture path",
         "write the frames to PATH instead of showing them",
         "none, show on screen",
         [](ParseState& s, const std::string& v) {
             if (v.empty()) {
                 throw InvalidCommandLine("capture path must not be empty");
             }
             s.options.capturePath = v;
         }},
        {{"-fps"},
         "N",
         "Missing fps",
         "frames per second of capture, 1 to 1000",
         "60",
         [](ParseState& s, const std::string& v) {
             s.options.captureFps = toInteger(v, "fps");
             if (s.options.captureFps < 1 || s.options.captureFps > 1000) {
                 throw InvalidCommandLine("fps must be between 1 and 1000, not " + v);
             }
         }},
        {{"-from"},
         "SECONDS",
         "Missing from time",
         "start at this demo time",
         "0",
         [](ParseState& s, const std::string& v) { s.options.from = toSeconds(v, "from"); }},
        {{"-to"},
         "SECONDS",
         "Missing to time",
         "end at this demo time",
         "the end of the demo",
         [](ParseState& s, const std::string& v) { s.options.to = toSeconds(v, "to"); }},
        {{"-loop"},
         nullptr,
         nullptr,
         "on screen, play the span from -from to -to again and again",
         "off",
         [](ParseState& s, const std::string&) { s.options.loop = true; }},
        {{"-dry-run"},
         nullptr,
         nullptr,
         "print the frames a capture of the span at -fps would write, and exit",
         "off",
         [](ParseState& s, const std::string&) { s.options.dryRun = true; }},
        {{"-version", "--version"},
         nullptr,
         nullptr,
         "print the version and the commit it was built from, and exit",
         nullptr,
         [](ParseState& s, const std::string&) { s.options.version = true; }},
        {{"-help", "--help"},
         nullptr,
         nullptr,
         "print this text and exit",
         nullptr,
         [](ParseState& s, const std::string&) { s.options.help = true; }},
    };
    return table;
}

// Words must match exactly, case included: "-wid" does not stand for "-width". Null means that no
// entry has the word.
const OptionInfo* findOption(const std::string& word) {
    for (const OptionInfo& option : optionTable()) {
        for (const std::string& name : option.words) {
            if (name == word) {
                return &option;
            }
        }
    }
    return nullptr;
}

// The name is compared as text, not computed: "16/10" gives 1.6, while "8/5" and "1.6" are refused
// although they mean the same ratio.
float ratioValue(const std::string& name) {
    static const struct {
        const char* name;
        double value;
    } ratios[] = {{"4/3", 4.0 / 3.0}, {"5/4", 5.0 / 4.0}, {"16/9", 16.0 / 9.0}, {"16/10", 1.6}};
    for (const auto& ratio : ratios) {
        if (name == ratio.name) {
            return static_cast<float>(ratio.value);
        }
    }
    throw InvalidCommandLine("Use 4/3, 5/4, 16/9 or 16/10 as ratio");
}

// The executable's own directory: from the platform when it can tell, else from the path the
// program was started by.
std::string executableDirectory(const char* programPath) {
    // With the error_code argument a failed lookup is reported in `error` instead of thrown, so a
    // system without /proc falls through to the program path.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && self.has_parent_path()) {
        return self.parent_path().string();
    }
    return directoryOf(programPath != nullptr ? programPath : "");
}

// The program's own file as an absolute path, or as it was started where the system does not say.
std::string executablePath(const char* programPath) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && self.is_absolute()) return self.string();
    return programPath != nullptr && *programPath != '\0' ? programPath : "ql01";
}

}  // namespace

Options parseCommandLine(const std::vector<std::string>& words) {
    ParseState state;
    Options& options = state.options;
    for (std::size_t i = 0; i < words.size();) {
        const OptionInfo* option = findOption(words[i]);
        if (option == nullptr) {
            throw InvalidCommandLine("Unknown argument : " + util::printable(words[i]));
        }
        if (option->value == nullptr) {
            option->apply(state, std::string());
            i += 1;
        } else {
            if (i + 1 >= words.size()) {
                throw InvalidCommandLine(option->missing);
            }
            // The value word is taken as it stands, even when it starts with '-'. A message
            // quoting it shows its control bytes escaped, newlines included.
            try {
                option->apply(state, words[i + 1]);
            } catch (const InvalidCommandLine& e) {
                throw InvalidCommandLine(util::printable(e.what()));
            }
            i += 2;
        }
        if (options.help || options.version) {
            return options;
        }
    }
    // Checked once the whole line has been read, so a later unknown word is reported first.
    switch (options.fsaa) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16: break;
    default: throw InvalidCommandLine("No such FSAA option (should be 1, 2, 4, 8 or 16)");
    }
    options.ratio = ratioValue(state.ratioName);
    if (options.from && options.to && !(*options.from < *options.to)) {
        throw InvalidCommandLine("from must be less than to, not " + formatSeconds(*options.from) + " and " +
                                 formatSeconds(*options.to));
    }
    return options;
}

std::string helpText() {
    std::string text = "Usage: ql01 [options]\n\nOptions:\n";
    for (const OptionInfo& option : optionTable()) {
        std::string names;
        for (const std::string& word : option.words) {
            names += (names.empty() ? "" : ", ") + word;
        }
        if (option.value != nullptr) {
            names += std::string(" ") + option.value;
        }
        text += "  " + names;
        // Pads the names to 40 characters so that the meanings line up: "-w, -width PIXELS" has 17
        // and gets 23 spaces. Longer names still get one space.
        text += std::string(names.size() < 40 ? 40 - names.size() : 1, ' ');
        text += option.meaning;
        if (option.defaultText != nullptr) {
            text += std::string(" (default: ") + option.defaultText + ")";
        }
        text += "\n";
    }
    return text;
}

// Cuts at the last separator: "/usr/bin/ql01" gives "/usr/bin", and a bare "ql01" gives "", which
// runProgram takes as no need to move.
std::string directoryOf(const std::string& programPath) {
    // The test comes before the decrement, so the body sees size-1 down to 0 and the unsigned
    // index does not wrap inside it. An empty path skips the loop.
    for (std::size_t i = programPath.size(); i-- > 0;) {
        const char c = programPath[i];
        // The colon stays in the result, so "C:ql01" gives "C:".
        if (c == ':') {
            return programPath.substr(0, i + 1);
        }
        if (c == '/' || c == '\\') {
            // A program in the root directory lives in "/", not in "".
            return i == 0 ? programPath.substr(0, 1) : programPath.substr(0, i);
        }
    }
    return "";
}

void requireDataFolder(const std::string& folder, const std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    const std::string where = fs::absolute(folder).lexically_normal().string();
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw util::Error("No data folder: " + where +
                          " is missing; the program reads its shaders, pictures, logos and music from data/ "
                          "beside it (the build puts it there)");
    }
    std::vector<std::string> missing;
    for (const std::string& file : files) {
        // The list names data/...; the folder may be elsewhere.
        const fs::path path = fs::path(folder) / fs::path(file).lexically_relative("data");
        if (!fs::is_regular_file(path, error)) {
            missing.push_back(file);
        }
    }
    if (!missing.empty()) {
        const std::size_t others = missing.size() - 1;
        const std::string more = others == 0 ? " is missing"
                                             : " and " + std::to_string(others) +
                                                   (others == 1 ? " more file" : " more files") + " are missing";
        throw util::Error("The data folder " + where + " is incomplete: " + missing.front() + more +
                          " (the build puts the whole data/ folder beside the program)");
    }
}

std::string shellWord(const std::string& word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::strchr("_./+-:@%,=", c) != nullptr;
    });
    if (plain) return word;
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void requireDisplay(const char* display, const char* videoDriver, const std::string& program) {
    const auto unset = [](const char* value) { return value == nullptr || *value == '\0'; };
    if (!unset(videoDriver) && std::strcmp(videoDriver, "x11") != 0) return;  // SDL's to report
    const std::string howTo =
        "To render without a display, capture under a virtual X server: xvfb-run -a env "
        "SDL_VIDEODRIVER=x11 " +
        shellWord(program) + " -nf -w 1280 -h 720 -capture out.mp4 (in a source tree, make run does this)";
    if (unset(display)) {
        throw util::Error(unset(videoDriver)
                              ? "No display: DISPLAY is not set and SDL_VIDEODRIVER chooses no video driver. " + howTo
                              : "No display: SDL_VIDEODRIVER chooses x11 and DISPLAY is not set. " + howTo);
    }
    if (!xServerAnswers(display)) {
        throw util::Error("Cannot open display " + util::printable(display) +
                          ": no X server answers at the display DISPLAY names. " + howTo);
    }
}

int runProgram(int argc, char** argv) {
    // A relative capture path names a place in the folder the program was started from.
    const std::filesystem::path startDirectory = std::filesystem::current_path();
    const std::string directory = executableDirectory(argc > 0 ? argv[0] : nullptr);
    // No directory part means the program was started from the current directory.
    if (!directory.empty() && chdir(directory.c_str()) != 0) {
        throw util::Error("Unable to change directory to " + directory + " : " + std::strerror(errno));
    }
    const Options options = parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (options.help) {
        std::fputs(helpText().c_str(), stdout);
        util::finishStandardOutput();
        return 0;
    }
    if (options.dryRun) {
        // Needs no display: `make run` asks it before it starts a virtual one.
        std::fputs(demo::QL01::captureSpan(options.from.value_or(0.0), options.to, options.captureFps).c_str(), stdout);
        util::finishStandardOutput();
        return 0;
    }
    if (options.version) {
        std::printf("ql01 %s (commit %s)\n", QL_VERSION, QL_COMMIT);
        util::finishStandardOutput();
        return 0;
    }
    requireDisplay(std::getenv("DISPLAY"), std::getenv("SDL_VIDEODRIVER"),
                   executablePath(argc > 0 ? argv[0] : nullptr));
    requireDataFolder("data", DATA_FILES);
    std::optional<demo::CaptureSettings> capture;
    if (!options.capturePath.empty()) {
        capture = demo::CaptureSettings{.path = (startDirectory / options.capturePath).string(),
                                        .fps = options.captureFps,
                                        .from = options.from.value_or(0.0),
                                        .to = options.to};
    }
    demo::QL01 app({.width = options.width,
                    .height = options.height,
                    .ratio = options.ratio,
                    .fullscreen = options.fullscreen,
                    .fsaa = options.fsaa,
                    .sound = options.sound,
                    .gamma = options.gamma,
                    .capture = capture,
                    .span = {.from = options.from.value_or(0.0), .to = options.to, .loop = options.loop}});
    app.run();
    return 0;
}

#ifndef QL01_NO_MAIN
int main(int argc, char** argv) {
    try {
        return runProgram(argc, argv);
    } catch (const std::exception& e) {
        // Bytes a message quotes from a file or the command line reach the terminal escaped; a
        // report of several lines (a shader's compile log) keeps them.
        const std::string message = e.what();
        std::string shown;
        for (std::size_t start = 0; start <= message.size();) {
            const std::size_t end = std::min(message.find('\n', start), message.size());
            shown += util::printable(message.substr(start, end - start)) + (end < message.size() ? "\n" : "");
            start = end + 1;
        }
        std::fprintf(stderr, "Error: %s\n", shown.c_str());
        return 1;
    } catch (...) {
        std::fputs("Error: unknown failure\n", stderr);
        return 1;
    }
}
#endif
