// zvlcheck: loads ZVL logo files with the demo's own reader and reports, one line per file, how
// many segments each became and the size of its drawing in file units, or the reader's message.
// A logo without segments is an error too: the demo cannot show it. Exit status 0 when every
// file loaded, 1 otherwise; -h, -help or --help prints the usage. File names and messages are
// printed with their control bytes escaped: a broken file's bytes never reach the terminal raw.
// A report that cannot be written (a full disk under a redirection) fails too.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "demo/zvllogo.h"
#include "util/outputfile.h"
#include "util/textfile.h"

namespace {

const char* const USAGE =
    "usage: zvlcheck FILE...\n"
    "Loads each ZVL logo file with the demo's reader and prints its segments and size, or what is\n"
    "wrong with it (exit status 1). The format: data/zvl/README.\n";

// `status`, or 1 when what was printed did not all reach standard output.
int finishOutput(int status) {
    try {
        util::finishStandardOutput();
    } catch (const util::Error& e) {
        std::fprintf(stderr, "zvlcheck: %s\n", e.what());
        return 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsDone && (arg == "-h" || arg == "-help" || arg == "--help")) {
            std::fputs(USAGE, stdout);
            return finishOutput(0);
        }
        if (!optionsDone && arg == "--") {
            optionsDone = true;
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "zvlcheck: unknown option %s (a file named so: ./%s)\n", util::printable(arg).c_str(),
                         util::printable(arg).c_str());
            std::fputs(USAGE, stderr);
            return 1;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fputs(USAGE, stderr);
        return 1;
    }
    int status = 0;
    for (const std::string& file : files) {
        try {
            const demo::ZVLLogo logo(file);
            if (logo.lines().size() == 0) {
                std::fflush(stdout);
                std::fprintf(stderr, "%s: no segments: the logo draws nothing, the demo cannot show it\n",
                             util::printable(file).c_str());
                status = 1;
                continue;
            }
            std::printf("%s: %d segments, %g x %g\n", util::printable(file).c_str(), logo.lines().size(),
                        logo.fileSize().x, logo.fileSize().y);
        } catch (const std::exception& error) {
            std::fflush(stdout);
            std::string message = error.what();
            while (!message.empty() && message.back() == '\n') message.pop_back();
            std::fprintf(stderr, "%s\n", util::printable(message).c_str());
            status = 1;
        }
    }
    return finishOutput(status);
}
