// The program entry's parts: the command-line options, their parser and the directory the
// program runs from. Kept apart from main() so the parser can be exercised on its own.
#pragma once

#include "util/error.h"

#include <optional>
#include <string>
#include <vector>

class InvalidCommandLine : public util::Error {
public:
    using util::Error::Error;
};

// Everything the command line chooses, validated. Defaults: full screen at the desktop size
// with sound, no multisampling, a 16:9 picture and gamma 2.2, shown on screen.
struct Options {
    bool fullscreen = true;
    int fsaa = 1;                // samples per pixel: 1 (none), 2, 4, 8 or 16
    int width = -1;              // pixels; -1 = desktop width; other values are passed on as given
    int height = -1;             // pixels; -1 = desktop height
    float ratio = 16.0f / 9.0f;  // picture aspect: 4/3, 5/4, 16/9 or 16/10, rounded to float
    bool sound = true;
    float gamma = 2.2f;          // finite, above 0
    std::string capturePath;     // non-empty: write frames there instead of showing them
    int captureFps = 60;         // frames per second of capture, 1..1000
    std::optional<double> from;  // seconds of demo time, >= 0, < to when both are given
    std::optional<double> to;    // seconds of demo time, >= 0
    bool loop = false;           // real time: play from..to again and again
    bool help = false;           // -help was asked for: print helpText() and do nothing else
    bool dryRun = false;         // print what a capture of the span would write, and do nothing else
    bool version = false;        // -version was asked for: print the version and do nothing else

    bool operator==(const Options&) const = default;
};

// Parses the option words (without the program's own path). Later options override earlier
// ones; parsing stops at -help or -version. Throws InvalidCommandLine on the first fault.
Options parseCommandLine(const std::vector<std::string>& words);

// Every option with its aliases, value, default and meaning, for -help.
std::string helpText();

// The directory part of a program path: up to the last '/' or '\\' (dropped) or ':' (kept);
// "/" for a file in the root; empty when the path has none.
std::string directoryOf(const std::string& programPath);

// The data files the build puts beside the program ("data/...", generated from the source
// tree's data/ folder; its READMEs are left out).
extern const std::vector<std::string> DATA_FILES;

// Throws util::Error naming `folder` when it does not exist, or when it lacks some of `files`
// (paths beginning "data/"), naming the first missing one.
void requireDataFolder(const std::string& folder, const std::vector<std::string>& files);

// Throws util::Error saying how to render without a display when the X11 video driver is to be
// used (`videoDriver`, SDL_VIDEODRIVER, is "x11", or unset or empty) and `display` (DISPLAY) is
// unset or empty, or names a display no X server answers at (it is then named): SDL would
// otherwise fall back to the text console, take the terminal over and fail there, or blame
// another device. The command it gives runs `program`, the path of this very program, so that
// it works as written from any folder.
void requireDisplay(const char* display, const char* videoDriver, const std::string& program);

// `word` as one word of a POSIX shell's command line: as it is when it holds only characters
// the shell takes literally, else in single quotes.
std::string shellWord(const std::string& word);

// Whether an X server answers at `display`.
bool xServerAnswers(const char* display);

// Moves to the executable's directory, parses the options and runs the application; returns
// the exit status. Faults propagate as exceptions to main().
int runProgram(int argc, char** argv);
