// zvlcheck: loads ZVL logo files with the demo's own reader and reports, one line per file, how
// many segments each became and the size of its drawing in file units, or the reader's message.
// Exit status 0 when every file loaded, 1 otherwise. File names and messages are printed with
// their control bytes escaped: a broken file's bytes never reach the terminal raw.
#include <cstdio>
#include <exception>
#include <string>

#include "demo/zvllogo.h"
#include "util/textfile.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zvlcheck FILE...\n");
        return 1;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        try {
            const demo::ZVLLogo logo(argv[i]);
            std::printf("%s: %d segments, %g x %g\n", util::printable(argv[i]).c_str(), logo.lines().size(),
                        logo.fileSize().x, logo.fileSize().y);
        } catch (const std::exception& error) {
            std::fflush(stdout);
            std::string message = error.what();
            while (!message.empty() && message.back() == '\n') message.pop_back();
            std::fprintf(stderr, "%s\n", util::printable(message).c_str());
            status = 1;
        }
    }
    return status;
}
